// The clock: hands turned to the time of day from a replaceable clock
// source, the face placed and sized by its placement and size, and hands
// leaving the hands item with their clocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "objects3d/Clock.h"
#include "objects3d/Object3dArray.h"
#include "tests/sprites/PictureGeometryFixture.h"

namespace gd {
namespace {

// Where a point of the clock mesh (x, z in mesh units, 100 across) lands
// in picture pixels.
D3DXVECTOR3 Place(const DS_Frame& frame, float x, float z) {
  // The mesh lies in the x-z plane, so y is 0 for each point on it.
  const D3DXVECTOR3 point(x, 0, z);
  D3DXVECTOR3 placed;
  D3DXVec3TransformCoord(&placed, &point, &frame.current);
  return placed;
}

// The screen direction of a hand, in degrees clockwise from twelve.
float Direction(const DS_Frame& hand, const DS_Frame& face) {
  const D3DXVECTOR3 pivot = Place(face, 0, 0);
  // The point 50 units along z, taken through the hand's own matrix, lies in the direction the
  // hand points. The pivot comes from the face, since the hands turn about its centre.
  const D3DXVECTOR3 tip = Place(hand, 0, 50);
  // The horizontal offset is passed first, so that zero is straight up and angles grow clockwise.
  // The vertical difference is pivot minus tip because screen y grows downwards. A tip directly to
  // the right gives atan2(positive, 0), which is 90 degrees.
  const float degrees = std::atan2(tip.x - pivot.x, pivot.y - tip.y) * 180 / 3.1415927f;
  // atan2 covers −180 to 180, so a hand pointing at nine comes out as −90 and is moved to 270.
  return degrees < 0 ? degrees + 360 : degrees;
}

class ClockTest : public testing_sprites::PictureGeometryTest {
 protected:
  void SetUp() override {
    PictureGeometryTest::SetUp();
    description_ = std::make_unique<DS_ClockConstructor>();
    // The source reads time_ on each call, so a test changes the time by assigning the member. It
    // captures the fixture, which must outlive every copy of the description that calls it.
    description_->SetClockSource([this] { return time_; });
  }

  std::optional<WallTime> time_ = WallTime{3, 30, 0};
  std::unique_ptr<DS_ClockConstructor> description_;
};

TEST_F(ClockTest, HalfPastThreeShowsTheMinuteHandAt180AndTheHourHandAt105) {
  // The minute hand turns 6 degrees a minute: 30 × 6 = 180. The hour hand turns 30 degrees an hour
  // and half a degree a minute: 3 × 30 + 30 × 0.5 = 105.
  EXPECT_EQ(AC_ClockArrow::HandAngle({3, 30, 0}, false), 180.0f);
  EXPECT_EQ(AC_ClockArrow::HandAngle({3, 30, 0}, true), 105.0f);
  struct Case {
    WallTime time;
    float minute, hour;
  } cases[] = {
      {{0, 0, 0}, 0, 0}, {{15, 0, 30}, 3, 90}, {{23, 45, 0}, 270, 352.5f}, {{12, 6, 0}, 36, 3}};
  // At 15:00:30 the seconds move the minute hand by 3 degrees but leave the hour hand at 90. At
  // 23:45 the hour counts as 11, giving 330 + 22.5 = 352.5.
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(AC_ClockArrow::HandAngle(c.time, false), c.minute);
    EXPECT_FLOAT_EQ(AC_ClockArrow::HandAngle(c.time, true), c.hour);
  }

