// Grass: its stored part, blades standing on the area's bottom edge, and the
// sway of a blade about its foot in a wave that travels along the layer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "document/Header.h"
#include "runtime/RenderContext.h"
#include "sprites/Grass.h"
#include "tests/sprites/SpriteTestSupport.h"

namespace gd {
namespace {

using testing_sprites::Bytes;
using testing_sprites::ReadAs;
using testing_sprites::WriteObject;

constexpr float kDegrees = 3.1415927f / 180.0f;
constexpr int32_t kWidth = 1000, kHeight = 500;

// Grass over a 1000 × 500 picture, its area the lower half.
class GrassTest : public testing::Test {
 protected:
  void SetUp() override {
    Geometry().pictureWidth = kWidth;
    Geometry().pictureHeight = kHeight;
    grass_.Fractions() = AreaRect{0.1f, 0.5f, 0.9f, 1.0f};
    grass_.Size().Set(60);
  }
  void TearDown() override { Geometry() = SceneGeometry{}; }

  // A blade of a 1 : 2 picture, 30 × 60 pixels, placed by the grass.
  Sprite Blade() {
    Sprite s;
    s.scale = 1;
    s.aspect = 2;
    SizeSprite(static_cast<float>(grass_.Size().Value()), s);
    grass_.InitSprite(s);
    return s;
  }
  // The lean of a blade in degrees, from its up axis (b, 1, 0).
  static float Lean(const Sprite& s) { return std::atan(s.up.x) / kDegrees; }

  DS_GrassConstructor grass_;
};

TEST_F(GrassTest, StoresItsSwayBeforeTheSpritePart) {
  grass_.Sway() = 7.5f;
  grass_.Count().Set(40);
  const Bytes bytes = WriteObject(grass_);
  ArchiveWriter expected;
  WriteHeader(expected, u"DS_GrassConstructor", 1);
  expected.WriteFloat(7.5f);
  WriteHeader(expected, u"DS_BaseSpriteProp", 6);
  const Bytes head = expected.TakeBytes();
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);

  auto back = ReadAs<DS_GrassConstructor>(bytes);
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->Sway(), 7.5f);
  EXPECT_EQ(back->Count().Value(), 40u);
  EXPECT_EQ(WriteObject(*back), bytes);

  EXPECT_FLOAT_EQ(DS_GrassConstructor().Sway(), 3.0f);
  auto copy = grass_.Clone();
  ASSERT_NE(dynamic_cast<DS_GrassConstructor*>(copy.get()), nullptr);
  EXPECT_FLOAT_EQ(static_cast<DS_GrassConstructor&>(*copy).Sway(), 7.5f);
}

TEST_F(GrassTest, BladesStandOnTheBottomEdgeHalfOfThemMirrored) {
  std::srand(11);
  int mirrored = 0;
  constexpr int kBlades = 200;
  for (int i = 0; i < kBlades; ++i) {
    const Sprite s = Blade();
    EXPECT_GE(s.position.x, 100);
    EXPECT_LE(s.position.x, 900);
    EXPECT_FLOAT_EQ(s.position.y, 500 - 30) << "the lower edge of the blade is the area's";
    EXPECT_EQ(s.random, s.position.x) << "the foot";
    EXPECT_GE(s.velocity.y, 0);
    EXPECT_LE(s.velocity.y, 1.5707964f);
    ASSERT_TRUE(s.right.x == 1 || s.right.x == -1);
    EXPECT_EQ(s.right.y, 0);
    if (s.right.x < 0) ++mirrored;
  }
  EXPECT_GT(mirrored, kBlades / 4);
  EXPECT_LT(mirrored, kBlades * 3 / 4);
}

TEST_F(GrassTest, SwaysBetweenMinusAndPlusTheSwayAngleAboutItsFoot) {
  struct Case {
    float sway;
  } cases[] = {{0}, {3}, {12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sway);
    DS_GrassConstructor grass;
    grass.Sway() = c.sway;
    Sprite s;
    s.scale = 1;
    s.aspect = 2;
    SizeSprite(60, s);
    s.random = s.position.x = 250;
    float least = 0, most = 0;
    for (int i = 1; i <= 80; ++i) {
      grass.Advance(0.1f * static_cast<float>(i));  // the clock runs 0.1 … 8
      grass.MoveSprite(s);
      const float lean = Lean(s);
      least = std::min(least, lean);
      most = std::max(most, lean);
      EXPECT_LE(std::fabs(lean), c.sway + 1e-4f);
      EXPECT_FLOAT_EQ(s.up.y, 1);
      // The foot, the middle of the lower edge, stays where the blade stands.
      EXPECT_NEAR(s.position.x + s.up.x * s.halfHeight, 250, 1e-3);
    }
    EXPECT_NEAR(most, c.sway, c.sway * 0.01f + 1e-4f);
    EXPECT_NEAR(least, -c.sway, c.sway * 0.01f + 1e-4f);
  }
}

TEST_F(GrassTest, TheWaveTravelsOnePeriodPerPictureWidth) {
  grass_.Advance(0.1f);
  grass_.Advance(0.9f);  // clock 0.9
  auto leanAt = [&](float x) {
    Sprite s;
    s.scale = 1;
    s.aspect = 2;
    SizeSprite(60, s);
    s.random = s.position.x = x;
    s.velocity.y = 0.3f;
    grass_.MoveSprite(s);
    return Lean(s);
  };
  const float here = leanAt(100);
  ASSERT_GT(std::fabs(here), 0.5f) << "a lean to compare";
  struct Case {
    float offset;
    float factor;  // the lean there, as a multiple of the lean here
    float tolerance;
  } cases[] = {
      {1, 1, 0.02f},                    // neighbours sway nearly in step
      {kWidth, 1, 1e-3f},               // a full wave apart
      {kWidth / 2.0f, -1, 1e-3f},       // half a wave: the other way
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(leanAt(100 + c.offset), c.factor * here, c.tolerance) << "offset " << c.offset;
  }
}

}  // namespace
}  // namespace gd
