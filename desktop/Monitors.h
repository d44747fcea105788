#pragma once
// The monitors of the X screen as the RandR extension reports them: one
// rectangle per monitor in root window coordinates, with the primary one
// marked. Without RandR (or when it reports no monitor) the whole screen is
// one monitor. Plugging, unplugging, rotating a monitor or changing its
// resolution is announced by RandR events on the root, and a monitor set
// by hand by a new configuration of the root; Watch selects both.

#include <string>
#include <vector>

#include "desktop/ScreenRect.h"
#include "desktop/XDisplay.h"

union _XEvent;

namespace gd {

struct MonitorRect : ScreenRect {
  bool primary = false;

  bool operator==(const MonitorRect&) const = default;
};

// `monitors` moved into the coordinates of `window` (a window of the
// screen, e.g. the player window on a desktop window that is not at the
// root's origin).
std::vector<MonitorRect> InWindow(_XDisplay* display, XWindow window,
                                  std::vector<MonitorRect> monitors);

class Monitors {
 public:
  explicit Monitors(_XDisplay* display);

  // The active monitors, the primary first (or, with none marked, the first
  // reported marked primary), others in the order RandR lists them.
  std::vector<MonitorRect> Read() const;
  // Their names in the same order, as `xrandr --listmonitors` gives them
  // (for a whole output, the output's name); empty for the whole screen
  // without RandR.
  std::vector<std::string> Names() const;
  // Asks for the events that announce a changed layout.
  void Watch();
  // Whether `event` is one of those.
  bool IsChange(const _XEvent& event) const;
  // After a change event: lets Xlib learn the screen's new size.
  void Acknowledge(_XEvent& event) const;
  bool HasRandR() const { return eventBase_ >= 0; }

 private:
  struct Named {
    MonitorRect rect;
    std::string name;
  };
  std::vector<Named> ReadNamed() const;

  _XDisplay* display_;
  int eventBase_ = -1;
  bool hasMonitors_ = false;  // RandR 1.5 or later
};

}  // namespace gd
