// The butterflies' flight model: approaching values, the wing beat, turning
// back at the area's sides, the body's scale, and elements and render items
// following the count.

#include <gtest/gtest.h>

#include <cmath>

#include "objects3d/Butterfly.h"
#include "objects3d/Object3dArray.h"
#include "tests/sprites/PictureGeometryFixture.h"

namespace gd {
namespace {

// Every case starts with value and target equal, so nothing moves until SetTarget. A rate argument
// of 0 keeps the old rate's size, and any other argument replaces it. The sign always comes from
// the direction of the target, so passing −30 with a target above gives +30.
TEST(ApproachTest, MovesTowardsItsTargetAndStopsThere) {
  struct Case {
    const char* what;
    Approach start;
    float target, rate, dt;
    float value, rateAfter;  // after SetTarget and one step
  } cases[] = {
      {"up at the rate", {0, 0, 10}, 50, 0, 1, 10, 10},
      {"down: the rate turns negative", {0, 0, 10}, -50, 0, 1, -10, -10},
      {"a new rate replaces the old", {0, 0, 10}, 50, -30, 1, 30, 30},
      {"stops at the target", {40, 40, 10}, 45, 0, 1, 45, 10},
      {"stops at a target below", {40, 40, 10}, 35, 0, 1, 35, -10},
      {"a target equal to the value points down", {5, 5, 10}, 5, 0, 1, 5, -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Approach a = c.start;
    // SetTarget must come before the step, because it fixes the sign that StepApproach moves by.
    // From 40 towards 45 at rate 10, one second would reach 50, and the step ends at 45 instead.
    a.SetTarget(c.target, c.rate);
    EXPECT_EQ(a.rate, c.rateAfter);
    a.StepApproach(c.dt);
    EXPECT_FLOAT_EQ(a.value, c.value);
  }
}

TEST(WingBeatTest, OneBeatTakesAboutAQuarterOfAClockSecond) {
  // Up 110 degrees at 700 per second, down at 1120: 110/700 + 110/1120.
  WingBeat wings;
  // The step is small against the 0.002 tolerance below, so the overshoot at each turning point
  // hardly shifts the measured period.
  const float dt = 0.0001f;
  float t = 0, firstTop = -1, secondTop = -1;
  float previousRate = wings.rate;
  // The limit of one second ends the loop even if the wings never turn. secondTop then stays −1
  // and the assertion after the loop fails.
  while (t < 1 && secondTop < 0) {
    wings.Beat(dt);
    t += dt;
    // The top of a beat is the step where the rate changes from positive to negative. The
    // conditional picks the variable to assign: firstTop while it is still −1, then secondTop.
    if (previousRate > 0 && wings.rate < 0) (firstTop < 0 ? firstTop : secondTop) = t;
    previousRate = wings.rate;
  }
  ASSERT_GT(secondTop, 0);
  // Measuring from top to top covers one whole beat, so the angle the wings start at doesn't
  // matter. The sum is 0.1571 + 0.0982 = 0.2553 seconds.
  EXPECT_NEAR(secondTop - firstTop, 110.0f / 700 + 110.0f / 1120, 0.002f);
  EXPECT_NEAR(secondTop - firstTop, 0.255f, 0.003f);
}

// Butterflies over a 400 × 300 picture; each test advances the clock.
class ButterflyTest : public testing_sprites::PictureGeometryTest {
 protected:
  DS_ButterflyConstructor description_;
};

TEST_F(ButterflyTest, LeavingTheAreaOnTheRightTurnsBackAndSpeedsUp) {
  // The first Advance sets the starting time, so that the second one produces a step of known
  // length.
  description_.Advance(0);
  description_.Advance(0.05f);  // a clock step of 0.05 s
  AC_Butterfly flight(description_);
  // With a picture 400 wide this is x = 410, ten pixels past the right side.
  flight.position = {static_cast<float>(kWidth) + 10, 150, 0};
  flight.heading = {0, 0, 350};
  DS_Frame frame;
  flight.Animate(frame);
  EXPECT_EQ(flight.heading.target, -180.0f);
  EXPECT_EQ(flight.heading.rate, -350.0f) << "350 degrees per clock second, towards −180";
  EXPECT_EQ(flight.speed.target, 300.0f);
  EXPECT_EQ(flight.speed.rate, 350.0f);

  // One more step turns it by 350 × step and speeds it up by 350 × step.
  flight.Animate(frame);
  // After two calls the heading has turned by only one step, 350 × 0.05 = 17.5 degrees. The first
  // call set the new targets and the second was the first to move towards them; the speed likewise
  // goes from 50 to 67.5.
  EXPECT_NEAR(flight.heading.value, -350 * 0.05f, 1e-4f);
  EXPECT_NEAR(flight.speed.value, 50 + 350 * 0.05f, 1e-4f);
}

TEST_F(ButterflyTest, AboveTheAreaItSinksAndBelowItClimbs) {
  description_.Advance(0);
  description_.Advance(0.05f);
  AC_Butterfly flight(description_);
  DS_Frame frame;
  // Screen y grows downwards, so −20 is above the picture. The positive climb target therefore
  // means sinking, and the negative one further down means climbing.
  flight.position = {200, -20, 0};
  flight.Animate(frame);
  EXPECT_EQ(flight.climb.target, 100.0f);
  EXPECT_EQ(flight.mode, 1);
  flight.position = {200, static_cast<float>(kHeight) + 20, 0};
  flight.Animate(frame);
  EXPECT_EQ(flight.climb.target, -190.0f);
}

TEST_F(ButterflyTest, TheBodyFollowsItsPositionAndTheWingsTurnMirrored) {
  description_.Advance(0);
  description_.Advance(0.01f);
  auto body = description_.CreateElement();
  // The animation belongs to the body's frame, so this reference is valid only while the body
  // lives. Changes made through it take effect at the next UpdateFrame.
  auto& flight = static_cast<AC_Butterfly&>(*body->animation);
  flight.position = {100, 120, 0};
  flight.heading = {0, 0, 350};
  UpdateFrame(*body);
  // The body's origin lands at its position, give or take the bob of the beat.
  D3DXVECTOR3 origin(0, 0, 0), placed;
  // Transforming the origin leaves just the translation of the matrix, which is where the body
  // stands on screen.
  D3DXVec3TransformCoord(&placed, &origin, &body->current);
  EXPECT_NEAR(placed.x, flight.position.x, 0.5f);
  EXPECT_NEAR(placed.y, flight.position.y, 0.5f);
  EXPECT_NEAR(flight.position.x, 100 + 0.01f * 50, 1e-4f) << "one step at speed 50 along heading 0";
  // The two wings are mirror images with opposite face flags.
  ASSERT_EQ(body->children.size(), 2u);
  EXPECT_GT(flight.wings.angle, 0);
  EXPECT_TRUE(body->children[0]->faceFlag);
  EXPECT_FALSE(body->children[1]->faceFlag);
  // A negative determinant means the matrix mirrors, which reverses the winding of its triangles.
  // That is why this wing needs the opposite face flag.
  EXPECT_LT(D3DXMatrixDeterminant(&body->children[1]->current), 0) << "wing B is mirrored";
}

TEST_F(ButterflyTest, TheSizeScalesTheWholeButterfly) {
  // Model units land half a pixel long at size 100 (the body's own scaling
  // by 0.5), the wings' times the wing scale; the size scales both about the
  // body's origin, which stays where the flight puts it.
  description_.WingScale() = 2;
  description_.Advance(0);
  auto body = description_.CreateElement();
  auto& flight = static_cast<AC_Butterfly&>(*body->animation);
  flight.position = {120, 80, 0};
  ASSERT_EQ(body->children.size(), 2u);
  const auto place = [](const DS_Frame& frame, D3DXVECTOR3 model) {
    D3DXVECTOR3 placed;
    D3DXVec3TransformCoord(&placed, &model, &frame.current);
    return placed;
  };
  const D3DXVECTOR3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  UpdateFrame(*body);
  const D3DXVECTOR3 origin = place(*body, {0, 0, 0});
  EXPECT_NEAR(origin.x, 120, 0.5f);
  EXPECT_NEAR(origin.y, 80, 0.5f);
  std::vector<D3DXVECTOR3> at100;
  for (const DS_Frame* frame : {body.get(), body->children[0].get(), body->children[1].get()}) {
    for (const D3DXVECTOR3& axis : axes) at100.push_back(place(*frame, axis) - place(*frame, {0, 0, 0}));
  }
  for (uint32_t size : {100u, 200u, 50u}) {
    SCOPED_TRACE(size);
    description_.Size().Set(size);
    UpdateFrame(*body);
    const float k = static_cast<float>(size) / 100;
    size_t i = 0;
    for (const DS_Frame* frame : {body.get(), body->children[0].get(), body->children[1].get()}) {
      const D3DXVECTOR3 hinge = place(*frame, {0, 0, 0});
      const D3DXVECTOR3 off = hinge - origin;
      EXPECT_NEAR(D3DXVec3Length(&off), 0, 1e-3f) << "wings hinge at the body's origin";
      const float length = frame == body.get() ? 0.5f * k : 2 * 0.5f * k;
      for (const D3DXVECTOR3& axis : axes) {
        const D3DXVECTOR3 v = place(*frame, axis) - hinge;
        EXPECT_NEAR(D3DXVec3Length(&v), length, 1e-4f);
        const D3DXVECTOR3 same = v - at100[i++] * k;  // the same direction, k times as long
        EXPECT_NEAR(D3DXVec3Length(&same), 0, 1e-4f);
      }
    }
  }
}

TEST_F(ButterflyTest, CountChangesAddAndRemoveElementsAndTheirFrames) {
  description_.Count().Set(3);
  // The array gets its own copy of the description. Later changes must go through
  // array.Description(), as description_ no longer reaches it.
  DS_3DObjArray array(std::make_unique<DS_ButterflyConstructor>(description_));
  ASSERT_EQ(array.Items().size(), 2u);
  EXPECT_EQ(array.ElementList().size(), 3u);
  EXPECT_EQ(array.Items()[0].instances.size(), 3u);
  // The second item holds the wings, two for each of the three bodies.
  EXPECT_EQ(array.Items()[1].instances.size(), 6u);
  EXPECT_TRUE(array.Items()[1].twoSided);
  EXPECT_FALSE(array.Items()[0].twoSided);

  // This pointer is kept only to be compared. It stays valid through the next change because the
  // last element is the one that survives.
  const DS_Frame* last = array.ElementList().back().get();
  array.Description().Count().Set(1);
  ASSERT_EQ(array.ElementList().size(), 1u);
  EXPECT_EQ(array.ElementList().front().get(), last) << "elements are removed from the front";
  // The instance lists hold plain pointers into the elements, so they must be rebuilt whenever
  // elements go, or they would point at destroyed frames.
  EXPECT_EQ(array.Items()[0].instances, std::vector<DS_Frame*>{array.ElementList().front().get()});
  EXPECT_EQ(array.Items()[1].instances.size(), 2u);

  array.Description().Count().Set(0);
  EXPECT_TRUE(array.ElementList().empty());
  EXPECT_EQ(array.Items().size(), 2u) << "the render items stay";
  EXPECT_TRUE(array.Items()[0].instances.empty());
  EXPECT_TRUE(array.Items()[1].instances.empty());
  array.Update(1.0f);  // nothing to move, nothing breaks

  array.Description().Count().Set(4000000000u);
  EXPECT_EQ(array.ElementList().size(), DS_3DObjArray::kMaxElements) << "a damaged count is capped";
}

}  // namespace
}  // namespace gd
