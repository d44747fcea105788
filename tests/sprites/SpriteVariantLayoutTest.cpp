// Stored parts of the sparkle, god-ray, fog, lightning, fish, bird and ghost
// descriptions: their own fields come first and are followed by their base's
// part, they read back through the object registry into the same class and
// bytes, copies keep them, each class starts with its own defaults, and the
// composer builds them from JSON.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/SceneDocument.h"
#include "sprites/Bird.h"
#include "sprites/Fish.h"
#include "sprites/Fog.h"
#include "sprites/Ghost.h"
#include "sprites/GodRay.h"
#include "sprites/Lightning.h"
#include "sprites/Sparkle.h"
#include "tests/sprites/SpriteTestSupport.h"
#include "tools/composer/Composer.h"

namespace gd {
namespace {

using testing_sprites::Bytes;
using testing_sprites::ReadObject;
using testing_sprites::WriteObject;

// One row of the table behind the layout test: make builds a description, and ownPart writes,
// through a separate ArchiveWriter, the bytes its stored form has to begin with. The expected
// bytes are spelled out by hand, so a writer and a reader that changed in the same way would still
// be caught.
struct LayoutCase {
  std::string name;
  std::function<std::unique_ptr<DS_BaseSpriteProp>()> make;  // own fields off their defaults
  std::function<void(ArchiveWriter&)> ownPart;               // what must open the stored bytes
};

// The rows come in three shapes. Sparkle and lightning have no fields of their own, so their
// header is followed directly by the base header. God ray, fog and fish put their fields between
// the two headers. Bird and ghost hold a whole fish part, header included, before the base part. A
// new field or a raised version number in one of these classes needs its row changed too.
std::vector<LayoutCase> LayoutCases() {
  return {
      {"sparkle", [] { return std::make_unique<DS_SparkleConstructor>(); },
       [](ArchiveWriter& w) {
         WriteHeader(w, u"DS_SparkleConstructor", 1);
         WriteHeader(w, u"DS_BaseSpriteProp", 6);
       }},
      {"god ray",
       [] {
         auto d = std::make_unique<DS_GodRayConstructor>();
         d->Tilt().Set(123);
         return d;
       },
       [](ArchiveWriter& w) {
         WriteHeader(w, u"DS_GodRayConstructor", 1);
         w.WriteInt(123);
         WriteHeader(w, u"DS_BaseSpriteProp", 6);
       }},
      {"fog",
       [] {
         auto d = std::make_unique<DS_FogConstructor>();
         // The two drifts differ, so writing them in the wrong order would show. Both values are
         // exact in binary.
         d->DriftX() = 12.5f;
         d->DriftY() = -3.25f;
         return d;
       },
       [](ArchiveWriter& w) {
         WriteHeader(w, u"DS_FogConstructor", 1);
         w.WriteFloat(12.5f);
         w.WriteFloat(-3.25f);
         WriteHeader(w, u"DS_BaseSpriteProp", 6);
       }},
      {"lightning", [] { return std::make_unique<DS_LightingConstructor>(); },
       [](ArchiveWriter& w) {
         WriteHeader(w, u"DS_LightingConstructor", 1);
         WriteHeader(w, u"DS_BaseSpriteProp", 6);
       }},
      {"fish",
       [] {
         auto d = std::make_unique<DS_FishConstructor>();
         d->SpeedX() = 7.5f;
         d->SpeedY() = 2.0f;
         return d;
       },
       [](ArchiveWriter& w) {
         WriteHeader(w, u"DS_FishConstructor", 1);
         w.WriteFloat(7.5f);
         w.WriteFloat(2.0f);
         WriteHeader(w, u"DS_BaseSpriteProp", 6);
       }},
      {"bird",
       [] {
         auto d = std::make_unique<DS_BirdConstructor>();
         d->SpeedX() = 120.0f;
         return d;
       },
       [](ArchiveWriter& w) {
         WriteHeader(w, u"DS_BirdConstructor", 1);
         // Bird stores no fields of its own: its header is followed at once by the fish header,
         // and the speeds belong to that inner part.
         WriteHeader(w, u"DS_FishConstructor", 1);
         w.WriteFloat(120.0f);
         // SpeedY was not set by make, so this is the fish default of 50.
         w.WriteFloat(50.0f);
         WriteHeader(w, u"DS_BaseSpriteProp", 6);
       }},
      {"ghost",
       [] {
         auto d = std::make_unique<DS_GhostConstructor>();
         d->SpeedY() = 9.0f;
         return d;
       },
       [](ArchiveWriter& w) {
         WriteHeader(w, u"DS_GhostConstructor", 1);
         WriteHeader(w, u"DS_FishConstructor", 1);
         // The untouched SpeedX is 50 here, not the 80 a plain fish starts with, because ghost has
         // its own default.
         w.WriteFloat(50.0f);
         w.WriteFloat(9.0f);
         WriteHeader(w, u"DS_BaseSpriteProp", 6);
       }},
  };
}

// Works in two stages. The opening bytes are compared with the hand-written ones, up to and
// including the base part's header. The rest, which holds the base fields, is covered by reading
// the object back, writing it again and comparing the complete byte strings.
TEST(SpriteVariantLayoutTest, OwnFieldsPrecedeTheBasePartAndReadBackThroughTheRegistry) {
  for (const LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.name);
    auto description = c.make();
    // Base fields off their defaults too, so that a variant which lost its
    // base part on the way would show.
    description->Count().Set(17);
    description->Colour().Set(0x00123456);
    description->ScaleMax() = 2.5f;
    const Bytes bytes = WriteObject(*description);

    ArchiveWriter expected;
    c.ownPart(expected);
    // Must stop the test on failure: the range below takes expected.Bytes().size() bytes from the
    // start and would run past the end of a shorter result.
    ASSERT_GE(bytes.size(), expected.Bytes().size());
    EXPECT_EQ(
        Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(expected.Bytes().size())),
        expected.Bytes());

