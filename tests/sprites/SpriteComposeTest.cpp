// Sprite objects in scene descriptions: composed from JSON by their field
// names, written into a document, read back, and printed by the tracer that
// `inspect` uses.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "document/Tracer.h"
#include "runtime/SceneDocument.h"
#include "sprites/Flow.h"
#include "tools/composer/ComposeError.h"
#include "tools/composer/Composer.h"

namespace gd {
namespace {

using nlohmann::json;

// Two sprite objects in one slide. Rain sets most of its own fields and leaves the minimum scale
// out, so a default can be checked as well; flow sets only an orientation and its sheet fields.
// The tests below index the objects in this order: rain is 0, flow is 1.
const json kRainScene = json::parse(R"({
  "slides": [{
    "name": "Storm",
    "objects": [
      {"class": "DS_RainConstructor", "name": "Rain", "count": 20, "size": 100, "transparency": 41,
       "blend": 1, "colour": 255, "twinkleRate": 9.9, "speed": 14, "angle": 273, "sideways": 20,
       "travelSpeed": 1999.999, "leftFraction": 0.25,
       "picture": {"library": "brindle.dll", "id": 17}},
      {"class": "DS_FlowConstructor", "orientation": 2, "sheetAnimated": true, "sheetFrames": 10,
       "sheetRate": 100}
    ]
  }]
})");

TEST(SpriteComposeTest, RainAndFlowComposeByFieldNameAndReadBack) {
  SceneDocument composed = Compose(kRainScene, ".");
  const auto bytes = WriteDocument(composed);
  SceneDocument loaded = LoadDocument(bytes);
  // A reference into `loaded`, which must outlive every pointer taken from the list below.
  auto& objects = loaded.root->Slides().front()->Descriptions();
  ASSERT_EQ(objects.size(), 2u);
  auto* rain = dynamic_cast<DS_RainConstructor*>(objects[0].get());
  ASSERT_NE(rain, nullptr);
  EXPECT_EQ(rain->Name(), u"Rain");
  EXPECT_EQ(rain->Count().Value(), 20u);
  // Transparency is a percentage taken off 255: 255 − 41 × 2.55 = 150.45, cut to 150.
  EXPECT_EQ(rain->Opacity(), 150);
  EXPECT_EQ(rain->Speed().Value(), 14u);
  EXPECT_EQ(rain->Angle().Value(), 273u);
  EXPECT_FLOAT_EQ(rain->Sideways().Converted(), 60.0f);
  EXPECT_FLOAT_EQ(rain->TravelSpeed(), 1999.999f);
  EXPECT_FLOAT_EQ(rain->Fractions().left, 0.25f);
  // The scene gives no minimum scale, so this value comes from the rain constructor and must
  // survive the write and the read.
  EXPECT_FLOAT_EQ(rain->ScaleMin(), 0.5f) << "rain's own default";
  EXPECT_EQ(rain->Picture().Key(), (FileKey{u"brindle.dll", 17}));
  auto* flow = dynamic_cast<DS_FlowConstructor*>(objects[1].get());
  ASSERT_NE(flow, nullptr);
  // Rules out a flow that is merely a kind of rain, which the cast above would not reveal.
  EXPECT_EQ(dynamic_cast<DS_RainConstructor*>(flow), nullptr);
  EXPECT_EQ(flow->Orientation().Value(), 2);
  EXPECT_TRUE(flow->SheetAnimated());
  EXPECT_EQ(flow->SheetFrames(), 10);
}

TEST(SpriteComposeTest, AMisspeltSpriteFieldIsAnError) {
  json scene = kRainScene;
  // Works on a copy, since the scene is shared by the tests. The stray key is added beside the
  // correct `sheetRate`, so the unknown name is the only thing wrong.
  scene["slides"][0]["objects"][1]["sheetRat"] = 5;
  try {
    Compose(scene, ".");
    // Reached only if nothing was thrown; FAIL also leaves the test here.
    FAIL() << "composed";
  } catch (const ComposeError& error) {
    EXPECT_NE(std::string(error.what()).find("sheetRat"), std::string::npos) << error.what();
  }
}

TEST(SpriteComposeTest, TheTracerPrintsEverySpriteSection) {
  const auto bytes = WriteDocument(Compose(kRainScene, "."));
  std::ostringstream tree;
  TextTracer tracer(tree);
  LoadDocument(bytes, &tracer);
  const std::string text = tree.str();
  // The stored class names, the sections nested inside them, and one field from each of the two
  // objects.
  for (const char* expected : {"DS_RainConstructor", "DS_FlowConstructor", "DS_BaseSpriteProp",
                               "DS_ViewObjCtrl", "DS_ABObj_Constructor", "travelSpeed", "sheetRate"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  }
}

}  // namespace
}  // namespace gd
