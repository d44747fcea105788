// The player window on a private X server: where it goes, how it keeps its
// place and size, and what the messages of other processes mean to it.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "desktop/DesktopWindows.h"
#include "desktop/PlayerEvents.h"
#include "desktop/PlayerMessages.h"
#include "desktop/PlayerWindow.h"
#include "platform/x11/XErrorTrap.h"
#include "tests/support/XScreen.h"
#include "tests/support/XServerTest.h"

// Xlib's macros come after the test framework.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace gd {
namespace {

using test::ChildrenOf;
using test::GeometryOf;

// The second connection is another process's.
class PlayerWindowTest : public test::XServerTest {
 protected:
  PlayerWindowTest() : XServerTest(320, 240, true) {}

  void SetUp() override {
    XServerTest::SetUp();
    if (Ready()) InstallQuietXErrorHandler();
  }

  // Every event the player's connection receives within a short while.
  std::vector<PlayerEvent> EventsFor(const PlayerWindow& window) {
    std::vector<PlayerEvent> events;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < deadline) {
      XSync(display_, False);
      for (const PlayerEvent& event : TakePlayerEvents(display_, window)) events.push_back(event);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return events;
  }
};

TEST_F(PlayerWindowTest, ADesktopChildCoversItsDesktopAndStaysOnTop) {
  const Window desktop = test::CreateStandInDesktop(other_, 10, 20, 200, 150, 0xFF00FF);
  PlayerWindow window(display_, desktop, false);
  window.Show();
  XSync(display_, False);
  EXPECT_EQ(window.Placement(), PlayerPlacement::DesktopChild);
  EXPECT_EQ(test::ParentOf(display_, window.Id()), desktop);
  const test::Geometry geometry = GeometryOf(display_, window.Id());
  EXPECT_EQ(geometry.x, 0);
  EXPECT_EQ(geometry.y, 0);
  EXPECT_EQ(geometry.width, 200);
  EXPECT_EQ(geometry.height, 150);
  EXPECT_TRUE(geometry.mapped);
  EXPECT_EQ(FindPlayerWindows(other_, kPlayerClass), std::vector<XWindow>{window.Id()});
  EXPECT_EQ(test::NameOf(other_, window.Id()), "QMWManager");

  // Another client's window comes above it; the next frame puts it back on top.
  const Window icons = XCreateSimpleWindow(other_, desktop, 0, 0, 50, 50, 0, 0, 0);
  XMapRaised(other_, icons);
  XSync(other_, False);
  ASSERT_EQ(ChildrenOf(display_, desktop).back(), icons);
  window.KeepInPlace();
  XSync(display_, False);
  EXPECT_EQ(ChildrenOf(display_, desktop).back(), window.Id());

  window.Hide();
  XSync(display_, False);
  EXPECT_FALSE(GeometryOf(display_, window.Id()).mapped);
}

TEST_F(PlayerWindowTest, OnTheRootItIsABottomDesktopWindowOnEveryWorkspace) {
  PlayerWindow window(display_, Root(), false);
  window.Show();
  XSync(display_, False);
  EXPECT_EQ(window.Placement(), PlayerPlacement::DesktopTopLevel);
  EXPECT_EQ(window.Width(), 320);
  EXPECT_EQ(window.Height(), 240);
  EXPECT_EQ(test::AtomListOf(display_, window.Id(), "_NET_WM_WINDOW_TYPE"),
            std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DESKTOP"});
  EXPECT_EQ(test::AtomListOf(display_, window.Id(), "_NET_WM_STATE"),
            (std::vector<std::string>{"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                                      "_NET_WM_STATE_SKIP_PAGER"}));

  const Window other = XCreateSimpleWindow(other_, Root(), 0, 0, 50, 50, 0, 0, 0);
  XMapWindow(other_, other);
  XLowerWindow(other_, other);
  XSync(other_, False);
  ASSERT_EQ(ChildrenOf(display_, Root()).front(), other);
  window.KeepInPlace();
  XSync(display_, False);
  EXPECT_EQ(ChildrenOf(display_, Root()).front(), window.Id());
}

TEST_F(PlayerWindowTest, AnOrdinaryWindowIsATopLevelWindowOfItsOwn) {
  const Window desktop = test::CreateStandInDesktop(other_, 0, 0, 200, 150, 0);
  PlayerWindow window(display_, desktop, true);
  XSync(display_, False);
  EXPECT_EQ(window.Placement(), PlayerPlacement::Ordinary);
  EXPECT_EQ(test::ParentOf(display_, window.Id()), Root());
  EXPECT_TRUE(test::AtomListOf(display_, window.Id(), "_NET_WM_WINDOW_TYPE").empty());
  // A preview: not a desktop player that others close or talk to.
  EXPECT_TRUE(FindPlayerWindows(other_, kPlayerClass).empty());
  EXPECT_EQ(FindPlayerWindows(other_, kPreviewClass), std::vector<XWindow>{window.Id()});
}

TEST_F(PlayerWindowTest, AWindowHasTheVisualAskedForOrElseItsDesktops) {
  const Window desktop = test::CreateStandInDesktop(other_, 0, 0, 200, 150, 0);
  const VisualID standard = XVisualIDFromVisual(DefaultVisual(display_, DefaultScreen(display_)));
  // Another visual of the server's, of the screen's depth.
  XVisualInfo wanted{};
  wanted.screen = DefaultScreen(display_);
  wanted.depth = DefaultDepth(display_, wanted.screen);
  int count = 0;
  XVisualInfo* visuals = XGetVisualInfo(display_, VisualScreenMask | VisualDepthMask, &wanted, &count);
  VisualID other = 0;
  for (int i = 0; i < count && other == 0; ++i) {
    if (visuals[i].visualid != standard) other = visuals[i].visualid;
  }
  if (visuals) XFree(visuals);
  ASSERT_NE(other, 0u) << "the server offers one visual only";

  const struct {
    unsigned long asked, has, kept;
  } cases[] = {
      {0, standard, 0}, {other, other, other}, {0x7FFFFFF, standard, 0},  // no such visual: the desktop's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    PlayerWindow window(display_, desktop, false, c.asked);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display_, window.Id(), &attributes));
    EXPECT_EQ(XVisualIDFromVisual(attributes.visual), c.has);
    EXPECT_EQ(window.Visual(), c.kept);
  }
}

TEST_F(PlayerWindowTest, ItFollowsTheDesktopsSize) {
  const Window desktop = test::CreateStandInDesktop(other_, 0, 0, 200, 150, 0);
  PlayerWindow window(display_, desktop, false);
  window.Show();
  XSync(display_, False);  // our interest in the desktop's size is registered before it changes
  EventsFor(window);       // what the set-up itself caused
  XResizeWindow(other_, desktop, 300, 220);
  XSync(other_, False);
  std::vector<PlayerEvent> events = EventsFor(window);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, PlayerEvent::DesktopResized);
  EXPECT_EQ(events[0].width, 300);
  EXPECT_EQ(events[0].height, 220);
  window.FollowDesktop(events[0].width, events[0].height);
  XSync(display_, False);
  const test::Geometry geometry = GeometryOf(display_, window.Id());
  EXPECT_EQ(geometry.width, 300);
  EXPECT_EQ(geometry.height, 220);
  // Moving the desktop without resizing it changes nothing for the player.
  XMoveWindow(other_, desktop, 5, 5);
  XSync(other_, False);
  for (const PlayerEvent& event : EventsFor(window)) {
    window.FollowDesktop(event.width, event.height);
  }
  EXPECT_EQ(GeometryOf(display_, window.Id()).width, 300);
}

TEST_F(PlayerWindowTest, MessagesFromOtherProcessesAreRecognised) {
  const Window desktop = test::CreateStandInDesktop(other_, 0, 0, 200, 150, 0);
  PlayerWindow window(display_, desktop, false);
  window.Show();
  XSync(display_, False);
  EventsFor(window);  // what the set-up itself caused

  SendPlayerMessage(other_, window.Id(), kPauseMessage);
  SendPlayerMessage(other_, window.Id(), kResumeMessage);
  SendPlayerMessage(other_, window.Id(), 1025);  // not one of ours: ignored
  test::SendClientMessage(other_, window.Id(), "SOME_OTHER_MESSAGE", kPauseMessage);
  SendDeleteWindow(other_, window.Id());
  const std::vector<PlayerEvent> events = EventsFor(window);
  std::vector<PlayerEvent::Kind> kinds;
  for (const PlayerEvent& event : events) kinds.push_back(event.kind);
  EXPECT_EQ(kinds, (std::vector<PlayerEvent::Kind>{PlayerEvent::Pause, PlayerEvent::Resume, PlayerEvent::Close}));
}

TEST_F(PlayerWindowTest, TheWindowGoesWithItsDesktop) {
  const Window desktop = test::CreateStandInDesktop(other_, 0, 0, 200, 150, 0);
  {
    PlayerWindow window(display_, desktop, false);
    window.Show();
    XSync(display_, False);
    EventsFor(window);
    XDestroyWindow(other_, desktop);
    XSync(other_, False);
    // The player window goes first, then its desktop.
    std::vector<PlayerEvent::Kind> kinds;
    for (const PlayerEvent& event : EventsFor(window)) kinds.push_back(event.kind);
    EXPECT_EQ(kinds, (std::vector<PlayerEvent::Kind>{PlayerEvent::WindowGone, PlayerEvent::DesktopsChanged}));
    window.Forget();
  }  // destroying a forgotten window sends nothing
  XErrorTrap trap(display_);
  EXPECT_FALSE(trap.Failed());
  // A gone desktop cannot take a player window.
  EXPECT_THROW(PlayerWindow(display_, desktop, false), std::runtime_error);
}

TEST_F(PlayerWindowTest, DesktopWindowsComingLaterAreNoticedAndFound) {
  DesktopWindows desktops(display_);
  desktops.Watch();
  PlayerWindow window(display_, desktops.FindDesktopView(), false);
  ASSERT_EQ(window.Placement(), PlayerPlacement::DesktopTopLevel);
  window.Show();
  XSync(display_, False);
  EventsFor(window);
  // Another client that changes an unrelated root property says nothing.
  XChangeProperty(other_, Root(), XInternAtom(other_, "SOMETHING_ELSE", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&kPauseMessage), 1);
  XSync(other_, False);
  EXPECT_TRUE(EventsFor(window).empty());

  // A file manager maps its desktop window and the client list changes.
  const Window desktop = test::CreateStandInDesktop(other_, 0, 0, 200, 150, 0);
  std::vector<PlayerEvent::Kind> kinds;
  for (const PlayerEvent& event : EventsFor(window)) kinds.push_back(event.kind);
  EXPECT_EQ(kinds, std::vector<PlayerEvent::Kind>{PlayerEvent::DesktopsChanged});
  EXPECT_EQ(desktops.FindDesktopView(), desktop);
}

TEST_F(PlayerWindowTest, AnExposedWindowAsksForAFrame) {
  PlayerWindow window(display_, Root(), false);
  window.Show();
  XSync(display_, False);
  EventsFor(window);
  // A window over it goes away: what it covered is to be drawn again.
  const Window cover = XCreateSimpleWindow(other_, Root(), 10, 10, 50, 50, 0, 0, 0);
  XMapRaised(other_, cover);
  XSync(other_, False);
  XUnmapWindow(other_, cover);
  XSync(other_, False);
  std::vector<PlayerEvent::Kind> kinds;
  for (const PlayerEvent& event : EventsFor(window)) kinds.push_back(event.kind);
  EXPECT_EQ(kinds, std::vector<PlayerEvent::Kind>{PlayerEvent::Exposed});
}

}  // namespace
}  // namespace gd
