// The cost of the layer variants per frame at 1920×1080, on a headless
// device with a 1024×768 picture:
//
//  WaterStep   the water ring's simulation step on its default grid (128 ×
//              96 cells of a 4:3 picture): four sub-steps and the vertex pass
//              with its refraction, CPU only.
//  GlyphFill   the falling code's step and the filling of its glyph batch
//              (65 × 49 cells at cell size 16), into the locked buffers.
//  Frame/...   one whole frame of the player, finished with glFinish so the
//              rasteriser's work (llvmpipe runs it on the CPU) counts: the
//              plain layer (one full-screen textured pass) and each variant.
//
//   layer_bench --benchmark_min_time=0.5 --benchmark_repetitions=3

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchScene.h"
#include "layers/FakeLake2D.h"
#include "layers/GlassBallLight.h"
#include "layers/LayerClasses.h"
#include "layers/MatrixCodeLight.h"
#include "layers/WaterRingLight.h"
#include "layers/WaterSurface.h"
#include "runtime/Framework.h"
#include "runtime/WallpaperPlayer.h"
#include "tools/SampleDocument.h"

namespace {

using namespace gd;

constexpr UINT kWidth = 1920;
constexpr UINT kHeight = 1080;

// A player showing one slide whose layer `make` gives, made current by one frame.
struct LayerScene {
  explicit LayerScene(const std::function<std::shared_ptr<DS_2D_Light>()>& make) {
    bench::OneSlide scene(make());
    scene.slide->Show().Set(100000);
    scene.slide->Layer()->Picture().Store(scene.AddPicture(1, 1024, 768, 0x406080));
    layer = scene.slide->Layer().get();
    if (!bench::PlayFirstFrame(player, kWidth, kHeight, std::move(scene), Fill)) layer = nullptr;
    DXUTSetTimeSource([this] { return now; });
  }
  ~LayerScene() { DXUTSetTimeSource(nullptr); }

  double now = 0;
  WallpaperPlayer player;
  DS_2D_Light* layer = nullptr;
};

void WaterStep(benchmark::State& state) {
  WaterSurface water;
  water.InitGrid(40, 30, 1, 1);
  std::vector<WaterVertex> vertices(water.VertexCount());
  for (auto _ : state) {
    water.Drop();
    water.Step();
    water.WriteVertices(D3DXVECTOR3(0, 120, 0), vertices.data());
    benchmark::DoNotOptimize(vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * water.VertexCount());
}
BENCHMARK(WaterStep)->Unit(benchmark::kMillisecond);

void GlyphFill(benchmark::State& state) {
  auto code = std::make_shared<DS_MatrixCodeLight>();
  code->Density().Set(60);
  LayerScene scene([&] { return code; });
  if (!scene.layer) {
    state.SkipWithError("no device");
    return;
  }
  for (auto _ : state) code->FillBatch();
  state.SetItemsProcessed(state.iterations() * code->Batch().QuadCount());
}
BENCHMARK(GlyphFill)->Unit(benchmark::kMillisecond);

// Whole frames of a scene with the layer `make` gives. Each frame is marked
// stale first: the plain layer's picture holds still, and the player would
// otherwise not draw it again.
void Frames(benchmark::State& state, const std::function<std::shared_ptr<DS_2D_Light>()>& make) {
  LayerScene scene(make);
  if (!scene.layer) {
    state.SkipWithError("no device");
    return;
  }
  for (auto _ : state) {
    scene.now += 0.03;
    scene.player.Invalidate();
    DXUTRender3DEnvironment();
    glFinish();
  }
}

void FramePlain(benchmark::State& state) {
  Frames(state, [] { return std::make_shared<DS_2D_Light>(); });
}
void FrameMatrixCode(benchmark::State& state) {
  Frames(state, [] {
    auto code = std::make_shared<DS_MatrixCodeLight>();
    code->ColourMode().Set(1);
    code->Density().Set(60);
    return code;
  });
}
void FrameWaterRings(benchmark::State& state) {
  Frames(state, [] { return std::make_shared<DS_WaterRingLight>(); });
}
void FrameLake(benchmark::State& state) {
  Frames(state, [] { return std::make_shared<FakeLake2D>(); });
}
void FrameGlassBall(benchmark::State& state) {
  Frames(state, [] { return std::make_shared<DS_GlassBallLight>(); });
}
BENCHMARK(FramePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameMatrixCode)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameWaterRings)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameLake)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameGlassBall)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
