// What the glimmerdeck executable spends on a private X server, counted with
// its own --stats: a still slide is drawn once and again only when a part of
// it was hidden and shows again; a paused player draws nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>

#include "tests/host/PlayerFixture.h"
#include "tests/support/XScreen.h"

// Xlib's macros come after the test framework.
#include <X11/Xlib.h>

namespace gd::test {
namespace {

constexpr uint32_t kDesktopColour = 0xFF00FF;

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

class PlayerCostTest : public PlayerFixture {
 protected:
  PlayerCostTest() : PlayerFixture("cost") {}

  void SetUp() override {
    PlayerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // No dialog at start: the player alone is measured.
    WriteSettings(R"({"Show dialog": 0})");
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
