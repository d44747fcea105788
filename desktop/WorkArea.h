#pragma once
// What the desktop tells about the room icons have: the work area of the
// current workspace (the screen less its panels and docks, from the window
// manager's _NET_WORKAREA) and the font resolution the session asks for
// (Xft.dpi in the X resources), from which the display's scale follows.

#include <optional>

#include "desktop/XDisplay.h"

namespace gd {

struct WorkAreaRect {
  int x = 0, y = 0, width = 0, height = 0;  // in root window coordinates
};

// The work area of the current workspace; none when the window manager
// does not publish one.
std::optional<WorkAreaRect> ReadWorkArea(_XDisplay* display);

// Xft.dpi from the X resources; 0 when it is not set.
double ReadXftDpi(_XDisplay* display);

}  // namespace gd
