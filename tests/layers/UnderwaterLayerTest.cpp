// The underwater layer: its stored part in both versions, the values its
// effect sends on a 1024 × 768 picture, and on screen: the slide wobbles,
// objects included, without the effect the slide is shown as it is, and
// ownPass picks the technique while the input stays the finished slide.

#include "effects/Light.h"
#include "layers/Underwater.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/sprites/SpriteTestSupport.h"

namespace gd {
namespace {

using testing_effects::Bytes;
using testing_effects::Differs;
using testing_effects::EffectPlayback;

// Checks a layer from two sides: as archive bytes and as a playing slide. The layout tests build
// bytes with an ArchiveWriter or from a configured layer and pass them through ReadLayer, which
// rebuilds the layer by dispatch and expects the input to be used up. The playback tests build a
// slide through MakeUnderwater or MakeSlide, set its properties, call Start, and then compare the
// pixels that Frame returns or the parameters held by the effect. Properties are set before Start,
// and a test that needs several scenes repeats that sequence on the same fixture.
std::unique_ptr<DS_2D_Light> ReadLayer(const Bytes& bytes) {
  RegisterSceneClasses();
  ResourceBuffer buffer;
  buffer.Attach(bytes);
  DS_IOF_R<ResourceBuffer> reader(&buffer);
  auto layer = ReadDispatched(LayerRegistry(), reader);
  // Bytes left over mean that the reader and the stored layout disagree on a field, even if the
  // values read look right.
  EXPECT_EQ(buffer.BytesLeft(), 0u);
  return layer;
}

TEST(UnderwaterLayout, VersionTwoWritesTheEffectSectionThenTheBase) {
  FakeUndervater layer;
  layer.Effect().Amplitude().Set(60);
  layer.Effect().Speed().Set(30);
  const Bytes bytes = testing_effects::WriteObject(layer);
  ArchiveWriter w;
  WriteHeader(w, u"FakeUndervater", 2);
  WriteHeader(w, u"DS_UnderwaterFX", 1);
  w.WriteUInt(60);
  w.WriteUInt(50);
  WriteHeader(w, u"DS_FX_Constructor", 1);
  w.WriteUInt(30);
  // The 50 is the wavelength, left at its default; the speed of 30 belongs to the nested
  // constructor section. Only this prefix is spelled out, and the round trip below covers the
  // bytes after it.
  const Bytes prefix = w.TakeBytes();
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(prefix.size())),
            prefix);
  const auto read = ReadLayer(bytes);
  EXPECT_EQ(testing_effects::WriteObject(*read), bytes);
}

TEST(UnderwaterLayout, VersionOneStoredTwiceTheSpeed) {
  ArchiveWriter w;
  WriteHeader(w, u"FakeUndervater", 1);
  // Halving is whole-number division: 51 ÷ 2 gives 25. Version 1 holds no amplitude or wavelength,
  // so both must keep their default of 50.
  w.WriteUInt(51);
  WriteHeader(w, u"DS_2D_Light", 1);
  const auto read = ReadLayer(w.TakeBytes());
  auto& layer = dynamic_cast<FakeUndervater&>(*read);
  EXPECT_EQ(layer.Effect().Speed().Value(), 25u);
  EXPECT_EQ(layer.Effect().Amplitude().Value(), 50u);
  EXPECT_EQ(layer.Effect().Wavelength().Value(), 50u);
}

class UnderwaterLayer : public EffectPlayback {
 protected:
  // The returned reference does not own the layer: the local pointer ends here, so the layer lives
  // on only through the share the slide keeps.
  FakeUndervater& MakeUnderwater(Bytes picture) {
    auto layer = std::make_shared<FakeUndervater>();
    FakeUndervater& made = *layer;
    MakeSlide(std::move(picture), layer);
    return made;
  }
};

TEST_F(UnderwaterLayer, FrequencyAmplitudeAndTime) {
  FakeUndervater& layer = MakeUnderwater(MakeBmp(1024, 768, 0x204060));
  Start();
  // Six frames, at 0 to 0.5 s; the bound of 0.55 lies between steps, so rounding in the sum cannot
  // add or drop one. At 2 per second the last frame gives time 1.0.
  for (double t = 0; t < 0.55; t += 0.1) Frame(t);
  ID3DXEffect* effect = layer.Effect().Effect();
  ASSERT_NE(effect, nullptr);
  float value[2] = {};
  effect->GetFloatArray("frequency", value, 2);
  // The two frequencies stand in the picture's ratio: 13.20 ÷ 9.90 = 1024 ÷ 768.
  EXPECT_NEAR(value[0], 13.20f, 0.005f);
  EXPECT_NEAR(value[1], 9.90f, 0.005f);
  effect->GetFloatArray("amplitude", value, 1);
  EXPECT_FLOAT_EQ(value[0], 0.00625f);
  effect->GetFloatArray("time", value, 1);
  EXPECT_NEAR(value[0], 1.0f, 1e-4);  // 2 per second
}

