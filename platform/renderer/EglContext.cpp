/*
 * Creates an OpenGL 3.3 core context through EGL, either without a surface or on an X11 window,
 * and shows its frames. Both factory functions go through Initialise, which stores a handle in its
 * member soon after making it, so that when a later step fails, the destructor of the half-built
 * context releases what exists. A null surface_ marks a headless context throughout. Swaps and
 * buffer age are passed on to damageSwap_, which is set up once the display is initialised.
 */
#include "platform/renderer/EglContext.h"

#include <X11/Xlib.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <utility>

namespace gd {
namespace {

// eglGetError reports the thread's latest EGL call and resets the error, so this must run straight
// after the call that failed, with no other EGL call between.
std::string EglErrorText(const char* what) {
  char code[16];
  snprintf(code, sizeof code, "0x%04X", eglGetError());
  return std::string(what) + " failed (EGL error " + code + ")";
}

}  // namespace

std::unique_ptr<EglContext> EglContext::CreateHeadless(std::string* error) {
  std::unique_ptr<EglContext> context(new EglContext);
  // The null window makes Initialise skip the surface.
  if (!context->Initialise(EGL_DEFAULT_DISPLAY, EGL_PLATFORM_SURFACELESS_MESA, nullptr, error)) {
    return nullptr;
  }
  return context;
}

std::unique_ptr<EglContext> EglContext::CreateForWindow(void* x11Display, unsigned long window, std::string* error) {
  std::unique_ptr<EglContext> context(new EglContext);
  if (x11Display == nullptr) {
    x11Display = XOpenDisplay(nullptr);
    if (x11Display == nullptr) {
      if (error) *error = "cannot open the X display";
      return nullptr;
    }
    // Stored before Initialise runs, so the destructor closes the connection if that fails.
    context->ownX11Display_ = x11Display;
  }
  if (!context->Initialise(x11Display, EGL_PLATFORM_X11_KHR, &window, error)) return nullptr;
  return context;
}

bool EglContext::Initialise(void* platformDisplay, int platform, const unsigned long* window, std::string* error) {
  auto fail = [error](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  EGLDisplay display = eglGetPlatformDisplayEXT(static_cast<EGLenum>(platform), platformDisplay, nullptr);
  if (display == EGL_NO_DISPLAY) return fail(EglErrorText("eglGetPlatformDisplayEXT"));
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return fail(EglErrorText("eglInitialize"));
  // Set only after eglInitialize succeeds, so the destructor makes no EGL calls on a display that
  // never came up.
  display_ = display;
  damageSwap_ = EglDamageSwap(display);
  // EGL starts each thread on OpenGL ES, so without this eglCreateContext would not make a desktop
  // GL context.
  if (!eglBindAPI(EGL_OPENGL_API)) return fail(EglErrorText("eglBindAPI"));

  // The surface type is spelled out as 0 for headless use, because EGL assumes a window when it is
  // left out.
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                     window ? EGL_WINDOW_BIT : 0,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // Finding no match is not an error to EGL: the call succeeds with a count of 0. The message then
  // shows 0x3000, EGL's code for success.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) {
    return fail(EglErrorText("eglChooseConfig"));
  }
  // Effect shaders start with "#version 330 core", which needs at least this version.
  const EGLint contextAttributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) return fail(EglErrorText("eglCreateContext"));
  context_ = context;
  // Kept for ReplaceWindow, whose new surface must suit the existing context.
  config_ = config;

  if (window) {
    auto nativeWindow = static_cast<Window>(*window);
    // For X11 this call takes a pointer to the window id, not the id itself.
    EGLSurface surface = eglCreatePlatformWindowSurfaceEXT(display, config, &nativeWindow, nullptr);
    if (surface == EGL_NO_SURFACE) return fail(EglErrorText("eglCreatePlatformWindowSurfaceEXT"));
    surface_ = surface;
  }
  // Comes before CheckFeatures so that the check runs with this context current.
  MakeCurrent();
  return CheckFeatures(error);
}

EglContext::~EglContext() {
  if (display_) {
    // Releases the context first, since EGL puts off destroying a context or surface that is still
    // current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display_, surface_);
    if (context_) eglDestroyContext(display_, context_);
    // The display stays initialised: EGL hands every context on the same
    // native display the same EGLDisplay, so terminating it here would pull
    // it from under any other device still alive in the process. A display
    // on our own X connection is ours alone and goes with it.
    if (ownX11Display_) eglTerminate(display_);
  }
  // Closed last, as the EGL display uses this connection until it is terminated. A connection
  // passed in by the caller stays open.
  if (ownX11Display_) XCloseDisplay(static_cast<Display*>(ownX11Display_));
}

void EglContext::MakeCurrent() {
  EGLSurface surface = surface_ ? surface_ : EGL_NO_SURFACE;
  eglMakeCurrent(display_, surface, surface, context_);
}

std::pair<int, int> EglContext::WindowSize() const {
  // Answers 0 by 0 when headless.
  if (!surface_) return {0, 0};
  EGLint width = 0, height = 0;
  eglQuerySurface(display_, surface_, EGL_WIDTH, &width);
  eglQuerySurface(display_, surface_, EGL_HEIGHT, &height);
  return {width, height};
}

bool EglContext::ReplaceWindow(unsigned long window, std::string* error) {
  if (!surface_) {
    if (error) *error = "a headless context has no window";
    return false;
  }
  auto nativeWindow = static_cast<Window>(window);
  // The new surface is made before the old one is touched, so on failure the context goes on with
  // its old window.
  EGLSurface surface = eglCreatePlatformWindowSurfaceEXT(display_, config_, &nativeWindow, nullptr);
  if (surface == EGL_NO_SURFACE) {
    if (error) *error = EglErrorText("eglCreatePlatformWindowSurfaceEXT");
    return false;
  }
  // Moves the context to the new surface before the old one is destroyed, so the old one is no
  // longer current and can go at once.
  eglMakeCurrent(display_, surface, surface, context_);
  // The old window may already be gone with its parent; its surface goes all the same.
  eglDestroySurface(display_, std::exchange(surface_, surface));
  return true;
}

bool EglContext::SwapBuffers() {
  // Empty damage stands for the whole surface.
  return damageSwap_.Swap(surface_, {});
}

int EglContext::BufferAge() {
  return damageSwap_.BufferAge(surface_);
}

bool EglContext::SwapBuffersWithDamage(std::span<const Rect> damage) {
  return damageSwap_.Swap(surface_, damage);
}

}  // namespace gd
