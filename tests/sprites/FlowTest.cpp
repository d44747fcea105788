// Flow and rain: their stored parts version by version, and their motion
// at the area's edges on fixed random sequences.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "document/ResourceManager.h"
#include "runtime/RenderContext.h"
#include "sprites/Flow.h"
#include "sprites/SpriteArrayObj.h"
#include "tests/sprites/SpriteTestSupport.h"

namespace gd {
namespace {

using testing_sprites::Bytes;
using testing_sprites::ReadAs;
using testing_sprites::WriteObject;

// The rain object of the stored-layout example, written field by field.
Bytes RainExample() {
  ArchiveWriter w;
  WriteHeader(w, u"DS_RainConstructor", 1);
  WriteHeader(w, u"DS_FlowConstructor", 3);
  w.WriteInt(273);
  w.WriteInt(20);
  w.WriteInt(0);
  w.WriteFloat(1999.999f);
  w.WriteInt(1);
  WriteHeader(w, u"DS_BaseSpriteProp", 6);
  WriteHeader(w, u"DS_ViewObjCtrl", 2);
  for (int32_t v : {0, 1024, 0, 768, 0, 0}) w.WriteInt(v);
  for (float v : {0.0f, 1.0f, 0.0f, 1.0f}) w.WriteFloat(v);
  w.WriteBool(false);
  w.WriteInt(14);
  WriteHeader(w, u"DS_ABObj_Constructor", 1);
  w.WriteString(u"Rain");
  w.WriteInt(20);   // count
  w.WriteInt(100);  // size
  w.WriteInt(41);   // transparency
  w.WriteInt(1);    // blend
  w.WriteUInt(0x000000FF);
  for (float v : {9.9f, 0.0f, 1.0f, 0.5f, 1.0f}) w.WriteFloat(v);
  w.WriteString(u"brindle.dll");
  w.WriteInt64(17);
  w.WriteString(u"");
  w.WriteInt64(0);
  w.WriteInt(0);
  w.WriteFloat(0);
  w.WriteInt(0);
  w.WriteFloat(0);
  w.WriteBool(false);
  for (int i = 0; i < 4; ++i) w.WriteInt(0);
  return w.TakeBytes();
}

TEST(FlowLayoutTest, RainExampleReadsAndWritesBackByteForByte) {
  const Bytes bytes = RainExample();
  auto rain = ReadAs<DS_RainConstructor>(bytes);
  ASSERT_TRUE(rain);
  EXPECT_EQ(rain->Angle().Value(), 273u);
  EXPECT_EQ(rain->Sideways().Value(), 20u);
  EXPECT_FLOAT_EQ(rain->Sideways().Converted(), 60.0f);
  EXPECT_EQ(rain->ChangeRate().Value(), 0u);
  EXPECT_FLOAT_EQ(rain->TravelSpeed(), 1999.999f);
  EXPECT_EQ(rain->Orientation().Value(), 1);
  EXPECT_EQ(rain->Area().Right().Value(), 1024);
  EXPECT_EQ(rain->Area().Bottom().Value(), 768);
  EXPECT_EQ(rain->Fractions().right, 1.0f);
  EXPECT_EQ(rain->Speed().Value(), 14u);
  EXPECT_EQ(rain->Name(), u"Rain");
  EXPECT_EQ(rain->Count().Value(), 20u);
  EXPECT_EQ(rain->Size().Value(), 100u);
  EXPECT_EQ(rain->Transparency().Value(), 41u);
  EXPECT_EQ(rain->Opacity(), 150);  // 255 − 2.55 × 41 = 150.45
  EXPECT_EQ(rain->Blend().Value(), 1);
  EXPECT_EQ(rain->Colour().Value(), 0xFFu);
  EXPECT_FLOAT_EQ(rain->TwinkleRate(), 9.9f);
  EXPECT_FLOAT_EQ(rain->ScaleMin(), 0.5f);
  EXPECT_EQ(rain->Picture().Key(), (FileKey{u"brindle.dll", 17}));
  EXPECT_EQ(rain->SheetFrames(), 0);
  EXPECT_EQ(WriteObject(*rain), bytes);
}

TEST(FlowLayoutTest, RainAndFlowDefaults) {
  DS_RainConstructor rain;
  EXPECT_EQ(rain.Angle().Value(), 270u);
  EXPECT_EQ(rain.Sideways().Value(), 0u);
  EXPECT_FLOAT_EQ(rain.TravelSpeed(), 2000.0f);
  EXPECT_FLOAT_EQ(rain.ScaleMin(), 0.5f);
  EXPECT_FLOAT_EQ(rain.ScaleMax(), 1.0f);
  EXPECT_EQ(rain.Orientation().Value(), 1);
  EXPECT_EQ(rain.Count().Value(), 1u);
  EXPECT_EQ(rain.Opacity(), 255);
  EXPECT_EQ(rain.Colour().Value(), 0xFFFFFFu);
  DS_FlowConstructor flow;
  EXPECT_EQ(flow.Angle().Value(), 0u);
  EXPECT_EQ(flow.Orientation().Value(), 0);
  EXPECT_FLOAT_EQ(flow.TravelSpeed(), 0.0f);
}

// A flow whose flow part and sprite part are of the given versions, with a
// value in every field that differs from its default.
Bytes FlowOfVersions(uint32_t flowVersion, uint32_t spriteVersion) {
  ArchiveWriter w;
  WriteHeader(w, u"DS_FlowConstructor", flowVersion);
  w.WriteInt(90);
  w.WriteInt(2);
  w.WriteInt(4);
  w.WriteFloat(50);
  if (flowVersion >= 2) w.WriteInt(flowVersion == 2 ? 7 : 2);  // a flag, or orientation 2
  WriteHeader(w, u"DS_BaseSpriteProp", spriteVersion);
  WriteHeader(w, u"DS_ViewObjCtrl", 2);
  for (int32_t v : {10, 90, 20, 80, 50, 50}) w.WriteInt(v);
  for (float v : {0.1f, 0.9f, 0.2f, 0.8f}) w.WriteFloat(v);
  w.WriteBool(true);
  w.WriteInt(75);
  WriteHeader(w, u"DS_ABObj_Constructor", 1);
  w.WriteString(u"Bats");
  w.WriteInt(10);                      // count
  if (spriteVersion < 3) w.WriteInt(100);  // the old place of the clock speed
  w.WriteInt(32);                      // size
  w.WriteInt(20);                      // transparency
  w.WriteInt(0);                       // blend
  w.WriteUInt(0x00102030);
  for (float v : {0.5f, 0.25f, 0.75f, 0.5f, 2.0f}) w.WriteFloat(v);
  if (spriteVersion == 1) {
    w.WriteSize(2);
    for (const char16_t* name : {u"bat1.png", u"bat2.png"}) {
      EmbeddedFile file;
      file.name = name;
      file.data = {1, 2, 3};
      w.WriteFileRecord(file);
    }
    EmbeddedFile overlay;
    overlay.name = u"glow.png";
    overlay.data = {4, 5};
    w.WriteFileRecord(overlay);
  } else {
    w.WriteString(u"bats.png");
    w.WriteInt64(3);
    w.WriteString(u"");
    w.WriteInt64(0);
  }
  w.WriteInt(5);
  w.WriteFloat(1.5f);
  w.WriteInt(10);
  w.WriteFloat(100);
  w.WriteBool(true);
  if (spriteVersion == 1) {
    w.WriteSize(2);
    w.WriteFloat(0.1f);
    w.WriteFloat(0.2f);
  }
  if (spriteVersion > 3) w.WriteInt(1);
  if (spriteVersion > 4) {
    w.WriteInt(1);
    w.WriteInt(1);
  }
  if (spriteVersion > 5) w.WriteInt(1);
  return w.TakeBytes();
}

TEST(FlowLayoutTest, EveryStoredVersionReadsItsFieldsAndDefaultsTheRest) {
  for (uint32_t flowVersion : {1u, 2u, 3u}) {
    for (uint32_t spriteVersion : {1u, 2u, 3u, 4u, 5u, 6u}) {
      SCOPED_TRACE("flow " + std::to_string(flowVersion) + ", sprites " + std::to_string(spriteVersion));
      auto flow = ReadAs<DS_FlowConstructor>(FlowOfVersions(flowVersion, spriteVersion));
      ASSERT_TRUE(flow);
      EXPECT_EQ(flow->Angle().Value(), 90u);
      EXPECT_FLOAT_EQ(flow->Sideways().Converted(), 6.0f);
      EXPECT_FLOAT_EQ(flow->ChangeRate().Converted(), 1.0f);
      EXPECT_FLOAT_EQ(flow->TravelSpeed(), 50.0f);
      const int32_t orientation[] = {0, 0, 1, 2};
      EXPECT_EQ(flow->Orientation().Value(), orientation[flowVersion]);
      EXPECT_FLOAT_EQ(flow->Fractions().top, 0.2f);
      EXPECT_TRUE(flow->AreaFlag());
      EXPECT_EQ(flow->Speed().Value(), spriteVersion < 3 ? 100u : 75u);
      EXPECT_EQ(flow->Count().Value(), 10u);
      EXPECT_EQ(flow->Size().Value(), 32u);
      EXPECT_EQ(flow->Colour().Value(), 0x00102030u);
      EXPECT_FLOAT_EQ(flow->ScaleMax(), 2.0f);
      if (spriteVersion == 1) {
        EXPECT_EQ(flow->Picture().Key(), FileKey{});
        ASSERT_EQ(flow->LegacyFrames().size(), 2u);
        EXPECT_EQ(flow->LegacyFrames()[1].name, u"bat2.png");
        EXPECT_EQ(flow->LegacyOverlay().name, u"glow.png");
        EXPECT_EQ(flow->LegacyFrameDelays(), (std::vector<float>{0.1f, 0.2f}));
      } else {
        EXPECT_EQ(flow->Picture().Key(), (FileKey{u"bats.png", 3}));
        EXPECT_TRUE(flow->LegacyFrames().empty());
      }
      EXPECT_EQ(flow->ReservedInt(), 5);
      EXPECT_EQ(flow->SheetFrames(), 10);
      EXPECT_FLOAT_EQ(flow->SheetRate(), 100.0f);
      EXPECT_TRUE(flow->SheetAnimated());
      EXPECT_EQ(flow->PictureSource(), spriteVersion > 3 ? 1 : 0);
      EXPECT_EQ(flow->FlipVertical().Value(), spriteVersion > 4 ? 1 : 0);
      EXPECT_EQ(flow->FlipHorizontal().Value(), spriteVersion > 4 ? 1 : 0);
      EXPECT_EQ(flow->FrameLocked().Value(), spriteVersion > 5 ? 1 : 0);
    }
  }
}

TEST(FlowLayoutTest, LegacyFramesBecomeAnAnimatedPictureWhenTheObjectIsCreated) {
  auto flow = ReadAs<DS_FlowConstructor>(FlowOfVersions(3, 1));
  ASSERT_TRUE(flow);
  flow->PictureSource() = 0;
  DS_DocResManager manager;
  DS_DocResManager::SetCurrent(&manager);
  auto object = flow->CreateObject();
  DS_DocResManager::SetCurrent(nullptr);
  EXPECT_NE(flow->Picture().Key(), FileKey{});
  EXPECT_NE(flow->Overlay().Key(), FileKey{});
  EXPECT_TRUE(flow->LegacyFrames().empty());
  EXPECT_TRUE(flow->LegacyFrameDelays().empty());
  auto* stream = dynamic_cast<DS_SpriteArrayObj*>(object.get());
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->Picture().frames.size(), 2u);
  EXPECT_EQ(stream->Picture().frameTimes, (std::vector<float>{0.1f, 0.2f}));
  // The runtime copy carries the new links, and writes the current layout.
  EXPECT_EQ(stream->Description().Picture().Key(), flow->Picture().Key());
}

// --- Motion ----------------------------------------------------------------

class FlowMotionTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = Geometry();
    Geometry().pictureWidth = 200;
    Geometry().pictureHeight = 100;
  }
  void TearDown() override { Geometry() = saved_; }

  // One sprite of size 10 (no picture: square) moving at `speed` pixels per
  // clock second towards `angle`, clock at normal speed.
  static std::unique_ptr<DS_SpriteArrayObj> Stream(DS_FlowConstructor& flow, uint32_t angle, float speed) {
    flow.Size().Set(10);
    flow.TravelSpeed() = speed;
    flow.Angle().Set(angle);
    flow.ScaleMin() = flow.ScaleMax() = 1;
    return std::make_unique<DS_SpriteArrayObj>(flow.Clone());
  }

  SceneGeometry saved_;
};

