/*
 * Creates the X window the player draws into and keeps it at its place in the stacking order. The
 * constructor settles the placement once, and Show, KeepInPlace and FollowDesktop branch on it
 * from then on. A list given to StayAbove changes the goal of a window on the root from the bottom
 * of the stack to just above the listed windows. Once Forget has zeroed window_, the destructor,
 * KeepInPlace, StayAbove and FollowDesktop send no request for that window.
 */
#include "desktop/PlayerWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <stdexcept>

#include "desktop/PlayerMessages.h"
#include "desktop/XProperties.h"
#include "platform/x11/XErrorTrap.h"

namespace gd {
namespace {

constexpr int kOrdinaryWidth = 1280, kOrdinaryHeight = 720;

}  // namespace

PlayerWindow::PlayerWindow(_XDisplay* display, XWindow desktop, bool ordinary, unsigned long visual)
    : display_(display), desktop_(desktop), visual_(visual) {
  const XWindow root = DefaultRootWindow(display_);
  placement_ = ordinary ? PlayerPlacement::Ordinary
               : desktop == root ? PlayerPlacement::DesktopTopLevel
                                 : PlayerPlacement::DesktopChild;
  XWindowAttributes desktopAttributes{};
  {
    XErrorTrap trap(display_);
    if (!XGetWindowAttributes(display_, desktop_, &desktopAttributes) || trap.Failed()) {
      throw std::runtime_error("the desktop window is gone");
    }
  }
  width_ = desktopAttributes.width, height_ = desktopAttributes.height;
  XWindow parent = desktop_;
  if (placement_ == PlayerPlacement::Ordinary) {
    // Three quarters of the screen, but at least 64 by 48 and at most 1280 by 720: a screen of
    // 1366 by 768 gives 1024 by 576.
    width_ = std::min(kOrdinaryWidth, std::max(DisplayWidth(display_, DefaultScreen(display_)) * 3 / 4, 64));
    height_ = std::min(kOrdinaryHeight, std::max(DisplayHeight(display_, DefaultScreen(display_)) * 3 / 4, 48));
    parent = root;
    desktop_ = root;
  }

  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
  // Size changes of its own, and the mouse and keyboard for the desktop icons.
  // Exposures are drawn at once.
  attributes.event_mask =
      StructureNotifyMask | ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
  unsigned long mask = CWBackPixel | CWEventMask;
  int depth = CopyFromParent;
  ::Visual* chosen = CopyFromParent;
  XVisualInfo wanted{};
  wanted.visualid = visual;
  wanted.screen = DefaultScreen(display_);
  int found = 0;
  XVisualInfo* info = visual ? XGetVisualInfo(display_, VisualIDMask | VisualScreenMask, &wanted, &found) : nullptr;
  if (info) {
    // A visual other than the parent's needs a colormap and border of its own.
    chosen = info->visual, depth = info->depth;
    colormap_ = XCreateColormap(display_, root, chosen, AllocNone);
    attributes.colormap = colormap_;
    attributes.border_pixel = 0;
    mask |= CWColormap | CWBorderPixel;
    XFree(info);
  } else {
    // A visual id that the screen does not have falls back to the parent's visual, and Visual()
    // then answers 0.
    visual_ = 0;
  }
  {
    XErrorTrap trap(display_);
    window_ = XCreateWindow(display_, parent, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0,
                            depth, InputOutput, chosen, mask, &attributes);
    // XCreateWindow returns an id even when the server refuses the request, so the trap has to
    // reveal the failure. The destructor does not run for a constructor that throws, which is why
    // the colormap is freed here.
    if (trap.Failed()) {
      window_ = 0;
      if (colormap_ != 0) XFreeColormap(display_, colormap_);
      throw std::runtime_error("the player window cannot be created on the desktop window");
    }
  }

  const char* className = placement_ == PlayerPlacement::Ordinary ? kPreviewClass : kPlayerClass;
  XClassHint hint{};
  hint.res_name = const_cast<char*>(className);
  hint.res_class = const_cast<char*>(className);
  XSetClassHint(display_, window_, &hint);
  const char* title = placement_ == PlayerPlacement::Ordinary ? "Glimmerdeck" : kPlayerClass;
  XStoreName(display_, window_, title);
  Atom deleteWindow = InternAtom(display_, "WM_DELETE_WINDOW");
  XSetWMProtocols(display_, window_, &deleteWindow, 1);
  // The hints are written before Show maps the window, because window managers read the type and
  // the initial state at mapping.
  if (placement_ == PlayerPlacement::DesktopTopLevel) SetDesktopHints();
  // The desktop's size changes (resolution, monitors) reach us as its
  // ConfigureNotify; the root reports screen size changes the same way.
  if (placement_ != PlayerPlacement::Ordinary) AddEventMask(display_, desktop_, StructureNotifyMask);
  XFlush(display_);
}

void PlayerWindow::SetDesktopHints() {
  WriteAtomsProperty(display_, window_, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DESKTOP"});
  WriteAtomsProperty(display_, window_, "_NET_WM_STATE",
                     {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                      "_NET_WM_STATE_SKIP_PAGER"});
  WriteListProperty(display_, window_, "_NET_WM_DESKTOP", XA_CARDINAL, {0xFFFFFFFFul});  // every workspace
}

PlayerWindow::~PlayerWindow() {
  XErrorTrap trap(display_);  // the window may already be gone with its desktop
  if (window_ != 0) XDestroyWindow(display_, window_);
  // The colormap does not go away with the window, so it is freed even after Forget.
  if (colormap_ != 0) XFreeColormap(display_, colormap_);
}

void PlayerWindow::Show() {
  XMapWindow(display_, window_);
  if (placement_ == PlayerPlacement::DesktopTopLevel && above_.empty())
    XLowerWindow(display_, window_);
  // With windows to stay above, lowering would put the player beneath them, so KeepInPlace works
  // out the position instead.
  if (!above_.empty()) KeepInPlace();
  if (placement_ == PlayerPlacement::DesktopChild) XRaiseWindow(display_, window_);
  XFlush(display_);
}

void PlayerWindow::Hide() {
  XUnmapWindow(display_, window_);
  XFlush(display_);
}

void PlayerWindow::KeepInPlace() {
  if (window_ == 0 || placement_ == PlayerPlacement::Ordinary) return;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // This first query serves only to learn the current parent, which a window manager may have
  // changed by framing the window. The second one lists that parent's children, the siblings whose
  // order matters.
  if (!XQueryTree(display_, window_, &root, &parent, &children, &count)) return;
  if (children) XFree(children);
  if (!XQueryTree(display_, parent, &root, &parent, &children, &count)) return;
  // Children come bottom first.
  const bool onTop = count > 0 && children[count - 1] == window_;
  const bool atBottom = count > 0 && children[0] == window_;
  // Restacking only when the window is out of place spares the server a request on every frame.
  if (placement_ == PlayerPlacement::DesktopChild && !onTop) XRaiseWindow(display_, window_);
  if (placement_ == PlayerPlacement::DesktopTopLevel && above_.empty() && !atBottom)
    XLowerWindow(display_, window_);
  if (placement_ == PlayerPlacement::DesktopTopLevel && !above_.empty()) {
    // Just above the highest of the desktop windows.
    long ours = -1, highest = -1;
    XWindow highestWindow = 0;
    for (unsigned i = 0; i < count; ++i) {
      if (children[i] == window_) ours = i;
      if (std::find(above_.begin(), above_.end(), children[i]) != above_.end())
        highest = i, highestWindow = children[i];
    }
    // Indexes are heights in the stack, and -1 means not found. With ours at 1 and desktop windows
    // at 0 and 3, highest is 3 and the window moves above that one; with ours at 4 nothing is
    // sent. If none of the listed windows is a sibling, highest stays -1 and nothing moves.
    if (highest > ours) {
      XWindowChanges changes{};
      changes.sibling = highestWindow;
      changes.stack_mode = Above;
      XErrorTrap trap(display_);  // a window manager may have framed it
      XConfigureWindow(display_, window_, CWSibling | CWStackMode, &changes);
      // The round trip brings any error back while the trap is still in scope.
      XSync(display_, False);
    }
  }
  if (children) XFree(children);
}

void PlayerWindow::StayAbove(std::vector<XWindow> windows) {
  above_ = std::move(windows);
  // The new list takes effect at once; an empty one sends a window on the root back to the bottom.
  if (window_ != 0) KeepInPlace();
}

void PlayerWindow::FollowDesktop(int width, int height) {
  if (window_ == 0 || placement_ == PlayerPlacement::Ordinary || width <= 0 || height <= 0) return;
  // Repeated reports of the same size end here, so only a real change sends a resize.
  if (width == width_ && height == height_) return;
  width_ = width, height_ = height;
  XMoveResizeWindow(display_, window_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(display_);
}

}  // namespace gd
