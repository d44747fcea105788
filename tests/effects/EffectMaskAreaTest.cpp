// A masked effect over the plain picture draws only where its mask lets it
// show when its technique says it keeps the picture under a dark mask: the
// area found in the mask, the frames it draws the same as when it redraws
// the whole picture rectangle, the whole rectangle for an effect that does
// not say so, and the whole rectangle again once something is drawn under
// it that it must cover. Every library effect that says so keeps the
// picture under a dark mask when it draws the whole rectangle.

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "document/TextureStore.h"
#include "effects/BackgroundCopy.h"
#include "effects/Light.h"
#include "effects/MaskArea.h"
#include "effects/Move.h"
#include "effects/PatternBrush.h"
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

// An effect that changes the whole picture: where its mask is bright it
// swaps red and blue, where the mask is dark it halves the picture. With
// `declared` it claims (wrongly) that it keeps the picture under a dark mask.
std::string DimmingEffect(bool declared) {
  return std::string(R"(glimmerdeck-effect 1
float2 Scale = 1 1
texture Mask
texture Background
technique Main
)") + (declared ? "  keeps-background-where-mask-dark\n" : "") +
         R"(  pass
    vertex Quad
    fragment Dim
    state ALPHABLENDENABLE FALSE
    sampler Background ADDRESSU CLAMP
    sampler Background ADDRESSV CLAMP
    sampler Background MINFILTER LINEAR
    sampler Background MAGFILTER LINEAR
    sampler Mask ADDRESSU CLAMP
    sampler Mask ADDRESSV CLAMP
    sampler Mask MINFILTER LINEAR
    sampler Mask MAGFILTER LINEAR
  end
end
shader Quad
out vec2 uv;
void main() {
  gl_Position = ToScreen(gd_WorldViewProj * vec4(inPosition.xyz, 1.0));
  uv = inTexCoord0.xy;
}
end shader
shader Dim
in vec2 uv;
void main() {
  vec3 picture = texture(Background, uv).rgb;
  float m = gd_HasMask ? texture(Mask, uv).r : 1.0;
  fragColor = vec4(mix(picture * 0.5, picture.bgr, m), 1.0);
}
end shader
)";
}

// Counts of pixels, over the left part (x < 28, under the bright half of
// the mask) and the right part (x >= 36, under the dark half).
struct Halves {
  int left = 0, right = 0;
};

Halves Count(const std::vector<D3DCOLOR>& frame, const std::function<bool(UINT, UINT, D3DCOLOR)>& test) {
  Halves count;
  for (UINT y = 0; y < PlaybackTest::kHeight; ++y) {
    for (UINT x = 0; x < PlaybackTest::kWidth; ++x) {
      if (!test(x, y, frame[size_t{y} * PlaybackTest::kWidth + x])) continue;
      if (x < 28) ++count.left;
      if (x >= 36) ++count.right;
    }
  }
  return count;
}

constexpr int kHalf = 28 * static_cast<int>(PlaybackTest::kHeight);

TEST_F(MaskedFrames, OnlyAnEffectThatSaysItKeepsThePictureUnderADarkMaskDrawsJustTheShownArea) {
  MakeSlide();
  Start();
  const auto plain = Frame(0);
  const auto dimmed = [&plain](UINT x, UINT y, D3DCOLOR c) {
    const D3DCOLOR p = At(plain, x, y);
    return !Differs(c, (p >> 1) & 0x7F7F7Fu, 1);
  };
  const auto swapped = [&plain](UINT x, UINT y, D3DCOLOR c) {
    const D3DCOLOR p = At(plain, x, y);
    return !Differs(c, ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF), 1);
  };
  for (bool declared : {false, true}) {
    SCOPED_TRACE(declared ? "declared" : "not declared");
    const auto frame = Render(
        [this, declared] {
          auto light = std::make_unique<DS_LightFX>();
          CarryEffect(*light, DimmingEffect(declared));
          return light;
        },
        LeftHalfBmp(16, 16));
    ASSERT_TRUE(Running().Effect());
    EXPECT_EQ(Running().Effect()->KeepsBackgroundWhereMaskDark(), declared);
    EXPECT_EQ(Count(frame, swapped).left, kHalf) << "the bright half shows the effect";
    // The whole rectangle is drawn, dark half included; the claim draws only
    // the shown area and leaves the picture there as the background drew it.
    if (declared) {
      EXPECT_EQ(Count(frame, [&plain](UINT x, UINT y, D3DCOLOR c) { return !Differs(c, At(plain, x, y), 1); }).right,
                kHalf);
    } else {
      EXPECT_EQ(Count(frame, dimmed).right, kHalf);
    }
  }
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text without its keeps-background-where-mask-dark lines.
std::string WithoutTheClaim(std::string text) {
  const std::string line = "  keeps-background-where-mask-dark\n";
  for (auto at = text.find(line); at != std::string::npos; at = text.find(line)) text.erase(at, line.size());
  return text;
}

