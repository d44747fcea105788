// The --stats figures: each slide's line when it hands over, and the main
// thread's CPU apart from the other threads'.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>

#include "host/FrameStats.h"

namespace gd {
namespace {

// Keeps the calling thread busy until it has used `seconds` more CPU.
void Burn(double seconds) {
  const double until = ReadThreadCpuSeconds() + seconds;
  volatile unsigned sink = 0;
  while (ReadThreadCpuSeconds() < until) {
    for (int i = 0; i < 10000; ++i) sink = sink + static_cast<unsigned>(i);
  }
}

struct Line {
  std::string label;
  long frames = 0;
  double cpuMs = 0, mainMs = 0;
};

std::vector<Line> Lines(const std::string& text) {
  static const std::regex pattern(
      R"(glimmerdeck stats \((.*) \d+ s\): (\d+) frames, [0-9.]+ frames/s, ([0-9.]+) ms CPU per frame, )"
      R"(([0-9.]+) ms on the main thread, )");
  std::vector<Line> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
    out.push_back({(*it)[1], std::stol((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  }
  return out;
}

TEST(FrameStats, EachSlidesFiguresArePrintedWhenTheNextIsShownAndTheLastOneAtTheEnd) {
  std::ostringstream out;
  FrameStats stats(out, std::chrono::hours(1));
  for (int i = 0; i < 3; ++i) stats.FrameDrawn();  // before any slide: counted to the run alone
  stats.SlideShown("Mirror lake");
  EXPECT_EQ(out.str(), "") << "no slide was shown before";
  for (int i = 0; i < 4; ++i) stats.FrameDrawn();
  stats.SlideShown("Mirror lake");  // the same name again: another slide all the same
  for (int i = 0; i < 2; ++i) stats.FrameDrawn();
  stats.SlideShown("Autumn square");
  stats.FrameDrawn();
  stats.ReportTotal();

  const std::vector<Line> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 4u) << out.str();
  const std::pair<const char*, long> expected[] = {
      {"slide \"Mirror lake\"", 4}, {"slide \"Mirror lake\"", 2}, {"slide \"Autumn square\"", 1}, {"whole run", 10}};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].label, expected[i].first);
    EXPECT_EQ(lines[i].frames, expected[i].second) << lines[i].label;
  }
}

TEST(FrameStats, TheMainThreadsShareLeavesOutWhatOtherThreadsSpent) {
  std::ostringstream out;
  FrameStats stats(out, std::chrono::hours(1));
  Burn(0.05);
  std::thread other([] { Burn(0.15); });
  other.join();
  for (int i = 0; i < 10; ++i) stats.FrameDrawn();
  stats.ReportTotal();

  const std::vector<Line> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 1u) << out.str();
  // Per frame: 5 ms on this thread, 20 ms in all (or more on a busy machine's clocks).
  EXPECT_GE(lines[0].mainMs, 4.9);
  EXPECT_LT(lines[0].mainMs, 15.0) << "the other thread's 15 ms per frame are not the main thread's";
  EXPECT_GE(lines[0].cpuMs, 19.9);
}

TEST(FrameStats, TheShareOfTheScreenDrawnIsTheMeanOfTheFrames) {
  std::ostringstream out;
  FrameStats stats(out, std::chrono::hours(1));
  stats.SlideShown("Lakeside garden");
  for (double share : {0.1, 0.2, 0.3}) stats.FrameDrawn(share);
  stats.SlideShown("Fireside");
  stats.FrameDrawn();  // a whole frame
  stats.ReportTotal();
  const std::string text = out.str();
  EXPECT_NE(text.find("(slide \"Lakeside garden\""), std::string::npos) << text;
  const std::regex share(R"(ms on the main thread, (\d+) % of the screen drawn, )");
  std::vector<std::string> shares;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), share); it != std::sregex_iterator(); ++it) {
    shares.push_back((*it)[1]);
  }
  // Lakeside garden, Fireside, the whole run: (0.1 + 0.2 + 0.3 + 1) / 4.
  EXPECT_EQ(shares, (std::vector<std::string>{"20", "100", "40"})) << text;
}

}  // namespace
}  // namespace gd
