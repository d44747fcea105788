// Falling leaves: the drift direction's vectors, the drift's speed and its
// clamped steps, re-entry at the opposite edge, and what sideways and spin
// do to the wander, swing and tumble.

#include <gtest/gtest.h>

#include <cmath>

#include "objects3d/LeafFall.h"
#include "tests/sprites/PictureGeometryFixture.h"

namespace gd {
namespace {

TEST(LeafDirectionTest, TheAngleGivesTheHeadingAndAcrossVectors) {
  struct Case {
    int32_t degrees;
    float hx, hy, ax, ay;
  } cases[] = {
      {0, 1, 0, 0, -1},    // right
      {90, 0, -1, -1, 0},  // up the screen
      {180, -1, 0, 0, 1},
      {270, 0, 1, 1, 0},  // down the screen
  };
  DS_3D_in_2D_array_Constructor leaves;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    leaves.SetDirection(c.degrees);
    EXPECT_NEAR(leaves.Heading().x, c.hx, 1e-6f);
    EXPECT_NEAR(leaves.Heading().y, c.hy, 1e-6f);
    EXPECT_NEAR(leaves.Across().x, c.ax, 1e-6f);
    EXPECT_NEAR(leaves.Across().y, c.ay, 1e-6f);
  }
}

// Leaf animations over a 400 × 300 picture, with the time given to each step.
class LeafFallTest : public testing_sprites::PictureGeometryTest {
 protected:
  DS_LeafFallAnim& Leaf() {
    frame_.bounds[0] = 10;
    frame_.animation = std::make_unique<DS_LeafFallAnim>(stream_);
    return static_cast<DS_LeafFallAnim&>(*frame_.animation);
  }
  void StepTo(float t) {
    frame_.animation->SetTime(t);
    UpdateFrame(frame_);
  }
  static float X(const DS_SreamAnim& leaf) { return leaf.position._41; }
  static float Y(const DS_SreamAnim& leaf) { return leaf.position._42; }

