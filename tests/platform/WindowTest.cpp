// A device presenting to a real X11 window on a private X server: what the
// window shows is read back from the server.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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
  static constexpr int kWidth = 640, kHeight = 480;
  WideWindowTest() : WindowTest(kWidth, kHeight) {}

  // The window at the screen's size, and a device on it with a back buffer
  // of `backWidth` × `backHeight`.
  void CreateScaledDevice(UINT backWidth, UINT backHeight) {
    XResizeWindow(display_, window_, kWidth, kHeight);
    XSync(display_, False);
    d3d_ = ComPtr<IDirect3D9>(Direct3DCreate9(D3D_SDK_VERSION, display_));
    D3DPRESENT_PARAMETERS pp{};
    pp.hDeviceWindow = window_;
    pp.Windowed = TRUE;
    pp.BackBufferWidth = backWidth, pp.BackBufferHeight = backHeight;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, 0, &pp, device_.Put()), S_OK)
        << d3d_->LastError();
  }
  // Every pixel of the window, rows top to bottom.
  std::vector<unsigned long> WindowPixels() {
    XImage* image = XGetImage(display_, window_, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    std::vector<unsigned long> out;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) out.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return out;
  }
  // A frame drawn by `draw` with damage tracking, as the framework draws
  // it (once to learn what changes, then again), and shown; the window's
  // damage it reported.
  template <class Draw>
  std::vector<RECT> TrackedFrame(Draw&& draw) {
    device_->BeginDamageProbe();
    draw();
    device_->EndDamageProbe();
    draw();
    EXPECT_EQ(device_->Present(nullptr, nullptr, 0, nullptr), S_OK);
    XSync(display_, False);
    return device_->WindowDamage();
  }
  // The window pixels that differ between two of its pictures, each
  // checked to lie inside `damage`, which must be small.
  std::vector<std::pair<int, int>> ChangesInside(const std::vector<unsigned long>& before,
                                                 const std::vector<unsigned long>& after,
                                                 const std::vector<RECT>& damage) {
    long area = 0;
    for (const RECT& r : damage) area += (r.right - r.left) * (r.bottom - r.top);
    EXPECT_LT(area, kWidth * kHeight / 4);
    std::vector<std::pair<int, int>> changed;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (before[size_t(y) * kWidth + x] == after[size_t(y) * kWidth + x]) continue;
        changed.emplace_back(x, y);
        const bool inside = std::any_of(damage.begin(), damage.end(), [&](const RECT& r) {
          return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
        EXPECT_TRUE(inside) << "(" << x << ", " << y << ") changed outside the damage";
      }
    }
    return changed;
  }
};

