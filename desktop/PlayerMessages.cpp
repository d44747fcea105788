#include "desktop/PlayerMessages.h"

#include <X11/Xlib.h>

#include "desktop/XProperties.h"
#include "platform/x11/XErrorTrap.h"

namespace gd {
namespace {

void SendClientMessage(Display* display, XWindow window, Atom type, long first) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = first;
  event.xclient.data.l[1] = CurrentTime;
  // No event mask: the event goes to the client that created the window.
  XSendEvent(display, window, False, NoEventMask, &event);
}

}  // namespace

std::vector<XWindow> FindPlayerWindows(_XDisplay* display, const char* className) {
  std::vector<XWindow> found;
  std::vector<XWindow> pending{DefaultRootWindow(display)};
  while (!pending.empty()) {
    const XWindow window = pending.back();
    pending.pop_back();
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    {
      // Windows of other clients may go away while we look.
      XErrorTrap trap(display);
      if (!XQueryTree(display, window, &root, &parent, &children, &count) || trap.Failed()) {
        if (children) XFree(children);
        continue;
      }
    }
    // Visited top of the stack first, so push in reverse to keep tree order.
    for (unsigned int i = count; i-- > 0;) pending.push_back(children[i]);
    if (children) XFree(children);
    if (window != DefaultRootWindow(display) && WindowClass(display, window) == className) {
      found.push_back(window);
    }
  }
  return found;
}

void SendPlayerMessage(_XDisplay* display, XWindow window, long message) {
  SendClientMessage(display, window, InternAtom(display, kPlayerMessageType), message);
  XFlush(display);
}

void SendDeleteWindow(_XDisplay* display, XWindow window) {
  SendClientMessage(display, window, InternAtom(display, "WM_PROTOCOLS"),
                    static_cast<long>(InternAtom(display, "WM_DELETE_WINDOW")));
  XFlush(display);
}

}  // namespace gd
