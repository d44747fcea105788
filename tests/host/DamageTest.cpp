// Drawing only what changed: the demo scene's frames drawn with damage
// tracking are the same, pixel for pixel, as the frames drawn whole, on
// slides with sprites, 3D objects, screen effects and fades, over their
// first seconds; and on a slide whose camera stands still only a small part
// of the screen is drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/DocumentSource.h"
#include "host/RenderCommand.h"
#include "host/SceneClasses.h"
#include "layers/FlameLight.h"
#include "objects3d/Clock.h"
#include "platform/renderer/ImageCodec.h"
#include "runtime/Framework.h"
#include "runtime/WallpaperPlayer.h"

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
  std::vector<std::vector<uint8_t>> frames;  // unless compared as they come
  std::vector<double> shares;                // the share of the back buffer each frame drew
  // Compared with the frames of another play: the first that differs.
  std::optional<size_t> firstDifference;
  std::vector<uint8_t> differing;
};

// A change made to a demo slide before it plays.
using SlideChange = void (*)(DS_SlideContainer&);

struct Play {
  size_t slide;  // in the demo's order
  long frames;
  bool tracked;
  Size size = kSmall;
  double fps = 15;
  PicturePosition position = Fill;
  SlideChange change = nullptr;
  const Played* comparedWith = nullptr;  // frames compared as they come, not kept
};

// The demo's slide `slide` alone, changed by `change` when given, its
// clocks showing a time of their own, not the moment each run happens at.
SceneDocument DemoSlide(size_t slide, SlideChange change = nullptr) {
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
  if (change) change(*chosen);
  for (auto& description : chosen->Descriptions()) {
    if (auto* clock = dynamic_cast<DS_ClockConstructor*>(description.get())) {
      clock->SetClockSource([] { return WallTime{10, 8, 30}; });
    }
  }
  return document;
}

// Damage tracking on or off for the devices made from now on.
void TrackDamage(bool tracked) {
  if (tracked) {
    unsetenv("GD_DAMAGE");
  } else {
    setenv("GD_DAMAGE", "0", 1);
  }
}

// `frames` frames, `fps` a second, of the demo's slide `slide` alone (its
// fade in first, changed by `change` when given) at `size`, with damage
// tracking on or off. Between the frames handed over the scene plays at the
// player's pace, tracked alike. The scene's random numbers start from the
// same seed each time.
Played PlayDemo(const Play& p) {
  SceneDocument document = DemoSlide(p.slide, p.change);
  std::srand(1);
  TrackDamage(p.tracked);
  HeadlessPlay play;
  play.width = p.size.width, play.height = p.size.height;
  play.frames = p.frames;
  play.fps = p.fps;
  play.picturePosition = p.position;
  Played played;
  std::string error;
  const bool ok = PlayHeadless(
      std::move(document), play,
      [&](long i, double, const IconBitmap& frame) {
        played.shares.push_back(DXUTGetD3D9Device()->LastDamageShare());
        if (!p.comparedWith) {
          played.frames.push_back(frame.pixels);
        } else if (!played.firstDifference && frame.pixels != p.comparedWith->frames.at(size_t(i))) {
          played.firstDifference = size_t(i);
          played.differing = frame.pixels;
        }
        return true;
      },
      &error);
  unsetenv("GD_DAMAGE");
  EXPECT_TRUE(ok) << error;
  return played;
}

// Two scenes played by one player as on two monitors: the demo's slide
// `own` as the player's own scene and `other` beside it (which fades in
// from black), each drawn into its back buffer and copied onto its half of
// a window, `frames` frames 15 a second. Each frame is kept as a hash, and
// whole where its index is `keep`; [0] are the own scene's, [1] the
// other's; shares the frames' share drawn of both back buffers.
struct PlayedTwo {
  std::vector<size_t> hashes[2];
  std::vector<uint8_t> kept[2];
  std::vector<double> shares;
};