TEST_F(FlowMotionTest, FallingSpritesReenterAboveTheTopAtARandomX) {
  DS_FlowConstructor flow;
  auto stream = Stream(flow, 270, 100);
  Sprite& s = stream->Sprites()[0];
  const float random = s.random;
  s.position = {50, 90, 0};
  stream->Update(0.1f);  // 10 pixels down
  EXPECT_NEAR(s.position.x, 50, 1e-3);
  EXPECT_NEAR(s.position.y, 100, 1e-3);
  std::srand(11);
  const float expectedX = RandomRange(0, 200);
  std::srand(11);
  stream->Update(0.2f);  // at 110 the sprite is wholly below 100: back above the top
  EXPECT_NEAR(s.position.y, 110 - 100 - 10, 1e-3);
  EXPECT_NEAR(s.position.x, expectedX, 1e-3);
  for (int i = 3; i < 40; ++i) stream->Update(0.1f * static_cast<float>(i));
  EXPECT_EQ(s.random, random) << "a change rate of 0 never draws a new sideways value";
}

TEST_F(FlowMotionTest, SidewaysDriftFollowsEachSpritesRandomValueAndChangesAtTheRate) {
  // Falling at 100 pixels a second with sideways factor 10 (30 pixels a second
  // for a random value of ±1) and change rate 8 (a chance every 0.5 s). At
  // angle 270 the sideways axis points left: vx = −30 × random.
  for (const bool odd : {true, false}) {
    SCOPED_TRACE(odd ? "odd draw: a new random value" : "even draw: the value stays");
    DS_FlowConstructor flow;
    flow.Sideways().Set(10);
    flow.ChangeRate().Set(8);
    auto stream = Stream(flow, 270, 100);
    Sprite& s = stream->Sprites()[0];
    s.position = {100, 20, 0};
    s.random = 0.5f;
    s.lastEvent = 0;
    stream->Update(0.2f);
    stream->Update(0.4f);  // 0.4 s of clock: the change has not come round yet
    EXPECT_NEAR(s.position.x, 100 - 0.4f * 15, 1e-3);
    EXPECT_NEAR(s.position.y, 20 + 0.4f * 100, 1e-3);
    EXPECT_EQ(s.random, 0.5f);

    unsigned seed = 1;  // the next rand() is odd (or even)
    for (std::srand(seed); ((Rand() & 1) != 0) != odd; std::srand(++seed)) {
    }
    std::srand(seed);
    Rand();
    const float drawn = RandomRange(-1, 1);
    std::srand(seed);
    stream->Update(0.6f);  // 0.6 s: the timer fires and rand() decides
    const float random = odd ? drawn : 0.5f;
    EXPECT_FLOAT_EQ(s.random, random);
    const float x = s.position.x;
    stream->Update(0.8f);  // the next step drifts with the value now held
    EXPECT_NEAR(s.position.x - x, -0.2f * 30 * random, 1e-3);
  }
}

