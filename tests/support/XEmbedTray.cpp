/*
 * Plays the panel side of the system tray protocol over one X connection. The constructor makes a
 * panel window, takes the tray selection and announces it; only when all that succeeded does the
 * panel id become nonzero, which is what Running reports. Docking requests then wait in the
 * connection's queue until Docked is called, so a test has to call it for icons to be taken in.
 */
#include "tests/support/XEmbedTray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace gd::test {
namespace {

constexpr long kRequestDock = 0;  // SYSTEM_TRAY_REQUEST_DOCK
constexpr int kPanelWidth = 120, kPanelHeight = 24;

}  // namespace

XEmbedTray::XEmbedTray(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  if (!display_) return;
  const Window root = DefaultRootWindow(display_);
  const Window panel =
      XCreateSimpleWindow(display_, root, 0, 0, kPanelWidth, kPanelHeight, 0, 0, 0x404040);
  XMapWindow(display_, panel);
  const Atom selection = XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False);
  XSetSelectionOwner(display_, selection, panel, CurrentTime);
  // Taking a selection reports no result, so the server is asked who owns it now.
  if (XGetSelectionOwner(display_, selection) != panel) return;
  long horizontal = 0;
  XChangeProperty(display_, panel, XInternAtom(display_, "_NET_SYSTEM_TRAY_ORIENTATION", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&horizontal),
                  1);
  // The announcement clients wait for: MANAGER, with the selection and its owner.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = root;
  event.xclient.message_type = XInternAtom(display_, "MANAGER", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = static_cast<long>(selection);
  event.xclient.data.l[2] = static_cast<long>(panel);
  XSendEvent(display_, root, False, StructureNotifyMask, &event);
  XSync(display_, False);
  panel_ = panel;
}

XEmbedTray::~XEmbedTray() {
  Quit();
}

// Answers the list so far even after Quit, which closes the connection but leaves the list alone.
const std::vector<unsigned long>& XEmbedTray::Docked() {
  if (!display_) return docked_;
  const Atom opcode = XInternAtom(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type != ClientMessage || event.xclient.message_type != opcode ||
        event.xclient.data.l[1] != kRequestDock) {
      continue;
    }
    const auto icon = static_cast<Window>(event.xclient.data.l[2]);
    docked_.push_back(icon);
    // As a panel does: the icon goes back to the root, not down with the
    // panel, when the panel ends.
    XAddToSaveSet(display_, icon);
    // Icons sit side by side in slots one panel height wide: the third goes to x = (3 - 1) * 24 =
    // 48.
    XReparentWindow(display_, icon, panel_, static_cast<int>(docked_.size() - 1) * kPanelHeight, 0);
    XMapWindow(display_, icon);
    XSync(display_, False);
  }
  return docked_;
}

void XEmbedTray::Quit() {
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  panel_ = 0;
}

}  // namespace gd::test
