#pragma once
// An OpenGL 3.3 core context: either headless (no window, the device renders
// into its own back buffer), on an X11 window, or on the surfaces of a
// Wayland connection (one an output, see PresentsPerSurface).

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace gd {

class GlContext {
 public:
  // Answers null and fills `error` when no context can be made.
  static std::unique_ptr<GlContext> CreateHeadless(std::string* error);
  // On a window: through GLX where the server offers it for the window's
  // visual, as Mesa's software rasteriser then hands frames over in shared
  // memory; through EGL otherwise, and always when `x11Display` is null (EGL
  // then opens a connection of the context's own).
  static std::unique_ptr<GlContext> CreateForWindow(void* x11Display, unsigned long window,
                                                    std::string* error);
  // The visual to give a window for a context on it to present as cheaply
  // as it can (GLX's, without a window depth buffer); 0 when any will do.
  static unsigned long WindowVisual(void* x11Display);
  virtual ~GlContext() = default;
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  virtual void MakeCurrent() = 0;
  virtual bool HasWindow() const = 0;
  // The window's current size in pixels; (0, 0) when headless.
  virtual std::pair<int, int> WindowSize() const = 0;
  virtual bool SwapBuffers() = 0;

  // A rectangle of a window or surface in its pixels, y growing downwards.
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  // How many frames ago the window's back buffer last held what it holds
  // now: 1 the frame shown last, 2 the one before; 0 when unknown, and then
  // the next frame must be drawn onto it whole.
  virtual int BufferAge() { return 0; }
  // Shows the frame, telling the window system which parts of the window
  // changed since the frame shown before (`damage`; empty: all of it).
  virtual bool SwapBuffersWithDamage(std::span<const Rect> /*damage*/) { return SwapBuffers(); }
  // Presents to another window of the same X connection from now on; the
  // context and everything made on it stay. False (the old window kept)
  // when the context cannot draw to `window`.
  virtual bool ReplaceWindow(unsigned long window, std::string* error) = 0;

  // A surface a frame goes onto and its place in the window, in the
  // window's pixels (y down).
  struct Surface {
    int id = 0;
    int x = 0, y = 0, width = 0, height = 0;
  };
  // Whether frames go onto several surfaces, each a part of the window (one
  // an output on Wayland, where the window is the space their places make
  // together and WindowSize its size), rather than onto the one window.
  virtual bool PresentsPerSurface() const { return false; }
  // The surfaces that take a frame now.
  virtual std::vector<Surface> ReadySurfaces() { return {}; }
  // Draws on surface `id` from now on; false when it is gone.
  virtual bool SelectSurface(int /*id*/) { return false; }
  // Shows what was drawn on surface `id`.
  virtual bool SwapSurface(int /*id*/) { return false; }
  // As BufferAge and SwapBuffersWithDamage, for surface `id`.
  virtual int SurfaceBufferAge(int /*id*/) { return 0; }
  virtual bool SwapSurfaceWithDamage(int id, std::span<const Rect> /*damage*/) { return SwapSurface(id); }

 protected:
  GlContext() = default;
  // Whether the context made current has what the device relies on; fills
  // `error` when it has not.
  static bool CheckFeatures(std::string* error);
  // Keeps the DRI driver and Mesa's GLX library loaded until the process
  // ends. Mesa unloads them when the connection they serve closes, while
  // memory they handed out is still referenced from their own data; the leak
  // checker then reports it as lost. Loading them again for a later
  // connection is slow as well.
  static void KeepDriverLoaded();
};

}  // namespace gd
