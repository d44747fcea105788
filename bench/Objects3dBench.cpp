// The CPU cost per frame of the 3D objects on a headless 1920×1080 device
// with a 1024×768 background, next to drawing the background alone:
//
//  Background   the layer's picture: one textured quad (the baseline).
//  Butterflies  50 butterflies: flight model and frames (Update), then their
//               bodies and two-sided wings (Draw).
//  Clocks       10 clocks: reading the time and placing face and hands, then
//               drawing faces and hands from both sides.
//  Leaves       200 leaves: drift and tumble, then drawing each from both sides.
//  Frame        all three updated and drawn over the background.
//
// Draws end with glFinish, so the rasteriser's work (llvmpipe runs it on the
// CPU) counts.
//
//   objects3d_bench --benchmark_min_time=0.5 --benchmark_repetitions=3

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchScene.h"
#include "objects3d/Butterfly.h"
#include "objects3d/Clock.h"
#include "objects3d/LeafFall.h"
#include "platform/renderer/CurrentDevice.h"
#include "runtime/Framework.h"
#include "runtime/WallpaperPlayer.h"
#include "tools/SampleDocument.h"

namespace {

using namespace gd;

constexpr UINT kWidth = 1920;
constexpr UINT kHeight = 1080;

std::vector<uint8_t> ReadBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One player, one slide with the three objects, made on first use. The
// meshes and pictures come from the resource library beside the bench and
// the demo's leaf files.
struct Scene3d {
  Scene3d() {
    bench::OneSlide scene(std::make_shared<DS_2D_Light>());
    auto butterflies = std::make_unique<DS_ButterflyConstructor>();
    butterflies->Count().Set(50);
    butterflies->Picture().Store({u"brindle.dll", 140});
    auto clocks = std::make_unique<DS_ClockConstructor>();
    clocks->Count().Set(10);
    clocks->Size().Set(200);
    auto leaves = std::make_unique<DS_3D_in_2D_array_Constructor>();
    leaves->Count().Set(200);
    leaves->Size().Set(40);
    leaves->Sideways().Set(30);
    leaves->MeshFile().data = ReadBytes(GD_LEAF_MESH);
    leaves->TextureFile().data = ReadBytes(GD_LEAF_PICTURE);
    scene.slide->Descriptions().push_back(std::move(butterflies));
    scene.slide->Descriptions().push_back(std::move(clocks));
    scene.slide->Descriptions().push_back(std::move(leaves));
    if (!bench::PlayFirstFrame(player, kWidth, kHeight, std::move(scene), Fill)) return;
    const auto& current = player.Slideshow()->Current();
    if (!current || current->Objects().size() != 3) return;
    layer = current->Layer().get();
    for (const auto& object : current->Objects()) objects.push_back(object.get());
  }

  WallpaperPlayer player;
  DS_2D_Light* layer = nullptr;
  std::vector<DS_ABObj*> objects;  // butterflies, clocks, leaves
};

Scene3d& Scene() {
  static Scene3d scene;
  return scene;
}

// Updates and draws the objects chosen by `which` (-1: all) each iteration.
void Run(benchmark::State& state, int which, bool background) {
  Scene3d& scene = Scene();
  if (scene.objects.empty()) {
    state.SkipWithError("no device or scene");
    return;
  }
  IDirect3DDevice9* device = CurrentDevice();
  float t = 0;
  for (auto _ : state) {
    t += 0.04f;
    device->BeginScene();
    if (background) scene.layer->DrawBackground();
    for (int i = 0; i < static_cast<int>(scene.objects.size()); ++i) {
      if (which >= 0 && which != i) continue;
      scene.objects[static_cast<size_t>(i)]->Update(t);
      scene.objects[static_cast<size_t>(i)]->Draw(*scene.layer);
    }
    device->EndScene();
    glFinish();
  }
}

void Background(benchmark::State& state) {
  Run(state, 99, true);
}
void Butterflies(benchmark::State& state) {
  Run(state, 0, false);
}
void Clocks(benchmark::State& state) {
  Run(state, 1, false);
}
void Leaves(benchmark::State& state) {
  Run(state, 2, false);
}
void Frame(benchmark::State& state) {
  Run(state, -1, true);
}
BENCHMARK(Background)->Unit(benchmark::kMillisecond);
BENCHMARK(Butterflies)->Unit(benchmark::kMillisecond);
BENCHMARK(Clocks)->Unit(benchmark::kMillisecond);
BENCHMARK(Leaves)->Unit(benchmark::kMillisecond);
BENCHMARK(Frame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
