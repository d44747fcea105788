// The player makes its sound graph when it plays on a window a document with
// tracks, whether the document comes before or after the device, makes none
// for a document without tracks, stays quiet headless, and removes its track
// files when it is released.

#include <gtest/gtest.h>

#include "runtime/WallpaperPlayer.h"
#include "tests/platform/SoundFixture.h"
#include "tests/support/XvfbServer.h"

// Xlib's macros (None, Bool, Status) must come after the test framework.
#include <X11/Xlib.h>

namespace gd {
namespace {

SceneDocument DocumentWithATrack() {
  SceneDocument doc;
  doc.root = std::make_unique<DS_SlideShow_Light>();
  doc.manager = std::make_unique<DS_DocResManager>();
  auto track = std::make_shared<DS_AudioFile>();
  track->File().name = u"C:\\Sounds\\breeze.wav";
  track->File().data = Tone(800, 440);
  doc.root->Tracks().push_back(track);
  return doc;
}

// A mapped 160 × 120 window on a private X server; not Ready() when the
// server cannot be started.
class WindowOnPrivateServer {
 public:
  WindowOnPrivateServer() {
    if (!server_.Running()) return;
    display_ = XOpenDisplay(server_.Display().c_str());
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 160, 120, 0, 0, 0);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  ~WindowOnPrivateServer() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  bool Ready() const { return display_ != nullptr; }

  // Starts `player` on the window with `document`, given to it before or
  // after its device is made.
  void Play(WallpaperPlayer& player, SceneDocument document, bool documentFirst) const {
    player.SetIconMode(false);
    if (documentFirst) player.SetDocument(std::move(document));
    std::string error;
    ASSERT_TRUE(player.CreateDevice(DeviceTarget{display_, window_, 160, 120}, &error)) << error;
    if (!documentFirst) player.SetDocument(std::move(document));
    player.BuildScene();
  }

 private:
  XvfbServer server_{160, 120};
  ::Display* display_ = nullptr;
  Window window_ = 0;
};

TEST(SoundPlayerWindowTest, APlayerOnAWindowPlaysSoundAndLeavesNothingBehind) {
  const WindowOnPrivateServer screen;
  if (!screen.Ready()) GTEST_SKIP() << "Xvfb could not be started";
  for (const bool documentFirst : {false, true}) {
    SCOPED_TRACE(documentFirst ? "document before device" : "device before document");
    WallpaperPlayer player;
    ASSERT_NO_FATAL_FAILURE(screen.Play(player, DocumentWithATrack(), documentFirst));
    DS_SlideShow_Light& show = *player.Slideshow();
    EXPECT_GE(show.SoundEventFd(), 0);
    const std::string directory = show.TrackDirectoryPath();
    EXPECT_TRUE(std::filesystem::is_regular_file(show.Tracks()[0]->PlayPath()));
    player.Release();
    EXPECT_FALSE(std::filesystem::exists(directory));
  }
}

TEST(SoundPlayerWindowTest, ADocumentWithoutTracksGetsNoSoundGraph) {
  const WindowOnPrivateServer screen;
  if (!screen.Ready()) GTEST_SKIP() << "Xvfb could not be started";
  for (const bool documentFirst : {false, true}) {
    SCOPED_TRACE(documentFirst ? "document before device" : "device before document");
    SceneDocument silent = DocumentWithATrack();
    silent.root->Tracks().clear();
    WallpaperPlayer player;
    ASSERT_NO_FATAL_FAILURE(screen.Play(player, std::move(silent), documentFirst));
    EXPECT_EQ(player.Slideshow()->Sound(), nullptr);
    EXPECT_EQ(player.Slideshow()->SoundEventFd(), -1);
  }
}

TEST(SoundPlayerWindowTest, HeadlessRenderingStaysQuiet) {
  WallpaperPlayer player;
  player.SetIconMode(false);
  std::string error;
  ASSERT_TRUE(player.CreateDevice(DeviceTarget{nullptr, 0, 64, 48}, &error)) << error;
  player.SetDocument(DocumentWithATrack());
  player.BuildScene();
  EXPECT_EQ(player.Slideshow()->SoundEventFd(), -1);
}

}  // namespace
}  // namespace gd