    auto read = ReadObject(bytes);
    ASSERT_NE(read, nullptr);
    // Compares the exact dynamic class. A dynamic_cast to a base type would also accept a derived
    // class and so prove less.
    EXPECT_EQ(typeid(*read), typeid(*description));
    EXPECT_EQ(WriteObject(*read), bytes) << "read and written again";
    // Clone is judged by its stored bytes, so a field that is stored but not copied shows up here
    // as long as it is off its default.
    EXPECT_EQ(WriteObject(*description->Clone()), bytes) << "a copy stores the same";
  }
}

TEST(SpriteVariantLayoutTest, EachClassStartsWithItsOwnDefaults) {
  const DS_SparkleConstructor sparkle;
  EXPECT_TRUE(sparkle.AreaFlag());
  EXPECT_EQ(sparkle.Blend().Value(), 0);

  const DS_GodRayConstructor ray;
  EXPECT_EQ(ray.Tilt().Value(), 80u);
  EXPECT_FALSE(ray.AreaFlag());

  const DS_FogConstructor fog;
  EXPECT_EQ(fog.DriftX(), 40.0f);
  EXPECT_EQ(fog.DriftY(), 40.0f);
  EXPECT_EQ(fog.PhaseMin(), 0.2f);
  EXPECT_EQ(fog.PhaseMax(), 1.0f);
  // 255 - 2.55 x 50 is 127.5, and the fraction is dropped.
  EXPECT_EQ(fog.Opacity(), 127) << "transparency 50 must reach the opacity byte";

  const DS_LightingConstructor lightning;
  EXPECT_EQ(lightning.Blend().Value(), 1);
  EXPECT_TRUE(lightning.AreaFlag());
  EXPECT_EQ(lightning.Opacity(), 255);

  const DS_FishConstructor fish;
  EXPECT_EQ(fish.SpeedX(), 80.0f);
  EXPECT_EQ(fish.SpeedY(), 50.0f);
  const DS_BirdConstructor bird;
  EXPECT_EQ(bird.SpeedX(), 80.0f);
  EXPECT_EQ(bird.SpeedY(), 50.0f);

  // Ghost is stored around a fish part but does not keep the fish's SpeedX of 80. Equal scale
  // limits of 1 leave no spread in size.
  const DS_GhostConstructor ghost;
  EXPECT_EQ(ghost.TwinkleRate(), 0.66f);
  EXPECT_EQ(ghost.Opacity(), 127);
  EXPECT_EQ(ghost.ScaleMin(), 1.0f);
  EXPECT_EQ(ghost.ScaleMax(), 1.0f);
  EXPECT_EQ(ghost.SpeedX(), 50.0f);
  EXPECT_EQ(ghost.SpeedY(), 50.0f);
}

