#pragma once
// Watches the session's managed windows for what hides the wallpaper, on a
// connection of its own: the root window's client list, current desktop and
// work area, and each client's state, desktop, frame, mapping and geometry.
// Nothing is polled: the covers are judged again only when one of those
// changes, as the X events say.

#include <set>
#include <vector>

#include "desktop/WindowCover.h"
#include "desktop/XDisplay.h"

namespace gd {

class CoverWatcher {
 public:
  // Opens its own connection to $DISPLAY and judges the covers once; without
  // a display nothing is watched and no monitor is covered.
  CoverWatcher();
  ~CoverWatcher();
  CoverWatcher(const CoverWatcher&) = delete;
  CoverWatcher& operator=(const CoverWatcher&) = delete;

  // Readable while X events wait; -1 without a display.
  int Fd() const;
  // Reads the waiting events; true when they changed the covers.
  bool ServeEvents();
  // One entry per monitor, in the order of the monitor list.
  const std::vector<MonitorCover>& Covers() const { return covers_; }
  // The monitors to judge; empty: the whole screen as one monitor.
  void SetMonitors(std::vector<ScreenRect> monitors);

 private:
  // Reads every client's state and judges the monitors again.
  void Judge();
  ClientWindow ReadClient(XWindow window);
  std::vector<ScreenRect> Monitors() const;

  DisplayPtr display_;
  std::vector<ScreenRect> monitors_;
  std::set<XWindow> watched_;  // clients whose events we selected
  std::vector<MonitorCover> covers_;
};

}  // namespace gd
