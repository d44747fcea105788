// A long run at the player's pace on a headless device: does memory stay
// flat? The scene (the demo by default) plays HOURS of scene time, a frame
// every 30 ms as the player's default pace draws them, on a clock that steps
// as fast as the frames are drawn; the resident memory (VmRSS) is read every
// simulated minute.
//
//   soak_bench [DOCUMENT] [WIDTHxHEIGHT] [HOURS] [START_SECONDS]   ("" for the demo)
//
// The demo document, 160x90 and 10 hours by default; START_SECONDS (0) is the
// scene clock at the first frame, as `glimmerdeck render --start` takes it.
// Printed: resident memory after the first whole slide cycle, after one hour
// and at the end, every hour on the way, and the largest rise from one
// minute to the next, with the growth after the first cycle.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "host/SceneClasses.h"
#include "runtime/Framework.h"
#include "runtime/WallpaperPlayer.h"

namespace {

using namespace gd;

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

double MiB(long kib) {
  return static_cast<double>(kib) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 && *argv[1] ? argv[1] : GD_DEMO_DOCUMENT;
  UINT width = 160, height = 90;
  if (argc > 2 && std::sscanf(argv[2], "%ux%u", &width, &height) != 2) {
    std::fprintf(stderr, "size must read WIDTHxHEIGHT\n");
    return 1;
  }
  const double hours = argc > 3 ? std::stod(argv[3]) : 10.0;
  const double start = argc > 4 ? std::stod(argv[4]) : 0.0;
  constexpr double kStep = 0.030;  // the player's default pace
  constexpr long kFramesAMinute = 2000;

  RegisterSceneClasses();
  double now = start;
  DXUTSetTimeSource([&now] { return now; });
  WallpaperPlayer player;
  player.SetIconMode(false);
  std::string error;
  if (!player.CreateDevice(DeviceTarget{nullptr, 0, width, height}, &error)) {
    std::fprintf(stderr, "no device: %s\n", error.c_str());
    return 1;
  }
  player.SetDocument(LoadDocumentFile(path));
  player.BuildScene();

  double cycle = 0;
  for (const auto& slide : player.Slideshow()->Slides()) {
    cycle += slide->FadeIn().Value() + slide->Show().Value() + slide->FadeOut().Value();
  }
  const auto minutes = static_cast<long>(hours * 60);
  const auto cycleMinute = static_cast<long>(cycle / 60) + 1;
  std::printf("%s at %ux%u: %.1f hours of scene time from %.0f s, a slide cycle of %.0f s\n", path.c_str(), width,
              height, hours, start, cycle);
  std::fflush(stdout);

  const auto began = std::chrono::steady_clock::now();
  long frame = 0, previous = ResidentKiB(), afterCycle = 0, afterHour = 0;
  long largestStep = 0, largestStepAt = 0, lowest = 0, highest = 0;
  for (long minute = 1; minute <= minutes; ++minute) {
    for (long i = 0; i < kFramesAMinute; ++i) {
      now = start + static_cast<double>(++frame) * kStep;
      DXUTRender3DEnvironment();
    }
    const long resident = ResidentKiB();
    if (minute == cycleMinute) afterCycle = lowest = highest = resident;
    if (minute == 60) afterHour = resident;
    if (minute > cycleMinute) {
      if (resident - previous > largestStep) largestStep = resident - previous, largestStepAt = minute;
      lowest = std::min(lowest, resident);
      highest = std::max(highest, resident);
    }
    previous = resident;
    if (minute % 60 == 0 || minute == cycleMinute) {
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      std::printf("%6.2f h  VmRSS %8.2f MiB  (%.0f s of wall time)\n", static_cast<double>(minute) / 60, MiB(resident),
                  wall);
      std::fflush(stdout);
    }
  }
  const long end = ResidentKiB();
  std::printf("after the first cycle (minute %ld)  %8.2f MiB\n", cycleMinute, MiB(afterCycle));
  std::printf("after 1 hour                       %8.2f MiB\n", MiB(afterHour));
  std::printf("after %.1f hours                    %8.2f MiB\n", hours, MiB(end));
  std::printf("growth after the first cycle       %+8.2f MiB (lowest %.2f, highest %.2f)\n", MiB(end - afterCycle),
              MiB(lowest), MiB(highest));
  std::printf("largest rise in a minute           %8.2f MiB (at minute %ld)\n", MiB(largestStep), largestStepAt);
  DXUTSetTimeSource(nullptr);
  return 0;
}
