// What each effect hands its effect file: the worked examples read back
// from the effect after a frame, on a 1024 × 768 picture, with the effects
// of the shared library; the same values frame after frame while an
// effect's clock stands still; the value noise; the light modes.

#include <cmath>
#include <functional>
#include <memory>

#include "effects/BackgroundCopy.h"
#include "effects/Light.h"
#include "effects/Move.h"
#include "effects/Noise.h"
#include "effects/PatternBrush.h"
#include "effects/Water.h"
#include "effects/Waves.h"
#include "runtime/Framework.h"
#include "tests/effects/EffectTestSupport.h"

namespace gd {
namespace {

using testing_effects::EffectPlayback;

class EffectValues : public EffectPlayback {
 protected:
  void SetUp() override {
    EffectPlayback::SetUp();
    MakeSlide(MakeBmp(1024, 768, 0x336699));
  }
  // Renders one frame at t = 0, so the clocks stand at their start.
  void FirstFrame() {
    Start();
    Frame(0);
  }
  // A slide with only `effect`, after its first frame. Effects of one link
  // share one effect, so each case draws its own slide.
  void Only(std::unique_ptr<DS_FX_Constructor> effect) {
    MakeSlide(MakeBmp(1024, 768, 0x336699));
    Add(std::move(effect));
    FirstFrame();
  }
};

void ExpectFloats(const std::vector<float>& got, const std::vector<float>& want,
                  float tolerance = 1e-5f) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "value " << i;
}

TEST_F(EffectValues, ScaleFromThePictureAspectAndTheEffectScale) {
  Add(std::make_unique<DS_LightFX>());
  Add(std::make_unique<DS_WaterFX>());
  FirstFrame();
  // Drawn last to first: the water is the runtime object at 1.
  EXPECT_EQ(Sent("Scale", 2, 0), (std::vector<float>{1.3333334f, 1.0f}));
  EXPECT_EQ(Sent("Scale", 2, 1), (std::vector<float>{2.2222223f, 1.6666667f}));
}

TEST_F(EffectValues, PatternScaleAndTransformWithAndWithoutFlips) {
  const float expected[3][4] = {{4, 0, 0, 6}, {-4, 0, 0, 6}, {4, 0, 0, -6}};
  for (int flip : {0, 1, 2}) {
    SCOPED_TRACE(flip);
    const FileKey tiles{u"tiles.bmp", 7};
    auto brush = std::make_unique<DS_PatternBrush>();
    brush->Pattern().Store(tiles);
    brush->FlipHorizontal().Set(flip == 1);
    brush->FlipVertical().Set(flip == 2);
    MakeSlide(MakeBmp(1024, 768, 0x336699));
    EmbeddedFile file;
    file.name = tiles.path;
    file.data = MakeBmp(256, 128, 0xFF0000);
    doc_.manager->Pictures()[tiles].push_back(file);
    Add(std::move(brush));
    FirstFrame();
    EXPECT_EQ(Sent("scale", 2), (std::vector<float>{2.0f, 1.0f}));
    const auto* e = expected[flip];
    ExpectFloats(Sent("coord_transf", 4), {e[0], e[1], e[2], e[3]});
  }
}

TEST_F(EffectValues, BackgroundCopyOffsetsWithAndWithoutShifts) {
  const std::vector<float> expected[] = {{0.5f, 0.5f}, {1.5f, 0.5f}, {0.5f, 1.5f}};
  for (int shift : {0, 1, 2}) {
    auto copy = std::make_unique<DS_BackgroundCopy>();
    copy->Area().CentreX().Set(512);
    copy->Area().CentreY().Set(384);
    copy->ShiftX().Set(shift == 1);
    copy->ShiftY().Set(shift == 2);
    Only(std::move(copy));
    EXPECT_EQ(Sent("offset", 2), expected[shift]) << shift;
  }
}

TEST_F(EffectValues, WaveDirectionsByAngleAndNormalAlong) {
  struct Case {
    uint32_t angle;
    int32_t normalAlong;
    std::vector<float> direction, directionN;
  } cases[] = {
      {0, 0, {-1, 0}, {0, 1}},
      {90, 0, {0, 1}, {1, 0}},
      {0, 1, {-1, 0}, {-1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle + 1000 * c.normalAlong);
    auto waves = std::make_unique<DS_WavesFX>();
    waves->Angle().Set(c.angle);
    waves->NormalAlong().Set(c.normalAlong);
    Only(std::move(waves));
    ExpectFloats(Sent("direction", 2), c.direction);
    ExpectFloats(Sent("direction_n", 2), c.directionN);
    EXPECT_NEAR(Sent("frequency", 1)[0], 1 / 0.026f, 1e-3);
    EXPECT_FLOAT_EQ(Sent("amplitude", 1)[0], 0.0125f);
  }
}

TEST_F(EffectValues, WaterDirectionsCurveAndColour) {
  auto water = std::make_unique<DS_WaterFX>();
  water->Colour().Set(0x000000FF);
  Add(std::move(water));
  FirstFrame();
  const float c = std::cos(40 * 3.1415927f / 180), s = std::sin(40 * 3.1415927f / 180);
  ExpectFloats(Sent("Direction1", 2), {-c * 0.5f / 0.011f, -s * 0.5f / 0.011f}, 1e-3f);
  ExpectFloats(Sent("Direction2", 2), {-c * 0.5f * 0.005f, -s * 0.5f * 0.005f});
  const std::vector<float> p2 = Sent("P2", 3);
  EXPECT_NEAR(p2[1], 1.0327f, 1e-4);
  ExpectFloats(Sent("P1", 3), {-0.998f, -1.0f, -0.998f});
  EXPECT_EQ(Sent("Color", 3), (std::vector<float>{1, 0, 0}));
  ExpectFloats(Sent("Vhalf", 3), {1 / std::sqrt(5.0f), 2 / std::sqrt(5.0f), 0});
  // At T = 0 the bump transform is the unturned bump scale.
  ExpectFloats(Sent("BampTrans", 4), {0.02f, 0, 0, 0.02f});
}

TEST_F(EffectValues, ClocksOfWavesAndWaterGrowByTwoPerSecond) {
  Add(std::make_unique<DS_WavesFX>());
  Add(std::make_unique<DS_WaterFX>());
  Start();
  for (double t : {0.0, 0.1, 0.2, 0.3, 0.4, 0.5}) Frame(t);
  EXPECT_NEAR(Sent("time", 1, 0)[0], 1.0f, 1e-4);
  EXPECT_NEAR(Sent("Time", 1, 1)[0], 1.0f, 1e-4);
  // The water's bump transform has turned by (T × 0.5) × 9 radians.
  const std::vector<float> turned = Sent("BampTrans", 4, 1);
  EXPECT_NEAR(turned[0], 0.02f * std::cos(2.25f), 1e-5);
  EXPECT_NEAR(turned[2], 0.02f * std::sin(2.25f), 1e-5);
}

// An effect whose speed is 0 hands its effect the same values every frame,
// so over a still picture nothing is drawn again after the first frame
// (the player draws only what changes); with its speed, one whose values
// follow its clock changes the frame all the time. The picture of 64 × 48
// is one square of the rasteriser's, so a frame is drawn whole or not at all.
TEST_F(EffectValues, AnEffectWhoseClockStandsStillDrawsNothingAgain) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<DS_FX_Constructor>()> make;
    bool moves;  // at its own speed its values change with its clock
  };
  const Case cases[] = {
      {"water", [] { return std::make_unique<DS_WaterFX>(); }, true},
      {"waves", [] { return std::make_unique<DS_WavesFX>(); }, true},
      {"light", [] { return std::make_unique<DS_LightFX>(); }, true},
      {"move", [] { return std::make_unique<DS_MoveFX>(); }, true},
      // Their clocks only switch the frames of an animated pattern.
      {"pattern", [] { return std::make_unique<DS_PatternBrush>(); }, false},
      {"pattern with colour", [] { return std::make_unique<DS_PatternBrushC>(); }, false},
      {"copy", [] { return std::make_unique<DS_BackgroundCopy>(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool still : {true, false}) {
      MakeSlide();
      std::unique_ptr<DS_FX_Constructor> effect = c.make();
      if (still) effect->Speed().Set(0);
      Add(std::move(effect));
      Start();
      double drawn = 0;
      for (double t : {0.0, 0.1, 0.2, 0.3, 0.4}) {
        Frame(t);
        if (t > 0.15) drawn += DXUTGetD3D9Device()->LastDamageShare();
      }
      if (still) {
        EXPECT_EQ(drawn, 0.0) << "drawn again while its clock stands still";
      } else if (c.moves) {
        EXPECT_GT(drawn, 0.0) << "never drawn again while its clock runs";
      }
    }
  }
}

TEST(ValueNoise, LatticeAndSmoothNoise) {
  EXPECT_NEAR(Lattice(0), -0.281791, 1e-6);
  EXPECT_NEAR(Lattice(1), -0.226373, 1e-6);
  EXPECT_NEAR(SmoothNoise(0.5), (Lattice(0) + Lattice(1)) / 2, 1e-7);
  EXPECT_DOUBLE_EQ(SmoothNoise(3.0), Lattice(3));
  // A clock that has run far past the 32-bit lattice still gives values.
  EXPECT_TRUE(std::isfinite(SmoothNoise(1e12)));
  EXPECT_DOUBLE_EQ(FractalNoise(1, 75 * 0.5, 75, 0.5), SmoothNoise(0.5));  // x × 2^k ÷ period
  EXPECT_DOUBLE_EQ(FractalNoise(2, 75 * 0.5, 75, 0.5), SmoothNoise(0.5) + 0.5 * SmoothNoise(1.0));
}

TEST(LightModes, AtTheStartOfTheClockAndLater) {
  // The flicker's noise from the lattice values at 0 and 1: at T = 0 it is
  // Lattice(0) × (1 + 0.5); at T = 3.75 (T × 10 ÷ 75 = 0.5) it is the mean of
  // Lattice(0) and Lattice(1), plus half of Lattice(1).
  const double lattice0 = -0.281791, lattice1 = -0.226373;
  const auto flicker = [](double noise) { return static_cast<float>(0.4 * (noise + 1) * 0.5); };
  struct Case {
    int32_t mode;
    float playTime;    // at speed 40: T = 40 × play time
    float multiplier;  // over intensity 0.4
  } cases[] = {
      {0, 0, 0.2f},
      {1, 0, 0.0f},  // half way is not above half: off
      {2, 0, flicker(lattice0 * 1.5)},
      {7, 0, flicker(lattice0 * 1.5)},
      {2, 0.09375f, flicker((lattice0 + lattice1) / 2 + 0.5 * lattice1)},
      {0, 0.09375f, static_cast<float>(0.4 * (std::sin(0.75) + 1) * 0.5)},  // sin(T × 0.2)
      {1, 0.09375f, 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.playTime << " s");
    DS_LightFX light;
    light.Mode().Set(c.mode);
    light.Advance(c.playTime);
    EXPECT_NEAR(light.Multiplier(), c.multiplier, 2e-6f);
  }
  // Smooth light at speed 40: a full cycle takes 2π / 8 seconds.
  DS_LightFX light;
  const float start = light.Multiplier();
  for (int i = 1; i <= 10; ++i) light.Advance(0.0785398f * static_cast<float>(i));
  EXPECT_NEAR(light.Multiplier(), start, 1e-4);
}

TEST(MoveDirections, AlongXAtAngleZeroAndUpAtNinety) {
  DS_MoveFX move;
  EXPECT_FLOAT_EQ(move.Direction().x, 1.0f);
  EXPECT_NEAR(move.Direction().y, 0.0f, 1e-6);
  move.Angle().Set(90);
  EXPECT_NEAR(move.Direction().x, 0.0f, 1e-6);
  EXPECT_NEAR(move.Direction().y, -1.0f, 1e-6);
  move.Advance(0.2f);  // T = 0.2 × 1.0
  EXPECT_NEAR(move.MoveVector()[1], -0.01 * std::sin(0.2), 1e-6);
  EXPECT_NEAR(move.MoveVector()[0], 0.0f, 1e-6);
}

}  // namespace
}  // namespace gd
