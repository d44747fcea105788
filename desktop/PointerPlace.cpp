#include "desktop/PointerPlace.h"

#include <X11/Xlib.h>

#include "platform/x11/XErrorTrap.h"

namespace gd {
namespace {

// The child of the root that holds `window` (the window itself when it is one).
Window TopLevelOf(Display* display, Window window) {
  const Window root = DefaultRootWindow(display);
  for (;;) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

}  // namespace

bool PointerOverOtherWindow(_XDisplay* display, XWindow window) {
  XErrorTrap trap(display);  // the desktop window may be going away
  const Window own = TopLevelOf(display, window);
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned mask = 0;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                     &mask)) {
    return false;  // on another screen
  }
  return !trap.Failed() && own != 0 && child != 0 && child != own;
}

void ReleasePointer(_XDisplay* display) {
  XUngrabPointer(display, CurrentTime);
  XFlush(display);
}

}  // namespace gd
