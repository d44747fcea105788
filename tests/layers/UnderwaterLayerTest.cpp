// The underwater layer: its stored part in both versions, the values its
// effect sends on a 1024 × 768 picture, and on screen: the slide wobbles,
// objects included, and without the effect the slide is shown as it is.

#include "layers/Underwater.h"
#include "tests/effects/EffectTestSupport.h"

namespace gd {
namespace {

using testing_effects::Bytes;
using testing_effects::Differs;
using testing_effects::EffectPlayback;

// Reads underwater layers back from bytes and plays them on slides to see what reaches the effect
// and the screen. The layout tests compare written sections with bytes built by hand, using this
// reader, which also fails when bytes are left over. The playback tests make a slide, call Start,
// and then ask for frames at rising times.
std::unique_ptr<DS_2D_Light> ReadLayer(const Bytes& bytes) {
  RegisterSceneClasses();
  ResourceBuffer buffer;
  buffer.Attach(bytes);
  DS_IOF_R<ResourceBuffer> reader(&buffer);
  auto layer = ReadDispatched(LayerRegistry(), reader);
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
  // The wavelength was not set, so its default of 50 is written.
  w.WriteUInt(50);
  WriteHeader(w, u"DS_FX_Constructor", 1);
  // Speed belongs to the section of the effect's base, so it follows the amplitude and wavelength
  // under a header of its own.
  w.WriteUInt(30);
  const Bytes prefix = w.TakeBytes();
  // Just the start is compared by hand; the base layer's section after it is covered by the round
  // trip below.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(prefix.size())),
            prefix);
  const auto read = ReadLayer(bytes);
  EXPECT_EQ(testing_effects::WriteObject(*read), bytes);
}

TEST(UnderwaterLayout, VersionOneStoredTwiceTheSpeed) {
  ArchiveWriter w;
  WriteHeader(w, u"FakeUndervater", 1);
  w.WriteUInt(51);
  WriteHeader(w, u"DS_2D_Light", 1);
  const auto read = ReadLayer(w.TakeBytes());
  auto& layer = dynamic_cast<FakeUndervater&>(*read);
  // The old value is halved in whole numbers: 51 / 2 = 25. Amplitude and wavelength are absent
  // from version 1 and keep their default of 50.
  EXPECT_EQ(layer.Effect().Speed().Value(), 25u);
  EXPECT_EQ(layer.Effect().Amplitude().Value(), 50u);
  EXPECT_EQ(layer.Effect().Wavelength().Value(), 50u);
}

class UnderwaterLayer : public EffectPlayback {
 protected:
  FakeUndervater& MakeUnderwater(Bytes picture) {
    auto layer = std::make_shared<FakeUndervater>();
    // The reference is valid only as long as something, such as the slide, still holds the shared
    // layer.
    FakeUndervater& made = *layer;
    MakeSlide(std::move(picture), layer);
    return made;
  }
};

TEST_F(UnderwaterLayer, FrequencyAmplitudeAndTime) {
  FakeUndervater& layer = MakeUnderwater(MakeBmp(1024, 768, 0x204060));
  Start();
  // Draws six frames, from 0 to 0.5 seconds. The bound of 0.55 lies between two steps, so rounding
  // in the sum cannot add or drop a frame.
  for (double t = 0; t < 0.55; t += 0.1) Frame(t);
  ID3DXEffect* effect = layer.Effect().Effect();
  ASSERT_NE(effect, nullptr);
  float value[2] = {};
  effect->GetFloatArray("frequency", value, 2);
  // The two frequencies stand in the picture's ratio: 13.20 / 9.90 = 1024 / 768 = 4 / 3.
  EXPECT_NEAR(value[0], 13.20f, 0.005f);
  EXPECT_NEAR(value[1], 9.90f, 0.005f);
  effect->GetFloatArray("amplitude", value, 1);
  EXPECT_FLOAT_EQ(value[0], 0.00625f);
  effect->GetFloatArray("time", value, 1);
  EXPECT_NEAR(value[0], 1.0f, 1e-4);  // 2 per second
}

TEST_F(UnderwaterLayer, TheWholeSlideWobblesAndWithoutTheEffectShowsAsItIs) {
  MakeSlide();
  Start();
  const auto plain = Frame(0);

  FakeUndervater& layer = MakeUnderwater(testing_effects::GradientBmp(64, 48));
  // Far above the default of 50, so that the movement is plain even on a tiny picture.
  layer.Effect().Amplitude().Set(2000);
  Start();
  Frame(0);
  const auto wobbled = Frame(0.2);
  int moved = 0;
  for (UINT y = 0; y < kHeight; ++y)
    for (UINT x = 0; x < kWidth; ++x) moved += Differs(At(wobbled, x, y), At(plain, x, y));
  EXPECT_GT(moved, 300);

  FakeUndervater& missing = MakeUnderwater(testing_effects::GradientBmp(64, 48));
  // The link names an effect that cannot be found, and the slide must then look like the plain
  // one.
  missing.Effect().EffectLink().Store({u"brindle.dll", 9999});
  Start();
  const auto shown = Frame(0);
  for (UINT y = 0; y < kHeight; y += 5)
    for (UINT x = 0; x < kWidth; x += 5)
      EXPECT_FALSE(Differs(At(shown, x, y), At(plain, x, y))) << x << ", " << y;
}

}  // namespace
}  // namespace gd
