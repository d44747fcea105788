// What the glimmerdeck executable spends on a private X server, counted with
// its own --stats: a still slide is drawn once and again only when a part of
// it was hidden and shows again; a paused player draws nothing.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include "tests/host/PlayerProcess.h"
#include "tests/support/XScreen.h"
#include "tests/support/XvfbServer.h"

// Xlib's macros come after the test framework.
#include <X11/Xlib.h>

namespace gd::test {
namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr uint32_t kDesktopColour = 0xFF00FF;
constexpr auto kStartTime = 120s;
constexpr auto kWaitTime = 30s;

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// One --stats line: its label ("last" or "whole run"), frames and wakeups per second.
struct StatsLine {
  std::string label;
  long frames = 0;
  double wakeupsPerSecond = 0;
};

std::vector<StatsLine> StatsLines(const std::string& output) {
  static const std::regex line(
      R"(glimmerdeck stats \((last|whole run) \d+ s\): (\d+) frames, [^\n]*?([0-9.]+) wakeups/s)");
  std::vector<StatsLine> lines;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
       it != std::sregex_iterator(); ++it) {
    lines.push_back(StatsLine{(*it)[1], std::stol((*it)[2]), std::stod((*it)[3])});
  }
  return lines;
}

class PlayerCostTest : public testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<XvfbServer>(kScreenWidth, kScreenHeight);
    if (!server_->Running()) GTEST_SKIP() << "Xvfb could not be started";
    display_ = XOpenDisplay(server_->Display().c_str());
    ASSERT_NE(display_, nullptr);
    IgnoreXErrors();
    char pattern[] = "/tmp/gd-cost-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    environment_.display = server_->Display();
    environment_.configHome = root_ / "config";
    environment_.temporary = root_ / "tmp";
    environment_.home = root_ / "home";
    for (const auto& folder :
         {environment_.home, environment_.configHome, environment_.temporary}) {
      std::filesystem::create_directories(folder);
    }
    chmod(environment_.temporary.c_str(), 0700);
    // No dialog at start: the player alone is measured.
    const auto settings = environment_.configHome / "Quillmere" / "Glimmerdeck Maker";
    std::filesystem::create_directories(settings);
    std::ofstream(settings / "settings.json") << R"({"Show dialog": 0})";
  }

  void TearDown() override {
    players_.clear();
    if (display_) XCloseDisplay(display_);
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  PlayerProcess& Start(const std::vector<std::string>& arguments) {
    const auto log = root_ / ("player-" + std::to_string(players_.size()) + ".log");
    players_.push_back(std::make_unique<PlayerProcess>(environment_, arguments, log));
    return *players_.back();
  }

  int Command(const std::vector<std::string>& arguments) {
    return RunPlayerCommand(environment_, arguments, root_ / "command.log");
  }

  // A document of one still picture: no camera, no objects, one slide.
  std::filesystem::path StillDocument() {
    const auto json = root_ / "still.json";
    std::ofstream(json) << R"({"slides": [{"name": "Still", "fadeIn": 1, "show": 10, "fadeOut": 1,
      "layer": {"class": "DS_2D_Light", "picture": {"library": "brindle.dll", "id": 5}, "camera": {"enabled": 0}},
      "objects": []}]})";
    const auto document = root_ / "still.kvr";
    EXPECT_EQ(Command({"compose", json.string(), "-o", document.string()}), 0);
    return document;
  }

  bool WaitForScene(int x, int y, int width, int height) {
    return WaitUntil(
        [&] { return ReadScreen(display_, x, y, width, height).ShareUnlike(kDesktopColour) > 0.9; },
        kStartTime);
  }

  // Waits until the player has printed `count` periodic --stats lines.
  bool WaitForStatsLines(PlayerProcess& player, size_t count) {
    return WaitUntil(
        [&] {
          size_t periodic = 0;
          for (const StatsLine& line : StatsLines(player.Output()))
            periodic += line.label == "last";
          return periodic >= count || !player.Running();
        },
        kWaitTime);
  }

  // Ends the player and answers its whole-run figures.
  StatsLine QuitAndTotal(PlayerProcess& player) {
    EXPECT_EQ(Command({"--quit"}), 0);
    EXPECT_EQ(player.Wait(kWaitTime), 0) << player.Output();
    for (const StatsLine& line : StatsLines(player.Output())) {
      if (line.label == "whole run") return line;
    }
    ADD_FAILURE() << "no whole-run figures in: " << player.Output();
    return {};
  }

  std::unique_ptr<XvfbServer> server_;
  ::Display* display_ = nullptr;
  std::filesystem::path root_;
  PlayerEnvironment environment_;
  std::vector<std::unique_ptr<PlayerProcess>> players_;
};

