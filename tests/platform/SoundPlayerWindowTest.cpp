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

TEST(SoundPlayerWindowTest, APlayerOnAWindowPlaysSoundAndLeavesNothingBehind) {
  XvfbServer server(160, 120);
  if (!server.Running()) GTEST_SKIP() << "Xvfb could not be started";
  ::Display* display = XOpenDisplay(server.Display().c_str());
  ASSERT_NE(display, nullptr);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 160, 120, 0, 0, 0);
  XMapWindow(display, window);
  XSync(display, False);

  for (const bool documentFirst : {false, true}) {
    SCOPED_TRACE(documentFirst ? "document before device" : "device before document");
    WallpaperPlayer player;
    player.SetIconMode(false);
    std::string error;
    if (documentFirst) player.SetDocument(DocumentWithATrack());
    ASSERT_TRUE(player.CreateDevice(DeviceTarget{display, window, 160, 120}, &error)) << error;
    if (!documentFirst) player.SetDocument(DocumentWithATrack());
    player.BuildScene();
    DS_SlideShow_Light& show = *player.Slideshow();
    EXPECT_GE(show.SoundEventFd(), 0);
    const std::string directory = show.TrackDirectoryPath();
    EXPECT_TRUE(std::filesystem::is_regular_file(show.Tracks()[0]->PlayPath()));
    player.Release();
    EXPECT_FALSE(std::filesystem::exists(directory));
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

TEST(SoundPlayerWindowTest, ADocumentWithoutTracksGetsNoSoundGraph) {
  XvfbServer server(160, 120);
  if (!server.Running()) GTEST_SKIP() << "Xvfb could not be started";
  ::Display* display = XOpenDisplay(server.Display().c_str());
  ASSERT_NE(display, nullptr);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 160, 120, 0, 0, 0);
  XMapWindow(display, window);
  XSync(display, False);

  for (const bool documentFirst : {false, true}) {
    SCOPED_TRACE(documentFirst ? "document before device" : "device before document");
    SceneDocument silent = DocumentWithATrack();
    silent.root->Tracks().clear();
    WallpaperPlayer player;
    player.SetIconMode(false);
    std::string error;
    if (documentFirst) player.SetDocument(std::move(silent));
    ASSERT_TRUE(player.CreateDevice(DeviceTarget{display, window, 160, 120}, &error)) << error;
    if (!documentFirst) player.SetDocument(std::move(silent));
    player.BuildScene();
    EXPECT_EQ(player.Slideshow()->Sound(), nullptr);
    EXPECT_EQ(player.Slideshow()->SoundEventFd(), -1);
    player.Release();
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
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
