// The player's device on a window of a private X server, drawing the scene
// at a smaller share of the window's pixels: the window still shows the
// whole scene, scaled up, and the desktop icons over it at the window's own
// resolution, exactly as at full scale.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "runtime/RenderingScale.h"
#include "runtime/WallpaperPlayer.h"
#include "tests/desktop/PlayerOnWindow.h"
#include "tools/SampleDocument.h"

// Xlib's macros come after the test framework.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace gd {
namespace {

constexpr int kWidth = 96, kHeight = 64;
// The icons: a one-pixel checkerboard of opaque white and black, which any
// scaling or filtering would blur.
constexpr int kIconLeft = 40, kIconTop = 20, kIconSize = 16;

// A 16 × 16 picture in four quadrants: red, green / blue, white.
std::vector<uint8_t> QuadrantPicture() {
  std::vector<uint8_t> bmp = MakeBmp(16, 16, 0);
  for (int row = 0; row < 16; ++row) {  // rows stored bottom up
    for (int x = 0; x < 16; ++x) {
      const bool top = row >= 8, left = x < 8;
      const uint32_t rgb = top ? (left ? 0xFF0000 : 0x00FF00) : (left ? 0x0000FF : 0xFFFFFF);
      uint8_t* p = &bmp[54 + static_cast<size_t>(row) * 48 + static_cast<size_t>(x) * 3];
      p[0] = static_cast<uint8_t>(rgb), p[1] = static_cast<uint8_t>(rgb >> 8),
      p[2] = static_cast<uint8_t>(rgb >> 16);
    }
  }
  return bmp;
}

IconBitmap CheckerIcons() {
  IconBitmap icons{kWidth, kHeight, {}};
  icons.pixels.assign(static_cast<size_t>(kWidth) * kHeight * 4, 1);
  for (size_t i = 3; i < icons.pixels.size(); i += 4)
    icons.pixels[i] = 0;  // the transparent background
  for (int y = kIconTop; y < kIconTop + kIconSize; ++y) {
    for (int x = kIconLeft; x < kIconLeft + kIconSize; ++x) {
      uint8_t* p = &icons.pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
      std::memset(p, (x + y) % 2 ? 255 : 0, 3);
      p[3] = 255;
    }
  }
  return icons;
}

class RenderingScaleTest : public test::WindowPlayerTest {
 protected:
  RenderingScaleTest() : WindowPlayerTest(kWidth, kHeight) {}

  void SetUp() override {
    WindowPlayerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    test::PlayPictureSlides(*player_, QuadrantPicture(), {1, 100, 1}, Stretch);
    now_ = 5;  // well inside the slide's show: no fade
  }

