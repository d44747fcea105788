/*
 * Brings a player up step by step (server, connection, mapped window, clock, device) and tears it
 * down in the opposite order. SetUp leaves the player without a document; PlayPictureSlides then
 * hands it one built in memory. What a later frame shows depends on now_, which the test sets
 * before rendering.
 */
#include "tests/desktop/PlayerOnWindow.h"

#include "runtime/Registries.h"

// Xlib's macros come after the project's headers.
#include <X11/Xlib.h>

namespace gd::test {

unsigned long MapPlainWindow(_XDisplay* display, int width, int height) {
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, 0, 0);
  XMapWindow(display, window);
  // Xlib buffers requests, so this waits until the server has handled both before the id is handed
  // out.
  XSync(display, False);
  return window;
}

std::unique_ptr<WallpaperPlayer> PlayerOnWindow(_XDisplay* display, unsigned long window, int width,
                                                int height, std::string* error) {
  RegisterRuntimeClasses();
  auto player = std::make_unique<WallpaperPlayer>();
  player->SetIconMode(true);
  const DeviceTarget target{display, window, static_cast<UINT>(width), static_cast<UINT>(height)};
  if (!player->CreateDevice(target, error)) return nullptr;
  return player;
}

void PlayPictureSlides(WallpaperPlayer& player, std::vector<uint8_t> bmp, SlideTimes times,
                       PicturePosition position, int slides) {
  SceneDocument doc;
  doc.root = std::make_unique<DS_SlideShow_Light>();
  doc.manager = std::make_unique<DS_DocResManager>();
  const FileKey key{u"picture.bmp", 1};
  EmbeddedFile file;
  file.name = key.path;
  file.data = std::move(bmp);
  // The bytes are stored once; each slide below refers to them by key.
  doc.manager->Pictures()[key].push_back(file);
  for (int i = 0; i < slides; ++i) {
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->FadeIn().Set(times.fadeIn);
    slide->Show().Set(times.show);
    slide->FadeOut().Set(times.fadeOut);
    slide->Layer() = std::make_shared<DS_2D_Light>();
    slide->Layer()->Picture().Store(key);
    doc.root->Slides().push_back(slide);
  }
  player.SetDocument(std::move(doc));
  player.BuildScene();
  player.ApplyPicturePosition(position);
}

void WindowPlayerTest::SetUp() {
  server_ = std::make_unique<XvfbServer>(320, 240);
  if (!server_->Running()) GTEST_SKIP() << "Xvfb could not be started";
  display_ = XOpenDisplay(server_->Display().c_str());
  ASSERT_NE(display_, nullptr);
  window_ = MapPlainWindow(display_, width_, height_);
  // Set before the player is made, so the clock already reads now_ while the device is created.
  DXUTSetTimeSource([this] { return now_; });
  std::string error;
  player_ = PlayerOnWindow(display_, window_, width_, height_, &error);
  ASSERT_NE(player_, nullptr) << error;
  // Attached after the device exists, so requests made during its creation are not counted.
  player_->SetIconsInvalidated([this] { ++invalidations_; });
}

// Runs even after SetUp skipped or failed, when player_ and display_ may still be null.
void WindowPlayerTest::TearDown() {
  player_.reset();  // the device goes, and the framework's scale with it
  // The source captures this fixture and must not outlive it.
  DXUTSetTimeSource(nullptr);
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
}

}  // namespace gd::test
