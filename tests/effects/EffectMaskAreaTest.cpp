// A masked effect over the plain picture draws only where its mask lets it
// show: the area found in the mask, the frames it draws the same as when it
// redraws the whole picture rectangle, and the whole rectangle again once
// something is drawn under it that it must cover.

#include <functional>

#include "document/TextureStore.h"
#include "effects/Light.h"
#include "effects/MaskArea.h"
#include "effects/Move.h"
#include "effects/Water.h"
#include "effects/Waves.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/sprites/SpriteTestSupport.h"

namespace gd {
namespace {

using testing_effects::Bytes;
using testing_effects::Differs;
using testing_effects::EffectPlayback;
using testing_effects::GreyBmp;
using testing_effects::LeftHalfBmp;
using testing_sprites::PlacedSprites;

class MaskAreaTest : public EffectPlayback {};

TEST_F(MaskAreaTest, TheShownAreaReachesOneTexelBeyondTheBrightTexels) {
  struct Case {
    const char* what;
    Bytes mask;
    MaskArea want;
  };
  const Case cases[] = {
      {"white everywhere", GreyBmp(16, 16, [](int, int) { return 255; }), MaskArea{0, 0, 1, 1}},
      {"the left half white", LeftHalfBmp(16, 16), MaskArea{0, 0, 9 / 16.0f, 1}},
      {"one faint texel", GreyBmp(16, 16, [](int x, int y) { return x == 5 && y == 3 ? 2 : 0; }),
       MaskArea{4 / 16.0f, 2 / 16.0f, 7 / 16.0f, 5 / 16.0f}},
      // Dithered black: texels of 1 of 255 let nothing visible through.
      {"dithered black", GreyBmp(16, 16, [](int x, int y) { return (x + y) % 3 == 0 ? 1 : 0; }),
       MaskArea{0, 0, 0, 0}},
      {"the bottom rows grey", GreyBmp(16, 8, [](int, int y) { return y >= 6 ? 40 : 0; }),
       MaskArea{0, 5 / 8.0f, 1, 1}},
  };
  for (const Case& c : cases) {
    const TextureRef texture = TextureFromBytes(c.mask);
    ASSERT_TRUE(texture.texture) << c.what;
    EXPECT_EQ(ShownMaskArea(texture.texture.Get()), c.want) << c.what;
  }
  EXPECT_TRUE(ShownMaskArea(nullptr).Whole());
  EXPECT_TRUE((MaskArea{0, 0, 0, 0}).Empty());
}

// The effects that redraw the picture rectangle, each set to change it a lot.
const std::pair<const char*, std::function<std::unique_ptr<DS_FX_Constructor>()>> kEffects[] = {
    {"water",
     [] {
       auto d = std::make_unique<DS_WaterFX>();
       d->BumpScale().Set(200);
       d->Colour().Set(0x0000FF);
       return d;
     }},
    {"waves",
     [] {
       auto d = std::make_unique<DS_WavesFX>();
       d->Amplitude().Set(400);
       return d;
     }},
    {"light",
     [] {
       auto d = std::make_unique<DS_LightFX>();
       d->Intensity().Set(100);
       return d;
     }},
    {"move",
     [] {
       auto d = std::make_unique<DS_MoveFX>();
       d->Speed().Set(5000);
       d->Amplitude().Set(500);
       return d;
     }},
};

class MaskedFrames : public EffectPlayback {
 protected:
  // The second frame of the gradient picture with one effect under `mask`,
  // and a green sprite drawn before it at (x, 24) when `spriteX` is given.
  std::vector<D3DCOLOR> Render(const std::function<std::unique_ptr<DS_FX_Constructor>()>& make,
                               Bytes mask, int spriteX = -1) {
    MakeSlide();
    auto effect = make();
    effect->Mask() = AddGuidTexture(std::move(mask));
    Add(std::move(effect));
    if (spriteX >= 0) {
      const FileKey green{u"green.bmp", 60};
      EmbeddedFile file;
      file.name = green.path;
      file.data = MakeBmp(8, 8, 0x008000);
      doc_.manager->Pictures()[green] = {file};
      auto sprite = std::make_unique<PlacedSprites>();
      sprite->x = static_cast<float>(spriteX);
      sprite->y = 24;
      sprite->Size().Set(16);
      sprite->Picture().Store(green);
      Add(std::move(sprite));  // listed after the effect: drawn before it
    }
    Start();
    Frame(0);
    return Frame(0.2);
  }
};

TEST_F(MaskedFrames, TheShownPartIsDrawnAsTheWholeRectangleDrawsIt) {
  const Bytes white = GreyBmp(16, 16, [](int, int) { return 255; });
  MakeSlide();
  Start();
  const auto plain = Frame(0);
  for (const auto& [name, make] : kEffects) {
    SCOPED_TRACE(name);
    const auto whole = Render(make, white);
    const auto half = Render(make, LeftHalfBmp(16, 16));
    int changed = 0, differing = 0, uncovered = 0;
    for (UINT y = 0; y < kHeight; ++y) {
      for (UINT x = 0; x < kWidth; ++x) {
        if (x < 28) {
          changed += Differs(At(half, x, y), At(plain, x, y)) ? 1 : 0;
          differing += Differs(At(half, x, y), At(whole, x, y), 1) ? 1 : 0;
        } else if (x >= 36) {
          uncovered += Differs(At(half, x, y), At(plain, x, y), 1) ? 1 : 0;
        }
      }
    }
    EXPECT_GT(changed, 28 * static_cast<int>(kHeight) / 4);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(uncovered, 0);
  }
}

TEST_F(MaskedFrames, ADarkMaskOverThePictureDrawsNothing) {
  MakeSlide();
  Start();
  const auto plain = Frame(0);
  for (const auto& [name, make] : kEffects) {
    SCOPED_TRACE(name);
    const auto frame = Render(make, GreyBmp(16, 16, [](int x, int) { return x % 2; }));
    int differing = 0;
    for (UINT y = 0; y < kHeight; ++y) {
      for (UINT x = 0; x < kWidth; ++x)
        differing += Differs(At(frame, x, y), At(plain, x, y), 1) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(MaskedFrames, ASpriteDrawnBeforeTheEffectIsCoveredWhereTheMaskIsDark) {
  MakeSlide();
  Start();
  const auto plain = Frame(0);
  // The sprite sits in the right half, where the mask keeps the picture as
  // it is: the effect redraws the picture there, over the sprite, as it
  // does without a mask.
  for (const auto& [name, make] : kEffects) {
    SCOPED_TRACE(name);
    const auto frame = Render(make, LeftHalfBmp(16, 16), 48);
    EXPECT_FALSE(Differs(At(frame, 48, 24), At(plain, 48, 24), 1));
  }
}

}  // namespace
}  // namespace gd