TEST_F(PlayerCostTest, AStillSlideIsDrawnOnceAndAgainWhereAnotherWindowUncoversIt) {
  CreateStandInDesktop(display_, 0, 0, 320, 240, kDesktopColour);
  PlayerProcess& player = Start({"--document", StillDocument().string(), "--stats"});
  ASSERT_TRUE(WaitForScene(0, 0, 320, 240)) << player.Output();
  // Five seconds of a still picture, as the first periodic figures show.
  ASSERT_TRUE(WaitForStatsLines(player, 1)) << player.Output();

  // Another client's window over part of it, then gone: the uncovered part
  // shows the picture again, not the window's nor the player's background.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0x00FF00;
  const Window cover =
      XCreateWindow(display_, DefaultRootWindow(display_), 40, 40, 120, 90, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display_, cover);
  XSync(display_, False);
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadScreen(display_, 40, 40, 120, 90).ShareUnlike(0x00FF00) == 0; }, kWaitTime));
  XUnmapWindow(display_, cover);
  XSync(display_, False);
  EXPECT_TRUE(
      WaitUntil([&] { return ReadScreen(display_, 40, 40, 120, 90).ShareUnlike(0x00FF00) > 0.9; },
                kWaitTime));
  EXPECT_TRUE(WaitForScene(40, 40, 120, 90)) << player.Output();
  XDestroyWindow(display_, cover);

  // The first frame, the uncovering and what the start may expose: a
  // handful, where drawing at the pace would have made over a hundred.
  const StatsLine total = QuitAndTotal(player);
  EXPECT_GE(total.frames, 2);
  EXPECT_LE(total.frames, 6) << player.Output();
  EXPECT_LE(total.wakeupsPerSecond, 2.0) << player.Output();
}

TEST_F(PlayerCostTest, APausedPlayerDrawsNothingAndWakesAtMostOnceASecond) {
  CreateStandInDesktop(display_, 0, 0, 320, 240, kDesktopColour);
  PlayerProcess& player = Start({"--stats"});  // the carried scene, which moves
  ASSERT_TRUE(WaitForScene(0, 0, 320, 240)) << player.Output();
  ASSERT_EQ(Command({"--pause"}), 0);
  const auto windows = WindowsOfClass(display_, "QMWManager");
  ASSERT_EQ(windows.size(), 1u);
  ASSERT_TRUE(WaitUntil([&] { return !GeometryOf(display_, windows[0]).mapped; }, kWaitTime));
  // The figures of a whole stretch of time after the pause.
  const size_t before = StatsLines(player.Output()).size();
  ASSERT_TRUE(WaitForStatsLines(player, before + 2)) << player.Output();
  const StatsLine paused = StatsLines(player.Output()).back();
  EXPECT_EQ(paused.frames, 0) << player.Output();
  EXPECT_LE(paused.wakeupsPerSecond, 1.0) << player.Output();

  ASSERT_EQ(Command({"--resume"}), 0);
  EXPECT_TRUE(WaitForScene(0, 0, 320, 240)) << player.Output();
  QuitAndTotal(player);
}

}  // namespace
}  // namespace gd::test
