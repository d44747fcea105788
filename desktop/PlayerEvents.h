#pragma once
// What an X event means to the player: a request to close, a pause or a
// resume from another process, a new desktop size, or the loss of the
// player window with its desktop.

#include <vector>

#include "desktop/PlayerWindow.h"

namespace gd {

struct PlayerEvent {
  enum Kind { Other, Close, Pause, Resume, DesktopResized, WindowGone };
  Kind kind = Other;
  int width = 0, height = 0;  // DesktopResized
};

PlayerEvent TranslatePlayerEvent(_XDisplay* display, const PlayerWindow& window, const _XEvent& event);

// Reads every event the connection has (without blocking) and returns those
// that mean something to the player, in order.
std::vector<PlayerEvent> TakePlayerEvents(_XDisplay* display, const PlayerWindow& window);

}  // namespace gd