  // What the window shows, 0xRRGGBB a pixel, rows top to bottom.
  std::vector<uint32_t> WindowPixels() {
    XSync(display_, False);
    XImage* image = XGetImage(display_, window_, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] =
            static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  // Draws frames until the back buffer is `width` pixels wide and the
  // window shows a picture `ready` accepts (or half a minute went by); that picture.
  template <class Ready>
  std::vector<uint32_t> ShownWhen(unsigned width, Ready ready) {
    std::vector<uint32_t> shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      player_->Invalidate();
      DXUTRender3DEnvironment();
      shown = WindowPixels();
      if (static_cast<unsigned>(player_->LastFrame().width) == width && ready(shown)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return shown;
  }
  // The checkerboard shows: two neighbours in the square, one black, one white.
  static bool IconsShow(const std::vector<uint32_t>& shown) {
    const uint32_t a = At(shown, kIconLeft + 8, kIconTop + 8),
                   b = At(shown, kIconLeft + 9, kIconTop + 8);
    return (a == 0 && b == 0xFFFFFF) || (a == 0xFFFFFF && b == 0);
  }
  static bool PictureShows(const std::vector<uint32_t>& shown) { return At(shown, 0, 0) != 0; }

  static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
  }
  static int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }
};

TEST_F(RenderingScaleTest, HalfThePixelsFillTheWindowWithIconsAsSharpAsAtFullScale) {
  IconBitmap icons = CheckerIcons();
  player_->UpdateIcons(
      icons, IconArea{kIconLeft, kIconTop, kIconLeft + kIconSize - 1, kIconTop + kIconSize - 1});
  const std::vector<uint32_t> full = ShownWhen(kWidth, IconsShow);
  const IconBitmap fullFrame = player_->LastFrame();
  ASSERT_EQ(fullFrame.width, kWidth);
  // At full scale the window shows the back buffer as it is, pixel for
  // pixel, and the icons over it.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (x >= kIconLeft - 1 && x <= kIconLeft + kIconSize && y >= kIconTop - 1 &&
          y <= kIconTop + kIconSize)
        continue;
      const uint8_t* p =
          &fullFrame.pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
      ASSERT_EQ(At(full, x, y), uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]) << x << "," << y;
    }
  }

  const int invalidationsBefore = invalidations_;
  ASSERT_TRUE(DXUTSetRenderingScale(50));
  const auto [smallWidth, smallHeight] = ScaledSize(kWidth, kHeight, 50);
  ASSERT_LT(smallWidth, static_cast<unsigned>(kWidth));
  // The device was reset at once, with the smaller back buffer, and the icon
  // view was asked for its picture again.
  EXPECT_EQ(static_cast<unsigned>(player_->LastFrame().width), smallWidth);
  EXPECT_EQ(static_cast<unsigned>(player_->LastFrame().height), smallHeight);
  EXPECT_GT(invalidations_, invalidationsBefore);
  player_->UpdateIcons(
      icons, IconArea{kIconLeft, kIconTop, kIconLeft + kIconSize - 1, kIconTop + kIconSize - 1});
  const std::vector<uint32_t> half = ShownWhen(smallWidth, IconsShow);

  // The whole picture, scaled up: each corner of the window shows its
  // quadrant's colour.
  struct Corner {
    int x, y;
    uint32_t rgb;
  };
  for (const Corner& c :
       {Corner{0, 0, 0xFF0000}, Corner{kWidth - 1, 0, 0x00FF00}, Corner{0, kHeight - 1, 0x0000FF},
        Corner{kWidth - 1, kHeight - 1, 0xFFFFFF}}) {
    for (int shift : {0, 8, 16}) {
      EXPECT_NEAR(Channel(At(half, c.x, c.y), shift), Channel(c.rgb, shift), 6)
          << "corner " << c.x << "," << c.y << " shows " << std::hex << At(half, c.x, c.y);
    }
  }
  // No black border: every pixel along the window's edges is lit.
  for (int x = 0; x < kWidth; ++x) {
    for (int y : {0, kHeight - 1}) EXPECT_NE(At(half, x, y), 0u) << x << "," << y;
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x : {0, kWidth - 1}) EXPECT_NE(At(half, x, y), 0u) << x << "," << y;
  }
  // The icons are drawn at the window's own resolution: every pixel of
  // the square is as it was at full scale, and still pure black or white.
  for (int y = kIconTop; y < kIconTop + kIconSize; ++y) {
    for (int x = kIconLeft; x < kIconLeft + kIconSize; ++x) {
      EXPECT_EQ(At(half, x, y), At(full, x, y)) << x << "," << y;
      EXPECT_TRUE(At(half, x, y) == 0 || At(half, x, y) == 0xFFFFFF) << x << "," << y;
    }
  }
  // The scene itself was drawn smaller: the picture away from the icons
  // differs from the full-scale frame somewhere (the quadrants' edges blur).
  EXPECT_NE(half, full);
}

TEST_F(RenderingScaleTest, BackToFullScaleShowsTheFrameAsBefore) {
  const std::vector<uint32_t> before = ShownWhen(kWidth, PictureShows);
  ASSERT_TRUE(DXUTSetRenderingScale(75));
  const auto [width, height] = ScaledSize(kWidth, kHeight, 75);
  const std::vector<uint32_t> smaller =
      ShownWhen(width, [&](const std::vector<uint32_t>& shown) { return shown != before; });
  EXPECT_EQ(static_cast<unsigned>(player_->LastFrame().height), height);
  EXPECT_NE(smaller, before);
  ASSERT_TRUE(DXUTSetRenderingScale(100));
  const auto same = [&](const std::vector<uint32_t>& shown) { return shown == before; };
  EXPECT_EQ(ShownWhen(kWidth, same), before);
}

}  // namespace
}  // namespace gd
