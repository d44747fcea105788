// A device presenting to a real X11 window on a private X server: what the
// window shows is read back from the server.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/renderer/Device.h"
#include "platform/renderer/Direct3D9.h"
#include "tests/support/XServerTest.h"

// Xlib's macros (None, Bool, Status) must come after the test framework.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace gd {
namespace {

class WindowTest : public test::XServerTest {
 protected:
  explicit WindowTest(int screenWidth = 320, int screenHeight = 240) : XServerTest(screenWidth, screenHeight) {}
  void SetUp() override {
    XServerTest::SetUp();
    if (!Ready()) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 160, 120, 0, 0, 0);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  void TearDown() override {
    device_.Reset();
    d3d_.Reset();
    if (display_) XDestroyWindow(display_, window_);
    XServerTest::TearDown();
  }

  void CreateDevice() {
    d3d_ = ComPtr<IDirect3D9>(Direct3DCreate9(D3D_SDK_VERSION, display_));
    D3DPRESENT_PARAMETERS pp{};
    pp.hDeviceWindow = window_;
    pp.Windowed = TRUE;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, 0, &pp, device_.Put()), S_OK)
        << d3d_->LastError();
    EXPECT_EQ(pp.BackBufferWidth, 160u);  // taken from the window
    EXPECT_EQ(pp.BackBufferHeight, 120u);
  }

  unsigned long WindowPixel(int x, int y) {
    XImage* image = XGetImage(display_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel & 0xFFFFFF;
  }

  Window window_ = 0;
  ComPtr<IDirect3D9> d3d_;
  ComPtr<IDirect3DDevice9> device_;
};

TEST_F(WindowTest, PresentShowsTheBackBufferTheRightWayUp) {
  CreateDevice();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  D3DVIEWPORT9 top{0, 0, 160, 30, 0, 1};
  device_->SetViewport(&top);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  ASSERT_EQ(device_->Present(nullptr, nullptr, 0, nullptr), S_OK);
  XSync(display_, False);
  EXPECT_EQ(WindowPixel(80, 5), 0xFF0000u);    // red band on top
  EXPECT_EQ(WindowPixel(80, 100), 0x0000FFu);  // blue below
}

TEST_F(WindowTest, ResizedWindowGoesThroughLossAndReset) {
  CreateDevice();
  XResizeWindow(display_, window_, 200, 100);
  XSync(display_, False);
  const auto [width, height] = device_->WindowSize();
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 100);
  device_->MarkLost();
  EXPECT_EQ(device_->Present(nullptr, nullptr, 0, nullptr), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS pp{};
  pp.hDeviceWindow = window_;
  pp.Windowed = TRUE;
  ASSERT_EQ(device_->Reset(&pp), S_OK);
  EXPECT_EQ(pp.BackBufferWidth, 200u);
  EXPECT_EQ(pp.BackBufferHeight, 100u);
  // The window surface takes its new size from the next frame on.
  for (int frame = 0; frame < 2; ++frame) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    ASSERT_EQ(device_->Present(nullptr, nullptr, 0, nullptr), S_OK);
  }
  XSync(display_, False);
  EXPECT_EQ(WindowPixel(199, 99), 0x00FF00u);
}

// Drawn at half the window's size and copied up with filtering: a square
// moving on the back buffer changes the window only inside the damage the
// device reports, and that is a small part of the window. The back buffer
// is drawn again in squares of 64 pixels: it is several of them wide.
class WideWindowTest : public WindowTest {
 protected:
  WideWindowTest() : WindowTest(640, 480) {}
};

TEST_F(WideWindowTest, TheWindowDamageCoversEveryPixelAScaledFrameChanges) {
  constexpr int kWidth = 640, kHeight = 480;
  XResizeWindow(display_, window_, kWidth, kHeight);
  XSync(display_, False);
  d3d_ = ComPtr<IDirect3D9>(Direct3DCreate9(D3D_SDK_VERSION, display_));
  D3DPRESENT_PARAMETERS pp{};
  pp.hDeviceWindow = window_;
  pp.Windowed = TRUE;
  pp.BackBufferWidth = kWidth / 2, pp.BackBufferHeight = kHeight / 2;
  ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, 0, &pp, device_.Put()), S_OK)
      << d3d_->LastError();
  auto frame = [&](LONG x) {
    auto draw = [&] {
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
      const RECT square{x, 20, x + 6, 26};
      device_->Clear(1, &square, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    };
    device_->BeginDamageProbe();
    draw();
    device_->EndDamageProbe();
    draw();
    const std::vector<RECT> damage = device_->WindowDamage();
    EXPECT_EQ(device_->Present(nullptr, nullptr, 0, nullptr), S_OK);
    XSync(display_, False);
    return damage;
  };
  auto pixels = [&] {
    XImage* image = XGetImage(display_, window_, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    std::vector<unsigned long> out;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) out.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return out;
  };
  EXPECT_TRUE(frame(10).empty()) << "the first frame changes all of the window";
  const auto before = pixels();
  const std::vector<RECT> damage = frame(200);
  const auto after = pixels();
  ASSERT_FALSE(damage.empty());
  long area = 0, changed = 0;
  for (const RECT& r : damage) area += (r.right - r.left) * (r.bottom - r.top);
  EXPECT_LT(area, kWidth * kHeight / 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (before[size_t(y) * kWidth + x] == after[size_t(y) * kWidth + x]) continue;
      ++changed;
      const bool inside = std::any_of(damage.begin(), damage.end(), [&](const RECT& r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      });
      EXPECT_TRUE(inside) << "(" << x << ", " << y << ") changed outside the damage";
    }
  }
  EXPECT_GT(changed, 2 * 12 * 12) << "the square left its old place and showed at its new one";
}

}  // namespace
}  // namespace gd