  // On screen: the minute hand points straight down, the hour hand a little
  // past three.
  auto face = description_->CreateElement();
  UpdateFrame(*face);
  ASSERT_EQ(face->children.size(), 2u);
  EXPECT_NEAR(Direction(*face->children[0], *face), 105, 0.01f) << "hour hand";
  EXPECT_NEAR(Direction(*face->children[1], *face), 180, 0.01f) << "minute hand";
}

TEST_F(ClockTest, AnUnreadableTimeKeepsTheHandsWhereTheyWere) {
  auto face = description_->CreateElement();
  UpdateFrame(*face);
  // The matrix is copied by value, since the updates below may write to the frame's own.
  const D3DXMATRIX shown = face->children[1]->current;
  time_ = std::nullopt;
  // Two updates show that the hands hold still and don't drift a little on each failed reading.
  UpdateFrame(*face);
  UpdateFrame(*face);
  EXPECT_EQ(face->children[1]->current, shown);
}

TEST_F(ClockTest, TheFaceIsSizePixelsAcrossAroundTheCentre) {
  description_->Placement().CentreX().Set(150);
  description_->Placement().CentreY().Set(100);
  description_->Size().Set(80);
  auto face = description_->CreateElement();
  UpdateFrame(*face);
  // Size 80 scales the 100-unit mesh by 0.8, so its corner at 50 lies 40 pixels from the centre
  // (150, 100), at 190 and 60.
  const D3DXVECTOR3 topRight = Place(*face, 50, 50);
  EXPECT_NEAR(topRight.x, 190, 1e-3f);
  EXPECT_NEAR(topRight.y, 60, 1e-3f) << "the mesh's far edge is the top of the face";
  const D3DXVECTOR3 bottomLeft = Place(*face, -50, -50);
  EXPECT_NEAR(bottomLeft.x, 110, 1e-3f);
  EXPECT_NEAR(bottomLeft.y, 140, 1e-3f);
}

TEST_F(ClockTest, ChangingTheSizeMovesTheEdgesAndChangingTheCentreMovesTheClock) {
  description_->Placement().CentreX().Set(200);
  description_->Placement().CentreY().Set(150);
  auto face = description_->CreateElement();
  const MediaRectangle& placement = description_->Placement();
  EXPECT_EQ(placement.Left().Value(), 0);
  EXPECT_EQ(placement.Right().Value(), 400);

  // Half of 101 is 50 in whole pixels, so the edges are 200 ± 50 and 150 ± 50. The face's box is
  // then 100 pixels wide, one less than the size.
  description_->Size().Set(101);
  EXPECT_EQ(placement.Left().Value(), 150) << "centre − size ÷ 2 in whole pixels";
  EXPECT_EQ(placement.Right().Value(), 250);
  EXPECT_EQ(placement.Top().Value(), 100);
  EXPECT_EQ(placement.Bottom().Value(), 200);

  // Moving the centre carries both edges along and keeps the half size of 50: 60 − 50 = 10 and 60
  // + 50 = 110.
  description_->Placement().CentreX().Set(60);
  EXPECT_EQ(placement.Left().Value(), 10);
  EXPECT_EQ(placement.Right().Value(), 110);
  // The element was created before the size and centre changed, so its place must come from the
  // current placement at update time.
  UpdateFrame(*face);
  EXPECT_NEAR(Place(*face, 0, 0).x, 60, 1e-3f);
  EXPECT_NEAR(Place(*face, 0, 0).y, 150, 1e-3f);

  const AreaRect area = description_->GetArea();
  EXPECT_EQ(area.left, 10);
  EXPECT_EQ(area.bottom, 200);
}

TEST_F(ClockTest, AHugeSizeKeepsTheEdgesInRange) {
  description_->Placement().CentreX().Set(200);
  auto face = description_->CreateElement();
  // Half of this size is 2147483647. Taken from 200 it still fits a signed 32-bit value, but added
  // to 200 it doesn't, so only the right edge is clamped.
  description_->Size().Set(4294967295u);
  EXPECT_EQ(description_->Placement().Left().Value(), 200 - 2147483647);
  EXPECT_EQ(description_->Placement().Right().Value(), std::numeric_limits<int32_t>::max())
      << "clamped, not wrapped";
}

TEST_F(ClockTest, ReducingTheCountRemovesTheHandsOfTheRemovedClocks) {
  description_->Count().Set(3);
  // The clone carries the clock source with it, which is why changing time_ still turns the hands
  // at the end of this test.
  DS_3DObjArray array(description_->Clone());
  ASSERT_EQ(array.Items().size(), 2u);
  EXPECT_TRUE(array.Items()[0].twoSided);
  EXPECT_TRUE(array.Items()[1].twoSided);
  EXPECT_EQ(array.Items()[0].instances.size(), 3u);
  EXPECT_EQ(array.Items()[1].instances.size(), 6u);
  array.Description().Count().Set(2);
  EXPECT_EQ(array.Items()[0].instances.size(), 2u);
  ASSERT_EQ(array.Items()[1].instances.size(), 4u);
  // The count of four alone would not show which hands were kept. Each hand of the remaining faces
  // must be found in the list.
  for (const auto& face : array.ElementList()) {
    for (const auto& hand : face->children) {
      EXPECT_NE(std::find(array.Items()[1].instances.begin(), array.Items()[1].instances.end(),
                          hand.get()),
                array.Items()[1].instances.end());
    }
  }
  // The hands follow the wall clock, whatever the object's clock speed.
  array.Description().Speed().Set(0);
  array.Update(5);
  time_ = WallTime{9, 0, 0};
  array.Update(6);
  const DS_Frame& face = *array.ElementList().front();
  EXPECT_NEAR(Direction(*face.children[0], face), 270, 0.01f);
}

}  // namespace
}  // namespace gd
