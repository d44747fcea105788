// OpenGL contexts on real windows of a private X server: each way of
// presenting shows the frame drawn and follows the window it is given, and a
// server without GLX still gets a context.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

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