TEST_F(FlowMotionTest, ANarrowAreaBouncesSpritesOnePixelInsideEachEdge) {
  DS_FlowConstructor flow;
  flow.Fractions().left = 0.25f;  // 50 … 150 of 200
  flow.Fractions().right = 0.75f;
  auto stream = Stream(flow, 0, 100);
  Sprite& s = stream->Sprites()[0];
  s.position = {140, 50, 0};
  stream->Update(0.1f);  // reaches 150: its right side is past the edge
  EXPECT_NEAR(s.position.x, 150 - 5 - 1, 1e-3);
  stream->Update(0.2f);  // and now travels left
  EXPECT_NEAR(s.position.x, 134, 1e-3);
  float t = 0.2f;
  float lowest = s.position.x;
  while (s.position.x <= 134 && t < 3) {  // until it turns at the left edge
    t += 0.1f;
    stream->Update(t);
    lowest = std::fmin(lowest, s.position.x);
  }
  EXPECT_NEAR(lowest, 50 + 5 + 1, 1e-3);
  EXPECT_GT(s.position.x, lowest) << "moving right again";
  EXPECT_NEAR(s.position.y, 50, 1e-3);
}

TEST_F(FlowMotionTest, ANarrowBandBouncesVertically) {
  DS_FlowConstructor flow;
  flow.Fractions().top = 0.2f;  // 20 … 80 of 100
  flow.Fractions().bottom = 0.8f;
  auto stream = Stream(flow, 90, 100);  // upwards
  Sprite& s = stream->Sprites()[0];
  s.position = {100, 30, 0};
  stream->Update(0.1f);  // 20: its top is past the edge
  EXPECT_NEAR(s.position.y, 20 + 5 + 1, 1e-3);
  stream->Update(0.2f);
  EXPECT_NEAR(s.position.y, 36, 1e-3);
}