TEST_F(UnderwaterLayer, TheWholeSlideWobblesAndWithoutTheEffectShowsAsItIs) {
  // This frame is the reference for both parts below, so the default picture has to look the same
  // as the gradient they use.
  MakeSlide();
  Start();
  const auto plain = Frame(0);

  FakeUndervater& layer = MakeUnderwater(testing_effects::GradientBmp(64, 48));
  // Forty times the default of 50, so that the shift shows clearly on a small picture.
  layer.Effect().Amplitude().Set(2000);
  Start();
  Frame(0);
  const auto wobbled = Frame(0.2);
  int moved = 0;
  for (UINT y = 0; y < kHeight; ++y)
    for (UINT x = 0; x < kWidth; ++x) moved += Differs(At(wobbled, x, y), At(plain, x, y));
  EXPECT_GT(moved, 300);

  FakeUndervater& missing = MakeUnderwater(testing_effects::GradientBmp(64, 48));
  // A link to an effect that cannot be found; the layer must then still draw its slide.
  missing.Effect().EffectLink().Store({u"brindle.dll", 9999});
  Start();
  const auto shown = Frame(0);
  for (UINT y = 0; y < kHeight; y += 5)
    for (UINT x = 0; x < kWidth; x += 5)
      EXPECT_FALSE(Differs(At(shown, x, y), At(plain, x, y))) << x << ", " << y;
}

// An effect whose two techniques tell themselves apart: "Main" draws the
// image it reads in negative, "MainFX" with red and blue swapped.
constexpr const char* kTwoTechniques = R"(glimmerdeck-effect 1
float2 Scale = 1 1
texture Mask
texture Background
technique Main
  pass
    vertex Quad
    fragment Negative
    state ALPHABLENDENABLE FALSE
  end
end
technique MainFX
  pass
    vertex Quad
    fragment Swapped
    state ALPHABLENDENABLE FALSE
  end
end
shader Quad
out vec2 uv;
void main() {
  gl_Position = ToScreen(gd_WorldViewProj * vec4(inPosition.xyz, 1.0));
  uv = inTexCoord0.xy;
}
end shader
shader Negative
in vec2 uv;
void main() { fragColor = vec4(1.0 - texture(Background, uv).rgb, 1.0); }
end shader
shader Swapped
in vec2 uv;
void main() { fragColor = vec4(texture(Background, uv).bgr, 1.0); }
end shader
)";

TEST_F(UnderwaterLayer, OwnPassPicksTheTechniqueAndTheInputIsTheFinishedSlideEitherWay) {
  constexpr D3DCOLOR kPicture = 0x604020, kSprite = 0x20A0E0;
  // Clears the top byte too: 0x604020 becomes 0x9FBFDF.
  const auto negative = [](D3DCOLOR c) { return ~c & 0xFFFFFFu; };
  // Exchanges the outer bytes and keeps green: 0x20A0E0 becomes 0xE0A020.
  const auto swapped = [](D3DCOLOR c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
  struct Case {
    const char* what;
    bool underwater;
    // 0 selects "Main", 1 selects "MainFX".
    int32_t ownPass;
    D3DCOLOR atSprite;  // where a sprite was drawn before the effect
  } cases[] = {
      // On a plain layer "Main" reads the picture, which covers the sprite.
      {"an effect on a plain layer, ownPass 0", false, 0, negative(kPicture)},
      {"an effect on a plain layer, ownPass 1", false, 1, swapped(kSprite)},
      {"the underwater layer, ownPass 0", true, 0, negative(kSprite)},
      {"the underwater layer, ownPass 1", true, 1, swapped(kSprite)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The underwater layer has an effect of its own to carry the techniques; a plain layer needs a
    // separate effect object in the slide.
    if (c.underwater) {
      FakeUndervater& layer = MakeUnderwater(MakeBmp(64, 48, kPicture));
      layer.Effect().OwnPass().Set(c.ownPass);
      CarryEffect(layer.Effect(), kTwoTechniques);
    } else {
      MakeSlide(MakeBmp(64, 48, kPicture));
      auto effect = std::make_unique<DS_LightFX>();
      effect->OwnPass().Set(c.ownPass);
      // Must come before Add, since the move leaves the pointer empty.
      CarryEffect(*effect, kTwoTechniques);
      Add(std::move(effect));
    }
    const FileKey sprite{u"sprite.bmp", 60};
    EmbeddedFile file;
    file.name = sprite.path;
    file.data = MakeBmp(8, 8, kSprite);
    doc_.manager->Pictures()[sprite] = {file};
    auto sprites = std::make_unique<testing_sprites::PlacedSprites>();
    sprites->x = 16;
    sprites->y = 24;
    sprites->Size().Set(16);
    sprites->Picture().Store(sprite);
    Add(std::move(sprites));  // listed after the effect: drawn before it
    Start();
    const auto frame = Frame(0);
    const bool fx = c.ownPass != 0;
    // This point tells whether the effect read the sprite or only the picture.
    EXPECT_FALSE(Differs(At(frame, 16, 24), c.atSprite)) << std::hex << At(frame, 16, 24);
    // No sprite lies here, so the result depends on the technique alone: 0x204060 swapped or
    // 0x9FBFDF negative, on either kind of layer.
    EXPECT_FALSE(Differs(At(frame, 48, 24), fx ? swapped(kPicture) : negative(kPicture)))
        << std::hex << At(frame, 48, 24);
  }
}

}  // namespace
}  // namespace gd
