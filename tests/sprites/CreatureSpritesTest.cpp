// Motion of fish, birds and ghosts on fixed steps and fixed coin tosses:
// facing the way they swim, turning back outside the area, speed changes on
// play time, the birds' brisk pace and the ghosts' fade and reappearance.

#include <gtest/gtest.h>

#include <cmath>

#include "sprites/Bird.h"
#include "sprites/Fish.h"
#include "sprites/Ghost.h"
#include "tests/sprites/PictureGeometryFixture.h"

namespace gd {
namespace {

using CreatureSpritesTest = testing_sprites::PictureGeometryTest;

TEST_F(CreatureSpritesTest, AFishFacesTheWayItStartsSwimming) {
  DS_FishConstructor d;
  d.Size().Set(20);
  int left = 0, right = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::srand(seed);
    Sprite s;
    ResetSprite(s, d);
    d.InitSprite(s);
    EXPECT_EQ(s.halfWidth < 0, s.velocity.x < 0) << "seed " << seed;
    EXPECT_EQ(std::fabs(s.halfWidth), 10);
    EXPECT_LE(std::fabs(s.velocity.x), 80);
    EXPECT_LE(std::fabs(s.velocity.y), 50);
    (s.velocity.x < 0 ? left : right)++;
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
}

TEST_F(CreatureSpritesTest, AFishTurnsBackOnlyWhenCompletelyOutSideways) {
  struct Case {
    const char* where;
    float x, vx, halfWidth;
    float expectedVx, expectedHalfWidth;
  } cases[] = {
      {"out on the left, facing left", -11, -30, -10, 30, 10},
      {"out on the right, facing right", 411, 30, 10, -30, -10},
      {"half out on the left", -9, -30, -10, -30, -10},
      {"half out on the right", 409, 30, 10, 30, 10},
      {"out on the left, already facing right", -11, 30, 10, 30, 10},
  };
  for (const Case& c : cases) {
    DS_FishConstructor d;
    d.Speed().Set(0);  // no step: only the edge rules act
    d.Advance(0.5f);   // play time below a second: no speed change
    Sprite s;
    s.position = {c.x, 150, 0};
    s.velocity = {c.vx, 5};
    s.halfWidth = c.halfWidth;
    s.halfHeight = 10;
    d.MoveSprite(s);
    EXPECT_EQ(s.velocity.x, c.expectedVx) << c.where;
    EXPECT_EQ(s.halfWidth, c.expectedHalfWidth) << c.where;
    EXPECT_EQ(s.velocity.y, 5) << c.where;
  }
}

TEST_F(CreatureSpritesTest, AFishBouncesOffTheTopAndBottom) {
  struct Case {
    float y, vy, expectedVy;
  } cases[] = {
      {9, -5, 5},     // touching the top
      {291, 5, -5},   // touching the bottom
      {150, -5, -5},  // free
      {11, -5, -5},   // just clear of the top
  };
  for (const Case& c : cases) {
    DS_FishConstructor d;
    d.Speed().Set(0);
    d.Advance(0.5f);
    Sprite s;
    s.position = {200, c.y, 0};
    s.velocity = {10, c.vy};
    s.halfWidth = 10;
    s.halfHeight = 10;
    d.MoveSprite(s);
    EXPECT_EQ(s.velocity.y, c.expectedVy) << c.y;
  }
}

TEST_F(CreatureSpritesTest, AFishChangesSpeedOnPlayTimeEvenWithAFrozenClock) {
  DS_FishConstructor d;
  d.Speed().Set(0);
  Sprite s;
  s.position = {200, 150, 0};
  s.velocity = {-30, 20};
  s.halfWidth = -10;
  s.halfHeight = 10;
  for (float t = 0.25f; t <= 1.0f; t += 0.25f) {
    d.Advance(t);
    SeedNextRand(true);
    d.MoveSprite(s);
    ASSERT_EQ(s.velocity, D3DXVECTOR2(-30, 20)) << "no change before a second, t " << t;
  }
  d.Advance(1.25f);
  SeedNextRand(true);
  d.MoveSprite(s);
  EXPECT_NE(s.velocity, D3DXVECTOR2(-30, 20));
  EXPECT_LT(s.velocity.x, 0) << "the new speed keeps the direction";
  EXPECT_LE(std::fabs(s.velocity.x), 80);
  EXPECT_LE(std::fabs(s.velocity.y), 50);
  EXPECT_EQ(s.lastEvent, 1.25f);
  EXPECT_EQ(s.position, D3DXVECTOR3(200, 150, 0)) << "a frozen clock moves nothing";
  EXPECT_EQ(d.Clock(), 0);
}

TEST_F(CreatureSpritesTest, AFishWithoutHorizontalSpeedFacesRightAndStays) {
  DS_FishConstructor d;
  d.SpeedX() = 0;
  Sprite s;
  ResetSprite(s, d);
  d.InitSprite(s);
  EXPECT_EQ(s.velocity.x, 0);
  EXPECT_GT(s.halfWidth, 0);
  const float x = s.position.x;
  float t = 0;
  for (int i = 0; i < 50; ++i) {
    t += 0.125f;
    d.Advance(t);
    d.MoveSprite(s);
  }
  EXPECT_EQ(s.position.x, x);
  EXPECT_GT(s.halfWidth, 0);
}

TEST_F(CreatureSpritesTest, ABirdKeepsABriskPace) {
  struct Case {
    D3DXVECTOR2 velocity;
    float expectedVy;
    float vxLow, vxHigh;  // the range the horizontal speed must end in
  } cases[] = {
      {{70, -10}, 30.714285f, 70, 70},  // 0.7 x 50 + (-10) x 0.3 / 0.7
      {{70, 0}, 35, 70, 70},
      {{70, -40}, -40, 70, 70},  // fast enough: kept
      {{70, 36}, 36, 70, 70},
      {{20, 40}, 40, 56, 80},     // too slow sideways: 70 % to 100 % of speed x
      {{-20, 40}, 40, -80, -56},  // ... keeping its direction
      {{-60, 40}, 40, -60, -60},
  };
  for (const Case& c : cases) {
    DS_BirdConstructor d;  // speed x 80, speed y 50
    d.Speed().Set(0);
    d.Advance(0.5f);
    Sprite s;
    s.position = {200, 150, 0};
    s.velocity = c.velocity;
    s.halfWidth = c.velocity.x < 0 ? -10.0f : 10.0f;
    s.halfHeight = 10;
    d.MoveSprite(s);
    EXPECT_NEAR(s.velocity.y, c.expectedVy, 1e-4) << c.velocity.x << ", " << c.velocity.y;
    EXPECT_GE(s.velocity.x, c.vxLow) << c.velocity.x << ", " << c.velocity.y;
    EXPECT_LE(s.velocity.x, c.vxHigh) << c.velocity.x << ", " << c.velocity.y;
  }
}

TEST_F(CreatureSpritesTest, AGhostFadesOutInAboutASecondAndAHalfAndReappearsElsewhere) {
  DS_GhostConstructor d;  // twinkle rate 0.66, phase 0 to 1
  d.Size().Set(20);
  Sprite s;
  ResetSprite(s, d);
  s.position = {-1000, -1000, 0};  // far outside: a reappearance is plain to see
  s.velocity = {0, 0};
  s.halfWidth = 10;
  s.halfHeight = 10;
  s.phase = 1;
  s.phaseRate = -0.66f;
  s.lastEvent = 1000;  // no speed change while fading
  float t = 0;
  int updates = 0;
  while (s.position.x == -1000 && updates < 100) {
    t += 0.125f;
    d.Advance(t);
    d.MoveSprite(s);
    ++updates;
    if (s.position.x == -1000) {
      EXPECT_GT(s.phase, 0);
    }
  }
  // 1 / 0.66 = 1.52 clock seconds: the 13th update of 1/8 second.
  EXPECT_EQ(updates, 13);
  EXPECT_TRUE(s.position.x >= 0 && s.position.x <= kWidth && s.position.y >= 0 &&
              s.position.y <= kHeight);
  EXPECT_EQ(s.phase, 0) << "clamped to the minimum after reappearing";
  EXPECT_FLOAT_EQ(s.phaseRate, 0.66f);
  EXPECT_EQ(s.colour >> 24, 0u);
  EXPECT_EQ(s.halfWidth < 0, s.velocity.x < 0) << "it faces its new way";
}

}  // namespace
}  // namespace gd