TEST_F(FlowMotionTest, SidewaysMirroringFollowsTheDirection) {
  struct Case {
    uint32_t angle;
    int32_t orientation;
    D3DXVECTOR3 right, up;
  } cases[] = {
      {180, 2, {-1, 0, 0}, {0, 1, 0}},
      {0, 2, {1, 0, 0}, {0, 1, 0}},
      {90, 3, {1, 0, 0}, {0, -1, 0}},
      {270, 3, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    DS_FlowConstructor flow;
    flow.Orientation().Set(c.orientation);
    auto stream = Stream(flow, c.angle, 100);
    Sprite& s = stream->Sprites()[0];
    s.position = {100, 50, 0};
    stream->Update(0.01f);
    EXPECT_EQ(s.right, c.right) << c.angle;
    EXPECT_EQ(s.up, c.up) << c.angle;
  }
}

TEST_F(FlowMotionTest, TurnedSpritesFollowTheirDirectionAndRainTurnsAQuarterMore) {
  DS_FlowConstructor flow;
  flow.Orientation().Set(1);
  auto stream = Stream(flow, 270, 100);
  const Sprite& s = stream->Sprites()[0];
  // θ = 90°: the right axis points down the screen.
  EXPECT_NEAR(s.right.x, 0, 1e-5);
  EXPECT_NEAR(s.right.y, 1, 1e-5);

  DS_RainConstructor rain;
  auto drops = Stream(rain, 270, 100);
  const Sprite& drop = drops->Sprites()[0];
  // 90° and then 270° more: back to upright.
  EXPECT_NEAR(drop.right.x, 1, 1e-5);
  EXPECT_NEAR(drop.right.y, 0, 1e-5);
  EXPECT_NEAR(drop.up.y, 1, 1e-5);
}

TEST_F(FlowMotionTest, AStepLongerThanTheAreaStillWrapsTheSpriteBackIn) {
  // At 3000 pixels per second a step of 0.2 s crosses the 100 × 200 area
  // several times over; a sprite is moved back by whole areas until it is in.
  struct Case {
    uint32_t angle;
    float speed;
  } cases[] = {{270, 3000}, {90, 3000}, {0, 3000}, {180, 3000}, {270, 1e7f}, {45, 5e5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << ", speed " << c.speed);
    DS_FlowConstructor flow;
    auto stream = Stream(flow, c.angle, c.speed);
    Sprite& s = stream->Sprites()[0];
    for (int i = 1; i <= 20; ++i) {
      stream->Update(0.25f * static_cast<float>(i));  // 4 frames a second: steps capped at 0.2 s
      EXPECT_GE(s.position.y, -5) << "step " << i;
      EXPECT_LE(s.position.y, 105) << "step " << i;
      EXPECT_GE(s.position.x, -5) << "step " << i;
      EXPECT_LE(s.position.x, 205) << "step " << i;
    }
  }
}

TEST_F(FlowMotionTest, AFarFallIsWrappedByWholeAreaHeights) {
  DS_FlowConstructor flow;
  auto stream = Stream(flow, 270, 3000);
  Sprite& s = stream->Sprites()[0];
  s.position = {50, 50, 0};
  stream->Update(0.2f);  // 600 pixels down to 650; the area repeats every 100 + 10
  EXPECT_NEAR(s.position.y, 650 - 5 * 110, 1e-3);
}

TEST_F(FlowMotionTest, RainRespawnsDropsThatHaveFadedOut) {
  DS_RainConstructor rain;
  rain.TwinkleRate() = 5;
  rain.PhaseMin() = 0.1f;
  auto stream = Stream(rain, 270, 0);  // standing still: only fading moves them
  Sprite& s = stream->Sprites()[0];
  s.position = {30, 40, 0};
  s.phase = 0.2f;
  s.phaseRate = -5;
  // A re-initialised drop takes the next random place in the area.
  std::srand(23);
  const float x = RandomRange(0, 200), y = RandomRange(0, 100);
  ASSERT_FALSE(std::fabs(x - 30) < 1 && std::fabs(y - 40) < 1);
  std::srand(23);
  stream->Update(0.1f);  // 0.2 − 0.5 < 0.1: re-initialised, then turned round
  EXPECT_NEAR(s.position.x, x, 1e-3);
  EXPECT_NEAR(s.position.y, y, 1e-3);
  EXPECT_FLOAT_EQ(s.phase, 0.1f);
  EXPECT_FLOAT_EQ(s.phaseRate, 5);
  EXPECT_EQ(s.colour >> 24, static_cast<uint32_t>(255 * 0.1f));
  stream->Update(0.2f);  // fading in again: it stays where it was put
  EXPECT_NEAR(s.position.x, x, 1e-3);
  EXPECT_NEAR(s.position.y, y, 1e-3);

  DS_RainConstructor still;  // twinkle rate 0: the phase never changes
  auto steady = Stream(still, 270, 0);
  const float phase = steady->Sprites()[0].phase;
  for (int i = 1; i < 10; ++i) steady->Update(0.1f * static_cast<float>(i));
  EXPECT_EQ(steady->Sprites()[0].phase, phase);
}

}  // namespace
}  // namespace gd
