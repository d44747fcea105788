// Drags between the player and other applications on a private X server:
// files a file manager drops onto the player go into the desktop folder at
// the drop point, what is refused leaves every file as it was, and an icon
// dragged out of the player drops its file into another application.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/host/PlayerFixture.h"
#include "tests/support/XScreen.h"
#include "tests/support/XdndPeers.h"

// Xlib's macros come after the test framework.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace gd::test {
namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The share of pixels in a rectangle that are light grey or white (a page icon).
double WhiteShare(const ScreenPixels& pixels) {
  size_t white = 0;
  for (const uint32_t rgb : pixels.rgb) {
    if (((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 200 && (rgb & 0xFF) > 200) ++white;
  }
  return pixels.rgb.empty() ? 0.0
                            : static_cast<double>(white) / static_cast<double>(pixels.rgb.size());
}

class PlayerDragTest : public PlayerFixture {
 protected:
  PlayerDragTest() : PlayerFixture("drag") {}

  void SetUp() override {
    PlayerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    desktop_ = environment_.home / "Desktop";
    elsewhere_ = root_ / "elsewhere";
    for (const auto& folder : {desktop_, elsewhere_}) std::filesystem::create_directories(folder);
    std::ofstream(desktop_ / "notes.txt") << "notes";
    std::ofstream(elsewhere_ / "report.txt") << "report";
    // The folder's items alone: notes.txt takes the first cell.
    WriteSettings(R"({"Desktop home": 0, "Desktop trash": 0})");
  }

  // Starts the player and waits until it takes drops with its icons shown;
  // the settings dialog it shows without a tray is closed first.
  XId StartPlayer() {
    player_ = &Start();
    XId window = 0;
    WaitUntil(
        [&] {
          const auto players = WindowsOfClass(display_, "QMWManager");
          window = players.size() == 1 && !AtomListOf(display_, players[0], "XdndAware").empty()
                       ? players[0]
                       : 0;
          return window != 0 || !player_->Running();
        },
        kStartTime);
    XId dialog = 0;
    WaitUntil(
        [&] {
          for (const XId candidate : WindowsOfClass(display_, "glimmerdeck")) {
            if (GeometryOf(display_, candidate).mapped &&
                ParentOf(display_, candidate) == DefaultRootWindow(display_)) {
              dialog = candidate;
            }
          }
          return dialog != 0 || !player_->Running();
        },
        kStartTime);
    if (dialog) {
      SendClientMessage(display_, dialog, "WM_PROTOCOLS",
                        static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False)));
      WaitUntil([&] { return !GeometryOf(display_, dialog).mapped; }, kWaitTime);
    }
    // The first cell shows the page icon of notes.txt.
    WaitUntil([&] { return WhiteShare(ReadScreen(display_, 42, 16, 28, 38)) > 0.4; }, kWaitTime);
    return window;
  }

  // Drags `list` over the player window to (x, y) asking for `action` and
  // drops it; true once the source heard the drop's end.
  bool Drop(XdndSource& source, XId window, int x, int y, const char* action) {
    source.Hover(window, x, y, action);
    if (!WaitUntil([&] { return source.Serve(), source.status.has_value(); }, kWaitTime))
      return false;
    source.Drop();
    return WaitUntil([&] { return source.Serve(), source.finished.has_value(); }, kWaitTime);
  }

  // Presses on the icon of notes.txt (the first cell) and moves the pointer
  // over `site` until the drag reaches it, as a user's hand does.
  bool DragIconOver(XdndDropSite& site) {
    XTestFakeMotionEvent(display_, 0, 56, 32, 0);
    XTestFakeButtonEvent(display_, Button1, True, 0);
    XFlush(display_);
    for (int step = 1; step <= 20; ++step) {
      XTestFakeMotionEvent(display_, 0, 56 + step * 22, 32 + step * 11, 0);
      XFlush(display_);
      site.Serve();
      std::this_thread::sleep_for(20ms);
    }
    // The drag reaches the other window once the player handed it over to Qt.
    int wiggle = 0;
    return WaitUntil(
        [&] {
          XTestFakeMotionEvent(display_, 0, 500 + (++wiggle % 2) * 4, 250, 0);
          XFlush(display_);
          site.Serve();
          return site.positions > 0;
        },
        kWaitTime, 20ms);
  }

  std::filesystem::path desktop_, elsewhere_;
  PlayerProcess* player_ = nullptr;
};

TEST_F(PlayerDragTest, AFileDroppedFromAFileManagerMovesIntoTheFolderAtTheDropPoint) {
  const XId window = StartPlayer();
  ASSERT_NE(window, 0u) << player_->Output();
  // The drop point is far from the first cells: the icon shows there.
  ASSERT_TRUE(WhiteShare(ReadScreen(display_, 320, 220, 60, 60)) < 0.1);
  XdndSource source(server_->Display(), "file://" + (elsewhere_ / "report.txt").string() + "\r\n");
  ASSERT_TRUE(source.Connected());
  ASSERT_TRUE(Drop(source, window, 350, 250, "XdndActionMove")) << player_->Output();
  EXPECT_TRUE(source.status->accepted);
  EXPECT_TRUE(source.finished->accepted);
  EXPECT_EQ(source.finished->action, "XdndActionMove");
  EXPECT_FALSE(std::filesystem::exists(elsewhere_ / "report.txt"));
  EXPECT_EQ(Read(desktop_ / "report.txt"), "report");
  EXPECT_TRUE(WaitUntil([&] { return WhiteShare(ReadScreen(display_, 320, 210, 60, 80)) > 0.1; },
                        kWaitTime));
  Screenshot("player-after-a-drop.png");
}