PlayedTwo PlayTwoDemos(size_t own, size_t other, long frames, bool tracked, Size size, long keep = -1) {
  double now = 0;
  DXUTSetTimeSource([&now] { return now; });
  TrackDamage(tracked);
  PlayedTwo played;
  {
    WallpaperPlayer player;
    player.SetIconMode(false);
    std::string error;
    if (!player.CreateDevice(DeviceTarget{nullptr, 0, size.width, size.height}, &error)) {
      ADD_FAILURE() << error;
      return played;
    }
    std::srand(1);
    player.SetDocument(DemoSlide(own));
    player.BuildScene();
    player.ApplyPicturePosition(Fill);
    player.Others().Add("other", DemoSlide(other), Fill);
    const auto width = static_cast<LONG>(size.width), height = static_cast<LONG>(size.height);
    const RECT all{0, 0, width, height};
    player.Others().SetCopies("other", {PresentCopy{all, RECT{width, 0, 2 * width, height}}});
    player.SetOwnCopies({PresentCopy{all, all}});
    IDirect3DDevice9* device = DXUTGetD3D9Device();
    for (long i = 0; i < frames; ++i) {
      now = static_cast<double>(i) / 15;
      DXUTRender3DEnvironment();
      played.shares.push_back(device->LastDamageShare());
      for (size_t scene = 0; scene < 2; ++scene) {
        device->SelectBackBuffer(scene);
        std::vector<uint8_t> pixels = player.LastFrame().pixels;
        played.hashes[scene].push_back(std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size())));
        if (i == keep) played.kept[scene] = std::move(pixels);
      }
      device->SelectBackBuffer(0);
    }
  }
  DXUTSetTimeSource(nullptr);
  unsetenv("GD_DAMAGE");
  return played;
}

// Writes both frames where they differ, to look at.
void Keep(const std::string& name, size_t frame, const std::vector<uint8_t>& whole,
          const std::vector<uint8_t>& tracked, Size size = kSmall) {
  const auto dir = std::filesystem::temp_directory_path() / ("gd-damage-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string file = name;
  std::replace(file.begin(), file.end(), ' ', '-');
  file += "-" + std::to_string(frame);
  WritePng(dir / (file + "-whole.png"), size.width, size.height, whole.data(), size.width * 4);
  WritePng(dir / (file + "-tracked.png"), size.width, size.height, tracked.data(), size.width * 4);
  size_t count = 0;
  int largest = 0;
  RECT box{static_cast<LONG>(size.width), static_cast<LONG>(size.height), 0, 0};
  for (size_t i = 0; i < whole.size(); i += 4) {
    if (std::equal(&whole[i], &whole[i] + 3, &tracked[i])) continue;
    ++count;
    for (size_t c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int{whole[i + c]} - int{tracked[i + c]}));
    const auto x = static_cast<LONG>(i / 4 % size.width), y = static_cast<LONG>(i / 4 / size.width);
    box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
  }
  ADD_FAILURE() << name << ": frame " << frame << " differs in " << count << " pixels by up to " << largest
                << ", within (" << box.left << ", " << box.top << ") to (" << box.right << ", " << box.bottom
                << "); both are in " << dir;
}

struct Moment {
  const char* what;
  size_t slide;  // in the demo's order
  // The tracked frames include frames drawn in part, so that those are what
  // is compared; slides whose camera pans, or whose effects change every
  // pixel, are drawn whole.
  bool drawnInPart = false;
  SlideChange change = nullptr;
  PicturePosition position = Fill;
};

void PrintTo(const Moment& m, std::ostream* out) { *out << m.what; }

