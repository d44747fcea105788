// OpenGL contexts on real windows of a private X server: each way of
// presenting shows the frame drawn and follows the window it is given, shows
// a frame's damaged parts while telling truly what its back buffer holds,
// and a server without GLX still gets a context.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "platform/renderer/EglContext.h"
#include "platform/renderer/GlContext.h"
#include "platform/renderer/GlxContext.h"
#include "tests/support/XServerTest.h"

// Xlib's and OpenGL's macros come after the test framework.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

namespace gd {
namespace {

using CreateContext = std::function<std::unique_ptr<GlContext>(Display*, Window, std::string*)>;

// A window on the root, of the root's visual unless `visual` names another.
Window MapWindow(Display* display, int width, int height, int x = 0, VisualID visual = 0) {
  XVisualInfo wanted{};
  wanted.visualid = visual;
  int count = 0;
  XVisualInfo* info = visual ? XGetVisualInfo(display, VisualIDMask, &wanted, &count) : nullptr;
  XSetWindowAttributes attributes{};
  attributes.colormap =
      XCreateColormap(display, DefaultRootWindow(display), info ? info->visual : DefaultVisual(display, 0), AllocNone);
  const Window window =
      XCreateWindow(display, DefaultRootWindow(display), x, 0, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, info ? info->depth : CopyFromParent, InputOutput,
                    info ? info->visual : CopyFromParent, CWColormap | CWBorderPixel | CWBackPixel, &attributes);
  if (info) XFree(info);
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

// Whether the window shows `rgb` at its centre within a few seconds.
bool Shows(Display* display, Window window, unsigned long rgb) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  while (std::chrono::steady_clock::now() < deadline) {
    XImage* image = XGetImage(display, window, attributes.width / 2, attributes.height / 2, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    if (pixel == rgb) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Clears what the context draws to in one colour and presents it.
void Present(GlContext& context, float red, float green, float blue) {
  context.MakeCurrent();
  glClearColor(red, green, blue, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(context.SwapBuffers());
}

using Rect = GlContext::Rect;

// A rectangle of a frame (y down) and its colour, 0xRRGGBB.
struct Painted {
  Rect rect;
  unsigned long rgb = 0;
};

// A picture of `width` × `height` in 0xRRGGBB, rows top to bottom: `parts`
// painted in turn.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned long> rgb;

  Picture(int w, int h, std::span<const Painted> parts) : width(w), height(h), rgb(size_t(w) * h) {
    for (const Painted& part : parts) {
      for (int y = part.rect.y; y < part.rect.y + part.rect.height; ++y) {
        for (int x = part.rect.x; x < part.rect.x + part.rect.width; ++x) rgb[size_t(y) * w + x] = part.rgb;
      }
    }
  }
  bool operator==(const Picture&) const = default;
};

Picture WindowPicture(Display* display, Window window, int width, int height) {
  Picture picture(width, height, {});
  XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return picture;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.rgb[size_t(y) * width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
  }
  XDestroyImage(image);
  return picture;
}

// Whether the window shows `expected` within a few seconds.
bool ShowsPicture(Display* display, Window window, const Picture& expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (WindowPicture(display, window, expected.width, expected.height) == expected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The back buffer of the current context on a window `height` pixels high,
// as the window would show it.
Picture BackBuffer(int width, int height) {
  std::vector<unsigned char> rgba(size_t(width) * height * 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  Picture picture(width, height, {});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* pixel = &rgba[(size_t(height - 1 - y) * width + x) * 4];
      picture.rgb[size_t(y) * width + x] = static_cast<unsigned long>(pixel[0] << 16 | pixel[1] << 8 | pixel[2]);
    }
  }
  return picture;
}

// Clears `part` of what the current context draws to, on a window `height` high.
void Paint(const Painted& part, int height) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(part.rect.x, height - part.rect.y - part.rect.height, part.rect.width, part.rect.height);
  glClearColor(float(part.rgb >> 16) / 255, float(part.rgb >> 8 & 0xFF) / 255, float(part.rgb & 0xFF) / 255, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

class GlContextTest : public test::XServerTest {};

TEST_F(GlContextTest, EachWayOfPresentingShowsTheFrameAndFollowsANewWindow) {
  const std::pair<const char*, CreateContext> ways[] = {
      {"GLX",
       [](Display* d, Window w, std::string* e) -> std::unique_ptr<GlContext> { return GlxContext::Create(d, w, e); }},
      {"EGL",
       [](Display* d, Window w, std::string* e) -> std::unique_ptr<GlContext> {
         return EglContext::CreateForWindow(d, w, e);
       }},
  };
  for (const auto& [name, create] : ways) {
    SCOPED_TRACE(name);
    const Window first = MapWindow(display_, 160, 120);
    std::string error;
    auto context = create(display_, first, &error);
    ASSERT_TRUE(context) << error;
    EXPECT_TRUE(context->HasWindow());
    EXPECT_EQ(context->WindowSize(), std::make_pair(160, 120));
    Present(*context, 0, 1, 0);
    EXPECT_TRUE(Shows(display_, first, 0x00FF00));

    // Another window of another size, beside the first: the same context draws there.
    const Window second = MapWindow(display_, 100, 90, 170);
    ASSERT_TRUE(context->ReplaceWindow(second, &error)) << error;
    EXPECT_EQ(context->WindowSize(), std::make_pair(100, 90));
    Present(*context, 0, 0, 1);
    EXPECT_TRUE(Shows(display_, second, 0x0000FF));
    EXPECT_TRUE(Shows(display_, first, 0x00FF00));  // the first keeps its last frame
    context.reset();
    XDestroyWindow(display_, first);
    XDestroyWindow(display_, second);
  }
}

TEST_F(GlContextTest, EachWayOfPresentingShowsTheDamageAndTellsWhatItsBackBufferHolds) {
  struct Way {
    const char* name;
    CreateContext create;
    // Presents only the damage and keeps the back buffer (GLX with the
    // server's copy of a part of it); EGL on Xvfb swaps whole frames.
    bool keepsBackBuffer;
  };
  const Way ways[] = {
      {"GLX",
       [](Display* d, Window w, std::string* e) -> std::unique_ptr<GlContext> { return GlxContext::Create(d, w, e); },
       true},
      {"EGL",
       [](Display* d, Window w, std::string* e) -> std::unique_ptr<GlContext> {
         return EglContext::CreateForWindow(d, w, e);
       },
       false},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const Window window = MapWindow(display_, 160, 120);
    std::string error;
    auto context = way.create(display_, window, &error);
    ASSERT_TRUE(context) << error;
    context->MakeCurrent();
    EXPECT_EQ(context->BufferAge(), 0);  // nothing shown yet

    // A whole frame, then frames that each paint one part and name it as
    // the damage: the window keeps the rest. The back buffer is brought up
    // to date from what its age says it holds, which is checked. No part is
    // symmetric about the middle row, so a copy whose rows are counted from
    // the wrong edge shows.
    auto showFrames = [&](int width, int height) {
      std::vector<Painted> shown = {{{0, 0, width, height}, 0x00FF00}};
      Paint(shown[0], height);
      ASSERT_TRUE(context->SwapBuffers());
      EXPECT_TRUE(ShowsPicture(display_, window, Picture(width, height, shown)));
      const Painted parts[] = {{{20, 10, 50, 30}, 0x0000FF}, {{90, 60, 40, 30}, 0xFF0000}, {{5, 50, 30, 45}, 0xFF00FF}};
      for (const Painted& part : parts) {
        const int age = context->BufferAge();
        // The first frame on a window of a new size is swapped; after that
        // the back buffer is kept.
        if (way.keepsBackBuffer && shown.size() > 1) {
          EXPECT_EQ(age, 1);
        }
        if (age == 1) {
          EXPECT_TRUE(BackBuffer(width, height) == Picture(width, height, shown)) << "not the frame shown";
        } else {
          for (const Painted& earlier : shown) Paint(earlier, height);
        }
        Paint(part, height);
        shown.push_back(part);
        ASSERT_TRUE(context->SwapBuffersWithDamage(std::span(&part.rect, 1)));
        EXPECT_TRUE(ShowsPicture(display_, window, Picture(width, height, shown)));
      }
      if (way.keepsBackBuffer) {
        // What is drawn outside the damage stays off the window.
        const Painted outside{{0, height - 10, 10, 10}, 0xFFFF00}, again{parts[0].rect, 0xFFFFFF};
        Paint(outside, height);
        Paint(again, height);
        ASSERT_TRUE(context->SwapBuffersWithDamage(std::span(&again.rect, 1)));
        shown.push_back(again);
        EXPECT_TRUE(ShowsPicture(display_, window, Picture(width, height, shown)));
      }
    };
    showFrames(160, 120);

    // A window of a new size has a new back buffer, of nothing known.
    XResizeWindow(display_, window, 140, 100);
    XSync(display_, False);
    EXPECT_EQ(context->BufferAge(), 0);
    context->MakeCurrent();
    showFrames(140, 100);

    // Resized again after a frame was drawn and before it is shown: that
    // frame, drawn for the old size, is no base for the next.
    Paint({{0, 0, 140, 100}, 0x808080}, 100);
    XResizeWindow(display_, window, 160, 120);
    XSync(display_, False);
    ASSERT_TRUE(context->SwapBuffers());
    EXPECT_EQ(context->BufferAge(), 0);
    context->MakeCurrent();
    showFrames(160, 120);
    context.reset();
    XDestroyWindow(display_, window);
  }
}

TEST_F(GlContextTest, OnAWindowOfTheVisualItAsksForAContextDrawsWithoutADepthBuffer) {
  const VisualID lean = GlContext::WindowVisual(display_);
  ASSERT_NE(lean, 0u);
  const Window window = MapWindow(display_, 160, 120, 0, lean);
  std::string error;
  auto context = GlContext::CreateForWindow(display_, window, &error);
  ASSERT_TRUE(context) << error;
  context->MakeCurrent();
  GLint depthKind = -1;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthKind);
  EXPECT_EQ(depthKind, GL_NONE);
  Present(*context, 1, 0, 1);
  EXPECT_TRUE(Shows(display_, window, 0xFF00FF));
}

TEST_F(GlContextTest, AWindowGoneBeforeItsContextIsNoFailureOfTheContext) {
  const Window window = MapWindow(display_, 160, 120);
  std::string error;
  auto context = GlContext::CreateForWindow(display_, window, &error);
  ASSERT_TRUE(context) << error;
  Present(*context, 1, 0, 0);
  XDestroyWindow(display_, window);
  XSync(display_, False);
  context.reset();  // lets go of what it held for the window without ending the process
}

TEST(GlContextWithoutGlxTest, AServerWithoutGlxStillGetsAContextOnTheWindow) {
  XvfbServer server(320, 240, {"-extension", "GLX"});
  if (!server.Running()) GTEST_SKIP() << "Xvfb could not be started";
  Display* display = XOpenDisplay(server.Display().c_str());
  ASSERT_NE(display, nullptr);
  int errorBase = 0, eventBase = 0;
  EXPECT_FALSE(glXQueryExtension(display, &errorBase, &eventBase));
  const Window window = MapWindow(display, 160, 120);
  std::string error;
  EXPECT_EQ(GlxContext::Create(display, window, &error), nullptr);
  EXPECT_EQ(error, "the X server offers no GLX");
  auto context = GlContext::CreateForWindow(display, window, &error);
  ASSERT_TRUE(context) << error;
  Present(*context, 1, 1, 0);
  EXPECT_TRUE(Shows(display, window, 0xFFFF00));
  context.reset();
  XCloseDisplay(display);
}

}  // namespace
}  // namespace gd
