#pragma once
// Keeping the player on the session's desktop window while desktops come
// and go: a file manager that starts after the player takes it in, and when
// the file manager quits or restarts (taking the player window with it) the
// player goes at once to a desktop window of its own, until the next file
// manager's window appears.

#include <memory>

#include "desktop/DesktopWindows.h"
#include "desktop/PlayerWindow.h"

namespace gd {

// When the desktop window is no longer the one `current` sits on (or
// `currentGone`: the current window was destroyed with its desktop), makes a
// player window on the desktop as it is now, shown unless `hidden`, and
// moves the device to it. Null when the player stays where it is. The old
// window is the caller's to drop once the new one is in place.
std::unique_ptr<PlayerWindow> FollowDesktop(_XDisplay* display, DesktopWindows& desktops,
                                            const PlayerWindow& current, bool currentGone,
                                            bool hidden);

}  // namespace gd
