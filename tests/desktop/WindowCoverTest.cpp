// What hides the wallpaper: the geometry of covering windows judged per
// monitor, and the watcher reading it from a private X server where the test
// plays the window manager.

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <chrono>
#include <functional>

#include "desktop/CoverWatcher.h"
#include "desktop/WindowCover.h"
#include "desktop/XProperties.h"
#include "tests/support/XServerTest.h"

// Xlib's macros come after the test framework.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace gd {
namespace {

TEST(WindowCoverTest, PiecesTogetherCoverAnAreaOnlyWithoutAGap) {
  const ScreenRect area{0, 30, 200, 100};
  struct Case {
    const char* name;
    std::vector<ScreenRect> pieces;
    bool covered;
  };
  const Case cases[] = {
      {"one piece, larger", {{-5, 0, 300, 200}}, true},
      {"two halves side by side", {{0, 30, 100, 100}, {100, 30, 100, 100}}, true},
      {"two overlapping halves", {{0, 0, 120, 140}, {90, 30, 110, 100}}, true},
      {"a one-pixel gap between halves", {{0, 30, 100, 100}, {101, 30, 99, 100}}, false},
      {"a strip missing at the bottom", {{0, 30, 200, 99}}, false},
      {"four quarters",
       {{0, 30, 100, 50}, {100, 30, 100, 50}, {0, 80, 100, 50}, {100, 80, 100, 50}},
       true},
      {"three quarters", {{0, 30, 100, 50}, {100, 30, 100, 50}, {0, 80, 100, 50}}, false},
      {"nothing", {}, false},
      {"elsewhere only", {{300, 300, 500, 500}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(UnionCovers(c.pieces, area), c.covered) << c.name;
}

TEST(WindowCoverTest, EachMonitorIsJudgedByTheWindowsThatShowOnIt) {
  const std::vector<ScreenRect> monitors{{0, 0, 100, 80}, {100, 0, 120, 80}};
  const ScreenRect workArea{0, 10, 220, 70};  // a panel across the top
  auto Window = [](ScreenRect rect, bool fullscreen, bool maximized) {
    ClientWindow w;
    w.rect = rect;
    w.viewable = true;
    w.fullscreen = fullscreen;
    w.maximized = maximized;
    w.desktop = 1;
    return w;
  };
  ClientWindow fullLeft = Window({0, 0, 100, 80}, true, false);
  ClientWindow maxRight =
      Window({100, 10, 120, 70}, false, true);  // the right monitor's work area exactly
  ClientWindow maxRightShort = Window({100, 20, 120, 60}, false, true);
  ClientWindow hidden = fullLeft;
  hidden.hidden = true;
  ClientWindow unmapped = fullLeft;
  unmapped.viewable = false;
  ClientWindow elsewhere = fullLeft;
  elsewhere.desktop = 0;
  ClientWindow everywhere = fullLeft;
  everywhere.desktop = kAllDesktops;
  ClientWindow smallFullscreen = Window({0, 0, 99, 80}, true, false);

  struct Case {
    const char* name;
    std::vector<ClientWindow> windows;
    bool leftFullscreen, rightMaximized;
  };
  const Case cases[] = {
      {"fullscreen left, maximized right", {fullLeft, maxRight}, true, true},
      {"a maximized window short of the work area", {maxRightShort}, false, false},
      {"hidden", {hidden}, false, false},
      {"not mapped", {unmapped}, false, false},
      {"on another desktop", {elsewhere}, false, false},
      {"on every desktop", {everywhere}, true, false},
      {"a fullscreen window smaller than the monitor", {smallFullscreen}, false, false},
  };
  for (const Case& c : cases) {
    const auto covers = JudgeCover(c.windows, monitors, workArea, 1);
    ASSERT_EQ(covers.size(), 2u) << c.name;
    EXPECT_EQ(covers[0].fullscreen, c.leftFullscreen) << c.name;
    EXPECT_EQ(covers[1].maximized, c.rightMaximized) << c.name;
    EXPECT_FALSE(covers[1].fullscreen) << c.name;
  }
  // Without a work area the whole monitor is the room maximized windows fill.
  EXPECT_FALSE(JudgeCover({maxRight}, monitors, std::nullopt, 1)[1].maximized);
  // A session without a current desktop counts every window as on it.
  EXPECT_TRUE(JudgeCover({elsewhere}, monitors, workArea, std::nullopt)[0].fullscreen);
}

class CoverWatcherTest : public test::XServerTest {
 protected:
  void SetUp() override {
    XServerTest::SetUp();
    if (!Ready()) return;
    if (const char* previous = std::getenv("DISPLAY")) previousDisplay_ = previous;
    setenv("DISPLAY", server_->Display().c_str(), 1);
  }
  void TearDown() override {
    if (previousDisplay_.empty()) {
      unsetenv("DISPLAY");
    } else {
      setenv("DISPLAY", previousDisplay_.c_str(), 1);
    }
    XServerTest::TearDown();
  }

  // A managed window as a window manager leaves it: listed, with its states.
  Window Manage(int x, int y, int width, int height, std::vector<const char*> states) {
    const Window window =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0, 0, 0);
    WriteAtomsProperty(display_, window, "_NET_WM_STATE", states);
    clients_.push_back(window);
    WriteListProperty(display_, DefaultRootWindow(display_), "_NET_CLIENT_LIST", XA_WINDOW,
                      clients_);
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
  }

  // Serves the watcher's events until `condition` holds on its covers.
  bool WaitFor(CoverWatcher& watcher, const std::function<bool(const MonitorCover&)>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      watcher.ServeEvents();
      if (!watcher.Covers().empty() && condition(watcher.Covers()[0])) return true;
      pollfd fd{watcher.Fd(), POLLIN, 0};
      poll(&fd, 1, 100);
    }
    return false;
  }

  std::string previousDisplay_;
  std::vector<unsigned long> clients_;
};

TEST_F(CoverWatcherTest, FollowsFullscreenAndMaximizedWindowsAsTheyComeAndGo) {
  CoverWatcher watcher;
  ASSERT_GE(watcher.Fd(), 0);
  ASSERT_EQ(watcher.Covers().size(), 1u);  // the whole screen
  EXPECT_FALSE(watcher.Covers()[0].fullscreen);

  // A file manager's desktop window never hides the wallpaper drawn on it,
  // whatever its state says.
  const Window desktop = Manage(0, 0, 320, 240, {"_NET_WM_STATE_FULLSCREEN"});
  WriteAtomsProperty(display_, desktop, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DESKTOP"});
  XSync(display_, False);
  const Window fullscreen = Manage(0, 0, 320, 240, {"_NET_WM_STATE_FULLSCREEN"});
  EXPECT_TRUE(WaitFor(watcher, [](const MonitorCover& c) { return c.fullscreen; }));
  // Minimised: it stays mapped here, but its state says it is hidden.
  WriteAtomsProperty(display_, fullscreen, "_NET_WM_STATE",
                     {"_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN"});
  XSync(display_, False);
  EXPECT_TRUE(WaitFor(watcher, [](const MonitorCover& c) { return !c.fullscreen; }));
  WriteAtomsProperty(display_, fullscreen, "_NET_WM_STATE", {"_NET_WM_STATE_FULLSCREEN"});
  XSync(display_, False);
  EXPECT_TRUE(WaitFor(watcher, [](const MonitorCover& c) { return c.fullscreen; }));
  XUnmapWindow(display_, fullscreen);
  XSync(display_, False);
  EXPECT_TRUE(WaitFor(watcher, [](const MonitorCover& c) { return !c.fullscreen; }));
  EXPECT_FALSE(watcher.Covers()[0].fullscreen);  // the desktop window is still listed and mapped

  // Two maximized windows, each drawn with a frame, fill the work area below
  // a panel; switching to another desktop leaves it uncovered.
  WriteListProperty(display_, DefaultRootWindow(display_), "_NET_WORKAREA", XA_CARDINAL,
                    {0, 20, 320, 220});
  const Window top =
      Manage(0, 40, 320, 100, {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
  WriteListProperty(display_, top, "_NET_FRAME_EXTENTS", XA_CARDINAL, {0, 0, 20, 0});
  XSync(display_, False);
  EXPECT_TRUE(WaitFor(watcher, [](const MonitorCover& c) { return !c.maximized; }));
  const Window bottom =
      Manage(0, 140, 320, 100, {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
  EXPECT_TRUE(WaitFor(watcher, [](const MonitorCover& c) { return c.maximized; }));
  for (const Window window : {top, bottom})
    WriteListProperty(display_, window, "_NET_WM_DESKTOP", XA_CARDINAL, {0});
  WriteListProperty(display_, DefaultRootWindow(display_), "_NET_CURRENT_DESKTOP", XA_CARDINAL,
                    {1});
  XSync(display_, False);
  EXPECT_TRUE(WaitFor(watcher, [](const MonitorCover& c) { return !c.maximized; }));
  WriteListProperty(display_, DefaultRootWindow(display_), "_NET_CURRENT_DESKTOP", XA_CARDINAL,
                    {0});
  XSync(display_, False);
  EXPECT_TRUE(WaitFor(watcher, [](const MonitorCover& c) { return c.maximized; }));
  // A window that is destroyed while listed no longer counts.
  XDestroyWindow(display_, bottom);
  XSync(display_, False);
  EXPECT_TRUE(WaitFor(watcher, [](const MonitorCover& c) { return !c.maximized; }));
}

}  // namespace
}  // namespace gd
