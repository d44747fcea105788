#include "platform/renderer/GlxContext.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <epoxy/glx.h>

#include <climits>
#include <vector>

#include "platform/renderer/DamageRects.h"
#include "platform/x11/XErrorTrap.h"

namespace gd {
namespace {

// What one copy of a part of the back buffer to the window costs beyond
// its pixels, in pixels. Measured on Xvfb with llvmpipe at 1920 × 1080, the
// client's and the X server's CPU together: some 0.03 ms a copy, and
// 0.25 ns a pixel copied.
constexpr long long kPixelsPerCopy = 110000;

// The window's visual, and the screen it is on; false when the window is gone.
bool VisualOf(Display* display, Window window, VisualID* visual, int* screen) {
  XWindowAttributes attributes{};
  XErrorTrap trap(display);
  if (!XGetWindowAttributes(display, window, &attributes) || trap.Failed()) return false;
  *visual = XVisualIDFromVisual(attributes.visual);
  *screen = XScreenNumberOfScreen(attributes.screen);
  return true;
}

// The double-buffered 8-bit RGB configurations of the screen.
struct Configs {
  Configs(Display* display, int screen) {
    // clang-format off
    const int wanted[] = {GLX_X_RENDERABLE,  True,
                          GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                          GLX_RENDER_TYPE,   GLX_RGBA_BIT,
                          GLX_DOUBLEBUFFER,  True,
                          GLX_RED_SIZE,      8,
                          GLX_GREEN_SIZE,    8,
                          GLX_BLUE_SIZE,     8,
                          None};
    // clang-format on
    list = glXChooseFBConfig(display, screen, wanted, &count);
  }
  ~Configs() {
    if (list) XFree(list);
  }
  GLXFBConfig* list = nullptr;
  int count = 0;
};

// What a configuration spends beyond its colours. The device draws its
// scenes into buffers of its own and the window only receives copies, so a
// window depth buffer would be memory spent on nothing (a screen-sized one
// at that).
int ExtraBits(Display* display, GLXFBConfig config) {
  int depth = 0, stencil = 0, samples = 0;
  glXGetFBConfigAttrib(display, config, GLX_DEPTH_SIZE, &depth);
  glXGetFBConfigAttrib(display, config, GLX_STENCIL_SIZE, &stencil);
  glXGetFBConfigAttrib(display, config, GLX_SAMPLES, &samples);
  return depth + stencil + 32 * samples;
}

// The leanest configuration that draws to `visual`.
GLXFBConfig ConfigForVisual(Display* display, int screen, VisualID visual) {
  const Configs configs(display, screen);
  GLXFBConfig best = nullptr;
  int bestCost = INT_MAX;
  for (int i = 0; i < configs.count; ++i) {
    int id = 0;
    glXGetFBConfigAttrib(display, configs.list[i], GLX_VISUAL_ID, &id);
    if (static_cast<VisualID>(id) != visual) continue;
    const int cost = ExtraBits(display, configs.list[i]);
    if (cost < bestCost) best = configs.list[i], bestCost = cost;
  }
  return best;
}

}  // namespace

std::unique_ptr<GlxContext> GlxContext::Create(Display* display, unsigned long window, std::string* error) {
  auto fail = [error](const char* text) {
    if (error) *error = text;
    return nullptr;
  };
  int errorBase = 0, eventBase = 0;
  if (!glXQueryExtension(display, &errorBase, &eventBase)) return fail("the X server offers no GLX");
  VisualID visual = 0;
  int screen = 0;
  if (!VisualOf(display, window, &visual, &screen)) return fail("the window is gone");
  if (!epoxy_has_glx_extension(display, screen, "GLX_ARB_create_context_profile")) {
    return fail("GLX cannot make core profile contexts");
  }
  GLXFBConfig config = ConfigForVisual(display, screen, visual);
  if (!config) return fail("GLX has no configuration for the window's visual");

  std::unique_ptr<GlxContext> context(new GlxContext(display, window, config, visual));
  context->copiesSubBuffer_ = epoxy_has_glx_extension(display, screen, "GLX_MESA_copy_sub_buffer");
  context->toldBufferAge_ = epoxy_has_glx_extension(display, screen, "GLX_EXT_buffer_age");
  // clang-format off
  const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3,
                            GLX_CONTEXT_MINOR_VERSION_ARB, 3,
                            GLX_CONTEXT_PROFILE_MASK_ARB,  GLX_CONTEXT_CORE_PROFILE_BIT_ARB,
                            None};
  // clang-format on
  {
    // GLX reports its failures as X errors.
    XErrorTrap trap(display);
    context->context_ = glXCreateContextAttribsARB(display, config, nullptr, True, attributes);
    if (trap.Failed() || !context->context_) return fail("GLX cannot make an OpenGL 3.3 core context");
    // An indirect context would send every command through the socket.
    if (!glXIsDirect(display, static_cast<GLXContext>(context->context_))) {
      return fail("GLX offers no direct rendering");
    }
    context->MakeCurrent();
    if (trap.Failed()) return fail("GLX cannot draw to the window");
  }
  if (!CheckFeatures(error)) return nullptr;
  KeepDriverLoaded();
  return context;
}

