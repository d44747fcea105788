// What a slideshow costs over one whole cycle of its slides, on a headless
// device: the start (the scene built after the document is read), the memory
// held at each step, and the frame times, with the worst frame near a slide
// change next to the typical one.
//
//   slide_cycle_bench [DOCUMENT] [WIDTHxHEIGHT] [STEP_SECONDS] [CYCLES]
//
// The demo document and 1920x1080 by default. The scene clock advances
// STEP_SECONDS (0.25) a frame, so a cycle of two minutes takes a few hundred
// frames; slides change exactly as in the player. More than one cycle (1)
// shows whether memory settles once every slide was shown. Memory figures are the
// process's resident memory (VmRSS) and its peak (VmHWM) from /proc.

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "document/Utf.h"
#include "host/SceneClasses.h"
#include "platform/renderer/CurrentDevice.h"
#include "runtime/Framework.h"
#include "runtime/WallpaperPlayer.h"

namespace {

using namespace gd;
using Clock = std::chrono::steady_clock;

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return 0;
}

void Memory(const char* step) {
  const auto textures =
      CurrentDevice() ? CurrentDevice()->LiveTextures() : IDirect3DDevice9::TextureTally{};
  std::printf("%-28s VmRSS %4ld MiB  VmHWM %4ld MiB  textures %3zu (%zu render targets) %4zu MiB\n",
              step, StatusKiB("VmRSS") / 1024, StatusKiB("VmHWM") / 1024, textures.textures,
              textures.renderTargets, textures.bytes >> 20);
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : GD_DEMO_DOCUMENT;
  UINT width = 1920, height = 1080;
  if (argc > 2 && std::sscanf(argv[2], "%ux%u", &width, &height) != 2) {
    std::fprintf(stderr, "size must read WIDTHxHEIGHT\n");
    return 1;
  }
  const double step = argc > 3 ? std::stod(argv[3]) : 0.25;
  const int cycles = argc > 4 ? std::stoi(argv[4]) : 1;

  RegisterSceneClasses();
  double now = 0;
  DXUTSetTimeSource([&now] { return now; });
  WallpaperPlayer player;
  player.SetIconMode(false);
  std::string error;
  Memory("start");
  if (!player.CreateDevice(DeviceTarget{nullptr, 0, width, height}, &error)) {
    std::fprintf(stderr, "no device: %s\n", error.c_str());
    return 1;
  }
  Memory("device made");
  const auto read = Clock::now();
  player.SetDocument(LoadDocumentFile(path));
  const auto built = Clock::now();
  Memory("document read");
  player.BuildScene();
  const auto firstFrame = Clock::now();
  Memory("scene built");
  DXUTRender3DEnvironment();
  glFinish();
  const auto started = Clock::now();
  Memory("first frame");
  std::printf(
      "start: document read %.0f ms, scene built %.0f ms, first frame %.0f ms, in all %.0f ms\n",
      Milliseconds(built - read), Milliseconds(firstFrame - built),
      Milliseconds(started - firstFrame), Milliseconds(started - read));

  DS_SlideShow_Light& slideshow = *player.Slideshow();
  double cycle = 0;
  for (const auto& slide : slideshow.Slides()) {
    cycle += slide->FadeIn().Value() + slide->Show().Value() + slide->FadeOut().Value();
  }
  std::vector<double> frames, atChange;
  double worst = 0, worstAt = 0;
  const DS_SlideContainer* shown = slideshow.Current().get();
  int sinceChange = 1000;
  for (now = step; now <= cycles * cycle + 2 * step; now += step) {
    const auto begin = Clock::now();
    DXUTRender3DEnvironment();
    glFinish();
    const double ms = Milliseconds(Clock::now() - begin);
    frames.push_back(ms);
    if (ms > worst) {
      worst = ms;
      worstAt = now;
    }
    if (slideshow.Current().get() != shown) {
      shown = slideshow.Current().get();
      sinceChange = 0;
      std::printf("at %5.1f s slide %-20s %7.1f ms  ", now,
                  ToUtf8(slideshow.Current()->Name().Value()).c_str(), ms);
      Memory("");
    }
    // The frame that changes the slide and the two after it.
    if (sinceChange++ < 3) atChange.push_back(ms);
  }
  Memory("at the end");
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  std::printf("frames: %zu over %.0f s of scene time, median %.1f ms, worst %.1f ms (at %.1f s)\n",
              frames.size(), cycle, sorted[sorted.size() / 2], worst, worstAt);
  std::printf("worst of the frames that change the slide and the two after: %.1f ms\n",
              atChange.empty() ? 0.0 : *std::max_element(atChange.begin(), atChange.end()));
  DXUTSetTimeSource(nullptr);
  return 0;
}
