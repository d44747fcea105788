/*
 * Works out from plain rectangles which monitors are hidden behind windows. JudgeCover sifts the
 * windows into fullscreen and maximized rectangles, then tests the monitors against both lists.
 * One fullscreen rectangle must hold a whole monitor by itself, while maximized ones may cover it
 * jointly, which UnionCovers decides after clipping them with Intersected. Nothing is kept between
 * calls.
 */
#include "desktop/WindowCover.h"

#include <algorithm>

namespace gd {

ScreenRect ScreenRect::Intersected(const ScreenRect& other) const {
  const int left = std::max(x, other.x), top = std::max(y, other.y);
  const int right = std::min(x + width, other.x + other.width);
  const int bottom = std::min(y + height, other.y + other.height);
  // Rectangles that merely touch share no area: x 0 width 100 against x 100 width 50 gives left
  // 100 and right 100, so the result is the empty default.
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

bool UnionCovers(const std::vector<ScreenRect>& pieces, const ScreenRect& area) {
  if (area.Empty()) return true;
  // The pieces' edges cut the area into cells; each cell lies wholly inside
  // or wholly outside every piece, so testing one point per cell is exact.
  std::vector<int> xs{area.x, area.x + area.width}, ys{area.y, area.y + area.height};
  for (const ScreenRect& piece : pieces) {
    const ScreenRect part = piece.Intersected(area);
    if (part.Empty()) continue;
    xs.insert(xs.end(), {part.x, part.x + part.width});
    ys.insert(ys.end(), {part.y, part.y + part.height});
  }
  // Duplicates must go, or cells of zero width would appear. For an area from 0 to 100 and pieces
  // 0 to 60 and 40 to 100, xs becomes 0, 40, 60, 100: three columns, each inside at least one
  // piece.
  for (auto* edges : {&xs, &ys}) {
    std::sort(edges->begin(), edges->end());
    edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
  }
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
      const ScreenRect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      const bool inside = std::any_of(pieces.begin(), pieces.end(), [&](const ScreenRect& piece) {
        return piece.Contains(cell);
      });
      if (!inside) return false;
    }
  }
  return true;
}

std::vector<MonitorCover> JudgeCover(const std::vector<ClientWindow>& windows,
                                     const std::vector<ScreenRect>& monitors,
                                     const std::optional<ScreenRect>& workArea,
                                     std::optional<unsigned long> currentDesktop) {
  std::vector<ScreenRect> fullscreen, maximized;
  for (const ClientWindow& window : windows) {
    if (!window.viewable || window.hidden || window.rect.Empty()) continue;
    if (currentDesktop && window.desktop && *window.desktop != kAllDesktops &&
        *window.desktop != *currentDesktop) {
      continue;
    }
    // A window with both states goes into both lists, so the two verdicts stay independent.
    if (window.fullscreen) fullscreen.push_back(window.rect);
    if (window.maximized) maximized.push_back(window.rect);
  }
  std::vector<MonitorCover> covers;
  for (const ScreenRect& monitor : monitors) {
    MonitorCover cover;
    cover.fullscreen = std::any_of(fullscreen.begin(), fullscreen.end(),
                                   [&](const ScreenRect& rect) { return rect.Contains(monitor); });
    ScreenRect room = workArea ? monitor.Intersected(*workArea) : monitor;
    // A work area that misses this monitor leaves an empty room, which UnionCovers would report as
    // covered; the whole monitor is judged instead.
    if (room.Empty()) room = monitor;
    cover.maximized = !maximized.empty() && UnionCovers(maximized, room);
    covers.push_back(cover);
  }
  return covers;
}

}  // namespace gd