TEST(SpriteVariantLayoutTest, FlagsAndOwnFieldsSurviveAReadAndACopy) {
  // The area flag is stored: a sparkle whose flag was cleared stays cleared.
  DS_SparkleConstructor sparkle;
  // The constructor sets this flag, so only a false that really comes from the stored bytes can
  // replace it in the object read back.
  sparkle.SetAreaFlag(false);
  auto read = ReadObject(WriteObject(sparkle));
  auto* sparkleRead = dynamic_cast<DS_SparkleConstructor*>(read.get());
  ASSERT_NE(sparkleRead, nullptr);
  EXPECT_FALSE(sparkleRead->AreaFlag());
  EXPECT_FALSE(sparkleRead->Clone()->AreaFlag());

  DS_GhostConstructor ghost;
  ghost.SpeedX() = 3;
  ghost.TwinkleRate() = 0.25f;
  const auto copy = ghost.Clone();
  // A cast to a reference throws std::bad_cast if Clone returned another class, so the test fails
  // without a null check. The reference points into copy, which has to outlive it.
  const auto& ghostCopy = dynamic_cast<const DS_GhostConstructor&>(*copy);
  EXPECT_EQ(ghostCopy.SpeedX(), 3.0f);
  EXPECT_EQ(ghostCopy.TwinkleRate(), 0.25f);
}

// Each JSON entry sets only a few fields. The checks therefore cover both the values given and the
// class defaults left in place for the rest.
TEST(SpriteVariantLayoutTest, TheComposerBuildsEveryClassFromItsFieldNames) {
  RegisterSceneClasses();
  const nlohmann::json scene = nlohmann::json::parse(R"({"slides": [{"objects": [
      {"class": "DS_SparkleConstructor", "name": "Stars", "count": 40},
      {"class": "DS_GodRayConstructor", "tilt": 60},
      {"class": "DS_FogConstructor", "driftX": 5, "driftY": 6, "transparency": 70},
      {"class": "DS_LightingConstructor", "size": 200},
      {"class": "DS_FishConstructor", "speedX": 20},
      {"class": "DS_BirdConstructor", "speedY": 15},
      {"class": "DS_GhostConstructor", "twinkleRate": 0.5}
  ]}]})");
  const SceneDocument composed = Compose(scene, std::filesystem::temp_directory_path());
  // The checks run on a document that was written and loaded again, so they cover the stored form
  // as well as what the composer built in memory.
  const SceneDocument doc = LoadDocument(WriteDocument(composed));
  const auto& objects = doc.root->Slides()[0]->Descriptions();
  // Stops here on a wrong count, since the lines below index up to 6. Objects are expected in the
  // order of the JSON list.
  ASSERT_EQ(objects.size(), 7u);

  const auto& stars = dynamic_cast<const DS_SparkleConstructor&>(*objects[0]);
  EXPECT_EQ(stars.Name(), u"Stars");
  EXPECT_EQ(stars.Count().Value(), 40u);
  EXPECT_EQ(dynamic_cast<const DS_GodRayConstructor&>(*objects[1]).Tilt().Value(), 60u);
  const auto& fog = dynamic_cast<const DS_FogConstructor&>(*objects[2]);
  EXPECT_EQ(fog.DriftX(), 5.0f);
  EXPECT_EQ(fog.DriftY(), 6.0f);
  // 2.55 x 70 is 178.5, which leaves 76.5, cut to 76.
  EXPECT_EQ(fog.Opacity(), 76) << "255 - 2.55 x 70";
  const auto& lightning = dynamic_cast<const DS_LightingConstructor&>(*objects[3]);
  EXPECT_EQ(lightning.Size().Value(), 200u);
  EXPECT_EQ(lightning.Blend().Value(), 1) << "the default of its class";
  EXPECT_EQ(dynamic_cast<const DS_FishConstructor&>(*objects[4]).SpeedX(), 20.0f);
  const auto& bird = dynamic_cast<const DS_BirdConstructor&>(*objects[5]);
  // Only speedY was given, so speedX keeps the default of 80.
  EXPECT_EQ(bird.SpeedX(), 80.0f);
  EXPECT_EQ(bird.SpeedY(), 15.0f);
  const auto& ghost = dynamic_cast<const DS_GhostConstructor&>(*objects[6]);
  EXPECT_EQ(ghost.TwinkleRate(), 0.5f);
  EXPECT_EQ(ghost.SpeedX(), 50.0f);
}

}  // namespace
}  // namespace gd
