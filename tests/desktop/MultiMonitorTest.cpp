// The player's frame on a window over two monitors of a private X server:
// one scene per monitor (rendered once, copied into each monitor), or one
// scene spanning both; the desktop icons only at their own places; a
// monitor unplugged and plugged in again while playing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/Framework.h"
#include "runtime/WallpaperPlayer.h"
#include "tests/desktop/PlayerOnWindow.h"
#include "tests/support/XScreen.h"
#include "tests/support/XvfbServer.h"
#include "tools/SampleDocument.h"

// Xlib's macros come after the test framework.
#include "tests/desktop/MonitorFixture.h"

namespace gd {
namespace {

constexpr int kWidth = 128, kHeight = 48;  // two monitors of 64 × 48 side by side
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0x000000, kWhite = 0xFFFFFF;
const RECT kLeft{0, 0, 64, 48}, kRight{64, 0, 128, 48};

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        24)
      return false;
  }
  return true;
}

struct Expected {
  int x, y;
  uint32_t rgb;
};

class MultiMonitorTest : public testing::Test {
 protected:
  // One server and one connection for the suite. The graphics library
  // keeps what it learnt about a connection by its address for the whole
  // process, so the connection is never closed: a connection opened later
  // (by another suite) must not take its address. The server goes with the
  // suite.
  static void SetUpTestSuite() {
    server_ = new XvfbServer(kWidth, kHeight);
    if (server_->Running()) display_ = XOpenDisplay(server_->Display().c_str());
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (!server_->Running()) GTEST_SKIP() << "Xvfb could not be started";
    ASSERT_NE(display_, nullptr);
    window_ = test::MapPlainWindow(display_, kWidth, kHeight);
    DXUTSetTimeSource([] { return 0.0; });
    std::string error;
    player_ = test::PlayerOnWindow(display_, window_, kWidth, kHeight, &error);
    ASSERT_NE(player_, nullptr) << error;
    PlayTwoColourSquare();
  }
  void TearDown() override {
    player_.reset();
    DXUTSetTimeSource(nullptr);
    if (display_ && window_) XDestroyWindow(display_, window_);
    if (display_) XSync(display_, False);
  }

  // One still slide: a square picture, red above and blue below, fitted.
  void PlayTwoColourSquare() {
    std::vector<uint8_t> bmp = MakeBmp(16, 16, kBlue);
    // Rows are stored bottom up: the second half is the top.
    for (size_t i = 54 + 8 * 48; i < bmp.size(); i += 3) bmp[i] = 0, bmp[i + 2] = 0xFF;
    test::PlayPictureSlides(*player_, std::move(bmp), {0, 1000, 0}, Fit);
  }

  void Lay(const std::vector<RECT>& monitors, bool span) {
    player_->SetScreenLayout(LayoutScreens(monitors, kWidth, kHeight, span, Fit));
  }

  // Draws frames until the window shows every expected colour (or a bound
  // passes); what the window shows then.
  test::ScreenPixels Shows(const std::vector<Expected>& expected) {
    test::ScreenPixels pixels;
    auto matches = [&] {
      for (const Expected& e : expected) {
        if (!Near(pixels.rgb[static_cast<size_t>(e.y * kWidth + e.x)], e.rgb)) return false;
      }
      return true;
    };
    test::WaitFor([&] {
      player_->Invalidate();
      DXUTRender3DEnvironment();
      pixels = test::ReadScreen(display_, 0, 0, kWidth, kHeight);
      return pixels.width == kWidth && matches();
    });
    for (const Expected& e : expected) {
      EXPECT_TRUE(Near(pixels.rgb[static_cast<size_t>(e.y * kWidth + e.x)], e.rgb))
          << "at " << e.x << ',' << e.y << ": " << std::hex
          << pixels.rgb[static_cast<size_t>(e.y * kWidth + e.x)] << " instead of " << e.rgb;
    }
    return pixels;
  }

