// The player's device on a window of a private X server that changes size:
// after the reset the picture is placed anew (the fit bars), the fade covers
// the whole new frame, and the icon image is drawn at the new size.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "runtime/WallpaperPlayer.h"
#include "tests/desktop/PlayerOnWindow.h"
#include "tools/SampleDocument.h"

// Xlib's macros come after the test framework.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace gd {
namespace {

constexpr int kWidth = 64, kHeight = 48, kWiderWidth = 96;

class PlayerResizeTest : public test::WindowPlayerTest {
 protected:
  PlayerResizeTest() : WindowPlayerTest(kWidth, kHeight) {}

  // Two slides of a white square picture, fading over a second after ten.
  void PlayWhiteSquares() {
    test::PlayPictureSlides(*player_, MakeBmp(16, 16, 0xFFFFFF), {1, 10, 1}, Fit, 2);
  }

  // Renders at time t until the frame has the given width (the device
  // notices a new window size at its next frame); its pixels.
  IconBitmap FrameOfWidth(double t, int width) {
    now_ = t;
    IconBitmap frame;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      DXUTRender3DEnvironment();
      frame = player_->LastFrame();
      if (frame.width == width) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return frame;
  }

  // The green level the window shows at (x, y): the icons are drawn there,
  // over the frame copied from the back buffer.
  int WindowLevel(int x, int y) {
    XSync(display_, False);
    XImage* image = XGetImage(display_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
    const auto level = static_cast<int>((XGetPixel(image, 0, 0) >> 8) & 0xFF);
    XDestroyImage(image);
    return level;
  }

  static int Level(const IconBitmap& frame, int x, int y) {
    return frame.pixels[(static_cast<size_t>(y) * static_cast<size_t>(frame.width) +
                         static_cast<size_t>(x)) *
                            4 +
                        1];
  }
};

TEST_F(PlayerResizeTest, BarsFadeAndIconsFollowTheNewSize) {
  PlayWhiteSquares();
  // 64 × 48: the square fitted as 48 × 48 from x = 8 to 56.
  IconBitmap frame = FrameOfWidth(0, kWidth);
  ASSERT_EQ(frame.width, kWidth);
  EXPECT_EQ(Level(frame, 4, 24), 0);
  EXPECT_EQ(Level(frame, 12, 24), 255);
  EXPECT_EQ(Level(frame, 60, 24), 0);

  XResizeWindow(display_, window_, kWiderWidth, kHeight);
  XSync(display_, False);
  const int invalidationsBefore = invalidations_;
  frame = FrameOfWidth(0, kWiderWidth);
  ASSERT_EQ(frame.width, kWiderWidth);
  // 96 × 48: the square from x = 24 to 72, bars on both sides.
  EXPECT_EQ(Level(frame, 12, 24), 0);
  EXPECT_EQ(Level(frame, 20, 24), 0);
  EXPECT_EQ(Level(frame, 28, 24), 255);
  EXPECT_EQ(Level(frame, 68, 24), 255);
  EXPECT_EQ(Level(frame, 76, 24), 0);
  // The reset asked the icon view for its picture again.
  EXPECT_GT(invalidations_, invalidationsBefore);

  // Half way through the fade the whole frame is darkened, the new part too.
  frame = FrameOfWidth(10.5, kWiderWidth);
  EXPECT_NEAR(Level(frame, 28, 24), 128, 3);
  EXPECT_NEAR(Level(frame, 68, 24), 128, 3);

  // An icon in the new bottom-right corner shows there.
  IconBitmap icons;
  icons.width = kWiderWidth, icons.height = kHeight;
  icons.pixels.assign(static_cast<size_t>(kWiderWidth) * kHeight * 4, 1);
  for (size_t i = 3; i < icons.pixels.size(); i += 4)
    icons.pixels[i] = 0;  // the transparent background
  for (int y = 40; y < kHeight; ++y) {
    for (int x = 88; x < kWiderWidth; ++x) {
      std::memset(
          &icons.pixels[(static_cast<size_t>(y) * kWiderWidth + static_cast<size_t>(x)) * 4], 255,
          4);
    }
  }
  player_->UpdateIcons(icons, IconArea{88, 40, kWiderWidth - 1, kHeight - 1});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    player_->Invalidate();
    FrameOfWidth(0, kWiderWidth);
  } while (WindowLevel(92, 44) != 255 && std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(WindowLevel(92, 44), 255);
  EXPECT_EQ(WindowLevel(84, 44), 0);
  EXPECT_EQ(WindowLevel(92, 36), 0);
}

}  // namespace
}  // namespace gd
