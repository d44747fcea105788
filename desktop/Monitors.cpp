/*
 * Turns what RandR knows about the X screen into a list of rectangles with one primary in front,
 * and recognises the events after which that list is out of date. Read and Names both go through
 * ReadNamed, which asks the server again on each call, so their results match by index only while
 * the layout stays the same between them. The constructor's probe steers the rest: eventBase_
 * gates the RandR events, hasMonitors_ the monitor query.
 */
#include "desktop/Monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "desktop/XProperties.h"
#include "platform/x11/XErrorTrap.h"

namespace gd {
namespace {

// Uses the size Xlib keeps for the screen, which after a resize is only current once Acknowledge
// has run.
MonitorRect WholeScreen(_XDisplay* display) {
  const int screen = DefaultScreen(display);
  return MonitorRect{{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)}, true};
}

}  // namespace

std::vector<MonitorRect> InWindow(_XDisplay* display, XWindow window,
                                  std::vector<MonitorRect> monitors) {
  int x = 0, y = 0;
  Window child = 0;
  XErrorTrap trap(display);  // the window may be gone with its desktop
  // Translates the root's origin into the window: for a window at (1920, 0) x becomes -1920, so a
  // monitor at 1920 moves to 0. On failure the rectangles stay in root coordinates.
  if (!XTranslateCoordinates(display, DefaultRootWindow(display), window, 0, 0, &x, &y, &child) ||
      trap.Failed()) {
    return monitors;
  }
  for (MonitorRect& monitor : monitors) monitor.x += x, monitor.y += y;
  return monitors;
}

Monitors::Monitors(_XDisplay* display) : display_(display) {
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display_, &eventBase, &errorBase) ||
      !XRRQueryVersion(display_, &major, &minor))
    return;
  eventBase_ = eventBase;
  // XRRGetMonitors came with RandR 1.5: 1.4 gives false here, 1.5 and 2.0 true.
  hasMonitors_ = major > 1 || (major == 1 && minor >= 5);
}

std::vector<Monitors::Named> Monitors::ReadNamed() const {
  std::vector<Named> monitors;
  if (hasMonitors_) {
    int count = 0;
    if (XRRMonitorInfo* info =
            XRRGetMonitors(display_, DefaultRootWindow(display_), True, &count)) {
      for (int i = 0; i < count; ++i) {
        if (info[i].width <= 0 || info[i].height <= 0) continue;
        std::string name;
        // Asking the name of atom 0 would raise an X error, so an unnamed monitor keeps an empty
        // string.
        if (char* atom = info[i].name ? XGetAtomName(display_, info[i].name) : nullptr) {
          name = atom;
          XFree(atom);
        }
        monitors.push_back(
            Named{MonitorRect{{info[i].x, info[i].y, info[i].width, info[i].height}, info[i].primary != 0}, name});
      }
      XRRFreeMonitors(info);
    }
  }
  // Also reached when every reported monitor had an empty area, so callers can rely on at least
  // one entry.
  if (monitors.empty()) return {Named{WholeScreen(display_), {}}};
  // The primary monitor first; exactly one is primary.
  auto primary = std::find_if(monitors.begin(), monitors.end(), [](const Named& m) { return m.rect.primary; });
  if (primary == monitors.end()) primary = monitors.begin();
  // Rotating rather than swapping keeps the others in order: A, B, C with C primary becomes C, A,
  // B.
  std::rotate(monitors.begin(), primary, primary + 1);
  for (Named& monitor : monitors) monitor.rect.primary = false;
  monitors.front().rect.primary = true;
  return monitors;
}

std::vector<MonitorRect> Monitors::Read() const {
  std::vector<MonitorRect> rects;
  for (Named& monitor : ReadNamed()) rects.push_back(monitor.rect);
  return rects;
}

std::vector<std::string> Monitors::Names() const {
  std::vector<std::string> names;
  for (Named& monitor : ReadNamed()) names.push_back(std::move(monitor.name));
  return names;
}

void Monitors::Watch() {
  // A monitor set by hand (not a whole output) is announced only as a new
  // configuration of the root.
  AddEventMask(display_, DefaultRootWindow(display_), StructureNotifyMask);
  if (!HasRandR()) return;
  XRRSelectInput(display_, DefaultRootWindow(display_),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
}

bool Monitors::IsChange(const _XEvent& event) const {
  if (event.type == ConfigureNotify) {
    // Both fields must name the root, since a child's ConfigureNotify reported through the root
    // has the root only in its event field.
    return event.xconfigure.window == DefaultRootWindow(display_) &&
           event.xconfigure.event == DefaultRootWindow(display_);
  }
  if (!HasRandR()) return false;
  return event.type == eventBase_ + RRScreenChangeNotify || event.type == eventBase_ + RRNotify;
}

void Monitors::Acknowledge(_XEvent& event) const {
  if (IsChange(event)) XRRUpdateConfiguration(&event);
}

}  // namespace gd