TEST_F(MaskedFrames, EveryLibraryEffectThatSaysItKeepsThePictureUnderADarkMaskDoesSo) {
  MakeSlide();
  Start();
  const auto plain = Frame(0);
  const std::pair<const char*, std::function<std::unique_ptr<DS_FX_Constructor>()>> more[] = {
      {"background copy",
       [] {
         auto d = std::make_unique<DS_BackgroundCopy>();
         d->Area().CentreX().Set(20);
         d->ShiftY().Set(1);
         return d;
       }},
      {"pattern brush",
       [this] {
         const FileKey tiles{u"tiles.bmp", 70};
         EmbeddedFile file;
         file.name = tiles.path;
         file.data = testing_effects::GradientBmp(8, 4);
         doc_.manager->Pictures()[tiles] = {file};
         auto d = std::make_unique<DS_PatternBrush>();
         d->Pattern().Store(tiles);
         d->Angle().Set(30);
         return d;
       }},
  };
  std::vector<std::pair<const char*, std::function<std::unique_ptr<DS_FX_Constructor>()>>> effects(std::begin(kEffects),
                                                                                                   std::end(kEffects));
  effects.insert(effects.end(), std::begin(more), std::end(more));
  const std::pair<const char*, const char*> files[] = {{"water", "water"},          {"waves", "waves"},
                                                       {"light", "light"},          {"move", "move"},
                                                       {"background copy", "copy"}, {"pattern brush", "pattern"}};
  for (const auto& [name, make] : effects) {
    SCOPED_TRACE(name);
    std::string file;
    for (const auto& [effect, stem] : files) {
      if (std::string(effect) == name) file = std::string(GD_LIBRARY_EFFECTS "/") + stem + ".effect";
    }
    const std::string text = ReadText(file);
    ASSERT_FALSE(text.empty()) << file;
    // With the claim, from the library: only the shown area is drawn.
    const auto shortcut = Render(make, LeftHalfBmp(16, 16));
    ASSERT_TRUE(Running().Effect());
    EXPECT_TRUE(Running().Effect()->KeepsBackgroundWhereMaskDark());
    // Without it: the whole rectangle, which must keep the dark half as it is.
    const auto whole = Render(
        [&make, &text, this] {
          auto d = make();
          CarryEffect(*d, WithoutTheClaim(text));
          return d;
        },
        LeftHalfBmp(16, 16));
    ASSERT_TRUE(Running().Effect());
    EXPECT_FALSE(Running().Effect()->KeepsBackgroundWhereMaskDark());
    EXPECT_GT(Count(whole, [&plain](UINT x, UINT y, D3DCOLOR c) { return Differs(c, At(plain, x, y)); }).left,
              kHalf / 4);
    EXPECT_EQ(Count(whole, [&plain](UINT x, UINT y, D3DCOLOR c) { return Differs(c, At(plain, x, y), 1); }).right, 0);
    int differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) differing += Differs(whole[i], shortcut[i], 1) ? 1 : 0;
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
}  // namespace gd
