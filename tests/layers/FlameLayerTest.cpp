// The flame layer: its stored part in both versions, the fire band's place
// at two depths, the values its haze and fire send, and on screen: fire in
// the band, the haze over the finished slide, neither when switched off;
// with their clocks stopped, nothing drawn again.

#include <array>
#include <cstring>

#include "effects/Fire.h"
#include "layers/FlameLight.h"
#include "layers/LayerQuad.h"
#include "runtime/Framework.h"
#include "tests/effects/EffectTestSupport.h"

namespace gd {
namespace {

using testing_effects::Bytes;
using testing_effects::Channel;
using testing_effects::Differs;
using testing_effects::EffectPlayback;

Bytes WriteLayer(const DS_2D_Light& layer) {
  return testing_effects::WriteObject(layer);
}

// Goes through the registry, so the header in the bytes picks the class and version. The check
// that no bytes are left is what shows that a reader took every field, including those it drops.
// It is an EXPECT because the ASSERT macros need a function returning void.
std::unique_ptr<DS_2D_Light> ReadLayer(const Bytes& bytes) {
  RegisterSceneClasses();
  ResourceBuffer buffer;
  buffer.Attach(bytes);
  DS_IOF_R<ResourceBuffer> reader(&buffer);
  auto layer = ReadDispatched(LayerRegistry(), reader);
  EXPECT_EQ(buffer.BytesLeft(), 0u);
  return layer;
}

// The base class's part, which follows the flame's own fields in the stream. Only the version 1
// test needs it, since that one builds a whole layer by hand.
void WriteBase(ArchiveWriter& w) {
  WriteHeader(w, u"DS_2D_Light", 3);
  w.WriteString(u"brindle.dll");
  w.WriteInt64(5);
  WriteHeader(w, u"DSM_Camera", 1);
  w.WriteInt(0);
  w.WriteUInt(120);
  w.WriteUInt(50);
}

// The setters use values that differ from the defaults, and the two switches are stored as 0 and
// 1, so swapped or skipped fields show up in the comparison.
TEST(FlameLayout, VersionTwoWritesWhatItReads) {
  DS_FlameLight flame;
  flame.FireEnabled().Set(0);
  flame.FireDepth().Set(20);
  flame.Distortion().strength.Set(30);
  flame.Fire().Speed().Set(77);
  const Bytes bytes = WriteLayer(flame);
  ArchiveWriter w;
  WriteHeader(w, u"DS_FlameLight", 2);
  w.WriteInt(0);
  w.WriteInt(1);
  w.WriteUInt(20);
  w.WriteString(u"brindle.dll");
  w.WriteInt64(62);
  w.WriteString(u"brindle.dll");
  w.WriteInt64(63);
  // Speed and bump scale keep their defaults of 50 and 88; only the strength, 30, was set above.
  for (uint32_t v : {50u, 30u, 88u}) w.WriteUInt(v);
  const Bytes prefix = w.TakeBytes();
  // Must stop the test on failure: the next statement forms an iterator prefix.size() bytes in,
  // which would run past the end of a shorter result.
  ASSERT_GE(bytes.size(), prefix.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(prefix.size())),
            prefix);
  // The fire's speed lies beyond the compared prefix, so it is checked by reading back. Writing
  // the layer that was read must then give the same bytes, which covers the rest of the stream.
  const auto read = ReadLayer(bytes);
  auto* typed = dynamic_cast<DS_FlameLight*>(read.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->Fire().Speed().Value(), 77u);
  EXPECT_EQ(WriteLayer(*read), bytes);
}

TEST(FlameLayout, VersionOneKeepsTheFireSpeedAndDropsTheTwoPictures) {
  ArchiveWriter w;
  WriteHeader(w, u"DS_FlameLight", 1);
  w.WriteInt(1);
  w.WriteInt(0);
  w.WriteUInt(5);
  w.WriteUInt(64);  // the fire's speed
  w.WriteString(u"brindle.dll");
  w.WriteInt64(62);
  w.WriteString(u"brindle.dll");
  w.WriteInt64(63);
  for (uint32_t v : {40u, 25u, 80u}) w.WriteUInt(v);
  // Two file keys that version 1 stored here. The reader has to consume both, or it would look for
  // the base class's header in the wrong place.
  for (int64_t id : {7, 8}) {
    w.WriteString(u"old.dll");
    w.WriteInt64(id);
  }
  WriteBase(w);
  const auto read = ReadLayer(w.TakeBytes());
  auto* flame = dynamic_cast<DS_FlameLight*>(read.get());
  ASSERT_NE(flame, nullptr);
  EXPECT_EQ(flame->Fire().Speed().Value(), 64u);
  EXPECT_EQ(flame->FireDepth().Value(), 5u);
  EXPECT_EQ(flame->DistortionEnabled().Value(), 0);
  EXPECT_EQ(flame->Distortion().speed.Value(), 40u);
  EXPECT_EQ(flame->Distortion().bumpScale.Value(), 80u);
  EXPECT_EQ(flame->Fire().EffectLink().Key(),
            (FileKey{u"brindle.dll", 92}));  // the fire keeps its defaults
  // Written back as version 2.
  const auto again = ReadLayer(WriteLayer(*flame));
  // The cast is to a reference, so a wrong class throws std::bad_cast and fails the test without a
  // null check.
  EXPECT_EQ(dynamic_cast<DS_FlameLight&>(*again).Fire().Speed().Value(), 64u);
}

TEST(FlameLayout, Defaults) {
  DS_FlameLight flame;
  EXPECT_EQ(flame.FireEnabled().Value(), 1);
  EXPECT_EQ(flame.DistortionEnabled().Value(), 1);
  EXPECT_EQ(flame.FireDepth().Value(), 0u);
  EXPECT_EQ(flame.Distortion().bumpMap.Key(), (FileKey{u"brindle.dll", 62}));
  EXPECT_EQ(flame.Distortion().effectLink.Key(), (FileKey{u"brindle.dll", 63}));
  // Stored 50, 25 and 88: speed 0.05, strength 0.05, bump scale 0.208.
  EXPECT_EQ(flame.Distortion().speed.Value(), 50u);
  EXPECT_FLOAT_EQ(flame.Distortion().speed.Converted(), 0.05f);
  EXPECT_EQ(flame.Distortion().strength.Value(), 25u);
  EXPECT_FLOAT_EQ(flame.Distortion().strength.Converted(), 0.05f);
  EXPECT_EQ(flame.Distortion().bumpScale.Value(), 88u);
  EXPECT_FLOAT_EQ(flame.Distortion().bumpScale.Converted(), 0.208f);
  // The own pass follows the haze switch alone: it goes away below although the fire is still
  // enabled.
  EXPECT_TRUE(flame.HasOwnPass());
  flame.DistortionEnabled().Set(0);
  EXPECT_FALSE(flame.HasOwnPass());
}

// Fixture for the tests that play a slide. MakeFlame returns a plain reference while its shared
// pointer ends with the call, so the reference is good only as long as the slide holds the layer.
class FlameLayer : public EffectPlayback {
 protected:
  DS_FlameLight& MakeFlame(Bytes picture) {
    auto flame = std::make_shared<DS_FlameLight>();
    DS_FlameLight& made = *flame;
    MakeSlide(std::move(picture), flame);
    return made;
  }
  // Reads the fire's quad back from its vertex buffer, so the layer must have been started and
  // drawn first. Vertices 0 and 1 form the top edge, 2 and 3 the bottom one; the right edge is
  // expected at 1024, which suits the 1024 × 768 picture of its caller.
  static std::array<float, 2> TopAndBottom(const DS_FlameLight& flame) {
    std::array<LayerQuadVertex, 4> v{};
    void* data = nullptr;
    flame.FireQuad().vertices->Lock(0, 0, &data, 0);
    std::memcpy(v.data(), data, sizeof(v));
    flame.FireQuad().vertices->Unlock();
    EXPECT_EQ(v[0].y, v[1].y);
    EXPECT_EQ(v[2].y, v[3].y);
    EXPECT_EQ(v[3].x, 1024.0f);
    return {v[0].y, v[2].y};
  }
};

TEST_F(FlameLayer, TheFireBandCoversTheLowerPartAndMovesDownWithDepth) {
  for (uint32_t depth : {0u, 20u}) {
    DS_FlameLight& flame = MakeFlame(MakeBmp(1024, 768, 0x202020));
    flame.FireDepth().Set(depth);
    Start();
    Frame(0);
    const auto [top, bottom] = TopAndBottom(flame);
    // Depth 0 puts the band from 268.8 to 768; depth 20 lowers it by 76.8, to 345.6 and 844.8. The
    // height stays 499.2.
    EXPECT_NEAR(bottom, 768 + 0.1f * 768 * static_cast<float>(depth) / 20, 1e-3) << depth;
    EXPECT_NEAR(top, bottom - 0.65f * 768, 1e-3) << depth;
  }
}

TEST_F(FlameLayer, HazeAndFireValues) {
  DS_FlameLight& flame = MakeFlame(MakeBmp(1024, 768, 0x202020));
  flame.Fire().Speed().Set(500);  // 10 effect seconds per second
  Start();
  // Six frames, the last at one second; the limit of 1.05 leaves room for rounding in the summed
  // steps.
  for (double t = 0; t < 1.05; t += 0.2) Frame(t);
  ID3DXEffect* haze = flame.Distortion().effect.Get();
  ASSERT_NE(haze, nullptr);
  float value[2] = {};
  haze->GetFloatArray("stenght", value, 1);
  // What reaches the effect is 0.0025, not the converted strength of 0.05.
  EXPECT_FLOAT_EQ(value[0], 0.0025f);
  haze->GetFloatArray("bump_scale", value, 2);
  EXPECT_FLOAT_EQ(value[0], 0.208f);
  // The second component is scaled by 0.75, which equals 768 / 1024, giving 0.156.
  EXPECT_FLOAT_EQ(value[1], 0.75f * 0.208f);
  haze->GetFloatArray("Offset", value, 2);
  EXPECT_NEAR(value[0], 0.05f, 1e-5);  // one second at 0.05
  EXPECT_NEAR(value[1], -0.05f, 1e-5);
  ID3DXEffect* fire = flame.Fire().Effect();
  ASSERT_NE(fire, nullptr);
  EXPECT_NEAR(flame.Fire().Time(), 10.0f, 1e-4);
  // Only the second component moves, by time × speed: 13, 21 and 23 at time 10. The first entry
  // names std::pair because the list's type is deduced from it; the bare braces after it could not
  // supply one.
  for (auto [name, speed] : {std::pair{"c11", 1.3f}, {"c12", 2.1f}, {"c13", 2.3f}}) {
    fire->GetFloatArray(name, value, 2);
    EXPECT_EQ(value[0], 0.0f) << name;
    EXPECT_NEAR(value[1], 10 * speed, 1e-3) << name;
  }
}

// The fire and the haze hand their effects the same values while their
// speeds are 0, so the slide is not drawn again (the 64 × 48 picture is one
// square of the rasteriser's: a frame is drawn whole or not at all); with
// either speed it is drawn every frame.
TEST_F(FlameLayer, WithBothClocksStoppedNothingIsDrawnAgain) {
  for (const auto& [fireSpeed, hazeSpeed] : {std::pair{0u, 0u}, {500u, 0u}, {0u, 500u}}) {
    DS_FlameLight& flame = MakeFlame(MakeBmp(64, 48, 0x202020));
    flame.Fire().Speed().Set(fireSpeed);
    flame.Distortion().speed.Set(hazeSpeed);
    Start();
    double drawn = 0;
    for (double t : {0.0, 0.1, 0.2, 0.3, 0.4}) {
      Frame(t);
      // Leaves out the frames at 0 and 0.1, where a first drawing is expected. The three that
      // remain each add 0 or 1, so the sum can be compared exactly with 0 or 3.
      if (t > 0.15) drawn += DXUTGetD3D9Device()->LastDamageShare();
    }
    if (fireSpeed == 0 && hazeSpeed == 0) {
      EXPECT_EQ(drawn, 0.0) << "drawn again with both clocks stopped";
    } else {
      EXPECT_EQ(drawn, 3.0) << "fire " << fireSpeed << ", haze " << hazeSpeed;
    }
  }
}

TEST_F(FlameLayer, FireInTheBandAndHazeOverTheSlideUnlessSwitchedOff) {
  // A dark picture shown pixel for pixel: the fire adds light in the middle
  // of the lower part, nothing at the top or the sides.
  MakeSlide(MakeBmp(64, 48, 0x101010));
  Start();
  const auto plain = Frame(0);
  DS_FlameLight& flame = MakeFlame(MakeBmp(64, 48, 0x101010));
  // With the haze off, a difference from the plain slide can come only from the fire.
  flame.DistortionEnabled().Set(0);
  Start();
  Frame(0);
  const auto fire = Frame(0.2);
  // Counts pixels at least 21 steps brighter than the plain slide, in a block of 12 × 16 = 192
  // pixels; more than 40 must be.
  int lit = 0;
  for (UINT y = 30; y < 46; ++y)
    for (UINT x = 26; x < 38; ++x)
      lit += Channel(At(fire, x, y), 16) > Channel(At(plain, x, y), 16) + 20;
  EXPECT_GT(lit, 40);
  // The first point lies above the band, whose top is at about 48 - 31.2 = 16.8; the other two are
  // at the band's height but near its sides.
  for (auto [x, y] : {std::pair{32u, 2u}, {2u, 40u}, {61u, 40u}}) {
    EXPECT_FALSE(Differs(At(fire, x, y), At(plain, x, y))) << x << ", " << y;
  }

  // The haze bends a gradient; with both switched off the picture is plain.
  MakeSlide();
  Start();
  const auto gradient = Frame(0);
  DS_FlameLight& hazy = MakeFlame(testing_effects::GradientBmp(64, 48));
  hazy.FireEnabled().Set(0);
  // Eighty times the default of 25, so that the bending shows clearly at this small size.
  hazy.Distortion().strength.Set(2000);
  Start();
  Frame(0);
  const auto bent = Frame(0.2);
  int moved = 0;
  for (UINT y = 0; y < kHeight; ++y)
    for (UINT x = 0; x < kWidth; ++x) moved += Differs(At(bent, x, y), At(gradient, x, y));
  EXPECT_GT(moved, 300);

  // The control for the count above: the same layer with both parts off must match the plain
  // gradient, so the moved pixels were the haze's doing.
  DS_FlameLight& off = MakeFlame(testing_effects::GradientBmp(64, 48));
  off.FireEnabled().Set(0);
  off.DistortionEnabled().Set(0);
  Start();
  const auto still = Frame(0);
  for (UINT y = 0; y < kHeight; y += 5)
    for (UINT x = 0; x < kWidth; x += 5) EXPECT_FALSE(Differs(At(still, x, y), At(gradient, x, y)));
}

TEST_F(FlameLayer, WithoutItsHazeEffectTheLayerSwitchesTheHazeOff) {
  DS_FlameLight& flame = MakeFlame(MakeBmp(64, 48, 0x101010));
  // Stored before Start so that the layer meets the unusable key when it loads. It then clears its
  // own setting, which also takes away its pass, and the frame still has to go through.
  flame.Distortion().effectLink.Store({u"brindle.dll", 9999});
  Start();
  Frame(0);
  EXPECT_EQ(flame.DistortionEnabled().Value(), 0);
  EXPECT_FALSE(flame.HasOwnPass());
}

}  // namespace
}  // namespace gd