// Variants of demo slides with a still picture and an effect over part of it.
void StillLakeWaterAndSparkles(DS_SlideContainer& slide) {
  slide.Layer()->Camera().Enabled().Set(0);
  auto& objects = slide.Descriptions();
  std::erase_if(objects, [](const auto& d) { return d->Name() == u"Mist" || d->Name() == u"Swallows"; });
}
void FireBandAlone(DS_SlideContainer& slide) {
  // The band (0.65 of the picture's height) sunk so that its lower half
  // lies below the picture.
  if (auto* flame = dynamic_cast<DS_FlameLight*>(slide.Layer().get())) {
    flame->DistortionEnabled().Set(0);
    flame->FireDepth().Set(60);
  }
  slide.Descriptions().clear();
}

class DamageTest : public testing::TestWithParam<Moment> {};

// Eight seconds of each slide from its start, its fade in and six seconds
// after, handed over at 7.5 frames a second and compared on each.
TEST_P(DamageTest, FramesAreTheSameAsFramesDrawnWhole) {
  const Moment m = GetParam();
  constexpr long kFrames = 60, kFadeIn = 15;  // two seconds
  Play play{
      .slide = m.slide, .frames = kFrames, .tracked = false, .fps = 7.5, .position = m.position, .change = m.change};
  const Played whole = PlayDemo(play);
  ASSERT_EQ(whole.frames.size(), size_t{kFrames});
  play.tracked = true, play.comparedWith = &whole;
  const Played tracked = PlayDemo(play);
  ASSERT_EQ(tracked.shares.size(), size_t{kFrames});
  if (tracked.firstDifference) {
    Keep(m.what, *tracked.firstDifference, whole.frames[*tracked.firstDifference], tracked.differing);
  }
  for (double share : whole.shares) EXPECT_EQ(share, 1.0) << "untracked frames are drawn whole";
  // After the fade in a slide with a still camera draws part of the
  // screen, and the frames that do are what the comparison is for.
  const auto inPart = std::count_if(tracked.shares.begin() + kFadeIn + 1, tracked.shares.end(),
                                    [](double share) { return share < 1.0; });
  if (m.drawnInPart) {
    EXPECT_GT(inPart, 0) << "no frame after the fade in was drawn in part";
  }
  std::printf("%s: %ld of %ld frames after the fade in drawn in part\n", m.what, static_cast<long>(inPart),
              kFrames - kFadeIn - 1);
}

