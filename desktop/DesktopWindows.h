#pragma once
// Finding the session's desktop window, the window the player draws into.
// A file manager that draws the desktop shows a managed window of type
// _NET_WM_WINDOW_TYPE_DESKTOP (listed in the root window's _NET_CLIENT_LIST);
// the player window becomes its child. Without one, the desktop is the root
// window and the player window is a top-level desktop-type window itself.

#include <vector>

#include "desktop/XDisplay.h"

namespace gd {

class DesktopWindows {
 public:
  explicit DesktopWindows(_XDisplay* display) : display_(display) {}

  // The desktop window: the first client of type DESKTOP (other than a
  // player's own window), else the root. A desktop window found is kept
  // until it is gone, so a restarted file manager is found at the next call;
  // while the answer is the root, every call looks again, so a file manager
  // that starts later is found too.
  XWindow FindDesktopView();
  // Where the player window goes: the desktop window, except with several
  // desktop windows (a file manager that makes one per monitor), where it is
  // the root: the player covers the screen with a window of its own, kept
  // above them (CoveredDesktops).
  XWindow FindPlayerPlace();
  // The desktop windows a player window on the root must stay above: every
  // one when there are several, none otherwise.
  std::vector<XWindow> CoveredDesktops();
  // Selects the root's property changes, so that the events that may change
  // the answer arrive: _NET_CLIENT_LIST (windows managed or gone) and
  // _NET_SUPPORTING_WM_CHECK (a window manager started or ended).
  void Watch();
  bool DesktopIsRoot() { return FindDesktopView() == Root(); }
  // There is no icon list view of the session to read on this platform: the
  // player draws its own icons.
  XWindow FindDesktopListView() { return 0; }
  // The older desktop mode only concerns shells that draw icons over the
  // player; X11 desktops never do.
  static bool IsOlderDesktop() { return false; }
  // The older mode's attachment under the shell's icons; outside that mode
  // it answers true and does nothing.
  bool SetRegionalIcons(XWindow playerWindow, bool on);

  // Asks the window manager to show the desktop (minimise all windows), so
  // the wallpaper becomes visible.
  void ShowDesktop();

  XWindow Root() const;

 private:
  XWindow Search();
  // Every client of type DESKTOP that is not a player's own window.
  std::vector<XWindow> DesktopClients();

  _XDisplay* display_;
  XWindow cached_ = 0;
};

}  // namespace gd
