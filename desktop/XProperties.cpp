/*
 * Wraps Xlib's property, class hint and event mask calls in functions that return plain C++
 * values. The reading functions set an XErrorTrap first, because another client may destroy its
 * window at any moment, and they turn a trapped error into an empty result. List items travel as
 * unsigned long, the form Xlib expects for format 32.
 */
#include "desktop/XProperties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/x11/XErrorTrap.h"

namespace gd {

// False makes the server create a name it does not know yet, so callers need not care whether
// another client has used it before.
unsigned long InternAtom(_XDisplay* display, const char* name) { return XInternAtom(display, name, False); }

std::vector<unsigned long> ReadListProperty(_XDisplay* display, XWindow window, const char* property,
                                            unsigned long type) {
  std::vector<unsigned long> items;
  XErrorTrap trap(display);
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so up to 65536 items are read. False leaves the property in
  // place for later readers.
  const int status = XGetWindowProperty(display, window, InternAtom(display, property), 0, 65536, False, type,
                                        &actualType, &format, &count, &remaining, &data);
  // On a type mismatch the call still returns Success, with the real type and no items, so type
  // and format are checked here.
  if (status == Success && data && actualType == type && format == 32) {
    // Xlib hands 32-bit items back as longs.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  if (trap.Failed()) items.clear();
  return items;
}

void WriteListProperty(_XDisplay* display, XWindow window, const char* property, unsigned long type,
                       const std::vector<unsigned long>& items) {
  // Format 32 means an array of longs to Xlib even where a long has 64 bits, so the vector's
  // storage can be passed as it is.
  XChangeProperty(display, window, InternAtom(display, property), type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
}

void WriteAtomsProperty(_XDisplay* display, XWindow window, const char* property,
                        const std::vector<const char*>& names) {
  std::vector<unsigned long> atoms;
  for (const char* name : names) atoms.push_back(InternAtom(display, name));
  WriteListProperty(display, window, property, XA_ATOM, atoms);
}

std::optional<std::string> WindowClass(_XDisplay* display, XWindow window) {
  XErrorTrap trap(display);
  XClassHint hint{};
  std::optional<std::string> name;
  if (XGetClassHint(display, window, &hint)) {
    // Copied before the frees below, since Xlib allocates both strings and leaves them to the
    // caller.
    if (hint.res_class) name = hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  if (trap.Failed()) return std::nullopt;
  return name;
}

void AddEventMask(_XDisplay* display, XWindow window, long mask) {
  XErrorTrap trap(display);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return;
  // XSelectInput replaces this client's whole mask, so the current one is read first and merged;
  // selecting `mask` alone would silence the events chosen earlier.
  XSelectInput(display, window, attributes.your_event_mask | mask);
}

bool WindowExists(_XDisplay* display, XWindow window) {
  if (window == 0) return false;
  XErrorTrap trap(display);
  XWindowAttributes attributes;
  const Status status = XGetWindowAttributes(display, window, &attributes);
  return !trap.Failed() && status != 0;
}

}  // namespace gd
