#pragma once
// The frame framework: creates the one device (for an X11 window or
// headless), calls the player's callbacks, and drives frames. Each
// DXUTRender3DEnvironment call handles a lost device (a resized window is
// lost and reset with the new size), then moves and renders one frame and
// presents it. DXUTPause nests: each pause needs its own resume.

#include <functional>
#include <memory>
#include <string>

#include "platform/renderer/Device.h"

namespace gd {

struct FrameworkCallbacks {
  std::function<void(IDirect3DDevice9*)> deviceCreated;
  std::function<void()> deviceReset;
  std::function<void()> deviceLost;
  std::function<void(double)> frameMove;  // absolute time in seconds
  std::function<void()> frameRender;
  // After the frame move: whether the frame would differ from the one on
  // screen. When it answers false nothing is drawn or presented; without it
  // every frame is drawn.
  std::function<bool()> frameChanged;
  // After the frame is rendered and copied to the window: draws over it on
  // the window at the window's full size (on the back buffer when headless).
  std::function<void()> frameOverlay;
};

// Where the device presents: an X11 window (with its Xlib connection), the
// surfaces of a context `makeContext` makes (window is then any nonzero
// number), or nowhere, with a back buffer of the given size.
struct DeviceTarget {
  void* x11Display = nullptr;
  unsigned long window = 0;
  UINT width = 0, height = 0;
  std::function<std::unique_ptr<GlContext>(std::string* error)> makeContext = nullptr;
};

void DXUTSetCallbacks(FrameworkCallbacks callbacks);
// Creates the device; false (with the reason in `error`) when none can be made.
bool DXUTCreateDevice(const DeviceTarget& target, std::string* error);
IDirect3DDevice9* DXUTGetD3D9Device();
// Moves a windowed device to another window (of the same X connection) at
// once: the device goes through loss and reset, taking the new window's
// size. False when the device stays lost (it is tried again each frame).
bool DXUTSetDeviceWindow(unsigned long window);
// The share of the window's pixels the back buffer has, in percent (100:
// the window's own size; see RenderingScale.h). A windowed device takes a
// new scale at once, through loss and reset; a headless one keeps the size
// it was made with. False when the device stays lost.
bool DXUTSetRenderingScale(int percent);
int DXUTGetRenderingScale();
// The back buffer's size for a windowed device at full rendering scale:
// (0, 0), the default, keeps it at the window's size; any other size is
// kept whatever the window's size (the frame is then copied onto the window
// as the device's present copies say). A new size takes effect at once, through loss and reset.
void DXUTSetBackBufferSize(UINT width, UINT height);
// Moves the scene on and, when the frame changed, renders and presents it.
// True when a frame was presented.
bool DXUTRender3DEnvironment();
// Pausing time freezes the clock frames see; pausing rendering skips frames.
void DXUTPause(bool pauseTime, bool pauseRendering);
// Pauses or resumes the clock alone, nesting with DXUTPause's time pauses;
// frames can still be drawn, all at the moment the clock stopped.
void DXUTPauseTime(bool pause);
bool DXUTIsRenderingPaused();
bool DXUTIsTimePaused();
// The clock frames see: seconds since the device was created, less paused time.
double DXUTGetTime();
// Replaces the clock (the headless renderer steps time itself).
void DXUTSetTimeSource(std::function<double()> now);
// Releases the device; callbacks are dropped first.
void DXUTShutdown();

}  // namespace gd
