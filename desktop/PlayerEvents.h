#pragma once
// What an X event means to the player: a request to close, a pause or a
// resume from another process, a new desktop size, desktop windows coming
// and going, the loss of the player window with its desktop, a part of the
// window to draw again, or the user's mouse and keyboard on the window (for
// the desktop icons drawn over the scene), or files dropped onto it.

#include <string>
#include <vector>

#include "desktop/Monitors.h"
#include "desktop/PlayerWindow.h"

namespace gd {

struct PlayerEvent {
  // DesktopsChanged: the root's client list or window manager changed, or
  // the desktop window went away; which window is the desktop may differ.
  // Exposed: part of the player window must be drawn again.
  // MonitorsChanged: a monitor was plugged, unplugged, turned or resized.
  enum Kind {
    Other,
    Close,
    Pause,
    Resume,
    ShowSettings,
    ReloadScene,
    DesktopResized,
    DesktopsChanged,
    MonitorsChanged,
    WindowGone,
    Exposed,
    MouseDown,
    MouseUp,
    MouseMove,
    KeyDown,
    Dropped
  };
  Kind kind = Other;
  int width = 0, height = 0;  // DesktopResized
  // Input: the pointer in window coordinates, X's button number and modifier
  // state, the server time in milliseconds and, for keys, the key symbol.
  int x = 0, y = 0;
  unsigned button = 0, state = 0;
  unsigned long time = 0, keysym = 0;
  std::string text = {};  // KeyDown: the character typed (UTF-8), empty for other keys and with Ctrl
  // Dropped: text is the text/uri-list, (x, y) the drop point, state the
  // modifiers held, and whether the source asked for a move.
  bool asksMove = false;
};

class XdndTarget;

PlayerEvent TranslatePlayerEvent(_XDisplay* display, const PlayerWindow& window, const _XEvent& event);

// Reads every event the connection has (without blocking) and returns those
// that mean something to the player, in order. Drags over the window go to
// `drops` when there is one; with `monitors`, the changes of the monitor
// layout come too.
std::vector<PlayerEvent> TakePlayerEvents(_XDisplay* display, const PlayerWindow& window,
                                          XdndTarget* drops = nullptr, const Monitors* monitors = nullptr);

}  // namespace gd
