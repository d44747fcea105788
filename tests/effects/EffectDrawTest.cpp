// Effects on screen, rendered headless with the shared library's effects:
// each effect changes the picture, and with a mask leaves the masked-out
// part as it was; the background copy's shifts and the turned pattern land
// pixel for pixel; an effect reading the image so far also changes a sprite
// drawn before it; a pattern brush without a pattern, a missing or broken
// effect draw nothing; effects survive a lost device.

#include <cmath>
#include <functional>

#include "document/ResourceManager.h"
#include "effects/BackgroundCopy.h"
#include "effects/Light.h"
#include "effects/Move.h"
#include "effects/PatternBrush.h"
#include "effects/Water.h"
#include "effects/Waves.h"
#include "platform/renderer/CurrentDevice.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/sprites/SpriteTestSupport.h"

namespace gd {
namespace {

using testing_effects::Bytes;
using testing_effects::Differs;
using testing_effects::EffectPlayback;
using testing_effects::LeftHalfBmp;
using testing_sprites::PlacedSprites;

struct Changed {
  int left = 0, right = 0;  // pixels changed in x < 28 and in x >= 36
};

class EffectDraw : public EffectPlayback {
 protected:
  void SetUp() override {
    EffectPlayback::SetUp();
    MakeSlide();
    Start();
    plain_ = Frame(0);
  }

  // Renders the slide with the effect made by `make` (and the mask when
  // asked), two frames, and counts the pixels that differ from the plain picture.
  Changed Render(const std::function<std::unique_ptr<DS_FX_Constructor>(SceneDocument&)>& make,
                 bool masked) {
    MakeSlide();
    auto effect = make(doc_);
    if (masked) effect->Mask() = AddGuidTexture(LeftHalfBmp(16, 16));
    Add(std::move(effect));
    Start();
    Frame(0);
    const auto pixels = Frame(0.2);
    Changed changed;
    for (UINT y = 0; y < kHeight; ++y) {
      for (UINT x = 0; x < kWidth; ++x) {
        if (!Differs(At(pixels, x, y), At(plain_, x, y))) continue;
        if (x < 28) ++changed.left;
        if (x >= 36) ++changed.right;
      }
    }
    return changed;
  }

