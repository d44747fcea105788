#pragma once
// Monitors set on a private X server the way a user sets them by hand: the
// first monitor takes the screen's own output (so the server's automatic
// monitor for it gives way), the others are rectangles of their own.

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <functional>
#include <thread>

namespace gd::test {

inline void SetMonitor(::Display* display, const char* name, int x, int y, int width, int height,
                       bool primary, bool takesScreenOutput) {
  const Window root = DefaultRootWindow(display);
  XRRMonitorInfo* info = XRRAllocateMonitor(display, 1);
  info->name = XInternAtom(display, name, False);
  info->primary = primary;
  info->automatic = False;
  info->x = x, info->y = y, info->width = width, info->height = height;
  info->mwidth = width / 4, info->mheight = height / 4;
  XRRScreenResources* resources = XRRGetScreenResources(display, root);
  if (takesScreenOutput && resources && resources->noutput > 0) {
    info->outputs[0] = resources->outputs[0];
  } else {
    info->noutput = 0;
  }
  XRRSetMonitor(display, root, info);
  if (resources) XRRFreeScreenResources(resources);
  XFree(info);
  XSync(display, False);
}

inline void DeleteMonitor(::Display* display, const char* name) {
  XRRDeleteMonitor(display, DefaultRootWindow(display), XInternAtom(display, name, False));
  XSync(display, False);
}

// Waits (within a generous bound) until `done` holds.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::seconds bound = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace gd::test
