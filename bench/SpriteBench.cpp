// The cost of one stream of 10,000 sprites per frame, on a headless
// 1280×720 device with a 1024×768 background:
//
//  Update  the stream's update: the clock, every drop's motion and fading
//          (rain), and writing the 40,000 vertices into the vertex buffer.
//  Draw    drawing the stream through the layer: one indexed draw call of
//          20,000 triangles, finished with glFinish so the rasteriser's work
//          (llvmpipe runs it on the CPU) counts.
//
//   sprite_bench --benchmark_min_time=0.5 --benchmark_repetitions=5

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/BenchScene.h"
#include "platform/renderer/CurrentDevice.h"
#include "runtime/Framework.h"
#include "runtime/WallpaperPlayer.h"
#include "sprites/Flow.h"
#include "tools/SampleDocument.h"

namespace {

using namespace gd;

constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;
constexpr uint32_t kSprites = 10000;

// One player, one slide, one rain of 10,000 drops, made on first use.
struct RainScene {
  RainScene() {
    bench::OneSlide scene(std::make_shared<DS_2D_Light>());
    scene.slide->Layer()->Picture().Store(scene.AddPicture(1, 1024, 768, 0x101830));
    auto rain = std::make_unique<DS_RainConstructor>();
    rain->Count().Set(kSprites);
    rain->Size().Set(24);
    rain->TwinkleRate() = 1.5f;
    rain->Transparency().Set(30);
    rain->Picture().Store(scene.AddPicture(2, 4, 16, 0xC0D0FF));
    scene.slide->Descriptions().push_back(std::move(rain));
    if (!bench::PlayFirstFrame(player, kWidth, kHeight, std::move(scene), Fill)) return;
    const auto& current = player.Slideshow()->Current();
    if (!current || current->Objects().empty()) return;
    layer = current->Layer().get();
    stream = current->Objects().front().get();
  }

  WallpaperPlayer player;
  DS_2D_Light* layer = nullptr;
  DS_ABObj* stream = nullptr;
};

RainScene& Scene() {
  static RainScene scene;
  return scene;
}

void Update(benchmark::State& state) {
  RainScene& scene = Scene();
  if (!scene.stream) {
    state.SkipWithError("no device");
    return;
  }
  float t = 0;
  for (auto _ : state) {
    t += 0.04f;
    scene.stream->Update(t);
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(Update)->Unit(benchmark::kMillisecond);

void Draw(benchmark::State& state) {
  RainScene& scene = Scene();
  if (!scene.stream) {
    state.SkipWithError("no device");
    return;
  }
  IDirect3DDevice9* device = CurrentDevice();
  scene.stream->Update(0.04f);
  for (auto _ : state) {
    device->BeginScene();
    scene.stream->Draw(*scene.layer);
    device->EndScene();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(Draw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
