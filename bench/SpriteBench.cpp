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

FileKey AddPicture(SceneDocument& doc, int64_t number, int width, int height, uint32_t rgb) {
  const FileKey key{u"bench.bmp", number};
  EmbeddedFile file;
  file.name = key.path;
  file.data = MakeBmp(width, height, rgb);
  doc.manager->Pictures()[key].push_back(file);
  return key;
}

// One player, one slide, one rain of 10,000 drops, made on first use.
struct RainScene {
  RainScene() {
    std::string error;
    if (!player.CreateDevice(DeviceTarget{nullptr, 0, kWidth, kHeight}, &error)) {
      std::fprintf(stderr, "no device: %s\n", error.c_str());
      return;
    }
    player.SetIconMode(false);
    SceneDocument doc;
    doc.root = std::make_unique<DS_SlideShow_Light>();
    doc.manager = std::make_unique<DS_DocResManager>();
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->Layer() = std::make_shared<DS_2D_Light>();
    slide->Layer()->Picture().Store(AddPicture(doc, 1, 1024, 768, 0x101830));
    auto rain = std::make_unique<DS_RainConstructor>();
    rain->Count().Set(kSprites);
    rain->Size().Set(24);
    rain->TwinkleRate() = 1.5f;
    rain->Transparency().Set(30);
    rain->Picture().Store(AddPicture(doc, 2, 4, 16, 0xC0D0FF));
    slide->Descriptions().push_back(std::move(rain));
    doc.root->Slides().push_back(slide);
    player.SetDocument(std::move(doc));
    player.BuildScene();
    player.ApplyPicturePosition(Fill);
    // One whole frame makes the slide current and puts its layer on the screen.
    DXUTSetTimeSource([] { return 0.0; });
    DXUTRender3DEnvironment();
    DXUTSetTimeSource(nullptr);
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
