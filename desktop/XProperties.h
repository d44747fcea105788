#pragma once
// Reading and writing the window properties the desktop protocols use.

#include <optional>
#include <string>
#include <vector>

#include "desktop/XDisplay.h"

namespace gd {

unsigned long InternAtom(_XDisplay* display, const char* name);

// A property of 32-bit items (atoms, windows, cardinals); empty when the
// window or the property is missing or of another type. `type` is XA_ATOM,
// XA_WINDOW or XA_CARDINAL.
std::vector<unsigned long> ReadListProperty(_XDisplay* display, XWindow window, const char* property,
                                            unsigned long type);
void WriteListProperty(_XDisplay* display, XWindow window, const char* property, unsigned long type,
                       const std::vector<unsigned long>& items);
// Atoms named `names`, written as one property of type XA_ATOM.
void WriteAtomsProperty(_XDisplay* display, XWindow window, const char* property,
                        const std::vector<const char*>& names);

// The class part of WM_CLASS; none when the window or the hint is missing.
std::optional<std::string> WindowClass(_XDisplay* display, XWindow window);
// Adds `mask` to the events this connection selects on `window`, keeping
// those it selected before (a window's selection is one mask per client).
void AddEventMask(_XDisplay* display, XWindow window, long mask);
// Whether `window` still exists.
bool WindowExists(_XDisplay* display, XWindow window);

}  // namespace gd