TEST_F(WideWindowTest, TheWindowDamageCoversEveryPixelAScaledFrameChanges) {
  ASSERT_NO_FATAL_FAILURE(CreateScaledDevice(kWidth / 2, kHeight / 2));
  auto frame = [&](LONG x) {
    auto draw = [&] {
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
      const RECT square{x, 20, x + 6, 26};
      device_->Clear(1, &square, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    };
    return TrackedFrame(draw);
  };
  EXPECT_TRUE(frame(10).empty()) << "the first frame changes all of the window";
  const auto before = WindowPixels();
  const std::vector<RECT> damage = frame(200);
  const auto after = WindowPixels();
  ASSERT_FALSE(damage.empty());
  EXPECT_GT(ChangesInside(before, after, damage).size(), 2u * 12 * 12)
      << "the square left its old place and showed at its new one";
}

// The frames a player draws: a striped scene with a small square moving
// across it on the back buffer, copied to the window, and icon-like squares
// blended over the window afterwards, one of them moving. Played with damage
// tracking on, the window copies and draws only where the frame changed;
// what the window shows must be what a run drawn whole shows, frame by
// frame, through a resize of the window.
struct WindowPlay {
  const char* name;
  UINT backWidth, backHeight;
  bool letterboxed;  // copied into a middle part of the window, the rest blacked out
  // Two scenes, each in a back buffer of its own copied onto its half of
  // the window, the second one's square moving at another pace.
  bool twoScenes = false;
};

class WindowCopyTest : public WideWindowTest, public testing::WithParamInterface<WindowPlay> {
 protected:
  static constexpr int kWidth = 640, kHeight = 480;
  static constexpr int kFrames = 9, kResizedAt = 5;

  struct Vertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE
    float x, y, z, rhw;
    D3DCOLOR colour;
  };
  void Fill(float x0, float y0, float x1, float y1, D3DCOLOR colour) {
    const Vertex quad[4] = {
        {x0, y1, 0, 1, colour}, {x0, y0, 0, 1, colour}, {x1, y1, 0, 1, colour}, {x1, y0, 0, 1, colour}};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
  }

  void DrawFrame(int frame) {
    const WindowPlay& play = GetParam();
    if (play.twoScenes) {
      const RECT all{0, 0, static_cast<LONG>(play.backWidth), static_cast<LONG>(play.backHeight)};
      device_->SelectBackBuffer(1);
      DrawScene(frame * 3);
      device_->SetPresentCopies({PresentCopy{all, RECT{0, 0, kWidth / 2, kHeight}}}, false, all.right, all.bottom);
      device_->CopyToWindowAndGoOn();
      device_->SelectBackBuffer(0);
      device_->SetPresentCopies({PresentCopy{all, RECT{kWidth / 2, 0, kWidth, kHeight}}}, false, all.right, all.bottom);
    }
    DrawScene(frame);
    device_->CopyToWindow();
    // On the window, blended: one icon stays, one moves every other frame
    // and crosses the window's edge and the letterbox.
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Fill(300, 200, 348, 248, 0x8040FF80);
    const float at = static_cast<float>(frame / 2 * 70);
    Fill(at, 400 - at / 2, at + 40, 440 - at / 2, 0x60FFFFFF);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  }
  // The striped scene with its square at its place in frame `frame`.
  void DrawScene(int frame) {
    const WindowPlay& play = GetParam();
    const auto w = static_cast<LONG>(play.backWidth), h = static_cast<LONG>(play.backHeight);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102040, 1.0f, 0);
    // Stripes of several colours both ways, so that filtering shows.
    for (LONG x = 0; x < w; x += 24) {
      const RECT stripe{x, 0, x + 5, h};
      device_->Clear(1, &stripe, D3DCLEAR_TARGET, 0xFF000000u | static_cast<DWORD>(x * 0x010305), 1.0f, 0);
    }
    for (LONG y = 3; y < h; y += 17) {
      const RECT stripe{0, y, w, y + 2};
      device_->Clear(1, &stripe, D3DCLEAR_TARGET, 0xFFE0C020, 1.0f, 0);
    }
    const LONG x = 10 + frame * 23 % (w - 30), y = 12 + frame * 9 % (h - 30);
    const RECT square{x, y, x + 9, y + 7};
    device_->Clear(1, &square, D3DCLEAR_TARGET, 0xFFFF2010, 1.0f, 0);
  }

  using Picture = std::vector<unsigned long>;
  // What a frame left on the window and in its back buffer (this only for
  // frames copied in parts, where the back buffer keeps the frame shown).
  struct Shown {
    Picture window, backBuffer;
  };

  // The window's back buffer, rows from the top, read with the device's
  // context current; the device's framebuffer binding for reading is kept.
  static Picture BackBuffer(int width, int height) {
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    std::vector<unsigned char> rgba(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    Picture picture;
    for (int y = height - 1; y >= 0; --y) {
      for (int x = 0; x < width; ++x) {
        const unsigned char* p = &rgba[(size_t(y) * width + x) * 4];
        picture.push_back(static_cast<unsigned long>(p[0] << 16 | p[1] << 8 | p[2]));
      }
    }
    return picture;
  }

  // What each frame showed, drawn with damage tracking on or off;
  // `copiedInParts` counts the frames copied to part of the window.
  std::vector<Shown> Play(bool tracking, int* copiedInParts) {
    const WindowPlay& play = GetParam();
    const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, kWidth, kHeight, 0, 0, 0);
    XMapWindow(display_, window);
    XSync(display_, False);
    d3d_ = ComPtr<IDirect3D9>(Direct3DCreate9(D3D_SDK_VERSION, display_));
    D3DPRESENT_PARAMETERS pp{};
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    pp.BackBufferWidth = play.backWidth, pp.BackBufferHeight = play.backHeight;
    std::vector<Shown> shown;
    EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, 0, &pp, device_.Put()), S_OK)
        << d3d_->LastError();
    if (!device_) return shown;
    device_->SetDamageTracking(tracking);
    if (play.letterboxed) {
      device_->SetPresentCopies({PresentCopy{RECT{0, 0, 320, 240}, RECT{40, 30, 600, 450}}}, true, 320, 240);
    }
    int width = kWidth, height = kHeight;
    for (int frame = 0; frame < kFrames; ++frame) {
      if (frame == kResizedAt) {
        width = kWidth - 40, height = kHeight - 30;
        XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display_, False);
      }
      if (tracking) {
        device_->BeginDamageProbe();
        DrawFrame(frame);
        device_->EndDamageProbe();
      }
      DrawFrame(frame);
      const std::vector<RECT> copied = device_->WindowCopied();
      EXPECT_EQ(device_->Present(nullptr, nullptr, 0, nullptr), S_OK);
      if (!copied.empty()) {
        ++*copiedInParts;
        long area = 0;
        for (const RECT& r : copied) area += (r.right - r.left) * (r.bottom - r.top);
        EXPECT_LT(area, width * height / 2) << "frame " << frame;
      }
      XSync(display_, False);
      XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                AllPlanes, ZPixmap);
      Shown frameShown;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) frameShown.window.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
      }
      XDestroyImage(image);
      if (!copied.empty()) frameShown.backBuffer = BackBuffer(width, height);
      shown.push_back(std::move(frameShown));
    }
    device_.Reset();
    d3d_.Reset();
    XDestroyWindow(display_, window);
    return shown;
  }
};