INSTANTIATE_TEST_SUITE_P(
    DemoSlides, DamageTest,
    testing::Values(Moment{"Evening lake: birds, sparkles, fog, water", 0},
                    Moment{"Moonlit valley: rain, lightning", 1},
                    Moment{"Lakeside garden: butterflies, fish, grass, flowers", 2, true},
                    Moment{"Glass ball", 3, true}, Moment{"Falling code", 4}, Moment{"Rings on the pond", 5},
                    Moment{"Mirror lake", 6}, Moment{"Autumn square: 3D leaves, clock", 7, true},
                    Moment{"Fireside: light effect", 8}, Moment{"Under the sea: fish", 9},
                    Moment{"Still lake: water effect under its mask, sparkles", 0, true, StillLakeWaterAndSparkles},
                    Moment{"Fire band: fire effect along the bottom, sunk", 8, true, FireBandAlone},
                    Moment{"Lakeside garden fitted: bars beside the picture", 2, true, nullptr, Fit},
                    Moment{"Autumn square fitted: bars beside the picture", 7, true, nullptr, Fit},
                    Moment{"Autumn square stretched", 7, true, nullptr, Stretch}),
    [](const testing::TestParamInfo<Moment>& info) {
      std::string name;
      for (const char* c = info.param.what; *c && *c != ':'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

// Two scenes played as on two monitors, each with a back buffer of its
// own: each scene's frames with tracking are its frames drawn whole, and a
// still scene beside a moving one leaves most of both back buffers undrawn.
// With one back buffer for both, each scene's frame would be drawn over
// the other's.
TEST(TwoScenesDamageTest, EachScenesFramesAreTheSameAsFramesDrawnWholeAndLittleIsDrawn) {
  struct Pair {
    const char* what;
    size_t own, other;
  };
  // The other scene's fade in from black is 30 frames; at this size both
  // pairs' scenes draw in part after it.
  constexpr long kFrames = 45;
  constexpr Size kMiddle{1280, 720};
  for (const Pair p :
       {Pair{"Autumn square beside Lakeside garden", 7, 2}, Pair{"Glass ball beside Falling code", 3, 4}}) {
    SCOPED_TRACE(p.what);
    const PlayedTwo whole = PlayTwoDemos(p.own, p.other, kFrames, false, kMiddle);
    const PlayedTwo tracked = PlayTwoDemos(p.own, p.other, kFrames, true, kMiddle);
    for (size_t scene = 0; scene < 2; ++scene) {
      ASSERT_EQ(whole.hashes[scene].size(), size_t{kFrames});
      ASSERT_EQ(tracked.hashes[scene].size(), size_t{kFrames});
      const auto [a, b] =
          std::mismatch(whole.hashes[scene].begin(), whole.hashes[scene].end(), tracked.hashes[scene].begin());
      if (a == whole.hashes[scene].end()) continue;
      const long frame = a - whole.hashes[scene].begin();
      Keep(std::string(p.what) + (scene == 0 ? " own" : " other"), static_cast<size_t>(frame),
           PlayTwoDemos(p.own, p.other, frame + 1, false, kMiddle, frame).kept[scene],
           PlayTwoDemos(p.own, p.other, frame + 1, true, kMiddle, frame).kept[scene], kMiddle);
    }
    ASSERT_EQ(tracked.shares.size(), size_t{kFrames});
    EXPECT_LT(*std::max_element(tracked.shares.begin() + 32, tracked.shares.end()), 1.0)
        << "after the fade in every frame is drawn in part";
  }
  // At the screen's own size, a slide whose camera stands still on both
  // monitors: only its sprites' places are drawn in either back buffer.
  const PlayedTwo tracked = PlayTwoDemos(2, 2, 40, true, kFull);
  ASSERT_EQ(tracked.shares.size(), 40u);
  double sum = 0;
  for (size_t i = 32; i < tracked.shares.size(); ++i) sum += tracked.shares[i];
  const double mean = sum / static_cast<double>(tracked.shares.size() - 32);
  EXPECT_LT(mean, 0.5);
  std::printf("Lakeside garden on both monitors: %.3f of both back buffers drawn per frame\n", mean);
}

// With a still camera only the moving sprites' places are drawn: the
// tracking must not quietly draw every frame whole. At the screen's own
// size, where the rasteriser's squares the damage grows to are small.
TEST(DamageShareTest, StillSlidesWithSpritesDrawLittleOfTheScreen) {
  // Fitted, the picture has bars beside it, drawn after the sprites.
  for (const Moment m : {Moment{"Lakeside garden", 2}, Moment{"Autumn square", 7}}) {
    for (const auto& [position, name] :
         {std::pair{Fill, "filled"}, std::pair{Fit, "fitted"}, std::pair{Stretch, "stretched"}}) {
      const Played tracked =
          PlayDemo(Play{.slide = m.slide, .frames = 40, .tracked = true, .size = kFull, .position = position});
      ASSERT_EQ(tracked.shares.size(), 40u);
      // The first frame has no frame before it to differ from; the fade in
      // (two seconds, 30 frames) changes all of the screen.
      EXPECT_EQ(tracked.shares.front(), 1.0) << m.what << ", " << name;
      double sum = 0;
      for (size_t i = 31; i < tracked.shares.size(); ++i) sum += tracked.shares[i];
      const double mean = sum / static_cast<double>(tracked.shares.size() - 31);
      EXPECT_LT(mean, 0.5) << m.what << ", " << name;
      std::printf("%s, %s: %.3f of the screen drawn per frame\n", m.what, name, mean);
    }
  }
}

}  // namespace
}  // namespace gd
