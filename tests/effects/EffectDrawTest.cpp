// Effects on screen, rendered headless with the shared library's effects:
// each effect changes the picture, and with a mask leaves the masked-out
// part as it was; an effect reading the image so far also changes a sprite
// drawn before it; a pattern brush without a pattern, a missing or broken
// effect draw nothing; effects survive a lost device.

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
