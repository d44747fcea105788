// Static objects, flowers and discharges: their stored parts version by
// version, the bounding box of a turned sprite, hit testing, the flower's
// sway about its foot, the discharge's random frames, and a turned static
// object on screen.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "document/Fields.h"
#include "document/Header.h"
#include "runtime/RenderContext.h"
#include "sprites/Discharge.h"
#include "sprites/Flower.h"
#include "sprites/SpriteArrayObj.h"
#include "sprites/StaticObject.h"
#include "tests/runtime/PlaybackFixture.h"
#include "tests/sprites/PictureGeometryFixture.h"
#include "tests/sprites/SpriteTestSupport.h"

namespace gd {
namespace {

using testing_sprites::Bytes;
using testing_sprites::ReadAs;
using testing_sprites::WriteObject;

constexpr float kDegrees = 3.1415927f / 180.0f;

// The bytes of a class header, as every stored part begins.
Bytes Header(std::u16string_view name, uint32_t version) {
  ArchiveWriter w;
  WriteHeader(w, name, version);
  return w.TakeBytes();
}

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// A sprite as a stream makes it: size from the picture's aspect (height ÷ width).
Sprite NewSprite(float aspect) {
  Sprite s;
  s.scale = 1;
  s.aspect = aspect;
  return s;
}

void SetPlacement(DS_StatObjConstructor& d, int32_t cx, int32_t cy) {
  d.Placement().CentreX().Store(cx);
  d.Placement().CentreY().Store(cy);
}

// Descriptions read the process-wide picture geometry when they are made, and
// some tests set it: each test gets it back as it was.
class StaticObjectStoreTest : public testing_sprites::PictureGeometryTest {};
class StaticObjectPlacementTest : public testing_sprites::PictureGeometryTest {};

// ---------------------------------------------------------------------------
// Stored parts

TEST_F(StaticObjectStoreTest, Version2WritesPlacementAndAngleBeforeTheSpritePart) {
  DS_StatObjConstructor d;
  d.Placement().Left().Store(681);
  d.Placement().Right().Store(731);
  d.Placement().Top().Store(203);
  d.Placement().Bottom().Store(268);
  SetPlacement(d, 706, 236);
  d.Angle().Store(15);
  d.Size().Set(65);
  d.FlipHorizontal().Set(1);
  d.SetName(u"Candle");

  const Bytes bytes = WriteObject(d);
  Bytes expected = Header(u"DS_StatObjConstructor", 2);
  ArchiveWriter fields;
  for (int32_t v : {681, 731, 203, 268, 706, 236, 15}) fields.WriteInt(v);
  Append(expected, fields.TakeBytes());
  Append(expected, Header(u"DS_BaseSpriteProp", 6));
  ASSERT_GE(bytes.size(), expected.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(expected.size())), expected);

  auto back = ReadAs<DS_StatObjConstructor>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Placement().Left().Value(), 681);
  EXPECT_EQ(back->Placement().Bottom().Value(), 268);
  EXPECT_EQ(back->Placement().CentreX().Value(), 706);
  EXPECT_EQ(back->Placement().CentreY().Value(), 236);
  EXPECT_EQ(back->Angle().Value(), 15u);
  EXPECT_EQ(back->Size().Value(), 65u);
  EXPECT_EQ(back->FlipHorizontal().Value(), 1);
  EXPECT_EQ(back->Name(), u"Candle");
  EXPECT_EQ(WriteObject(*back), bytes);
}

