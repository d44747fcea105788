#pragma once
// Where the pointer is, seen from the player window: over the player (or
// the desktop window it sits in), or over a window of another application.

#include "desktop/XDisplay.h"

namespace gd {

// Whether the pointer is over a top-level window other than the one that
// holds `window` (the player's own, or its desktop window when the player is
// a child of one). Asked of the server, so it holds while the player has the
// pointer grabbed.
bool PointerOverOtherWindow(_XDisplay* display, XWindow window);

// Lets go of the pointer this connection holds (the grab of a button press
// on the player window), so that another connection can take it.
void ReleasePointer(_XDisplay* display);

}  // namespace gd