TEST_P(WindowCopyTest, AWindowCopiedInPartsShowsWhatACopyOfTheWholeShows) {
  int inParts = 0, wholeInParts = 0;
  const auto tracked = Play(true, &inParts);
  const auto whole = Play(false, &wholeInParts);
  ASSERT_EQ(tracked.size(), size_t{kFrames});
  ASSERT_EQ(whole.size(), size_t{kFrames});
  EXPECT_EQ(wholeInParts, 0);
  // The first two frames and the two after the resize go whole: the window's
  // back buffer holds no earlier frame yet.
  EXPECT_EQ(inParts, kFrames - 4);
  // The window, and the back buffer that later frames are copied onto in
  // parts (drawing on the window twice over the same pixels shows there).
  auto expectSame = [](const Picture& seen, const Picture& expected, int width, const std::string& what) {
    ASSERT_EQ(seen.size(), expected.size()) << what;
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      if (seen[i] != expected[i] && differ++ == 0) first = i;
    }
    EXPECT_EQ(differ, 0u) << what << ": first at (" << first % width << ", " << first / width << ") " << std::hex
                          << seen[first] << " instead of " << expected[first];
  };
  for (int frame = 0; frame < kFrames; ++frame) {
    const int width = frame < kResizedAt ? kWidth : kWidth - 40;
    const std::string name = "frame " + std::to_string(frame);
    expectSame(tracked[frame].window, whole[frame].window, width, name + ", the window");
    if (!tracked[frame].backBuffer.empty()) {
      expectSame(tracked[frame].backBuffer, whole[frame].window, width, name + ", its back buffer");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Plays, WindowCopyTest,
                         testing::Values(WindowPlay{"ScaledUp", 320, 240, false},
                                         WindowPlay{"ScaledIntoALetterbox", 320, 240, true},
                                         WindowPlay{"AtTheWindowsSize", 640, 480, false},
                                         WindowPlay{"TwoScenesOnTheWindowsHalves", 320, 480, false, true}),
                         [](const testing::TestParamInfo<WindowPlay>& info) { return std::string(info.param.name); });

// Two back buffers, each a scene copied onto its half of the window, the
// second before the first as a player of a scene per monitor copies them:
// the window's damage is each one's damage mapped through its own copies.
// A square moving on the right half only changes pixels inside it, and the
// left half's back buffer, unchanged, is not drawn at all.
TEST_F(WideWindowTest, TwoBackBuffersOnTheWindowsHalvesEachGiveTheirOwnDamage) {
  constexpr int kHalf = kWidth / 2;
  ASSERT_NO_FATAL_FAILURE(CreateScaledDevice(kHalf, kHeight));
  // The squares' places on the left and on the right half.
  auto frame = [&](LONG left, LONG right) {
    auto draw = [&] {
      for (const size_t buffer : {size_t{1}, size_t{0}}) {
        device_->SelectBackBuffer(buffer);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        const LONG x = buffer == 0 ? left : right;
        const RECT square{x, 20, x + 6, 26};
        device_->Clear(1, &square, D3DCLEAR_TARGET, buffer == 0 ? 0xFFFF0000 : 0xFF00FF00, 1.0f, 0);
        const LONG to = buffer == 0 ? 0 : kHalf;
        device_->SetPresentCopies({PresentCopy{RECT{0, 0, kHalf, kHeight}, RECT{to, 0, to + kHalf, kHeight}}}, false,
                                  kHalf, kHeight);
        if (buffer == 1) device_->CopyToWindowAndGoOn();
      }
    };
    return TrackedFrame(draw);
  };
  EXPECT_TRUE(frame(10, 10).empty()) << "the first frame changes all of the window";
  const auto before = WindowPixels();
  EXPECT_EQ(before[size_t{22} * kWidth + 12], 0xFF0000u);
  EXPECT_EQ(before[size_t{22} * kWidth + kHalf + 12], 0x00FF00u);
  const std::vector<RECT> damage = frame(10, 200);
  const auto after = WindowPixels();
  // Of both back buffers only the right one's squares of 64 pixels where its square was and is.
  EXPECT_LT(device_->LastDamageShare(), 0.1);
  ASSERT_FALSE(damage.empty());
  const std::vector<std::pair<int, int>> changed = ChangesInside(before, after, damage);
  EXPECT_GE(changed.size(), 2u * 6 * 6) << "the square left its old place and showed at its new one";
  for (const auto& [x, y] : changed) EXPECT_GE(x, kHalf) << "the left half does not change";
  EXPECT_EQ(after[size_t{22} * kWidth + kHalf + 202], 0x00FF00u);
  EXPECT_EQ(after[size_t{22} * kWidth + 12], 0xFF0000u);
}

}  // namespace
}  // namespace gd
