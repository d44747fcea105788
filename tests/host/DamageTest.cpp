// Drawing only what changed: the demo scene's frames drawn with damage
// tracking are the same, pixel for pixel, as the frames drawn whole, on
// slides with sprites, 3D objects, screen effects and fades; and on a slide
// whose camera stands still only a small part of the screen is drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/DocumentSource.h"
#include "host/RenderCommand.h"
#include "host/SceneClasses.h"
#include "objects3d/Clock.h"
#include "platform/renderer/ImageCodec.h"
#include "runtime/Framework.h"

namespace gd {
namespace {

// Neither height is a multiple of the rasteriser's 64-pixel squares: the
// last row of squares is cut short.
struct Size {
  unsigned width, height;
};
constexpr Size kSmall{640, 360};
constexpr Size kFull{1920, 1080};

struct Played {
  std::vector<std::vector<uint8_t>> frames;
  std::vector<double> shares;  // the share of the back buffer each frame drew
};

// `frames` frames, 15 a second, of the demo's slide `slide` alone (its fade
// in first) at `size`, with damage tracking on or off. The scene's random
// numbers start from the same seed each time.
Played PlayDemo(size_t slide, long frames, bool tracked, Size size = kSmall) {
  // The software rasteriser's fast path for plain textured rectangles
  // rounds a little differently (a level or two) depending on what else a
  // frame puts into each of its 64-pixel squares and on how the frame's GL
  // commands are batched. Drawing again in whole squares, as the device
  // does, takes away most of that but not all of it in every scene; off,
  // the rasteriser's results depend on the draws alone.
  setenv("LP_PERF", "no_rast_linear", 0);
  RegisterSceneClasses();
  SceneDocument document = LoadPlayerDocument(std::nullopt);
  auto& slides = document.root->Slides();
  const auto chosen = slides.at(slide);
  slides = {chosen};
  // Clocks show a time of their own, not the moment each run happens at.
  for (auto& description : chosen->Descriptions()) {
    if (auto* clock = dynamic_cast<DS_ClockConstructor*>(description.get())) {
      clock->SetClockSource([] { return WallTime{10, 8, 30}; });
    }
  }
  std::srand(1);
  if (tracked) {
    unsetenv("GD_DAMAGE");
  } else {
    setenv("GD_DAMAGE", "0", 1);
  }
  HeadlessPlay play;
  play.width = size.width, play.height = size.height;
  play.frames = frames;
  play.fps = 15;
  Played played;
  std::string error;
  const bool ok = PlayHeadless(
      std::move(document), play,
      [&](long, double, const IconBitmap& frame) {
        played.frames.push_back(frame.pixels);
        played.shares.push_back(DXUTGetD3D9Device()->LastDamageShare());
        return true;
      },
      &error);
  unsetenv("GD_DAMAGE");
  EXPECT_TRUE(ok) << error;
  return played;
}

// Writes both frames where they differ, to look at.
void Keep(const std::string& name, size_t frame, const std::vector<uint8_t>& whole,
          const std::vector<uint8_t>& tracked) {
  const auto dir = std::filesystem::temp_directory_path() / ("gd-damage-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string file = name;
  std::replace(file.begin(), file.end(), ' ', '-');
  file += "-" + std::to_string(frame);
  WritePng(dir / (file + "-whole.png"), kSmall.width, kSmall.height, whole.data(), kSmall.width * 4);
  WritePng(dir / (file + "-tracked.png"), kSmall.width, kSmall.height, tracked.data(), kSmall.width * 4);
  size_t count = 0;
  int largest = 0;
  RECT box{static_cast<LONG>(kSmall.width), static_cast<LONG>(kSmall.height), 0, 0};
  for (size_t i = 0; i < whole.size(); i += 4) {
    if (std::equal(&whole[i], &whole[i] + 3, &tracked[i])) continue;
    ++count;
    for (size_t c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int{whole[i + c]} - int{tracked[i + c]}));
    const auto x = static_cast<LONG>(i / 4 % kSmall.width), y = static_cast<LONG>(i / 4 / kSmall.width);
    box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
  }
  ADD_FAILURE() << name << ": frame " << frame << " differs in " << count << " pixels by up to " << largest
                << ", within (" << box.left << ", " << box.top << ") to (" << box.right << ", " << box.bottom
                << "); both are in " << dir;
}

struct Moment {
  const char* what;
  size_t slide;  // in the demo's order
};

void PrintTo(const Moment& m, std::ostream* out) { *out << m.what; }

class DamageTest : public testing::TestWithParam<Moment> {};

TEST_P(DamageTest, FramesAreTheSameAsFramesDrawnWhole) {
  const Moment m = GetParam();
  constexpr long kFrames = 20;
  const Played whole = PlayDemo(m.slide, kFrames, false);
  const Played tracked = PlayDemo(m.slide, kFrames, true);
  ASSERT_EQ(whole.frames.size(), size_t{kFrames});
  ASSERT_EQ(tracked.frames.size(), size_t{kFrames});
  for (size_t i = 0; i < whole.frames.size(); ++i) {
    if (whole.frames[i] != tracked.frames[i]) {
      Keep(m.what, i, whole.frames[i], tracked.frames[i]);
      break;
    }
  }
  for (double share : whole.shares) EXPECT_EQ(share, 1.0) << "untracked frames are drawn whole";
}

INSTANTIATE_TEST_SUITE_P(DemoSlides, DamageTest,
                         testing::Values(Moment{"Evening lake: birds, sparkles, fog, water", 0},
                                         Moment{"Moonlit valley: rain, lightning", 1},
                                         Moment{"Lakeside garden: butterflies, fish, grass, flowers", 2},
                                         Moment{"Glass ball", 3}, Moment{"Falling code", 4},
                                         Moment{"Rings on the pond", 5}, Moment{"Mirror lake", 6},
                                         Moment{"Autumn square: 3D leaves, clock", 7},
                                         Moment{"Fireside: light effect", 8}, Moment{"Under the sea: fish", 9}),
                         [](const testing::TestParamInfo<Moment>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c && *c != ':'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// With a still camera only the moving sprites' places are drawn: the
// tracking must not quietly draw every frame whole. At the screen's own
// size, where the rasteriser's squares the damage grows to are small.
TEST(DamageShareTest, StillSlidesWithSpritesDrawLittleOfTheScreen) {
  for (const Moment m : {Moment{"Lakeside garden", 2}, Moment{"Autumn square", 7}}) {
    const Played tracked = PlayDemo(m.slide, 40, true, kFull);
    ASSERT_EQ(tracked.shares.size(), 40u);
    // The first frame has no frame before it to differ from; the fade in
    // (two seconds, 30 frames) changes all of the screen.
    EXPECT_EQ(tracked.shares.front(), 1.0) << m.what;
    double sum = 0;
    for (size_t i = 31; i < tracked.shares.size(); ++i) sum += tracked.shares[i];
    const double mean = sum / static_cast<double>(tracked.shares.size() - 31);
    EXPECT_LT(mean, 0.5) << m.what;
    std::printf("%s: %.3f of the screen drawn per frame\n", m.what, mean);
  }
}

}  // namespace
}  // namespace gd