  std::vector<D3DCOLOR> plain_;
};

FileKey AddRedPicture(SceneDocument& doc) {
  const FileKey key{u"red.bmp", 50};
  EmbeddedFile file;
  file.name = key.path;
  file.data = MakeBmp(8, 8, 0xFF0000);
  doc.manager->Pictures()[key] = {file};
  return key;
}

TEST_F(EffectDraw, EachEffectChangesThePictureAndAMaskKeepsTheDarkPartAsItWas) {
  const std::pair<const char*, std::function<std::unique_ptr<DS_FX_Constructor>(SceneDocument&)>>
      cases[] = {
          {"waves",
           [](SceneDocument&) {
             auto d = std::make_unique<DS_WavesFX>();
             d->Amplitude().Set(400);
             return d;
           }},
          {"water",
           [](SceneDocument&) {
             auto d = std::make_unique<DS_WaterFX>();
             d->BumpScale().Set(200);
             d->Colour().Set(0x0000FF);
             return d;
           }},
          {"light",
           [](SceneDocument&) {
             auto d = std::make_unique<DS_LightFX>();
             d->Intensity().Set(100);
             return d;
           }},
          {"move",
           [](SceneDocument&) {
             auto d = std::make_unique<DS_MoveFX>();
             d->Speed().Set(5000);
             d->Amplitude().Set(500);
             return d;
           }},
          {"background copy",
           [](SceneDocument&) {
             auto d = std::make_unique<DS_BackgroundCopy>();
             d->Area().CentreX().Set(32);
             return d;
           }},
          {"pattern brush",
           [](SceneDocument& doc) {
             auto d = std::make_unique<DS_PatternBrush>();
             d->Pattern().Store(AddRedPicture(doc));
             return d;
           }},
      };
  constexpr int kHalf = 28 * static_cast<int>(kHeight);
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    const Changed everywhere = Render(make, false);
    EXPECT_GT(everywhere.left, kHalf / 4);
    EXPECT_GT(everywhere.right, kHalf / 4);
    const Changed masked = Render(make, true);
    EXPECT_GT(masked.left, kHalf / 4);
    EXPECT_EQ(masked.right, 0);
  }
}

// The picture rectangle's texture coordinates reach the centre of screen
// pixel x at x ÷ width, as Direct3D 9 places texels (pixel centres on whole
// coordinates): with one picture pixel a screen pixel, pixel x reads the
// picture at texel coordinate x, half way between two texels.

// A channel of `size` texels whose texel i has the level `level(i)`, read
// with bilinear filtering at texel coordinate s, mirrored beyond its edges.
double MirroredRead(double s, int size, const std::function<int(int)>& level) {
  const auto texel = [size, &level](int i) {
    i = ((i % (2 * size)) + 2 * size) % (2 * size);
    return static_cast<double>(level(i < size ? i : 2 * size - 1 - i));
  };
  const double f = s - 0.5, i = std::floor(f), w = f - i;
  return texel(static_cast<int>(i)) * (1 - w) + texel(static_cast<int>(i) + 1) * w;
}

TEST_F(EffectDraw, TheBackgroundCopyIsShiftedByItsCentreAndMirroredByAWholePictureShift) {
  struct Case {
    int32_t centreX, centreY, shiftX, shiftY;
  } cases[] = {
      {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {16, 0, 0, 0}, {16, 12, 1, 1},
  };
  const int w = static_cast<int>(kWidth), h = static_cast<int>(kHeight);
  // The gradient picture: red grows to the right, green downwards.
  const auto red = [w](int i) { return i * 255 / (w - 1); };
  const auto green = [h](int i) { return i * 255 / (h - 1); };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "centre " << c.centreX << ", " << c.centreY << ", shifts " << c.shiftX << ", "
                                    << c.shiftY);
    MakeSlide();
    auto copy = std::make_unique<DS_BackgroundCopy>();
    copy->Area().CentreX().Set(c.centreX);
    copy->Area().CentreY().Set(c.centreY);
    copy->ShiftX().Set(c.shiftX);
    copy->ShiftY().Set(c.shiftY);
    Add(std::move(copy));
    Start();
    const auto frame = Frame(0);
    int differing = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double dx = c.centreX + (c.shiftX ? w : 0), dy = c.centreY + (c.shiftY ? h : 0);
        const D3DCOLOR want = D3DCOLOR_XRGB(static_cast<DWORD>(std::lround(MirroredRead(x + dx, w, red))),
                                            static_cast<DWORD>(std::lround(MirroredRead(y + dy, h, green))), 96);
        differing += Differs(At(frame, static_cast<UINT>(x), static_cast<UINT>(y)), want, 1) ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

// The pattern of the turned-pattern test: 16 × 8 texels, red growing to the
// right, green downwards, blue fixed (testing_effects::GradientBmp).
constexpr int kPatternWidth = 16, kPatternHeight = 8;
D3DCOLOR PatternTexel(int x, int y) {
  x = ((x % kPatternWidth) + kPatternWidth) % kPatternWidth;
  y = ((y % kPatternHeight) + kPatternHeight) % kPatternHeight;
  return D3DCOLOR_XRGB(static_cast<DWORD>(x * 255 / (kPatternWidth - 1)),
                       static_cast<DWORD>(y * 255 / (kPatternHeight - 1)), 96);
}
// The repeating pattern read with bilinear filtering at (s, t), in texels.
D3DCOLOR PatternAt(double s, double t) {
  const double fx = s - 0.5, fy = t - 0.5;
  const double ix = std::floor(fx), iy = std::floor(fy);
  const double wx = fx - ix, wy = fy - iy;
  const int x = static_cast<int>(ix), y = static_cast<int>(iy);
  D3DCOLOR out = 0xFF000000;
  for (int shift : {0, 8, 16}) {
    const auto channel = [shift](D3DCOLOR c) { return static_cast<double>((c >> shift) & 0xFF); };
    const double top = channel(PatternTexel(x, y)) * (1 - wx) + channel(PatternTexel(x + 1, y)) * wx;
    const double bottom = channel(PatternTexel(x, y + 1)) * (1 - wx) + channel(PatternTexel(x + 1, y + 1)) * wx;
    out |= static_cast<D3DCOLOR>(std::lround(top * (1 - wy) + bottom * wy)) << shift;
  }
  return out;
}

TEST_F(EffectDraw, ATurnedPatternThatIsNotSquareKeepsItsShape) {
  struct Case {
    uint32_t angle;
    int32_t flipHorizontal;
  } cases[] = {{0, 0}, {90, 0}, {30, 0}, {135, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " degrees, flipped " << c.flipHorizontal);
    MakeSlide();
    const FileKey tiles{u"tiles.bmp", 70};
    EmbeddedFile file;
    file.name = tiles.path;
    file.data = testing_effects::GradientBmp(kPatternWidth, kPatternHeight);
    doc_.manager->Pictures()[tiles] = {file};
    auto brush = std::make_unique<DS_PatternBrush>();
    brush->Pattern().Store(tiles);
    brush->Angle().Set(c.angle);
    brush->FlipHorizontal().Set(c.flipHorizontal);
    Add(std::move(brush));
    Start();
    const auto frame = Frame(0);
    // Each picture pixel shows the pattern turned by the angle about the
    // picture's corner, in pixels: one pattern texel a picture pixel, the
    // tiles 16 pixels long and 8 wide in whatever direction they are turned.
    const double theta = c.angle * 3.14159265358979 / 180, cs = std::cos(theta), sn = std::sin(theta);
    const double flip = c.flipHorizontal ? -1 : 1;
    int differing = 0;
    for (UINT y = 0; y < kHeight; ++y) {
      for (UINT x = 0; x < kWidth; ++x) {
        const double px = x * flip, py = y;
        const D3DCOLOR want = PatternAt(px * cs - py * sn, px * sn + py * cs);
        differing += Differs(At(frame, x, y), want, 4) ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(EffectDraw, AnAnimatedPatternStepsByItsFrameTimesAndWrapsWhileAStillOneStays) {
  constexpr uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF};
  const FileKey animated{u"animated.bmp", 80}, still{u"still.bmp", 81};
  const auto patternSlide = [this](const FileKey& pattern) {
    MakeSlide();
    auto brush = std::make_unique<DS_PatternBrush>();
    brush->Pattern().Store(pattern);
    Add(std::move(brush));
  };
  patternSlide(animated);
  for (uint32_t colour : kColours) {
    EmbeddedFile file;
    file.name = animated.path;
    file.data = MakeBmp(8, 8, colour);
    doc_.manager->Pictures()[animated].push_back(file);
  }
  doc_.manager->FrameTimes()[animated] = {0.02f, 0.02f, 0.02f};
  Start();
  auto& brush = dynamic_cast<DS_PatternBrush&>(Running());
  // At speed 1.0 the effect clock is play time: a frame changes on the first
  // step more than 0.02 s after the last change, and the third wraps to the first.
  const std::pair<double, int32_t> steps[] = {{0, 0},    {0.01, 0},  {0.025, 1}, {0.04, 1}, {0.05, 2},
                                              {0.06, 2}, {0.075, 0}, {0.09, 0},  {0.1, 1}};
  for (const auto& [t, index] : steps) {
    const auto frame = Frame(t);
    EXPECT_EQ(brush.FrameIndex(), index) << "at " << t;
    EXPECT_FALSE(Differs(At(frame, 10, 10), 0xFF000000 | kColours[index])) << "at " << t;
  }

  patternSlide(still);
  EmbeddedFile file;
  file.name = still.path;
  file.data = MakeBmp(8, 8, kColours[1]);
  doc_.manager->Pictures()[still] = {file};
  Start();
  auto& stillBrush = dynamic_cast<DS_PatternBrush&>(Running());
  for (double t = 0; t < 1; t += 0.05) {
    const auto frame = Frame(t);
    EXPECT_EQ(stillBrush.FrameIndex(), 0);
    EXPECT_FALSE(Differs(At(frame, 10, 10), 0xFF000000 | kColours[1]));
  }
}

// A grey picture and a green sprite over it, then a light effect drawn over
// both (the sprite is listed after the effect, so it is drawn first).
class EffectOverSprite : public EffectPlayback {
 protected:
  D3DCOLOR SpriteCentre(int32_t ownPass) {
    MakeSlide(MakeBmp(64, 48, 0x404040));
    auto light = std::make_unique<DS_LightFX>();
    light->Intensity().Set(100);  // × 1.5 at the start of the clock
    light->OwnPass().Set(ownPass);
    Add(std::move(light));
    const FileKey green{u"green.bmp", 60};
    EmbeddedFile file;
    file.name = green.path;
    file.data = MakeBmp(8, 8, 0x008000);
    doc_.manager->Pictures()[green] = {file};
    auto sprite = std::make_unique<PlacedSprites>();
    sprite->x = 16;
    sprite->y = 24;
    sprite->Size().Set(16);
    sprite->Picture().Store(green);
    Add(std::move(sprite));
    Start();
    return At(Frame(0), 16, 24);
  }
};

TEST_F(EffectOverSprite, OwnPassReadsTheImageSoFarWhileThePictureCoversIt) {
  using testing_effects::Channel;
  const D3DCOLOR reading = SpriteCentre(1);  // the sprite, brightened
  EXPECT_NEAR(Channel(reading, 8), 192, 4);
  EXPECT_LE(Channel(reading, 16), 4);
  const D3DCOLOR covering = SpriteCentre(0);  // the picture, brightened, over the sprite
  EXPECT_NEAR(Channel(covering, 8), 96, 4);
  EXPECT_NEAR(Channel(covering, 16), 96, 4);
}

TEST_F(EffectDraw, APatternBrushWithoutAPatternDrawsNothingAtAll) {
  const Changed changed =
      Render([](SceneDocument&) { return std::make_unique<DS_PatternBrush>(); }, false);
  EXPECT_EQ(changed.left + changed.right, 0);
}

TEST_F(EffectDraw, MissingAndBrokenEffectsDrawNothingAndALibraryEffectStandsInForABrokenCopy) {
  const Bytes garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'e', 'f', 'f', 'e', 'c', 't'};
  const auto light = [&garbage](FileKey link, bool embed) {
    return [link, embed, &garbage](SceneDocument& doc) {
      if (embed) {
        EmbeddedFile file;
        file.name = u"light.fxo";
        file.data = garbage;
        doc.manager->OtherFiles()[link] = {file};
      }
      auto d = std::make_unique<DS_LightFX>();
      d->Intensity().Set(100);
      d->EffectLink().Store(link);
      return std::unique_ptr<DS_FX_Constructor>(std::move(d));
    };
  };
  const Changed missing = Render(light({u"brindle.dll", 9999}, false), false);
  EXPECT_EQ(missing.left + missing.right, 0);
  const Changed broken = Render(light({u"effects/light.fxo", 3}, true), false);
  EXPECT_EQ(broken.left + broken.right, 0);
  // Embedded in a form we cannot read, under the library's number.
  const Changed replaced = Render(light({u"brindle.dll", 76}, true), false);
  EXPECT_GT(replaced.left, 0);
}

TEST_F(EffectDraw, AFailedEffectIsRememberedNotTriedAgain) {
  DS_DocResManager& manager = *DS_DocResManager::Current();
  const FileKey link{u"effects/late.fx", 8};
  EmbeddedFile broken;
  broken.data = {'x'};
  manager.OtherFiles()[link] = {broken};
  EXPECT_FALSE(manager.GetEffect(link));
  // Good bytes arriving later are not looked at: the failure stands.
  const FileKey library{u"brindle.dll", 76};
  const ComPtr<ID3DXEffect> good = manager.GetEffect(library);
  ASSERT_TRUE(good);
  manager.OtherFiles()[link] = manager.OtherFiles()[library];
  EXPECT_FALSE(manager.GetEffect(link));
}

TEST_F(EffectDraw, EffectsKeepDrawingAfterTheDeviceIsLostAndReset) {
  MakeSlide();
  auto light = std::make_unique<DS_LightFX>();
  light->Intensity().Set(100);
  light->OwnPass().Set(1);
  Add(std::move(light));
  Start();
  const auto before = Frame(0);
  EXPECT_TRUE(Differs(At(before, 10, 10), At(plain_, 10, 10)));
  CurrentDevice()->MarkLost();
  const auto after = Frame(0);  // loses and resets the device, then draws
  EXPECT_EQ(CurrentDevice()->TestCooperativeLevel(), S_OK);
  for (auto [x, y] : {std::pair{10u, 10u}, {40u, 30u}, {60u, 5u}}) {
    EXPECT_FALSE(Differs(At(after, x, y), At(before, x, y))) << x << ", " << y;
  }
}

}  // namespace
}  // namespace gd
