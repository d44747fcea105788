#include "desktop/DesktopWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

#include "desktop/PlayerMessages.h"
#include "desktop/XProperties.h"

namespace gd {

XWindow DesktopWindows::Root() const { return DefaultRootWindow(display_); }

XWindow DesktopWindows::FindDesktopView() {
  if (cached_ == 0 || cached_ == Root() || !WindowExists(display_, cached_)) cached_ = Search();
  return cached_;
}

void DesktopWindows::Watch() { AddEventMask(display_, Root(), PropertyChangeMask); }

XWindow DesktopWindows::Search() {
  const std::vector<XWindow> clients = DesktopClients();
  return clients.empty() ? Root() : clients.front();
}

XWindow DesktopWindows::FindPlayerPlace() {
  const XWindow desktop = FindDesktopView();
  return desktop == Root() || CoveredDesktops().empty() ? desktop : Root();
}

std::vector<XWindow> DesktopWindows::CoveredDesktops() {
  std::vector<XWindow> clients = DesktopClients();
  if (clients.size() < 2) clients.clear();
  return clients;
}

std::vector<XWindow> DesktopWindows::DesktopClients() {
  const unsigned long desktopType = InternAtom(display_, "_NET_WM_WINDOW_TYPE_DESKTOP");
  std::vector<XWindow> clients;
  for (const XWindow client : ReadListProperty(display_, Root(), "_NET_CLIENT_LIST", XA_WINDOW)) {
    const auto types = ReadListProperty(display_, client, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (std::find(types.begin(), types.end(), desktopType) == types.end()) continue;
    // A player on the bare root is itself a desktop-type window; it is never
    // the desktop of another player.
    const auto windowClass = WindowClass(display_, client);
    if (windowClass == kPlayerClass || windowClass == kOlderPlayerClass) continue;
    // A list left behind by a client that ended may name a window id that
    // has been given to a new window since.
    if (std::find(clients.begin(), clients.end(), client) != clients.end()) continue;
    clients.push_back(client);
  }
  return clients;
}

bool DesktopWindows::SetRegionalIcons(XWindow, bool) { return true; }

void DesktopWindows::ShowDesktop() {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = Root();
  event.xclient.message_type = InternAtom(display_, "_NET_SHOWING_DESKTOP");
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;
  XSendEvent(display_, Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display_);
}

}  // namespace gd
