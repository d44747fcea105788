// Finding the desktop window on a private X server: the stand-in windows
// play a file manager's desktop and other clients.

#include <gtest/gtest.h>

#include "desktop/DesktopWindows.h"
#include "desktop/PlayerMessages.h"
#include "desktop/XProperties.h"
#include "tests/support/XScreen.h"
#include "tests/support/XServerTest.h"

// Xlib's macros come after the test framework.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace gd {
namespace {

class DesktopWindowsTest : public test::XServerTest {
 protected:
  // A managed client of the given window type (none: no type) and class.
  Window Client(const char* type, const char* className = "Other") {
    const Window window = XCreateSimpleWindow(display_, Root(), 0, 0, 100, 100, 0, 0, 0);
    XClassHint hint{const_cast<char*>(className), const_cast<char*>(className)};
    XSetClassHint(display_, window, &hint);
    if (type) WriteAtomsProperty(display_, window, "_NET_WM_WINDOW_TYPE", {type});
    WriteListProperty(display_, Root(), "_NET_CLIENT_LIST", XA_WINDOW, clients_ = Append(window));
    XSync(display_, False);
    return window;
  }

  std::vector<unsigned long> Append(Window window) {
    auto list = clients_;
    list.push_back(window);
    return list;
  }

  std::vector<unsigned long> clients_;
};

TEST_F(DesktopWindowsTest, WithoutADesktopClientTheRootIsTheDesktop) {
  Client(nullptr);
  Client("_NET_WM_WINDOW_TYPE_NORMAL");
  // A desktop-typed window that no window manager lists is not a client.
  const Window unlisted = XCreateSimpleWindow(display_, Root(), 0, 0, 10, 10, 0, 0, 0);
  WriteAtomsProperty(display_, unlisted, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DESKTOP"});
  DesktopWindows desktop(display_);
  EXPECT_EQ(desktop.FindDesktopView(), Root());
  EXPECT_TRUE(desktop.DesktopIsRoot());
}

TEST_F(DesktopWindowsTest, TheFirstListedDesktopClientIsTheDesktop) {
  Client("_NET_WM_WINDOW_TYPE_DOCK");
  // A window may list several types; DESKTOP among them counts.
  const Window window = XCreateSimpleWindow(display_, Root(), 0, 0, 100, 100, 0, 0, 0);
  WriteAtomsProperty(display_, window, "_NET_WM_WINDOW_TYPE",
                     {"_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_WINDOW_TYPE_DESKTOP"});
  WriteListProperty(display_, Root(), "_NET_CLIENT_LIST", XA_WINDOW, clients_ = Append(window));
  Client("_NET_WM_WINDOW_TYPE_DESKTOP");
  DesktopWindows desktop(display_);
  EXPECT_EQ(desktop.FindDesktopView(), window);
  EXPECT_FALSE(desktop.DesktopIsRoot());
}

TEST_F(DesktopWindowsTest, APlayersOwnDesktopWindowIsNeverTheDesktop) {
  Client("_NET_WM_WINDOW_TYPE_DESKTOP", kPlayerClass);
  Client("_NET_WM_WINDOW_TYPE_DESKTOP", kOlderPlayerClass);
  DesktopWindows desktop(display_);
  EXPECT_EQ(desktop.FindDesktopView(), Root());
  const Window fileManager = Client("_NET_WM_WINDOW_TYPE_DESKTOP", "FileManager");
  EXPECT_EQ(DesktopWindows(display_).FindDesktopView(), fileManager);
}

TEST_F(DesktopWindowsTest, TheAnswerIsCachedUntilTheWindowIsGone) {
  const Window first = Client("_NET_WM_WINDOW_TYPE_DESKTOP");
  DesktopWindows desktop(display_);
  ASSERT_EQ(desktop.FindDesktopView(), first);

  // A second desktop client does not replace the cached one while it lives.
  const Window second = Client("_NET_WM_WINDOW_TYPE_DESKTOP");
  EXPECT_EQ(desktop.FindDesktopView(), first);

  // The file manager restarts: the next call finds its new window.
  XDestroyWindow(display_, first);
  XSync(display_, False);
  EXPECT_EQ(desktop.FindDesktopView(), second);
  XDestroyWindow(display_, second);
  XSync(display_, False);
  EXPECT_EQ(desktop.FindDesktopView(), Root());
}

TEST_F(DesktopWindowsTest, RegionalIconsLeaveThePlayerWindowOnTopOfItsSiblings) {
  // The player window draws the icons itself, so it stays above the desktop's
  // other children; only the older mode would move it under the shell's icons.
  const Window desktopWindow = Client("_NET_WM_WINDOW_TYPE_DESKTOP");
  const Window sibling = XCreateSimpleWindow(display_, desktopWindow, 0, 0, 10, 10, 0, 0, 0);
  const Window player = XCreateSimpleWindow(display_, desktopWindow, 0, 0, 10, 10, 0, 0, 0);
  XSync(display_, False);
  const std::vector<test::XId> before{sibling, player};
  ASSERT_EQ(test::ChildrenOf(display_, desktopWindow), before);
  DesktopWindows desktop(display_);
  for (const bool on : {true, false, true}) {
    EXPECT_TRUE(desktop.SetRegionalIcons(player, on));
    XSync(display_, False);
    EXPECT_EQ(test::ChildrenOf(display_, desktopWindow), before) << on;
  }
}

TEST_F(DesktopWindowsTest, PlayerWindowsAreFoundAnywhereInTheTree) {
  const Window desktop = Client("_NET_WM_WINDOW_TYPE_DESKTOP");
  const Window frame = XCreateSimpleWindow(display_, Root(), 0, 0, 50, 50, 0, 0, 0);
  auto make = [&](Window parent, const char* className) {
    const Window window = XCreateSimpleWindow(display_, parent, 0, 0, 10, 10, 0, 0, 0);
    XClassHint hint{const_cast<char*>(className), const_cast<char*>(className)};
    XSetClassHint(display_, window, &hint);
    return window;
  };
  const Window child = make(desktop, kPlayerClass);
  const Window nested = make(frame, kPlayerClass);
  const Window older = make(desktop, kOlderPlayerClass);
  make(Root(), "QMWManagerNot");
  XSync(display_, False);
  auto players = FindPlayerWindows(display_, kPlayerClass);
  std::sort(players.begin(), players.end());
  std::vector<XWindow> expected{child, nested};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(players, expected);
  EXPECT_EQ(FindPlayerWindows(display_, kOlderPlayerClass), std::vector<XWindow>{older});
}

}  // namespace
}  // namespace gd