TEST_F(StaticObjectStoreTest, Version1KeepsTheFlipsInItsOwnPart) {
  // A version-1 static object followed by a version-4 sprite part, which
  // has no flips of its own: the flips read from the static part stay.
  DS_StatObjConstructor source;
  source.Size().Set(40);
  source.SheetFrames() = 11;
  source.SheetRate() = 12.5f;
  source.SheetAnimated() = true;
  Bytes bytes = Header(u"DS_StatObjConstructor", 1);
  ArchiveWriter own;
  for (int32_t v : {10, 50, 20, 60, 30, 40, 90, 1, 1}) own.WriteInt(v);  // placement, angle, flips
  Append(bytes, own.TakeBytes());
  ArchiveWriter sprite;
  WriteHeader(sprite, DS_BaseSpriteProp::kClassName, 4);
  FieldWriter f(sprite, 4);
  static_cast<DS_BaseSpriteProp&>(source).Fields(f);
  Append(bytes, sprite.TakeBytes());

  auto back = ReadAs<DS_StatObjConstructor>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Placement().CentreX().Value(), 30);
  EXPECT_EQ(back->Angle().Value(), 90u);
  EXPECT_EQ(back->FlipVertical().Value(), 1);
  EXPECT_EQ(back->FlipHorizontal().Value(), 1);
  EXPECT_EQ(back->SheetFrames(), 11);
  EXPECT_FLOAT_EQ(back->SheetRate(), 12.5f);
  // Written again, it is a version-2 object with the flips in the sprite part.
  auto again = ReadAs<DS_StatObjConstructor>(WriteObject(*back));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->FlipVertical().Value(), 1);
  EXPECT_EQ(again->FlipHorizontal().Value(), 1);
}

TEST_F(StaticObjectStoreTest, FlowerAndDischargeWrapTheStaticPart) {
  DS_FlowerConstructor flower;
  flower.Sway() = 4.25f;
  SetPlacement(flower, 300, 400);
  const Bytes flowerBytes = WriteObject(flower);
  Bytes expected = Header(u"DS_FlowerConstructor", 1);
  ArchiveWriter sway;
  sway.WriteFloat(4.25f);
  Append(expected, sway.TakeBytes());
  Append(expected, Header(u"DS_StatObjConstructor", 2));
  EXPECT_EQ(Bytes(flowerBytes.begin(), flowerBytes.begin() + static_cast<long>(expected.size())), expected);
  auto flowerBack = ReadAs<DS_FlowerConstructor>(flowerBytes);
  ASSERT_TRUE(flowerBack);
  EXPECT_FLOAT_EQ(flowerBack->Sway(), 4.25f);
  EXPECT_EQ(flowerBack->Placement().CentreY().Value(), 400);
  EXPECT_EQ(WriteObject(*flowerBack), flowerBytes);

  DS_DischargeConstructor discharge;
  discharge.SheetFrames() = 4;
  const Bytes dischargeBytes = WriteObject(discharge);
  Bytes head = Header(u"DS_DischargeConstructor", 1);
  Append(head, Header(u"DS_StatObjConstructor", 2));
  EXPECT_EQ(Bytes(dischargeBytes.begin(), dischargeBytes.begin() + static_cast<long>(head.size())), head);
  auto dischargeBack = ReadAs<DS_DischargeConstructor>(dischargeBytes);
  ASSERT_TRUE(dischargeBack);
  EXPECT_EQ(dischargeBack->SheetFrames(), 4);
  EXPECT_EQ(WriteObject(*dischargeBack), dischargeBytes);
}

