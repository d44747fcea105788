// Sprite streams on screen: where a sprite lands and in which colour, with
// each way of blending, an overlay, sprite sheets, flips and multi-frame
// pictures, rendered headless.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sprites/SpriteArrayObj.h"
#include "tests/runtime/PlaybackFixture.h"
#include "tests/sprites/SpriteTestSupport.h"

namespace gd {
namespace {

using testing_sprites::PlacedSprites;

// A 24-bit BMP of `height` rows, each made of the given columns (0xRRGGBB).
std::vector<uint8_t> StripedBmp(const std::vector<uint32_t>& columns, int height) {
  const int width = static_cast<int>(columns.size());
  const int rowBytes = (width * 3 + 3) & ~3;
  std::vector<uint8_t> out = MakeBmp(width, height, 0);
  size_t at = 54;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t rgb = columns[static_cast<size_t>(x)];
      out[at + 3 * static_cast<size_t>(x)] = static_cast<uint8_t>(rgb);
      out[at + 3 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(rgb >> 8);
      out[at + 3 * static_cast<size_t>(x) + 2] = static_cast<uint8_t>(rgb >> 16);
    }
    at += static_cast<size_t>(rowBytes);
  }
  return out;
}

// An 8-row 24-bit BMP whose upper four rows are `top` and lower four rows
// `bottom`, column by column (0xRRGGBB).
std::vector<uint8_t> BandedBmp(const std::vector<uint32_t>& top,
                               const std::vector<uint32_t>& bottom) {
  constexpr int kHeight = 8;
  const int width = static_cast<int>(top.size());
  const int rowBytes = (width * 3 + 3) & ~3;
  std::vector<uint8_t> out = MakeBmp(width, kHeight, 0);
  for (int stored = 0; stored < kHeight; ++stored) {  // stored bottom row first
    const auto& colours = kHeight - 1 - stored < kHeight / 2 ? top : bottom;
    for (int x = 0; x < width; ++x) {
      const uint32_t rgb = colours[static_cast<size_t>(x)];
      uint8_t* p = &out[54 + static_cast<size_t>(stored * rowBytes + x * 3)];
      p[0] = static_cast<uint8_t>(rgb), p[1] = static_cast<uint8_t>(rgb >> 8),
      p[2] = static_cast<uint8_t>(rgb >> 16);
    }
  }
  return out;
}

int Red(D3DCOLOR c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(D3DCOLOR c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(D3DCOLOR c) { return static_cast<int>(c & 0xFF); }

// Whether a pixel has the colour r, g, b, give or take rounding.
testing::AssertionResult IsRgb(D3DCOLOR pixel, int r, int g, int b) {
  constexpr int kTolerance = 3;
  if (std::abs(Red(pixel) - r) <= kTolerance && std::abs(Green(pixel) - g) <= kTolerance &&
      std::abs(Blue(pixel) - b) <= kTolerance) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "pixel is " << Red(pixel) << ", " << Green(pixel) << ", " << Blue(pixel)
                                     << "; expected " << r << ", " << g << ", " << b;
}

// A grey 64 × 48 background shown pixel for pixel, and one sprite of 16
// pixels centred at (16, 24): it covers x 8…24 and y 16…32.
class SpriteDrawTest : public PlaybackTest {
 protected:
  static constexpr uint32_t kBackground = 0x404040;

  FileKey AddPicture(std::vector<std::vector<uint8_t>> frames, std::vector<float> times = {}) {
    const FileKey key{u"sprite.bmp", nextKey_++};
    for (auto& bytes : frames) {
      EmbeddedFile file;
      file.name = key.path;
      file.data = std::move(bytes);
      doc_.manager->Pictures()[key].push_back(std::move(file));
    }
    if (!times.empty()) doc_.manager->FrameTimes()[key] = std::move(times);
    return key;
  }
  FileKey AddPicture(uint32_t rgb) { return AddPicture({MakeBmp(8, 8, rgb)}); }

  PlacedSprites& AddSprite(const FileKey& picture) {
    auto sprites = std::make_unique<PlacedSprites>();
    sprites->x = 16;
    sprites->y = 24;
    sprites->Size().Set(16);
    sprites->Picture().Store(picture);
    PlacedSprites& added = *sprites;
    slide_->Descriptions().push_back(std::move(sprites));
    return added;
  }

  void Start() {
    doc_.root->Slides().push_back(slide_);
    Play(std::move(doc_), Stretch);
  }

  SceneDocument doc_ = EmptyDocument();
  Counted<DS_SlideContainer> slide_ = Slide(doc_, kBackground, 64, 48, 0, 100, 1);
  int64_t nextKey_ = 100;
};

TEST_F(SpriteDrawTest, ASpriteCoversItsSquareInItsPictureColour) {
  AddSprite(AddPicture(0x00C000));
  Start();
  const auto pixels = Frame(0.5);
  EXPECT_TRUE(IsRgb(At(pixels, 16, 24), 0, 192, 0));
  EXPECT_TRUE(IsRgb(At(pixels, 9, 17), 0, 192, 0));
  EXPECT_TRUE(IsRgb(At(pixels, 23, 31), 0, 192, 0));
  for (auto [x, y] : {std::pair{6u, 24u}, {26u, 24u}, {16u, 14u}, {16u, 34u}, {40u, 24u}}) {
    EXPECT_TRUE(IsRgb(At(pixels, x, y), 64, 64, 64)) << x << ", " << y;
  }
}

TEST_F(SpriteDrawTest, BlendModesTintAndTransparency) {
  struct Case {
    const char* what;
    uint32_t picture;     // 0xRRGGBB
    uint32_t tint;        // COLORREF
    uint32_t transparency;
    int32_t blend;
    int r, g, b;
  } cases[] = {
      {"normal, opaque", 0x008000, 0xFFFFFF, 0, 0, 0, 128, 0},
      {"normal, half transparent", 0x00C000, 0xFFFFFF, 50, 0, 32, 128, 32},  // alpha 127
      {"additive", 0x008000, 0xFFFFFF, 0, 1, 64, 192, 64},
      {"additive, half transparent", 0x00C000, 0xFFFFFF, 50, 1, 64, 160, 64},
      {"tinted red", 0xFFFFFF, 0x0000FF, 0, 0, 255, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc_ = EmptyDocument();
    slide_ = Slide(doc_, kBackground, 64, 48, 0, 100, 1);
    PlacedSprites& sprites = AddSprite(AddPicture(c.picture));
    sprites.Colour().Set(c.tint);
    sprites.Transparency().Set(c.transparency);
    sprites.Blend().Set(c.blend);
    Start();
    const auto pixels = Frame(0.5);
    EXPECT_TRUE(IsRgb(At(pixels, 16, 24), c.r, c.g, c.b));
    EXPECT_TRUE(IsRgb(At(pixels, 40, 24), 64, 64, 64));
  }
}

TEST_F(SpriteDrawTest, TheOverlayIsDrawnUntintedOverTheSprite) {
  struct Case {
    int32_t blend;
    int r, g, b;
  } cases[] = {
      {0, 0, 0, 255},    // blue over the red sprite
      {1, 255, 0, 255},  // blue added to the red sprite
  };
  for (const Case& c : cases) {
    doc_ = EmptyDocument();
    slide_ = Slide(doc_, kBackground, 64, 48, 0, 100, 1);
    PlacedSprites& sprites = AddSprite(AddPicture(0xFFFFFF));
    sprites.Colour().Set(0x0000FF);  // red tint: the overlay does not take it
    sprites.Overlay().Store(AddPicture(0x0000FF));
    sprites.Blend().Set(c.blend);
    Start();
    EXPECT_TRUE(IsRgb(At(Frame(0.5), 16, 24), c.r, c.g, c.b)) << "blend " << c.blend;
  }
}

TEST_F(SpriteDrawTest, SheetFramesAndFlips) {
  // Two frames side by side: [red | blue] and [green | white].
  const std::vector<uint32_t> sheet = {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF};
  struct Case {
    const char* what;
    float rate;
    int32_t flipH;
    uint32_t left, right;  // colours at a quarter and three quarters across the sprite
  } cases[] = {
      {"rate 0 stays on frame 0", 0, 0, 0xFF0000, 0x0000FF},
      {"a fast sheet has moved on", 1000, 0, 0x00FF00, 0xFFFFFF},
      {"a flip mirrors the frame, not the sheet", 0, 1, 0x0000FF, 0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc_ = EmptyDocument();
    slide_ = Slide(doc_, kBackground, 64, 48, 0, 100, 1);
    PlacedSprites& sprites = AddSprite(AddPicture({StripedBmp(sheet, 2)}));
    sprites.SheetAnimated() = true;
    sprites.SheetFrames() = 2;
    sprites.SheetRate() = c.rate;
    sprites.FlipHorizontal().Set(c.flipH);
    Start();
    Frame(0);
    const auto pixels = Frame(0.5);
    EXPECT_TRUE(IsRgb(At(pixels, 12, 24), Red(c.left), Green(c.left), Blue(c.left)));
    EXPECT_TRUE(IsRgb(At(pixels, 20, 24), Red(c.right), Green(c.right), Blue(c.right)));
  }
}

TEST_F(SpriteDrawTest, TheVerticalFlipTurnsThePictureUpsideDown) {
  // A plain picture red over blue, and a sheet of two frames: red over blue,
  // then green over white.
  struct Case {
    const char* what;
    bool sheet;
    float rate;
    int32_t flipV;
    uint32_t upper, lower;  // colours a quarter and three quarters down the sprite
  } cases[] = {
      {"plain", false, 0, 0, 0xFF0000, 0x0000FF},
      {"plain, flipped", false, 0, 1, 0x0000FF, 0xFF0000},
      {"sheet frame 0, flipped", true, 0, 1, 0x0000FF, 0xFF0000},
      {"sheet frame 1, flipped", true, 1000, 1, 0xFFFFFF, 0x00FF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc_ = EmptyDocument();
    slide_ = Slide(doc_, kBackground, 64, 48, 0, 100, 1);
    const auto picture = c.sheet ? BandedBmp({0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF})
                                 : BandedBmp({0xFF0000}, {0x0000FF});
    PlacedSprites& sprites = AddSprite(AddPicture({picture}));
    if (c.sheet) {
      sprites.SheetAnimated() = true;
      sprites.SheetFrames() = 2;
      sprites.SheetRate() = c.rate;
    }
    sprites.FlipVertical().Set(c.flipV);
    Start();
    Frame(0);
    const auto pixels = Frame(0.5);
    EXPECT_TRUE(IsRgb(At(pixels, 16, 20), Red(c.upper), Green(c.upper), Blue(c.upper)));
    EXPECT_TRUE(IsRgb(At(pixels, 16, 28), Red(c.lower), Green(c.lower), Blue(c.lower)));
  }
}

TEST_F(SpriteDrawTest, AMultiFramePictureStepsOnItsFrameTimes) {
  AddSprite(AddPicture({MakeBmp(8, 8, 0xFF0000), MakeBmp(8, 8, 0x00FF00)}, {0.1f, 0.1f}));
  Start();
  EXPECT_TRUE(IsRgb(At(Frame(0), 16, 24), 255, 0, 0));
  EXPECT_TRUE(IsRgb(At(Frame(0.15), 16, 24), 0, 255, 0));  // clock 0.15 > 0.1
  EXPECT_TRUE(IsRgb(At(Frame(0.2), 16, 24), 0, 255, 0));   // 0.05 since the switch
  EXPECT_TRUE(IsRgb(At(Frame(0.3), 16, 24), 255, 0, 0));
}

TEST_F(SpriteDrawTest, FrameLockedMotionDrawsOnlyWhenThePictureAdvances) {
  // Without frame times the picture never advances: the quads are never
  // written and the sprite never appears.
  PlacedSprites& still = AddSprite(AddPicture(0x00FF00));
  still.FrameLocked().Set(1);
  // With frame times the quads follow the sprite on the frames that switch.
  PlacedSprites& animated =
      AddSprite(AddPicture({MakeBmp(8, 8, 0xFF0000), MakeBmp(8, 8, 0xFF0000)}, {0.1f, 0.1f}));
  animated.FrameLocked().Set(1);
  animated.x = 48;
  Start();
  for (double t : {0.0, 0.05, 0.5, 1.0}) {
    const auto pixels = Frame(t);
    EXPECT_TRUE(IsRgb(At(pixels, 16, 24), 64, 64, 64)) << t;
  }
  EXPECT_TRUE(IsRgb(At(Frame(1.2), 48, 24), 255, 0, 0));
}

TEST_F(SpriteDrawTest, TheFadeAfterASpriteStreamKeepsItsOwnAlpha) {
  // Two slides, so the first fades out at 100 s: half way through, the
  // picture beside the sprite is at half its level, as without sprites.
  AddSprite(AddPicture(0x00FF00));
  doc_.root->Slides().push_back(slide_);
  doc_.root->Slides().push_back(Slide(doc_, kBackground, 64, 48, 1, 100, 1));
  Play(std::move(doc_), Stretch);
  EXPECT_TRUE(IsRgb(At(Frame(0), 16, 24), 0, 255, 0));
  const auto pixels = Frame(100.5);
  EXPECT_TRUE(IsRgb(At(pixels, 40, 24), 32, 32, 32));
  EXPECT_TRUE(IsRgb(At(pixels, 16, 24), 0, 128, 0));
}

TEST_F(SpriteDrawTest, ACountOfZeroShowsNothing) {
  PlacedSprites& sprites = AddSprite(AddPicture(0x00FF00));
  sprites.Count().Set(0);
  Start();
  EXPECT_TRUE(IsRgb(At(Frame(0.5), 16, 24), 64, 64, 64));
}

TEST_F(SpriteDrawTest, ARunningStreamWhoseCountDropsToZeroShowsNothing) {
  AddSprite(AddPicture(0x00FF00));
  Start();
  EXPECT_TRUE(IsRgb(At(Frame(0.5), 16, 24), 0, 255, 0));
  auto* stream =
      dynamic_cast<DS_SpriteArrayObj*>(player_->Slideshow()->Slides()[0]->Objects().at(0).get());
  ASSERT_NE(stream, nullptr);
  stream->Description().Count().Set(0);
  EXPECT_TRUE(IsRgb(At(Frame(0.6), 16, 24), 64, 64, 64));
  EXPECT_TRUE(IsRgb(At(Frame(0.7), 16, 24), 64, 64, 64));
}

}  // namespace
}  // namespace gd
