// The sprite pictures the resource library carries: each resolves to a
// texture of its size, and the candle is an animated picture whose frames a
// static object steps through at their own times.

#include <gtest/gtest.h>

#include <set>

#include "document/PeResources.h"
#include "document/ResourceManager.h"
#include "sprites/SpriteArrayObj.h"
#include "sprites/StaticObject.h"
#include "tests/runtime/PlaybackFixture.h"

namespace gd {
namespace {

class SpritePicturesTest : public PlaybackTest {
 protected:
  // The base fixture is set up first. A failed assertion here is fatal, so the test body is then
  // skipped instead of failing on each picture.
  void SetUp() override {
    PlaybackTest::SetUp();
    // brindle.dll is built beside the player; the tests find it there too.
    ASSERT_TRUE(LoadLibraryNamed(u"brindle.dll", nullptr)) << "brindle.dll is not beside the test";
  }
  // Built anew for each test along with the fixture, so no test sees pictures cached by another.
  DS_DocResManager manager_;
};

TEST_F(SpritePicturesTest, EveryStillSpritePictureResolvesAtItsSize) {
  struct Case {
    int64_t id;
    const char* what;
    uint32_t width, height;
  } cases[] = {
      {120, "bird sheet", 1024, 128}, {121, "bat sheet", 1024, 128}, {122, "star", 64, 64},
      {123, "fog puff", 128, 128},    {124, "lightning", 128, 512},  {125, "discharge sheet", 512, 128},
      {126, "fish", 128, 64},         {127, "ghost", 128, 128},      {128, "flower", 128, 256},
      {129, "grass", 64, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImageEntry& entry = manager_.GetImage(FileKey{u"brindle.dll", c.id});
    // Fatal, because the next line indexes the first frame.
    ASSERT_EQ(entry.frames.size(), 1u);
    EXPECT_TRUE(entry.frames[0].texture);
    EXPECT_EQ(entry.width, c.width);
    EXPECT_EQ(entry.height, c.height);
    // A still picture carries no frame times; the candle below has one for each frame.
    EXPECT_TRUE(entry.frameTimes.empty());
  }
}

TEST_F(SpritePicturesTest, TheCandleIsAnAnimatedPictureOfEightFrames) {
  const ImageEntry& entry = manager_.GetLibraryImage(FileKey{u"brindle.dll", 130});
  ASSERT_EQ(entry.frames.size(), 8u);
  ASSERT_EQ(entry.frameTimes.size(), 8u);
  // The set drops repeated values, so a size above 3 means at least four different durations among
  // the eight frames.
  std::set<float> times(entry.frameTimes.begin(), entry.frameTimes.end());
  EXPECT_GT(times.size(), 3u) << "the flicker has uneven times";
  for (float t : entry.frameTimes) {
    EXPECT_GE(t, 0.05f);
    EXPECT_LE(t, 0.2f);
  }
  for (const TextureRef& frame : entry.frames) {
    EXPECT_TRUE(frame.texture);
    EXPECT_EQ(frame.width, 64u);
    EXPECT_EQ(frame.height, 128u);
  }
}

TEST_F(SpritePicturesTest, AStaticCandleStepsThroughItsFrames) {
  // CreateObject takes no manager, so the current one has to be set before the candle's picture
  // can be resolved.
  DS_DocResManager::SetCurrent(&manager_);
  DS_StatObjConstructor candle;
  candle.Picture().Store(FileKey{u"brindle.dll", 130});
  candle.PictureSource() = 1;
  candle.Size().Set(64);
  candle.Placement().CentreX().Store(32);
  candle.Placement().CentreY().Store(24);
  auto object = candle.CreateObject();
  auto& stream = dynamic_cast<DS_SpriteArrayObj&>(*object);
  ASSERT_EQ(stream.Picture().frames.size(), 8u);
  // The size goes to the longer side. The candle is 64 × 128, so a size of 64 gives a half height
  // of 32, and the 1 : 2 shape a half width of 16.
  EXPECT_FLOAT_EQ(stream.Sprites()[0].halfHeight, 32);
  EXPECT_FLOAT_EQ(stream.Sprites()[0].halfWidth, 16);
  std::set<int32_t> shown;
  // A frame lasts at most 0.2 s, and waiting for the next 0.05 s update adds at most one step.
  // Eight frames thus take no more than 8 × 0.25 = 2 s, and 60 updates see a full round.
  for (int i = 1; i <= 60; ++i) {
    stream.Update(0.05f * static_cast<float>(i));  // three seconds
    shown.insert(stream.CurrentFrame());
  }
  EXPECT_EQ(shown.size(), 8u) << "every frame is shown in three seconds";
  // The object goes while its manager is still current. The pointer is then cleared, as it is
  // process-wide and would otherwise outlive the fixture's manager.
  object.reset();
  DS_DocResManager::SetCurrent(nullptr);
}

}  // namespace
}  // namespace gd
