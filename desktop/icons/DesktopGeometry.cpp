/*
 * Clips each monitor to the work area and then to the window, so a monitor outside the window
 * yields no rectangle and the result may be empty.
 */
#include "desktop/icons/DesktopGeometry.h"

namespace gd {

std::vector<QRect> UsableAreas(const DesktopGeometry& geometry, QSize window) {
  const QRect whole(QPoint(0, 0), window);
  std::vector<QRect> monitors = geometry.monitors;
  if (monitors.empty()) monitors.push_back(whole);
  std::vector<QRect> areas;
  for (const QRect& monitor : monitors) {
    QRect area = monitor;
    if (!geometry.workArea.isNull() && monitor.intersects(geometry.workArea))
      area = monitor & geometry.workArea;
    area &= whole;
    if (!area.isEmpty()) areas.push_back(area);
  }
  return areas;
}

}  // namespace gd
