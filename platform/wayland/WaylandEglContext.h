#pragma once
// An OpenGL context on the outputs of a Wayland desktop through EGL
// (EGL_PLATFORM_WAYLAND_KHR): one context, current without a surface while
// the device draws into its back buffer, and made current on each output's
// surface in turn when the frame is shown. The desktop outlives it. Where
// EGL offers them, a surface tells its buffer's age and is shown with the
// parts that changed, which Mesa hands the compositor as the buffer's damage.

#include <memory>
#include <string>

#include "platform/renderer/EglDamageSwap.h"
#include "platform/renderer/GlContext.h"

namespace gd {

class WaylandDesktop;

class WaylandEglContext final : public GlContext {
 public:
  // Null, with `error` filled, when EGL cannot make a context on the desktop's connection.
  static std::unique_ptr<WaylandEglContext> Create(WaylandDesktop& desktop, std::string* error);
  ~WaylandEglContext() override;

  void MakeCurrent() override;
  bool HasWindow() const override { return true; }
  // The window the outputs make together.
  std::pair<int, int> WindowSize() const override;
  bool SwapBuffers() override { return true; }
  bool ReplaceWindow(unsigned long, std::string*) override { return true; }

  bool PresentsPerSurface() const override { return true; }
  std::vector<Surface> ReadySurfaces() override;
  bool SelectSurface(int id) override;
  bool SwapSurface(int id) override;
  // The damage is in surface `id`'s own pixels (y down), its place not counted.
  int SurfaceBufferAge(int id) override;
  bool SwapSurfaceWithDamage(int id, std::span<const Rect> damage) override;

 private:
  explicit WaylandEglContext(WaylandDesktop& desktop) : desktop_(desktop) {}

  WaylandDesktop& desktop_;
  void* display_ = nullptr;  // EGLDisplay, the desktop's
  void* context_ = nullptr;  // EGLContext
  EglDamageSwap damageSwap_;
};

}  // namespace gd
