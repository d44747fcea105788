// The work area and font resolution the desktop publishes, read on a
// private X server where the test plays the window manager.

#include <gtest/gtest.h>

#include "desktop/WorkArea.h"
#include "desktop/XProperties.h"
#include "tests/support/XServerTest.h"

// Xlib's macros come after the test framework.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

namespace gd {
namespace {

class WorkAreaTest : public test::XServerTest {
 protected:
  // A fresh connection, which reads the resources as they are now.
  ::Display* Reopen() {
    XCloseDisplay(display_);
    display_ = XOpenDisplay(server_->Display().c_str());
    return display_;
  }
};

TEST_F(WorkAreaTest, TheCurrentWorkspacesAreaWithoutPanels) {
  const Window root = DefaultRootWindow(display_);
  EXPECT_FALSE(ReadWorkArea(display_).has_value());  // no window manager says anything
  // Two workspaces; the second has a 30-pixel panel on top.
  WriteListProperty(display_, root, "_NET_WORKAREA", XA_CARDINAL,
                    {0, 0, 320, 240, 0, 30, 320, 210});
  XSync(display_, False);
  auto area = ReadWorkArea(display_);
  ASSERT_TRUE(area.has_value());
  EXPECT_EQ(area->y, 0);
  WriteListProperty(display_, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL, {1});
  XSync(display_, False);
  area = ReadWorkArea(display_);
  ASSERT_TRUE(area.has_value());
  EXPECT_EQ(area->x, 0);
  EXPECT_EQ(area->y, 30);
  EXPECT_EQ(area->width, 320);
  EXPECT_EQ(area->height, 210);
  // A workspace number beyond the list falls back to the first.
  WriteListProperty(display_, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL, {7});
  XSync(display_, False);
  EXPECT_EQ(ReadWorkArea(display_)->y, 0);
}

TEST_F(WorkAreaTest, XftDpiFromTheResources) {
  EXPECT_EQ(ReadXftDpi(display_), 0);
  const std::string resources = "Xcursor.size:\t24\nXft.dpi:\t192\nXft.antialias:\t1\n";
  XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(resources.c_str()),
                  static_cast<int>(resources.size()));
  XSync(display_, False);
  EXPECT_EQ(ReadXftDpi(Reopen()), 192);
}

}  // namespace
}  // namespace gd
