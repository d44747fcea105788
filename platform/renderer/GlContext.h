#pragma once
// An OpenGL 3.3 core context through EGL: either headless (no window, the
// device renders into its own back buffer) or on an X11 window.

#include <memory>
#include <string>
#include <utility>

namespace gd {

class GlContext {
 public:
  // Answers null and fills `error` when no context can be made.
  static std::unique_ptr<GlContext> CreateHeadless(std::string* error);
  static std::unique_ptr<GlContext> CreateForWindow(void* x11Display, unsigned long window,
                                                    std::string* error);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  void MakeCurrent();
  bool HasWindow() const { return surface_ != nullptr; }
  // The window surface's current size in pixels; (0, 0) when headless.
  std::pair<int, int> WindowSize() const;
  bool SwapBuffers();
  // Presents to another window of the same X connection from now on; the
  // context and everything made on it stay. False (the old window kept)
  // when no surface can be made on `window`.
  bool ReplaceWindow(unsigned long window, std::string* error);

 private:
  GlContext() = default;
  bool Initialise(void* platformDisplay, int platform, const unsigned long* window, std::string* error);

  void* display_ = nullptr;  // EGLDisplay
  void* context_ = nullptr;  // EGLContext
  void* surface_ = nullptr;  // EGLSurface, null when headless
  void* config_ = nullptr;   // EGLConfig of the context and its surfaces
  void* ownX11Display_ = nullptr;
};

}  // namespace gd
