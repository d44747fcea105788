#pragma once
// Where on the player window icons may go: the monitors' rectangles and the
// work area (the screen less the panels), in window coordinates, as plain
// data so the view does not care how they were read. Icons stay inside the
// part of each monitor that is in the work area.

#include <QRect>
#include <vector>

namespace gd {

struct DesktopGeometry {
  std::vector<QRect> monitors;  // the primary monitor first; none: the whole window
  QRect workArea;               // null: no panels

  bool operator==(const DesktopGeometry&) const = default;
};

// The rectangles icons may fill, the primary monitor's first: each monitor
// clipped to the work area and to the window (a monitor the work area misses
// entirely keeps its own rectangle, clipped to the window). With no monitors,
// the window's rectangle stands for one.
std::vector<QRect> UsableAreas(const DesktopGeometry& geometry, QSize window);

}  // namespace gd
