#pragma once
// An OpenGL context through EGL: headless on Mesa's surfaceless platform, or
// on an X11 window where GLX cannot serve it.

#include <memory>
#include <string>

#include "platform/renderer/EglDamageSwap.h"
#include "platform/renderer/GlContext.h"

namespace gd {

class EglContext final : public GlContext {
 public:
  static std::unique_ptr<EglContext> CreateHeadless(std::string* error);
  // A null display opens a connection of the context's own.
  static std::unique_ptr<EglContext> CreateForWindow(void* x11Display, unsigned long window, std::string* error);
  ~EglContext() override;

  void MakeCurrent() override;
  bool HasWindow() const override { return surface_ != nullptr; }
  std::pair<int, int> WindowSize() const override;
  bool SwapBuffers() override;
  int BufferAge() override;
  bool SwapBuffersWithDamage(std::span<const Rect> damage) override;
  bool ReplaceWindow(unsigned long window, std::string* error) override;

 private:
  EglContext() = default;
  bool Initialise(void* platformDisplay, int platform, const unsigned long* window, std::string* error);

  void* display_ = nullptr;  // EGLDisplay
  void* context_ = nullptr;  // EGLContext
  void* surface_ = nullptr;  // EGLSurface, null when headless
  void* config_ = nullptr;   // EGLConfig of the context and its surfaces
  void* ownX11Display_ = nullptr;
  EglDamageSwap damageSwap_;
};

}  // namespace gd
