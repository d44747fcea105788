/*
 * Makes one OpenGL 3.3 core context on the desktop's EGL display and shows frames with it on one
 * output surface after another. ReadySurfaces lists the outputs that can take a frame;
 * SelectSurface and the swap calls then work on a single output by its id. That id is looked up
 * afresh in each call, so an output that has gone gives false or 0.
 */
#include "platform/wayland/WaylandEglContext.h"

#include <epoxy/egl.h>

#include <cstdio>

#include "platform/wayland/WaylandDesktop.h"

namespace gd {

std::unique_ptr<WaylandEglContext> WaylandEglContext::Create(WaylandDesktop& desktop, std::string* error) {
  std::unique_ptr<WaylandEglContext> context(new WaylandEglContext(desktop));
  context->display_ = desktop.EglDisplay(error);
  if (!context->display_) return nullptr;
  context->damageSwap_ = EglDamageSwap(context->display_);
  auto fail = [error](const char* what) {
    if (error) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%04X", eglGetError());
      *error = std::string(what) + " failed (EGL error " + code + ")";
    }
    return nullptr;
  };
  // EGL starts each thread on OpenGL ES, and eglCreateContext follows the API bound here, so this
  // comes first.
  if (!eglBindAPI(EGL_OPENGL_API)) return fail("eglBindAPI");
  const EGLint attributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext made = eglCreateContext(context->display_, desktop.EglConfig(), EGL_NO_CONTEXT, attributes);
  if (made == EGL_NO_CONTEXT) return fail("eglCreateContext");
  // Stored before the next step can fail: from here an early return destroys the context through
  // the destructor.
  context->context_ = made;
  // The device draws into framebuffers of its own: no surface needed until a frame is shown.
  if (!eglMakeCurrent(context->display_, EGL_NO_SURFACE, EGL_NO_SURFACE, made)) {
    return fail("eglMakeCurrent without a surface");
  }
  if (!CheckFeatures(error)) return nullptr;
  KeepDriverLoaded();
  return context;
}

WaylandEglContext::~WaylandEglContext() {
  if (!context_) return;
  // A context still current would only be marked for deletion, so it is released first.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
}

void WaylandEglContext::MakeCurrent() {
  if (eglGetCurrentContext() == context_) return;  // on whichever surface it was left
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}

std::pair<int, int> WaylandEglContext::WindowSize() const {
  return desktop_.WindowSize();
}

std::vector<GlContext::Surface> WaylandEglContext::ReadySurfaces() {
  std::vector<Surface> ready;
  // Asking has an effect: with outputs 3 and 7 drawable and only 7 ready, 3 is noted as missing
  // the frame and 7's place alone is returned.
  desktop_.MarkMissedFrames();
  const auto places = desktop_.Places();
  for (const OutputSurface* output : desktop_.ReadyOutputs()) {
    for (const OutputPlace& place : places) {
      if (place.id == static_cast<int>(output->GlobalName())) {
        ready.push_back(Surface{place.id, place.x, place.y, place.width, place.height});
      }
    }
  }
  return ready;
}

bool WaylandEglContext::SelectSurface(int id) {
  OutputSurface* output = desktop_.FindOutput(static_cast<uint32_t>(id));
  return output && output->MakeCurrent(context_);
}

bool WaylandEglContext::SwapSurface(int id) {
  return SwapSurfaceWithDamage(id, {});
}

int WaylandEglContext::SurfaceBufferAge(int id) {
  const OutputSurface* output = desktop_.FindOutput(static_cast<uint32_t>(id));
  return output ? output->BufferAge(damageSwap_) : 0;
}

bool WaylandEglContext::SwapSurfaceWithDamage(int id, std::span<const Rect> damage) {
  OutputSurface* output = desktop_.FindOutput(static_cast<uint32_t>(id));
  return output && output->Swap(damageSwap_, damage);
}

}  // namespace gd