  DS_3D_in_2D_array_Constructor stream_;
  DS_Frame frame_;
};

TEST_F(LeafFallTest, AtSpeed50AndFactorOneTenthALeafDrifts250PixelsASecond) {
  stream_.Size().Set(20);
  DS_LeafFallAnim& leaf = Leaf();
  leaf.speedFactor = 0.1f;
  leaf.position._41 = 100;
  leaf.position._42 = 150;
  for (int i = 1; i <= 10; ++i) StepTo(0.1f * static_cast<float>(i));
  EXPECT_NEAR(X(leaf), 100 + 250, 0.01f) << "one second of play time to the right";
  EXPECT_NEAR(Y(leaf), 150, 1e-4f);

  // A long pause counts as 0.2 s: one step never moves more than 50 pixels.
  leaf.position._41 = 0;
  StepTo(10);
  EXPECT_FLOAT_EQ(leaf.step, 0.2f);
  EXPECT_NEAR(X(leaf), 50, 1e-3f);
}

TEST_F(LeafFallTest, ALeafLeavingTheBottomComesBackAtTheTop) {
  stream_.SetDirection(270);
  stream_.Size().Set(40);
  DS_LeafFallAnim& leaf = Leaf();
  leaf.position._41 = 50;
  leaf.position._42 = static_cast<float>(kHeight) + 21;  // beyond the edge by more than size ÷ 2
  StepTo(0.1f);
  EXPECT_EQ(Y(leaf), -20.0f);
  EXPECT_GE(X(leaf), 0);
  EXPECT_LE(X(leaf), static_cast<float>(kWidth));
  // Still on screen by half its size: it keeps falling.
  leaf.position._42 = static_cast<float>(kHeight) + 19;
  StepTo(0.2f);
  EXPECT_GT(Y(leaf), static_cast<float>(kHeight) + 19);
}

TEST_F(LeafFallTest, SidewaysZeroGivesNoWanderAndNoSwing) {
  stream_.Sideways().Set(0);
  stream_.ChangeRate().Set(50);
  DS_LeafFallAnim& leaf = Leaf();
  leaf.speedFactor = 0.1f;
  leaf.position._41 = 100;
  leaf.position._42 = 100;
  leaf.random = 1;
  const float swingY = leaf.swingY.angle, swingX = leaf.swingX.angle, tumbleX = leaf.tumbleX.angle;
  for (int i = 1; i <= 20; ++i) StepTo(0.05f * static_cast<float>(i));
  EXPECT_NEAR(Y(leaf), 100, 1e-4f) << "no drift across the heading";
  EXPECT_EQ(leaf.swingY.angle, swingY);
  EXPECT_EQ(leaf.swingX.angle, swingX);
  EXPECT_NE(leaf.tumbleX.angle, tumbleX) << "it still tumbles";

  // With sideways, the same leaf wanders off its line.
  stream_.Sideways().Set(50);
  StepTo(1.1f);
  EXPECT_GT(std::fabs(Y(leaf) - 100), 0.1f);
}

TEST_F(LeafFallTest, SpinZeroKeepsTheTumbleAngles) {
  stream_.Spin().Set(0);
  stream_.Sideways().Set(30);
  DS_LeafFallAnim& leaf = Leaf();
  const float x = leaf.tumbleX.angle, y = leaf.tumbleY.angle, z = leaf.tumbleZ.angle;
  EXPECT_EQ(x, leaf.tumbleX.rate) << "each tumble starts at its rate";
  for (int i = 1; i <= 10; ++i) StepTo(0.1f * static_cast<float>(i));
  EXPECT_EQ(leaf.tumbleX.angle, x);
  EXPECT_EQ(leaf.tumbleY.angle, y);
  EXPECT_EQ(leaf.tumbleZ.angle, z);
}

TEST_F(LeafFallTest, NewLeavesStartInThePictureWithRatesInTheirRanges) {
  for (int i = 0; i < 50; ++i) {
    const DS_LeafFallAnim leaf(stream_);
    EXPECT_GE(X(leaf), 0);
    EXPECT_LE(X(leaf), static_cast<float>(kWidth));
    EXPECT_GE(leaf.speedFactor, 0.07f);
    EXPECT_LE(leaf.speedFactor, 0.13f);
    for (const auto* tumble : {&leaf.tumbleX, &leaf.tumbleY, &leaf.tumbleZ}) {
      EXPECT_GE(std::fabs(tumble->rate), 7);
      EXPECT_LE(std::fabs(tumble->rate), 10);
    }
    for (const auto* swing : {&leaf.swingY, &leaf.swingX}) {
      EXPECT_TRUE(swing->rate == 0 || (std::fabs(swing->rate) >= 3 && std::fabs(swing->rate) <= 7));
    }
  }
}

TEST_F(LeafFallTest, TheLeafIsSizePixelsAcrossAtItsPosition) {
  // A leaf of 60 pixels at (200, 100): the model's radius of 10 becomes 30
  // pixels. The tumble turns the leaf about its centre; the swing turns it
  // about a point 50 pixels behind it (towards the viewer, who looks along
  // z), so a swing of 90 degrees carries its centre 50 pixels away.
  struct Case {
    const char* what;
    float tumbleX, tumbleZ, swingY, swingX;
    D3DXVECTOR2 centre, alongX, alongY, alongZ;  // where the model's centre and (10, 0, 0)… land
  } cases[] = {
      {"unturned", 0, 0, 0, 0, {200, 100}, {230, 100}, {200, 130}, {200, 100}},
      {"tumbled 90 about z", 0, 90, 0, 0, {200, 100}, {200, 130}, {170, 100}, {200, 100}},
      {"tumbled 90 about x: seen edge on", 90, 0, 0, 0, {200, 100}, {230, 100}, {200, 100}, {200, 70}},
      {"swung 90 about y", 0, 0, 90, 0, {250, 100}, {250, 100}, {250, 130}, {280, 100}},
      {"swung 90 about x", 0, 0, 0, 90, {200, 50}, {230, 50}, {200, 50}, {200, 20}},
  };
  stream_.Size().Set(60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DS_LeafFallAnim& leaf = Leaf();  // bounds radius 10
    leaf.position._41 = 200;
    leaf.position._42 = 100;
    leaf.tumbleX.angle = c.tumbleX;
    leaf.tumbleY.angle = 0;
    leaf.tumbleZ.angle = c.tumbleZ;
    leaf.swingY.angle = c.swingY;
    leaf.swingX.angle = c.swingX;
    StepTo(0);  // no time passes: nothing moves or turns further
    const std::pair<D3DXVECTOR3, D3DXVECTOR2> points[] = {
        {{0, 0, 0}, c.centre}, {{10, 0, 0}, c.alongX}, {{0, 10, 0}, c.alongY}, {{0, 0, 10}, c.alongZ}};
    for (const auto& [model, want] : points) {
      D3DXVECTOR3 placed;
      D3DXVec3TransformCoord(&placed, &model, &frame_.current);
      EXPECT_NEAR(placed.x, want.x, 1e-3f) << model.x << ", " << model.y << ", " << model.z;
      EXPECT_NEAR(placed.y, want.y, 1e-3f) << model.x << ", " << model.y << ", " << model.z;
    }
  }
}

}  // namespace
}  // namespace gd
