#pragma once
// An OpenGL context on an X11 window through GLX. Mesa's software
// rasteriser renders such a window's frames into shared memory that the X
// server copies from, where its EGL path sends every frame through the
// connection's socket.

#include <memory>
#include <string>

#include "platform/renderer/GlContext.h"

struct _XDisplay;

namespace gd {

class GlxContext final : public GlContext {
 public:
  // Null, with `error` filled, when the server has no GLX, no direct
  // rendering or no configuration for the window's visual.
  static std::unique_ptr<GlxContext> Create(_XDisplay* display, unsigned long window, std::string* error);
  // The visual of the default depth whose configuration has no depth,
  // stencil or sample buffers; 0 when GLX offers none.
  static unsigned long LeanVisual(_XDisplay* display, int screen);
  ~GlxContext() override;

  void MakeCurrent() override;
  bool HasWindow() const override { return true; }
  std::pair<int, int> WindowSize() const override;
  bool SwapBuffers() override;
  bool ReplaceWindow(unsigned long window, std::string* error) override;

 private:
  GlxContext(_XDisplay* display, unsigned long window, void* config, unsigned long visual)
      : display_(display), window_(window), config_(config), visual_(visual) {}

  _XDisplay* display_;
  unsigned long window_;
  void* config_;             // GLXFBConfig of the context
  unsigned long visual_;     // the X visual the configuration draws to
  void* context_ = nullptr;  // GLXContext
};

}  // namespace gd