TEST_F(PlayerDragTest, ACopyKeepsTheSourceAndARefusedListLeavesEverythingAsItWas) {
  const XId window = StartPlayer();
  ASSERT_NE(window, 0u) << player_->Output();
  {
    XdndSource source(server_->Display(),
                      "file://" + (elsewhere_ / "report.txt").string() + "\r\n");
    ASSERT_TRUE(Drop(source, window, 350, 250, "XdndActionCopy")) << player_->Output();
    EXPECT_TRUE(source.finished->accepted);
    EXPECT_EQ(source.finished->action, "XdndActionCopy");
    EXPECT_EQ(Read(elsewhere_ / "report.txt"), "report");
    EXPECT_EQ(Read(desktop_ / "report.txt"), "report");
  }
  std::ofstream(elsewhere_ / "second.txt") << "second";
  XdndSource source(server_->Display(), "file://" + (elsewhere_ / "second.txt").string() +
                                            "\r\nhttp://example.org/page.html\r\n");
  ASSERT_TRUE(Drop(source, window, 200, 250, "XdndActionMove")) << player_->Output();
  EXPECT_FALSE(source.finished->accepted);
  EXPECT_EQ(source.finished->action, "");
  EXPECT_EQ(Read(elsewhere_ / "second.txt"), "second");
  EXPECT_FALSE(std::filesystem::exists(desktop_ / "second.txt"));
  EXPECT_TRUE(WaitUntil([&] { return player_->Output().find("example.org") != std::string::npos; },
                        kWaitTime));
}

TEST_F(PlayerDragTest, AnIconDraggedOutOfThePlayerDropsItsFileIntoAnotherApplication) {
  const XId window = StartPlayer();
  ASSERT_NE(window, 0u) << player_->Output();
  XdndDropSite site(server_->Display(), 400, 150, 200, 200);  // above the player
  ASSERT_TRUE(site.Connected());
  ASSERT_TRUE(DragIconOver(site)) << player_->Output();
  Screenshot("player-dragging-an-icon-out.png");
  XTestFakeButtonEvent(display_, Button1, False, 0);
  XFlush(display_);
  ASSERT_TRUE(WaitUntil([&] { return site.Serve(), site.received.has_value(); }, kWaitTime))
      << player_->Output();
  const std::string url = "file://" + (desktop_ / "notes.txt").string();
  EXPECT_EQ(site.received->substr(0, site.received->find_first_of("\r\n")), url);
  // The other application copies; the file and its icon stay where they were.
  EXPECT_EQ(Read(desktop_ / "notes.txt"), "notes");
  EXPECT_TRUE(
      WaitUntil([&] { return WhiteShare(ReadScreen(display_, 42, 16, 28, 38)) > 0.4; }, kWaitTime));
}

TEST_F(PlayerDragTest, AnIconDraggedOverAnotherWindowAndBackOnlyChangesItsCell) {
  const XId window = StartPlayer();
  ASSERT_NE(window, 0u) << player_->Output();
  XdndDropSite site(server_->Display(), 400, 150, 200, 200);
  ASSERT_TRUE(site.Connected());
  ASSERT_TRUE(DragIconOver(site)) << player_->Output();
  // Back over the desktop: the drag leaves the other window, and the player
  // is given a moment more to answer before the drop, far from the first cell.
  int wiggle = 0;
  const auto overTheDesktop = [&] {
    XTestFakeMotionEvent(display_, 0, 200 + (++wiggle % 2) * 4, 380, 0);
    XFlush(display_);
    site.Serve();
    return site.leaves > 0;
  };
  ASSERT_TRUE(WaitUntil(overTheDesktop, kWaitTime)) << player_->Output();
  for (int i = 0; i < 20; ++i) {
    overTheDesktop();
    std::this_thread::sleep_for(50ms);
  }
  XTestFakeButtonEvent(display_, Button1, False, 0);
  XFlush(display_);
  EXPECT_TRUE(
      WaitUntil([&] { return WhiteShare(ReadScreen(display_, 42, 16, 28, 38)) < 0.1; }, kWaitTime))
      << player_->Output();
  // Its place is the cell at the drop point (a cell is less than 200 pixels wide and high).
  const auto placesFile =
      environment_.configHome / "Quillmere" / "Glimmerdeck Maker" / "icon-places.json";
  int x = -1, y = -1;
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto places = nlohmann::json::parse(Read(placesFile), nullptr, false);
        if (places.is_discarded() || !places.contains("places") ||
            !places["places"].contains("notes.txt"))
          return false;
        x = places["places"]["notes.txt"].value("x", -1),
        y = places["places"]["notes.txt"].value("y", -1);
        return x > 0 && y > 0;
      },
      kWaitTime));
  EXPECT_TRUE(x <= 204 && x + 200 > 204 && y <= 380 && y + 200 > 380) << x << "," << y;
  Screenshot("player-after-an-icon-came-back.png");
  // Still the one file: it was not copied beside itself.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(desktop_))
    names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"notes.txt"});
  EXPECT_FALSE(site.received.has_value());
}

}  // namespace
}  // namespace gd::test
