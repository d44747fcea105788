// Reading the monitor layout from RandR on a private X server, and hearing
// when it changes.

#include <gtest/gtest.h>

#include <memory>

#include "desktop/Monitors.h"
#include "tests/support/XServerTest.h"

// Xlib's macros come after the test framework.
#include "tests/desktop/MonitorFixture.h"

namespace gd {
namespace {

// The second connection is the user changing the layout.
class MonitorsTest : public test::XServerTest {
 protected:
  MonitorsTest() : XServerTest(256, 96, true) {}
};

TEST_F(MonitorsTest, OneScreenIsOneMonitor) {
  const Monitors monitors(display_);
  EXPECT_EQ(monitors.Read(), (std::vector<MonitorRect>{{{0, 0, 256, 96}, true}}));
}

TEST_F(MonitorsTest, ReadsEachMonitorWithThePrimaryFirst) {
  const Monitors monitors(display_);
  ASSERT_TRUE(monitors.HasRandR());
  test::SetMonitor(other_, "LEFT", 0, 0, 128, 96, false, true);
  test::SetMonitor(other_, "RIGHT", 128, 0, 128, 96, true, false);
  EXPECT_EQ(monitors.Read(), (std::vector<MonitorRect>{{{128, 0, 128, 96}, true}, {{0, 0, 128, 96}, false}}));
  EXPECT_EQ(monitors.Names(), (std::vector<std::string>{"RIGHT", "LEFT"}));
  // With none marked primary, the first listed stands for it.
  test::DeleteMonitor(other_, "RIGHT");
  test::SetMonitor(other_, "RIGHT", 128, 0, 128, 96, false, false);
  EXPECT_EQ(monitors.Read(), (std::vector<MonitorRect>{{{0, 0, 128, 96}, true}, {{128, 0, 128, 96}, false}}));
}

TEST_F(MonitorsTest, AnnouncesMonitorsAddedAndRemoved) {
  Monitors monitors(display_);
  monitors.Watch();
  XSync(display_, False);
  // Takes the events until one announces a change; the layout then.
  auto changedLayout = [&] {
    bool changed = false;
    EXPECT_TRUE(test::WaitFor([&] {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (monitors.IsChange(event)) monitors.Acknowledge(event), changed = true;
      }
      return changed;
    }));
    return monitors.Read();
  };

  test::SetMonitor(other_, "LEFT", 0, 0, 128, 96, true, true);
  test::SetMonitor(other_, "RIGHT", 128, 0, 128, 96, false, false);
  EXPECT_TRUE(test::WaitFor([&] { return changedLayout().size() == 2; }));
  test::DeleteMonitor(other_, "RIGHT");
  EXPECT_EQ(changedLayout(), (std::vector<MonitorRect>{{{0, 0, 128, 96}, true}}));
}

TEST_F(MonitorsTest, MovesMonitorsIntoAWindowsCoordinates) {
  const Window window =
      XCreateSimpleWindow(display_, DefaultRootWindow(display_), 100, 10, 50, 50, 0, 0, 0);
  XSync(display_, False);
  EXPECT_EQ(InWindow(display_, window, {{{128, 0, 128, 96}, true}}),
            (std::vector<MonitorRect>{{{28, -10, 128, 96}, true}}));
}

}  // namespace
}  // namespace gd
