// The desktop icon layer's cost per timer tick with 200 items on a
// 1920×1080 desktop, on Qt's offscreen platform:
//
//  IdleTick          an unchanged desktop: the tick asks the folder watch
//                    whether anything changed, and nothing is painted.
//  ListingPerTick    what a tick cost when the folder was listed every time
//                    (the listing alone), for comparison.
//  DraggingTick      the user drags 10 selected icons: each tick moves the
//                    pointer and paints the icon picture again.
//
//   icon_bench --benchmark_min_time=0.5 --benchmark_repetitions=5

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/icons/DS_Desktop.h"

namespace {

using namespace gd;

constexpr int kWidth = 1920, kHeight = 1080, kItems = 200;

class Desktop {
 public:
  Desktop() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "gd-icon-bench-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ / "Desktop");
    for (int i = 0; i < kItems; ++i) {
      const auto name = "item-" + std::to_string(i) + (i % 4 == 0 ? "" : ".txt");
      if (i % 4 == 0)
        std::filesystem::create_directory(root_ / "Desktop" / name);
      else
        std::ofstream(root_ / "Desktop" / name) << i;
    }
    desktop_ = std::make_unique<DS_Desktop>(root_ / "Desktop", root_ / "places.json");
    desktop_->Attach(nullptr, kWidth, kHeight);
    desktop_->Sync();
  }
  ~Desktop() {
    desktop_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  DS_Desktop& Get() { return *desktop_; }
  std::filesystem::path Folder() const { return root_ / "Desktop"; }

 private:
  std::filesystem::path root_;
  std::unique_ptr<DS_Desktop> desktop_;
};

void IdleTick(benchmark::State& state) {
  Desktop desktop;
  for (auto _ : state) benchmark::DoNotOptimize(desktop.Get().Sync());
  state.counters["listings"] = desktop.Get().View().Listings();
}
BENCHMARK(IdleTick)->Unit(benchmark::kMicrosecond);

void ListingPerTick(benchmark::State& state) {
  Desktop desktop;
  for (auto _ : state) benchmark::DoNotOptimize(ListDesktopNames(desktop.Folder()));
}
BENCHMARK(ListingPerTick)->Unit(benchmark::kMicrosecond);

void DraggingTick(benchmark::State& state) {
  Desktop desktop;
  IconView& view = desktop.Get().View();
  // Ten icons of the first column selected with Ctrl+click, dragged by the first.
  for (int i = 0; i < 10; ++i) {
    const QPoint at = view.IconRect(view.Items()[static_cast<size_t>(i)].position).center();
    view.MousePress(at.x(), at.y(), MouseButton::Left, kControl);
    view.MouseRelease(at.x(), at.y(), MouseButton::Left, kControl);
  }
  const QPoint from = view.IconRect(view.Items()[0].position).center();
  view.MousePress(from.x(), from.y(), MouseButton::Left, 0);
  int step = 0;
  for (auto _ : state) {
    step = (step + 7) % 600;
    view.MouseMove(from.x() + 20 + step, from.y() + step / 2, 0);
    benchmark::DoNotOptimize(desktop.Get().Sync());
  }
  view.MouseRelease(from.x(), from.y(), MouseButton::Left, 0);
}
BENCHMARK(DraggingTick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
