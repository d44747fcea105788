// Sprite variants on screen, rendered headless: a fish swimming left is
// drawn mirrored, a god ray leans by its tilt over the picture's height, and
// fast rain keeps falling however slowly frames come.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sprites/Fish.h"
#include "sprites/Flow.h"
#include "sprites/GodRay.h"
#include "sprites/SpriteArrayObj.h"
#include "tests/runtime/PlaybackFixture.h"

namespace gd {
namespace {

// An 8 × 8 24-bit BMP whose left half is one colour and right half another
// (0xRRGGBB).
std::vector<uint8_t> HalvesBmp(uint32_t left, uint32_t right) {
  constexpr int kSide = 8;
  std::vector<uint8_t> out = MakeBmp(kSide, kSide, left);
  for (size_t row = 0; row < kSide; ++row) {
    for (size_t x = kSide / 2; x < kSide; ++x) {
      const size_t at = 54 + row * kSide * 3 + x * 3;  // 24 bytes a row: no padding
      out[at] = static_cast<uint8_t>(right);
      out[at + 1] = static_cast<uint8_t>(right >> 8);
      out[at + 2] = static_cast<uint8_t>(right >> 16);
    }
  }
  return out;
}

// The colour of a pixel without its alpha, compared within rounding.
testing::AssertionResult IsRgb(D3DCOLOR pixel, uint32_t rgb) {
  for (int shift : {0, 8, 16}) {
    const int got = static_cast<int>((pixel >> shift) & 0xFF);
    const int want = static_cast<int>((rgb >> shift) & 0xFF);
    if (std::abs(got - want) > 3) {
      return testing::AssertionFailure()
             << std::hex << "pixel 0x" << (pixel & 0xFFFFFF) << ", expected 0x" << rgb;
    }
  }
  return testing::AssertionSuccess();
}

// A dark 64 × 48 background shown pixel for pixel, and one sprite variant
// whose clock stands still, so that a test places its sprite and it stays.
class SpriteVariantDrawTest : public PlaybackTest {
 protected:
  static constexpr uint32_t kBackground = 0x202020;
  static constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

  FileKey AddPicture(std::vector<uint8_t> bytes) {
    const FileKey key{u"sprite.bmp", 100};
    EmbeddedFile file;
    file.name = key.path;
    file.data = std::move(bytes);
    doc_.manager->Pictures()[key].push_back(std::move(file));
    return key;
  }

  // Adds the description, plays the slide and answers the running stream.
  DS_SpriteArrayObj& Start(std::unique_ptr<DS_BaseSpriteProp> description,
                           std::vector<uint8_t> picture) {
    description->Picture().Store(AddPicture(std::move(picture)));
    description->Speed().Set(0);
    slide_->Descriptions().push_back(std::move(description));
    doc_.root->Slides().push_back(slide_);
    Play(std::move(doc_), Stretch);
    auto* stream =
        dynamic_cast<DS_SpriteArrayObj*>(player_->Slideshow()->Slides()[0]->Objects().at(0).get());
    EXPECT_NE(stream, nullptr);
    return *stream;
  }

  SceneDocument doc_ = EmptyDocument();
  Counted<DS_SlideContainer> slide_ = Slide(doc_, kBackground, 64, 48, 0, 100, 1);
};

TEST_F(SpriteVariantDrawTest, AFishSwimmingLeftIsDrawnMirrored) {
  auto fish = std::make_unique<DS_FishConstructor>();
  fish->Size().Set(16);
  DS_SpriteArrayObj& stream = Start(std::move(fish), HalvesBmp(kRed, kBlue));
  Sprite& s = stream.Sprites().at(0);
  s.position = {32, 24, 0};

  s.velocity = {-10, 0};
  s.halfWidth = -8;
  auto pixels = Frame(0.5);
  EXPECT_TRUE(IsRgb(At(pixels, 27, 24), kBlue)) << "facing left: the right half shows on the left";
  EXPECT_TRUE(IsRgb(At(pixels, 37, 24), kRed));
  EXPECT_TRUE(IsRgb(At(pixels, 20, 24), kBackground));

  s.velocity = {10, 0};
  s.halfWidth = 8;
  pixels = Frame(0.6);
  EXPECT_TRUE(IsRgb(At(pixels, 27, 24), kRed)) << "facing right: as painted";
  EXPECT_TRUE(IsRgb(At(pixels, 37, 24), kBlue));
}

TEST_F(SpriteVariantDrawTest, AGodRayLeansByItsTilt) {
  struct Case {
    uint32_t tilt;
    std::vector<std::pair<UINT, UINT>> lit, dark;
  } cases[] = {
      // Upright: x 28..36 from top to bottom.
      {90, {{32, 4}, {32, 24}, {32, 44}}, {{51, 4}, {11, 44}}},
      // Tilt 45: the up axis (-1, 1) shifts each row one pixel left per row down.
      {45, {{51, 4}, {31, 24}, {11, 44}}, {{32, 4}, {32, 44}}},
      // Tilt 135: the other way.
      {135, {{11, 4}, {31, 24}, {51, 44}}, {{32, 4}, {32, 44}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tilt);
    doc_ = EmptyDocument();
    slide_ = Slide(doc_, kBackground, 64, 48, 0, 100, 1);
    auto ray = std::make_unique<DS_GodRayConstructor>();
    ray->Tilt().Set(c.tilt);
    ray->Size().Set(8);
    DS_SpriteArrayObj& stream = Start(std::move(ray), MakeBmp(8, 8, kWhite));
    Sprite& s = stream.Sprites().at(0);
    s.position.x = 32;
    s.velocity = {0, 0};
    s.phase = 1;
    s.phaseRate = 0;
    const auto pixels = Frame(0.5);
    for (auto [x, y] : c.lit) EXPECT_TRUE(IsRgb(At(pixels, x, y), kWhite)) << x << ", " << y;
    for (auto [x, y] : c.dark) EXPECT_TRUE(IsRgb(At(pixels, x, y), kBackground)) << x << ", " << y;
  }
}

TEST_F(SpriteVariantDrawTest, FastRainStillFallsAtFourFramesASecond) {
  // 200 drops at 2000 pixels a second in a 192-pixel-high picture: every
  // step of 0.2 s carries a drop more than the picture's height.
  doc_ = EmptyDocument();
  slide_ = Slide(doc_, kBackground, 64, 192, 0, 100, 1);
  auto rain = std::make_unique<DS_RainConstructor>();
  rain->Count().Set(200);
  rain->Size().Set(8);
  rain->Picture().Store(AddPicture(MakeBmp(8, 8, kWhite)));
  slide_->Descriptions().push_back(std::move(rain));
  doc_.root->Slides().push_back(slide_);
  Play(std::move(doc_), Stretch);

  std::vector<D3DCOLOR> pixels;
  for (int frame = 0; frame <= 24; ++frame) pixels = Frame(0.25 * frame);  // 6 seconds
  size_t lit = 0;
  for (D3DCOLOR pixel : pixels) lit += (pixel & 0xFF) > 0x40 ? 1 : 0;
  EXPECT_GT(lit, 20u) << "no rain left on screen after 6 seconds";
}

}  // namespace
}  // namespace gd