TEST_F(StaticObjectStoreTest, DefaultsAndCopies) {
  Geometry().pictureWidth = 1024;
  Geometry().pictureHeight = 768;
  DS_FlowerConstructor flower;
  EXPECT_EQ(flower.Placement().CentreX().Value(), 512);
  EXPECT_EQ(flower.Placement().CentreY().Value(), 384);
  EXPECT_EQ(flower.Angle().Value(), 0u);
  EXPECT_FLOAT_EQ(flower.Sway(), 1.5f);

  flower.Sway() = 2;
  flower.Angle().Set(30);
  SetPlacement(flower, 7, 9);
  auto copy = flower.Clone();
  auto* typed = dynamic_cast<DS_FlowerConstructor*>(copy.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_FLOAT_EQ(typed->Sway(), 2);
  EXPECT_EQ(typed->Angle().Value(), 30u);
  EXPECT_EQ(typed->Placement().CentreX().Value(), 7);
  EXPECT_NE(dynamic_cast<DS_DischargeConstructor*>(DS_DischargeConstructor().Clone().get()),
            nullptr);
}

// ---------------------------------------------------------------------------
// Placement

TEST_F(StaticObjectPlacementTest, TheBoundingBoxFollowsTheTurnedSprite) {
  // A sprite of size 40 from a picture twice as tall as wide: 20 × 40 pixels.
  struct Case {
    uint32_t angle;
    int32_t left, right, top, bottom;
    D3DXVECTOR3 right_axis;
  } cases[] = {
      {0, 90, 110, 180, 220, {1, 0, 0}},
      {90, 80, 120, 190, 210, {0, -1, 0}},   // counter-clockwise: the extents swap
      {180, 90, 110, 180, 220, {-1, 0, 0}},
      {270, 80, 120, 190, 210, {0, 1, 0}},
      // 30°: x ± (10 cos 30 + 20 sin 30), y ± (20 cos 30 + 10 sin 30), truncated.
      {30, 81, 118, 177, 222, {0.8660254f, -0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    DS_StatObjConstructor d;
    SetPlacement(d, 100, 200);
    d.Size().Set(40);
    d.Angle().Set(c.angle);
    Sprite s = NewSprite(2);
    d.InitSprite(s);
    EXPECT_FLOAT_EQ(s.position.x, 100);
    EXPECT_FLOAT_EQ(s.position.y, 200);
    EXPECT_FLOAT_EQ(s.halfWidth, 10);
    EXPECT_FLOAT_EQ(s.halfHeight, 20);
    EXPECT_NEAR(s.right.x, c.right_axis.x, 1e-6);
    EXPECT_NEAR(s.right.y, c.right_axis.y, 1e-6);
    // The up axis is the right axis turned a quarter clockwise on screen.
    EXPECT_NEAR(s.up.x, -s.right.y, 1e-6);
    EXPECT_NEAR(s.up.y, s.right.x, 1e-6);
    EXPECT_EQ(d.Placement().Left().Value(), c.left);
    EXPECT_EQ(d.Placement().Right().Value(), c.right);
    EXPECT_EQ(d.Placement().Top().Value(), c.top);
    EXPECT_EQ(d.Placement().Bottom().Value(), c.bottom);
    const AreaRect area = d.GetArea();
    EXPECT_EQ(area.left, static_cast<float>(c.left));
    EXPECT_EQ(area.top, static_cast<float>(c.top));
    EXPECT_EQ(area.right, static_cast<float>(c.right));
    EXPECT_EQ(area.bottom, static_cast<float>(c.bottom));
  }
}

TEST_F(StaticObjectPlacementTest, HitTestMapsWindowPointsThroughTheFittedPicture) {
  // A 200 × 100 picture fitted into a back buffer twice the window's size,
  // at x 100…500 and y 50…250: window (x, y) is picture ((2x − 100) ÷ 2, (2y − 50) ÷ 2).
  SceneGeometry& g = Geometry();
  g.scaleX = 2;
  g.scaleY = 2;
  g.pictureWidth = 200;
  g.pictureHeight = 100;
  g.pictureQuad = EdgesQuad(100, 50, 500, 250);
  DS_StatObjConstructor d;
  d.Placement().Left().Store(40);
  d.Placement().Right().Store(60);
  d.Placement().Top().Store(20);
  d.Placement().Bottom().Store(30);
  struct Case {
    float x, y;
    bool hit;
  } cases[] = {
      {100, 50, true},   // picture (50, 25)
      {90, 45, true},    // (40, 20): the edges belong to the box
      {110, 55, true},   // (60, 30)
      {89, 50, false},   // (39, 25)
      {100, 56, false},  // (50, 31)
      {40, 25, false},   // (−10, 0)
  };
  for (const Case& c : cases) EXPECT_EQ(d.HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
  g = SceneGeometry{};
  EXPECT_FALSE(d.HitTest(100, 50)) << "no picture placed: nothing is hit";
}

TEST_F(StaticObjectPlacementTest, TheRuntimeObjectIsAnOutlineCandidateThatStaysPut) {
  DS_StatObjConstructor d;
  SetPlacement(d, 50, 60);
  d.Size().Set(20);
  auto object = d.CreateObject();
  auto& stream = dynamic_cast<DS_SpriteArrayObj&>(*object);
  EXPECT_TRUE(stream.Outline());
  ASSERT_EQ(stream.Sprites().size(), 1u);
  for (float t : {0.1f, 0.2f, 0.3f}) stream.Update(t);
  EXPECT_FLOAT_EQ(stream.Sprites()[0].position.x, 50);
  EXPECT_FLOAT_EQ(stream.Sprites()[0].position.y, 60);
  // The copy inside the object wrote the bounding box, not the description.
  auto& copy = static_cast<DS_StatObjConstructor&>(stream.Description());
  EXPECT_EQ(copy.Placement().Left().Value(), 40);
  EXPECT_EQ(d.Placement().Left().Value(), 0);
}

// ---------------------------------------------------------------------------
// Flower

TEST(FlowerMotionTest, LeansUpToTheSwayAngleAboutAFixedFoot) {
  struct Case {
    uint32_t angle;
    float sway;
  } cases[] = {{0, 1.5f}, {0, 10}, {90, 1.5f}, {45, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << ", sway " << c.sway);
    DS_FlowerConstructor d;
    SetPlacement(d, 200, 300);
    d.Size().Set(80);
    d.Angle().Set(c.angle);
    d.Sway() = c.sway;
    Sprite s = NewSprite(2);  // 40 × 80
    d.InitSprite(s);
    const D3DXVECTOR3 foot = s.position + s.up * s.halfHeight;
    const D3DXVECTOR3 rest = s.up;  // the upright axis before any sway
    float largest = 0;
    for (int i = 1; i <= 40; ++i) {
      d.Advance(0.1f * static_cast<float>(i));  // the clock follows play time at speed 50
      d.MoveSprite(s);
      const D3DXVECTOR3 now = s.position + s.up * s.halfHeight;
      EXPECT_NEAR(now.x, foot.x, 1e-3) << "clock " << d.Clock();
      EXPECT_NEAR(now.y, foot.y, 1e-3) << "clock " << d.Clock();
      // The lean: the angle between the rest axis and the swayed one.
      const float cross = rest.x * s.up.y - rest.y * s.up.x;
      const float dot = rest.x * s.up.x + rest.y * s.up.y;
      const float lean = std::atan2(cross, dot) / kDegrees;
      EXPECT_NEAR(std::fabs(lean), std::fabs(std::sin(d.Clock()) * c.sway), 1e-3) << "clock " << d.Clock();
      largest = std::max(largest, std::fabs(lean));
    }
    EXPECT_NEAR(largest, c.sway, c.sway * 0.01f) << "the clock passes π/2, the fullest lean";
  }
}

TEST(FlowerMotionTest, AtClockZeroTheFlowerStandsUpright) {
  DS_FlowerConstructor d;
  SetPlacement(d, 10, 20);
  d.Size().Set(40);
  Sprite s = NewSprite(1);
  d.InitSprite(s);
  d.MoveSprite(s);  // clock 0: sin 0 = 0
  EXPECT_NEAR(s.up.x, 0, 1e-6);
  EXPECT_FLOAT_EQ(s.up.y, 1);
  EXPECT_FLOAT_EQ(s.position.x, 10);
  EXPECT_FLOAT_EQ(s.position.y, 20);
}

// ---------------------------------------------------------------------------
// Discharge

TEST(DischargeFramesTest, EveryStepJumpsToAnotherFrame) {
  std::srand(7);
  DS_DischargeConstructor d;
  d.SheetFrames() = 2;
  int32_t frame = 0;
  for (int i = 0; i < 20; ++i) {
    const int32_t next = d.NextFrame(frame);
    EXPECT_EQ(next, 1 - frame) << "two frames alternate";
    frame = next;
  }
  d.SheetFrames() = 5;
  std::set<int32_t> seen;
  for (int i = 0; i < 200; ++i) {
    const int32_t next = d.NextFrame(frame);
    EXPECT_NE(next, frame);
    EXPECT_GE(next, 0);
    EXPECT_LT(next, 5);
    seen.insert(next);
    frame = next;
  }
  EXPECT_EQ(seen.size(), 5u);
}

TEST(DischargeFramesTest, ASheetWithoutAnotherFrameKeepsFrameZero) {
  for (int32_t frames : {1, 0, -3}) {
    DS_DischargeConstructor d;
    d.SheetFrames() = frames;
    EXPECT_EQ(d.NextFrame(0), 0) << frames << " frames";
  }
}

// ---------------------------------------------------------------------------
// On screen

// An 8 × 8 BMP whose left half is red and right half blue.
std::vector<uint8_t> RedLeftBlueRight() {
  std::vector<uint8_t> bmp = MakeBmp(8, 8, 0xFF0000);
  for (int y = 0; y < 8; ++y)
    for (int x = 4; x < 8; ++x) {
      uint8_t* p = &bmp[54 + static_cast<size_t>(y) * 24 + static_cast<size_t>(x) * 3];
      p[0] = 0xFF, p[1] = 0, p[2] = 0;  // stored blue, green, red
    }
  return bmp;
}

class StaticObjectDrawTest : public PlaybackTest {};

TEST_F(StaticObjectDrawTest, TheAngleTurnsThePictureCounterClockwise) {
  // A 16-pixel static object at (16, 24) over a grey 64 × 48 picture.
  struct Case {
    uint32_t angle;
    D3DCOLOR left, right, top, bottom;  // 0 where the colour is not checked
  } cases[] = {
      {0, 0xFFFF0000, 0xFF0000FF, 0, 0},
      {90, 0, 0, 0xFF0000FF, 0xFFFF0000},  // the picture's right side points up
      {270, 0, 0, 0xFFFF0000, 0xFF0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    SceneDocument doc = EmptyDocument();
    auto slide = Slide(doc, 0x404040, 64, 48, 0, 100, 1);
    const FileKey key{u"halves.bmp", 50};
    EmbeddedFile file;
    file.name = key.path;
    file.data = RedLeftBlueRight();
    doc.manager->Pictures()[key].push_back(file);
    auto d = std::make_unique<DS_StatObjConstructor>();
    SetPlacement(*d, 16, 24);
    d->Size().Set(16);
    d->Angle().Set(c.angle);
    d->Picture().Store(key);
    slide->Descriptions().push_back(std::move(d));
    doc.root->Slides().push_back(slide);
    Play(std::move(doc), Stretch);
    const auto pixels = Frame(0.5);
    auto rgb = [](D3DCOLOR colour) { return colour & 0xFFFFFF; };
    if (c.left) {
      EXPECT_EQ(rgb(At(pixels, 11, 24)), rgb(c.left)) << "left";
    }
    if (c.right) {
      EXPECT_EQ(rgb(At(pixels, 21, 24)), rgb(c.right)) << "right";
    }
    if (c.top) {
      EXPECT_EQ(rgb(At(pixels, 16, 19)), rgb(c.top)) << "top";
    }
    if (c.bottom) {
      EXPECT_EQ(rgb(At(pixels, 16, 29)), rgb(c.bottom)) << "bottom";
    }
    EXPECT_EQ(rgb(At(pixels, 40, 24)), 0x404040u) << "the background beside it";
  }
}

}  // namespace
}  // namespace gd
