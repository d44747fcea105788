// What showing a frame costs on a window covering the screen of the X
// server in DISPLAY, whole and in parts, side by side in one run: the
// client's CPU (the process's own, the rasteriser's threads included) and,
// given its process id, the X server's, per frame. Each frame changes a few
// pixels inside its damage only, so the figures are the presenting alone.
//   present_bench [FRAMES [X_SERVER_PID]]      (300 frames by default)

#include <X11/Xlib.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ScreenWindow.h"
#include "platform/renderer/GlContext.h"

namespace {

using Rect = gd::GlContext::Rect;

double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

// The user and system CPU of process `pid` so far; 0 when unknown.
double ProcessCpuSeconds(int pid) {
  if (pid <= 0) return 0;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const size_t end = line.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(line.substr(end + 2));
  std::string field;
  double ticks = 0;
  // After the name: state, then 10 fields before utime (14th) and stime (15th).
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Way {
  const char* name;
  std::vector<Rect> damage;  // empty: the whole frame
  std::function<void(gd::GlContext&, const std::vector<Rect>&)> present;
};

struct Figures {
  double client = 0, server = 0, wall = 0;  // ms per frame
};

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  const int serverPid = argc > 2 ? std::atoi(argv[2]) : 0;
  const auto screen = OpenScreenWindow("present_bench");
  if (!screen) return 1;
  Display* display = screen->display;
  const Window window = screen->window;
  const int width = screen->width, height = screen->height;
  gd::GlContext* context = screen->context.get();
  const bool glx = glXGetCurrentContext() != nullptr;

  // 5 % of the window: one rectangle, or four apart from each other.
  const int w5 = width * 2236 / 10000, h5 = height * 2236 / 10000;  // 0.2236² ≈ 0.05
  const int w4 = w5 / 2, h4 = h5 / 2;
  const std::vector<Rect> one = {{width / 3, height / 3, w5, h5}};
  const std::vector<Rect> four = {
      {0, 0, w4, h4}, {width - w4, 0, w4, h4}, {0, height - h4, w4, h4}, {width - w4, height - h4, w4, h4}};
  auto withDamage = [](gd::GlContext& c, const std::vector<Rect>& damage) { c.SwapBuffersWithDamage(damage); };
  std::vector<Way> ways;
  if (glx) {
    ways.push_back({"whole frame, swapped (glXSwapBuffers)",
                    {},
                    [display, window](gd::GlContext&, const std::vector<Rect>&) { glXSwapBuffers(display, window); }});
  }
  ways.push_back(
      {"whole frame (SwapBuffers)", {}, [](gd::GlContext& c, const std::vector<Rect>&) { c.SwapBuffers(); }});
  ways.push_back({"5 % in one rectangle", one, withDamage});
  ways.push_back({"5 % in four rectangles, one per corner", four, withDamage});
  // The floor: the same drawing, flushed and shown nowhere.
  ways.push_back({"nothing shown (glFlush)", one, [](gd::GlContext&, const std::vector<Rect>&) { glFlush(); }});

  // Each frame changes an 8 × 8 square inside each damaged rectangle.
  auto frame = [&](const Way& way, int i) {
    const std::vector<Rect> parts = way.damage.empty() ? std::vector<Rect>{{0, 0, width, height}} : way.damage;
    glEnable(GL_SCISSOR_TEST);
    glClearColor(static_cast<float>(i % 8) / 8, 0.5f, 0.25f, 1);
    for (const Rect& part : parts) {
      glScissor(part.x, height - part.y - 8, 8, 8);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    way.present(*context, way.damage);
  };

  std::vector<Figures> figures(ways.size());
  constexpr int kRounds = 2;
  for (int round = 0; round < kRounds; ++round) {
    for (size_t w = 0; w < ways.size(); ++w) {
      for (int i = 0; i < 10; ++i) frame(ways[w], i);  // settles into the way's presents
      glFinish();
      XSync(display, False);
      const double client0 = OwnCpuSeconds(), server0 = ProcessCpuSeconds(serverPid);
      const auto wall0 = std::chrono::steady_clock::now();
      for (int i = 0; i < frames; ++i) frame(ways[w], i);
      glFinish();
      XSync(display, False);
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
      figures[w].client += (OwnCpuSeconds() - client0) * 1000 / frames / kRounds;
      figures[w].server += (ProcessCpuSeconds(serverPid) - server0) * 1000 / frames / kRounds;
      figures[w].wall += wall * 1000 / frames / kRounds;
    }
  }

  std::printf("Showing a frame on a %dx%d window through %s, %d frames per way, %d rounds alternating:\n", width,
              height, glx ? "GLX" : "EGL", frames, kRounds);
  // What presenting adds to the floor (the last way), and that as a share of the first way's.
  const Figures& floor = figures.back();
  auto added = [&](const Figures& f) { return f.client + f.server - floor.client - floor.server; };
  std::printf("  %-42s %9s %9s %9s %9s %9s %9s\n", "way", "client", "X server", "both", "wall", "shown", "ratio");
  for (size_t w = 0; w < ways.size(); ++w) {
    const Figures& f = figures[w];
    std::printf("  %-42s %6.2f ms %6.2f ms %6.2f ms %6.2f ms %6.2f ms %9.2f\n", ways[w].name, f.client, f.server,
                f.client + f.server, f.wall, added(f), added(figures[0]) > 0 ? added(f) / added(figures[0]) : 0);
  }
  std::printf("(shown: client and X server CPU beyond the floor's; ratio: shown against the first way's)\n");
  if (serverPid <= 0) std::printf("(no X server process id given: its CPU is not counted)\n");
  return 0;
}
