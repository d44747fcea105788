#pragma once
// Whether the session's windows hide the wallpaper: per monitor, whether a
// fullscreen window covers it, and whether maximized windows together cover
// its part of the work area. Plain geometry over the windows' states, so the
// reading from X (CoverWatcher) and the judging stay apart.

#include <optional>
#include <vector>

#include "desktop/ScreenRect.h"

namespace gd {

// Every point of `area` lies in one of `pieces`; an empty area is covered.
bool UnionCovers(const std::vector<ScreenRect>& pieces, const ScreenRect& area);

// A managed window as the window manager describes it.
struct ClientWindow {
  ScreenRect rect;                       // with the frame the window manager drew around it
  bool viewable = false;                 // mapped, and every ancestor too
  bool hidden = false;                   // _NET_WM_STATE_HIDDEN (minimised, shaded)
  bool fullscreen = false;               // _NET_WM_STATE_FULLSCREEN
  bool maximized = false;                // both _NET_WM_STATE_MAXIMIZED_VERT and _HORZ
  std::optional<unsigned long> desktop;  // _NET_WM_DESKTOP; none: unknown
};

// What hides one monitor.
struct MonitorCover {
  bool fullscreen = false;  // a fullscreen window's rectangle contains the monitor
  bool maximized = false;   // maximized windows together cover its work area
  bool operator==(const MonitorCover&) const = default;
};

// Desktop number that means "on every desktop".
inline constexpr unsigned long kAllDesktops = 0xFFFFFFFF;

// Judges each monitor. Only windows that are viewable, not hidden and on
// `currentDesktop` count (a window without a desktop, or a session without a
// current one, counts as on it). A monitor's work area is its intersection
// with `workArea`, or the whole monitor where there is none.
std::vector<MonitorCover> JudgeCover(const std::vector<ClientWindow>& windows,
                                     const std::vector<ScreenRect>& monitors,
                                     const std::optional<ScreenRect>& workArea,
                                     std::optional<unsigned long> currentDesktop);

}  // namespace gd
