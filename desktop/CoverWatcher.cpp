#include "desktop/CoverWatcher.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <iterator>

#include "desktop/PlayerMessages.h"
#include "desktop/WorkArea.h"
#include "desktop/XProperties.h"
#include "platform/x11/XErrorTrap.h"

namespace gd {
namespace {

// Root properties and client properties whose change can change a cover.
constexpr const char* kRootProperties[] = {"_NET_CLIENT_LIST", "_NET_CURRENT_DESKTOP",
                                           "_NET_WORKAREA"};
constexpr const char* kClientProperties[] = {"_NET_WM_STATE", "_NET_WM_DESKTOP",
                                             "_NET_FRAME_EXTENTS"};

template <size_t N>
bool IsOneOf(Display* display, Atom atom, const char* const (&names)[N]) {
  return std::any_of(std::begin(names), std::end(names),
                     [&](const char* name) { return InternAtom(display, name) == atom; });
}

}  // namespace

CoverWatcher::CoverWatcher() : display_(OpenDisplay()) {
  if (!display_) return;
  Display* display = display_.get();
  // Property changes for the client list and the desktop; structure changes
  // for the screen's size.
  XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask | StructureNotifyMask);
  Judge();
}

CoverWatcher::~CoverWatcher() = default;

int CoverWatcher::Fd() const {
  return display_ ? ConnectionFd(display_.get()) : -1;
}

void CoverWatcher::SetMonitors(std::vector<ScreenRect> monitors) {
  monitors_ = std::move(monitors);
  Judge();
}

bool CoverWatcher::ServeEvents() {
  if (!display_) return false;
  Display* display = display_.get();
  const Window root = DefaultRootWindow(display);
  const std::vector<MonitorCover> before = covers_;
  // Judging makes requests, and Xlib queues the events that arrive with their
  // answers: those are read too before we go back to waiting on the socket.
  for (bool relevant = true; relevant;) {
    relevant = false;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      switch (event.type) {
        case PropertyNotify:
          relevant |= event.xproperty.window == root
                          ? IsOneOf(display, event.xproperty.atom, kRootProperties)
                          : IsOneOf(display, event.xproperty.atom, kClientProperties);
          break;
        case DestroyNotify:
          watched_.erase(event.xdestroywindow.window);
          relevant = true;
          break;
        case MapNotify:
        case UnmapNotify:
        case ConfigureNotify:
        case ReparentNotify:
          relevant = true;
          break;
        default:
          break;
      }
    }
    if (relevant) Judge();
  }
  return covers_ != before;
}

std::vector<ScreenRect> CoverWatcher::Monitors() const {
  if (!monitors_.empty()) return monitors_;
  Display* display = display_.get();
  // Read from the server, not Xlib's copy, so a resized screen counts at once.
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border,
               &depth);
  return {ScreenRect{0, 0, static_cast<int>(width), static_cast<int>(height)}};
}

ClientWindow CoverWatcher::ReadClient(XWindow window) {
  Display* display = display_.get();
  ClientWindow client;
  XErrorTrap trap(display);  // the window may be gone already
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return {};
  Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  client.viewable = attributes.map_state == IsViewable;
  // The frame the window manager drew counts as part of the window.
  const auto frame = ReadListProperty(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  const long left = frame.size() == 4 ? static_cast<long>(frame[0]) : 0;
  const long right = frame.size() == 4 ? static_cast<long>(frame[1]) : 0;
  const long top = frame.size() == 4 ? static_cast<long>(frame[2]) : 0;
  const long bottom = frame.size() == 4 ? static_cast<long>(frame[3]) : 0;
  client.rect = ScreenRect{static_cast<int>(x - left), static_cast<int>(y - top),
                           static_cast<int>(attributes.width + left + right),
                           static_cast<int>(attributes.height + top + bottom)};
  bool vertical = false, horizontal = false;
  for (const unsigned long state : ReadListProperty(display, window, "_NET_WM_STATE", XA_ATOM)) {
    client.fullscreen |= state == InternAtom(display, "_NET_WM_STATE_FULLSCREEN");
    client.hidden |= state == InternAtom(display, "_NET_WM_STATE_HIDDEN");
    vertical |= state == InternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT");
    horizontal |= state == InternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ");
  }
  client.maximized = vertical && horizontal;
  const auto desktop = ReadListProperty(display, window, "_NET_WM_DESKTOP", XA_CARDINAL);
  if (!desktop.empty()) client.desktop = desktop.front();
  if (trap.Failed()) return {};
  return client;
}

void CoverWatcher::Judge() {
  if (!display_) return;
  Display* display = display_.get();
  const Window root = DefaultRootWindow(display);
  std::vector<ClientWindow> clients;
  std::set<XWindow> listed;
  for (const unsigned long window :
       ReadListProperty(display, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
    listed.insert(window);
    // Players' own windows never hide the wallpaper, even a maximized preview,
    // nor does a file manager's desktop window: the player draws on it.
    const auto windowClass = WindowClass(display, window);
    if (windowClass && (*windowClass == kPlayerClass || *windowClass == kOlderPlayerClass))
      continue;
    const auto types = ReadListProperty(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (std::find(types.begin(), types.end(), InternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP")) !=
        types.end())
      continue;
    if (!watched_.count(window)) {
      AddEventMask(display, window, PropertyChangeMask | StructureNotifyMask);
      watched_.insert(window);
    }
    clients.push_back(ReadClient(window));
  }
  // Windows no longer managed are no longer watched (a window we stop
  // watching may be gone already).
  for (auto it = watched_.begin(); it != watched_.end();) {
    if (listed.count(*it)) {
      ++it;
      continue;
    }
    {
      XErrorTrap trap(display);
      XSelectInput(display, *it, NoEventMask);
    }
    it = watched_.erase(it);
  }
  std::optional<ScreenRect> workArea;
  if (const auto area = ReadWorkArea(display))
    workArea = ScreenRect{area->x, area->y, area->width, area->height};
  std::optional<unsigned long> current;
  if (const auto desktop = ReadListProperty(display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
      !desktop.empty()) {
    current = desktop.front();
  }
  covers_ = JudgeCover(clients, Monitors(), workArea, current);
}

}  // namespace gd
