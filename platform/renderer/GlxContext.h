#pragma once
// An OpenGL context on an X11 window through GLX. Mesa's software
// rasteriser renders such a window's frames into shared memory that the X
// server copies from, where its EGL path sends every frame through the
// connection's socket.
//
// Where the server offers GLX_MESA_copy_sub_buffer a frame is shown by
// copying the changed parts of the back buffer to the window, and a whole
// frame by copying all of it unless GLX tells the back buffer's age after a
// swap (GLX_EXT_buffer_age): the back buffer then keeps the frame shown,
// and the next frame need only draw what changes. On llvmpipe a whole copy
// costs no more than a swap, the X server's part included. The first frame
// on a window and the first after it changed its size are swapped, which
// has Mesa make the back buffer at the window's size.

#include <memory>
#include <span>
#include <string>
#include <utility>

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
  // Where the window has another size than when the frame was shown, the
  // back buffer is made anew at that size for the next frame.
  std::pair<int, int> WindowSize() const override;
  bool SwapBuffers() override;
  int BufferAge() override;
  bool SwapBuffersWithDamage(std::span<const Rect> damage) override;
  bool ReplaceWindow(unsigned long window, std::string* error) override;

 private:
  GlxContext(_XDisplay* display, unsigned long window, void* config, unsigned long visual)
      : display_(display), window_(window), config_(config), visual_(visual) {}

  // Copies `rects` (y down, within the window) of the back buffer to the
  // window; the back buffer keeps what it holds.
  void CopyToWindow(std::span<const Rect> rects, int height);
  // The window's size, asked of the server.
  std::pair<int, int> QuerySize() const;

  _XDisplay* display_;
  unsigned long window_;
  void* config_;                  // GLXFBConfig of the context
  unsigned long visual_;          // the X visual the configuration draws to
  void* context_ = nullptr;       // GLXContext
  bool copiesSubBuffer_ = false;  // GLX_MESA_copy_sub_buffer
  bool toldBufferAge_ = false;    // GLX_EXT_buffer_age
  // A frame was shown on the window, which then had `shownSize_`.
  bool shown_ = false;
  std::pair<int, int> shownSize_;
  // The back buffer holds the frame shown last (it was copied, not
  // swapped). WindowSize lets go of it when the window has another size.
  mutable bool backKept_ = false;
};

}  // namespace gd
