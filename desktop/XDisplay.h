#pragma once
// An owned Xlib connection. Headers here name Xlib's types by their struct
// tags so that Xlib's macros (None, Bool, Status…) stay out of code that also
// includes Qt or the test framework.

#include <memory>
#include <string>

struct _XDisplay;
union _XEvent;

namespace gd {

using XWindow = unsigned long;  // an X resource id, as Xlib's Window

struct DisplayCloser {
  void operator()(_XDisplay* display) const;
};
using DisplayPtr = std::unique_ptr<_XDisplay, DisplayCloser>;

// Opens the display named by $DISPLAY; null when there is none or it cannot
// be reached.
DisplayPtr OpenDisplay();
// The connection's socket, to watch for events.
int ConnectionFd(_XDisplay* display);
// The display the player would use, for messages: $DISPLAY, or "(unset)".
std::string DisplayName();

}  // namespace gd
