// The cost of screen-effect passes at 1920 × 1080, next to one plain
// full-screen textured pass on the same device in the same run:
//
//  PlainPass       the layer picture drawn over the whole screen through the
//                  fixed-function pipeline, as the background is.
//  WaterPass       one water effect redrawing the picture (bump map, swells,
//                  shadows, glints), with the library's effect.
//  HazePass        the flame layer's heat haze: the finished slide redrawn
//                  through the scrolling bump map.
//
// Each batch is one pass between BeginScene and EndScene, ended by glFinish
// so that the rasteriser's work (llvmpipe runs it on the CPU) counts. After
// the runs each effect pass is printed as a ratio of the plain pass.
//   effect_bench --benchmark_min_time=0.5 --benchmark_repetitions=5
//                --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/BenchScene.h"
#include "effects/Water.h"
#include "layers/FlameLight.h"
#include "layers/LayerQuad.h"
#include "platform/renderer/CurrentDevice.h"
#include "runtime/Framework.h"
#include "runtime/WallpaperPlayer.h"
#include "tools/SampleDocument.h"

namespace {

using namespace gd;

constexpr UINT kWidth = 1920;
constexpr UINT kHeight = 1080;

// A slide with the flame layer (fire off, haze on) over a 1920 × 1080
// picture, and one water effect.
struct EffectScene {
  EffectScene() {
    auto flame = std::make_shared<DS_FlameLight>();
    bench::OneSlide scene(flame);
    flame->FireEnabled().Set(0);
    flame->Picture().Store(scene.AddPicture(1, static_cast<int>(kWidth), static_cast<int>(kHeight), 0x305070));
    scene.slide->Descriptions().push_back(std::make_unique<DS_WaterFX>());
    if (!bench::PlayFirstFrame(player, kWidth, kHeight, std::move(scene), Stretch)) return;
    const auto& current = player.Slideshow()->Current();
    if (!current || current->Objects().empty()) return;
    layer = dynamic_cast<DS_FlameLight*>(current->Layer().get());
    water = current->Objects().front().get();
    if (!layer || !layer->Distortion().effect || !layer->LoadedPicture().texture) layer = nullptr;
  }

  WallpaperPlayer player;
  DS_FlameLight* layer = nullptr;
  DS_ABObj* water = nullptr;
};

EffectScene& Scene() {
  static EffectScene scene;
  return scene;
}

template <class Pass>
void Run(benchmark::State& state, Pass pass) {
  EffectScene& scene = Scene();
  if (!scene.layer || !scene.water) {
    state.SkipWithError("no device or no effects (is brindle.dll beside the benchmark?)");
    return;
  }
  IDirect3DDevice9* device = CurrentDevice();
  for (auto _ : state) {
    device->BeginScene();
    pass(scene);
    device->EndScene();
    glFinish();
  }
}

void PlainPass(benchmark::State& state) {
  Run(state, [](EffectScene& s) {
    DrawLayerQuad(s.layer->BackgroundQuad(), s.layer->LoadedPicture().texture.Get());
  });
}
void WaterPass(benchmark::State& state) {
  Run(state, [](EffectScene& s) { s.water->Draw(*s.layer); });
}
void HazePass(benchmark::State& state) {
  Run(state, [](EffectScene& s) { s.layer->FinishFrame(); });
}
BENCHMARK(PlainPass)->Unit(benchmark::kMillisecond);
BENCHMARK(WaterPass)->Unit(benchmark::kMillisecond);
BENCHMARK(HazePass)->Unit(benchmark::kMillisecond);

// Prints each effect pass as a ratio of the plain pass, from the medians
// when there are repetitions, otherwise from the single runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !single) continue;
      times_[name.substr(0, name.find('_'))] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto plain = times_.find("PlainPass");
    if (plain == times_.end() || plain->second <= 0) return;
    for (const char* name : {"WaterPass", "HazePass"}) {
      const auto found = times_.find(name);
      if (found == times_.end()) continue;
      std::printf("%s / PlainPass: %.2f\n", name, found->second / plain->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