  // The whole square, fitted into the 64 × 48 monitor at `x`: from x + 8 to x + 56.
  static std::vector<Expected> SquareOnMonitorAt(int x) {
    return {{x + 4, 24, kBlack}, {x + 12, 10, kRed},  {x + 52, 10, kRed},
            {x + 12, 40, kBlue}, {x + 52, 40, kBlue}, {x + 60, 24, kBlack}};
  }
  static std::vector<Expected> Both(std::vector<Expected> a, const std::vector<Expected>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  // A white icon near the right monitor's bottom-right corner, at window x 100 to 108, y 36 to 44.
  void ShowWhiteIcon() {
    IconBitmap icons;
    icons.width = kWidth, icons.height = kHeight;
    icons.pixels.assign(static_cast<size_t>(kWidth) * kHeight * 4, 1);
    for (size_t i = 3; i < icons.pixels.size(); i += 4)
      icons.pixels[i] = 0;  // the transparent background
    for (int y = 36; y < 44; ++y) {
      std::memset(&icons.pixels[(static_cast<size_t>(y) * kWidth + 100) * 4], 255, 8 * 4);
    }
    player_->UpdateIcons(icons, IconArea{100, 36, 107, 43});
  }

  static inline XvfbServer* server_ = nullptr;
  static inline ::Display* display_ = nullptr;
  Window window_ = 0;
  std::unique_ptr<WallpaperPlayer> player_;
};

TEST_F(MultiMonitorTest, EachMonitorShowsTheWholeScene) {
  Lay({kLeft, kRight}, false);
  const test::ScreenPixels pixels = Shows(Both(SquareOnMonitorAt(0), SquareOnMonitorAt(64)));
  // The two halves alike, pixel for pixel.
  int differing = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < 64; ++x) {
      differing += pixels.rgb[static_cast<size_t>(y * kWidth + x)] !=
                   pixels.rgb[static_cast<size_t>(y * kWidth + x + 64)];
    }
  }
  EXPECT_EQ(differing, 0);
  if (const char* out = std::getenv("GD_TEST_PNG_DIR"))
    pixels.WritePng(std::string(out) + "/two-monitors.png");
}

TEST_F(MultiMonitorTest, SpanShowsOneSceneAcrossBoth) {
  Lay({kLeft, kRight}, true);
  // The square fitted into 128 × 48: from x = 40 to 88.
  Shows({{12, 10, kBlack},
         {36, 24, kBlack},
         {44, 10, kRed},
         {84, 10, kRed},
         {44, 40, kBlue},
         {84, 40, kBlue},
         {92, 24, kBlack},
         {116, 24, kBlack}});
  // And back to one scene per monitor.
  Lay({kLeft, kRight}, false);
  Shows(Both(SquareOnMonitorAt(0), SquareOnMonitorAt(64)));
}

TEST_F(MultiMonitorTest, AMonitorUnpluggedAndPluggedInAgain) {
  Lay({kLeft, kRight}, false);
  Shows(Both(SquareOnMonitorAt(0), SquareOnMonitorAt(64)));
  // The right monitor is gone (the screen keeps its size): nothing is drawn there.
  Lay({kLeft}, false);
  Shows(Both(SquareOnMonitorAt(0), {{76, 10, kBlack}, {116, 40, kBlack}}));
  Lay({kLeft, kRight}, false);
  Shows(Both(SquareOnMonitorAt(0), SquareOnMonitorAt(64)));
}

TEST_F(MultiMonitorTest, AnIconShowsOnlyOnItsOwnMonitor) {
  Lay({kLeft, kRight}, false);
  ShowWhiteIcon();
  // On the right monitor the icon covers the blue; on the left, at the same
  // place of its monitor, the scene shows.
  Shows(Both(
      SquareOnMonitorAt(0),
      {{104, 40, kWhite}, {97, 40, kBlue}, {104, 33, kBlue}, {40, 40, kBlue}, {76, 10, kRed}}));
}

TEST_F(MultiMonitorTest, AtASmallerRenderingScaleEachMonitorStillShowsTheWholeSceneAndIconsStaySharp) {
  // The scene is drawn at half the pixels of one monitor and scaled up into
  // each monitor's rectangle; the icon is drawn on the window afterwards.
  ASSERT_TRUE(DXUTSetRenderingScale(50));
  Lay({kLeft, kRight}, false);
  ShowWhiteIcon();
  const test::ScreenPixels pixels =
      Shows(Both(SquareOnMonitorAt(0), Both(SquareOnMonitorAt(64), {{100, 36, kWhite}, {107, 43, kWhite}})));
  if (const char* out = std::getenv("GD_TEST_PNG_DIR"))
    pixels.WritePng(std::string(out) + "/two-monitors-at-half-scale.png");
  // The icon's edges are its own pixels: white inside, the scene right beside it.
  EXPECT_TRUE(Near(pixels.rgb[static_cast<size_t>(40 * kWidth + 99)], kBlue));
  EXPECT_TRUE(Near(pixels.rgb[static_cast<size_t>(40 * kWidth + 108)], kBlue));
  DXUTSetRenderingScale(100);
}

}  // namespace
}  // namespace gd
