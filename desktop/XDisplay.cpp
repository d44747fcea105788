/*
 * Opens the X connection named by the environment and ties its closing to the owning pointer, so a
 * failed open is simply a null DisplayPtr.
 */
#include "desktop/XDisplay.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace gd {

void DisplayCloser::operator()(_XDisplay* display) const {
  if (display) XCloseDisplay(display);
}

DisplayPtr OpenDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return nullptr;
  return DisplayPtr(XOpenDisplay(name));
}

int ConnectionFd(_XDisplay* display) { return ConnectionNumber(display); }

std::string DisplayName() {
  const char* name = std::getenv("DISPLAY");
  return name && *name ? name : "(unset)";
}

}  // namespace gd
