// The EGL context on a private Wayland compositor's output (sway, headless):
// a frame shown with its damage reaches the output there and leaves the
// rest as it was, and the age a surface tells is what its buffer holds.

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/wayland/WaylandDesktop.h"
#include "platform/wayland/WaylandEglContext.h"
#include "tests/support/SwayServer.h"

// OpenGL's macros come after the test framework.
#include <epoxy/gl.h>

namespace gd {
namespace {

using Rect = GlContext::Rect;

constexpr int kWidth = 320, kHeight = 240;

// A rectangle of a frame (y down) and its colour, 0xRRGGBB.
struct Painted {
  Rect rect;
  uint32_t rgb = 0;
};

// A picture of the output: `parts` painted in turn, rows top to bottom.
test::ScreenPixels Picture(std::span<const Painted> parts) {
  test::ScreenPixels picture{kWidth, kHeight, std::vector<uint32_t>(size_t{kWidth} * kHeight)};
  for (const Painted& part : parts) {
    for (int y = part.rect.y; y < part.rect.y + part.rect.height; ++y) {
      for (int x = part.rect.x; x < part.rect.x + part.rect.width; ++x) picture.rgb[size_t(y) * kWidth + x] = part.rgb;
    }
  }
  return picture;
}

// The current surface's back buffer, rows top to bottom.
test::ScreenPixels BackBuffer() {
  std::vector<unsigned char> rgba(size_t{kWidth} * kHeight * 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  test::ScreenPixels picture{kWidth, kHeight, std::vector<uint32_t>(size_t{kWidth} * kHeight)};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const unsigned char* p = &rgba[(size_t(kHeight - 1 - y) * kWidth + x) * 4];
      picture.rgb[size_t(y) * kWidth + x] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
  }
  return picture;
}

void Paint(const Painted& part) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(part.rect.x, kHeight - part.rect.y - part.rect.height, part.rect.width, part.rect.height);
  glClearColor(float(part.rgb >> 16) / 255, float(part.rgb >> 8 & 0xFF) / 255, float(part.rgb & 0xFF) / 255, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

class WaylandEglContextTest : public testing::Test {
 protected:
  void SetUp() override {
    sway_ = std::make_unique<SwayServer>(kWidth, kHeight);
    if (!sway_->Running()) {
      // A machine without the compositor cannot run these; one that has it must.
      if (sway_->Problem().find("not installed") != std::string::npos) GTEST_SKIP() << sway_->Problem();
      FAIL() << sway_->Problem();
    }
    std::string error;
    desktop_ = WaylandDesktop::Connect(sway_->Display().c_str(), WaylandLayer::Background, &error);
    ASSERT_TRUE(desktop_) << error;
    context_ = WaylandEglContext::Create(*desktop_, &error);
    ASSERT_TRUE(context_) << error;
  }
  void TearDown() override {
    context_.reset();
    desktop_.reset();
    sway_.reset();
  }

  // Handles what the compositor sends until `done`, for a few seconds at most.
  bool DispatchUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline || !desktop_->Dispatch()) return false;
      pollfd watched{desktop_->Fd(), POLLIN, 0};
      poll(&watched, 1, 50);
    }
    return true;
  }

  // The one output's surface, once it takes a frame.
  GlContext::Surface ReadySurface() {
    std::vector<GlContext::Surface> ready;
    EXPECT_TRUE(DispatchUntil([&] { return !(ready = context_->ReadySurfaces()).empty(); }));
    return ready.empty() ? GlContext::Surface{} : ready[0];
  }

  // Whether the output shows `expected` within a few seconds.
  bool Shows(const test::ScreenPixels& expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      desktop_->Dispatch();
      const test::ScreenPixels shot = sway_->Screenshot("HEADLESS-1");
      if (shot.rgb == expected.rgb) return true;
    }
    return false;
  }

  std::unique_ptr<SwayServer> sway_;
  std::unique_ptr<WaylandDesktop> desktop_;
  std::unique_ptr<WaylandEglContext> context_;
};

TEST_F(WaylandEglContextTest, AFrameShownWithItsDamageChangesThatPartAndKeepsTheRest) {
  GlContext::Surface surface = ReadySurface();
  ASSERT_EQ(surface.width, kWidth);
  ASSERT_EQ(surface.height, kHeight);
  ASSERT_TRUE(context_->SelectSurface(surface.id));
  EXPECT_EQ(context_->SurfaceBufferAge(surface.id), 0);  // nothing drawn on it yet
  std::vector<Painted> shown = {{{0, 0, kWidth, kHeight}, 0x00FF00}};
  Paint(shown[0]);
  ASSERT_TRUE(context_->SwapSurface(surface.id));
  EXPECT_TRUE(Shows(Picture(shown)));

  // Each frame paints one part and names it as the damage. The buffer is
  // brought up to date from what its age says it holds, which is checked.
  const Painted parts[] = {
      {{20, 10, 100, 60}, 0x0000FF}, {{200, 150, 90, 70}, 0xFF0000}, {{50, 120, 40, 100}, 0xFFFFFF}};
  for (const Painted& part : parts) {
    SCOPED_TRACE(part.rgb);
    surface = ReadySurface();
    ASSERT_TRUE(context_->SelectSurface(surface.id));
    const int age = context_->SurfaceBufferAge(surface.id);
    ASSERT_GE(age, 0);
    // A buffer `age` frames old shows the first shown.size() - age + 1 parts.
    const size_t held = age >= 1 && size_t(age) <= shown.size() ? shown.size() - age + 1 : 0;
    if (held > 0) {
      EXPECT_TRUE(BackBuffer().rgb == Picture(std::span(shown).first(held)).rgb) << "not the frame of age " << age;
    }
    for (size_t i = held; i < shown.size(); ++i) Paint(shown[i]);
    Paint(part);
    shown.push_back(part);
    ASSERT_TRUE(context_->SwapSurfaceWithDamage(surface.id, std::span(&part.rect, 1)));
    EXPECT_TRUE(Shows(Picture(shown)));
  }
}

}  // namespace
}  // namespace gd