unsigned long GlxContext::LeanVisual(Display* display, int screen) {
  int errorBase = 0, eventBase = 0;
  if (!glXQueryExtension(display, &errorBase, &eventBase)) return 0;
  const Configs configs(display, screen);
  VisualID best = 0;
  int bestCost = INT_MAX;
  for (int i = 0; i < configs.count; ++i) {
    XVisualInfo* info = glXGetVisualFromFBConfig(display, configs.list[i]);
    if (!info) continue;
    const bool plain = info->c_class == TrueColor && info->depth == DefaultDepth(display, screen);
    const VisualID id = info->visualid;
    XFree(info);
    const int cost = ExtraBits(display, configs.list[i]);
    if (plain && cost < bestCost) best = id, bestCost = cost;
  }
  return bestCost == 0 ? best : 0;
}

GlxContext::~GlxContext() {
  if (!context_) return;
  XErrorTrap trap(display_);  // the window may be gone with its parent
  glXMakeCurrent(display_, None, nullptr);
  glXDestroyContext(display_, static_cast<GLXContext>(context_));
}

void GlxContext::MakeCurrent() {
  glXMakeCurrent(display_, window_, static_cast<GLXContext>(context_));
}

std::pair<int, int> GlxContext::WindowSize() const {
  const auto size = QuerySize();
  if (backKept_ && size != shownSize_) {
    // Mesa's software rasteriser reads the window's size again for its
    // back buffer at the first draw after a swap; copies never have it do
    // so. A swap before the frame is drawn shows again what the back buffer
    // holds, the frame shown.
    glXSwapBuffers(display_, window_);
    backKept_ = false;
  }
  return size;
}

std::pair<int, int> GlxContext::QuerySize() const {
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(display_, window_, &root, &x, &y, &width, &height, &border, &depth)) return {0, 0};
  return {static_cast<int>(width), static_cast<int>(height)};
}

bool GlxContext::SwapBuffers() {
  return SwapBuffersWithDamage({});
}

int GlxContext::BufferAge() {
  WindowSize();  // a window of a new size gets a new back buffer
  if (backKept_) return 1;
  if (!toldBufferAge_) return 0;
  unsigned age = 0;
  glXQueryDrawable(display_, window_, GLX_BACK_BUFFER_AGE_EXT, &age);
  return static_cast<int>(age);
}

bool GlxContext::SwapBuffersWithDamage(std::span<const Rect> damage) {
  const auto [width, height] = QuerySize();
  // Copies are made only where the back buffer surely has the window's
  // size: the size it had when the last frame was shown. After a swap Mesa
  // reads the size again at some point before the next frame; where the
  // size changed between two frames, it may have read either.
  const bool sizeKept = shown_ && std::pair(width, height) == shownSize_;
  shown_ = true;
  shownSize_ = {width, height};
  if (!copiesSubBuffer_ || !sizeKept || (damage.empty() && toldBufferAge_)) {
    glXSwapBuffers(display_, window_);
    backKept_ = false;
    return true;
  }
  const Rect whole{0, 0, width, height};
  std::vector<Rect> rects = ClipDamage(damage.empty() ? std::span(&whole, 1) : damage, width, height);
  JoinDamage(rects, kPixelsPerCopy);
  CopyToWindow(rects, height);
  backKept_ = true;
  return true;
}

void GlxContext::CopyToWindow(std::span<const Rect> rects, int height) {
  // Each copy flushes what was drawn before it; with nothing to copy, what
  // was drawn is flushed all the same.
  if (rects.empty()) glFlush();
  for (const Rect& rect : rects) {
    const Rect gl = FlipToGl(rect, height);
    glXCopySubBufferMESA(display_, window_, gl.x, gl.y, gl.width, gl.height);
  }
}

bool GlxContext::ReplaceWindow(unsigned long window, std::string* error) {
  VisualID visual = 0;
  int screen = 0;
  if (!VisualOf(display_, window, &visual, &screen) || visual != visual_) {
    if (error) *error = "the new window is gone or has another visual";
    return false;
  }
  // Making it current on the new window releases what GLX held for the old one.
  window_ = window;
  backKept_ = shown_ = false;
  XErrorTrap trap(display_);
  MakeCurrent();
  return true;
}

}  // namespace gd
