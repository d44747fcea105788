/*
 * Reads two desktop settings from the X server: the work area from root window properties, and the
 * font resolution from the resource string Xlib holds for the connection. Both report a missing
 * value to the caller rather than putting a default in its place.
 */
#include "desktop/WorkArea.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "desktop/XProperties.h"

namespace gd {

std::optional<WorkAreaRect> ReadWorkArea(_XDisplay* display) {
  const XWindow root = DefaultRootWindow(display);
  const auto areas = ReadListProperty(display, root, "_NET_WORKAREA", XA_CARDINAL);
  if (areas.size() < 4) return std::nullopt;
  // Four numbers per workspace; the current one's, else the first.
  const auto current = ReadListProperty(display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
  size_t index = current.empty() ? 0 : current.front();
  // Eight numbers describe two workspaces: index 1 needs 1 * 4 + 4 = 8 and fits, index 2 needs 12
  // and falls back to the first.
  if (index * 4 + 4 > areas.size()) index = 0;
  const auto* a = &areas[index * 4];
  const WorkAreaRect area{static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                          static_cast<int>(a[3])};
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  return area;
}

double ReadXftDpi(_XDisplay* display) {
  const char* resources = XResourceManagerString(display);
  if (!resources) return 0;
  // One resource a line: "Xft.dpi:\t192".
  const std::string text = resources;
  for (size_t at = 0; at < text.size();) {
    // The last line may lack a newline; find then gives npos, which min cuts to the text's length.
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    // Searching backwards from position 0 can match only at the line's start.
    if (line.rfind("Xft.dpi:", 0) != 0) continue;
    return std::strtod(line.c_str() + std::strlen("Xft.dpi:"), nullptr);
  }
  return 0;
}

}  // namespace gd
