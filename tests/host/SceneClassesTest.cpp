// Every stored class name a scene document can hold is bound, each in the one
// registry its position in the document reads from, and nowhere else.
#include <gtest/gtest.h>

#include <string>

#include "document/Utf.h"
#include "host/SceneClasses.h"
#include "runtime/Layer.h"
#include "runtime/ObjectDescription.h"
#include "runtime/Registries.h"
#include "runtime/SlideContainer.h"

namespace gd {
namespace {

enum class Kind { Slide, Layer, Object };

struct StoredName {
  const char16_t* name;
  Kind kind;
};

constexpr StoredName kStoredNames[] = {
    {u"DS_2D_Light", Kind::Layer},
    {u"DS_FlameLight", Kind::Layer},
    {u"DS_GlassBallLight", Kind::Layer},
    {u"DS_MatrixCodeLight", Kind::Layer},
    {u"DS_SlideContainer", Kind::Slide},
    {u"FakeUndervater", Kind::Layer},
    {u"FakeLake2D", Kind::Layer},
    {u"DS_WaterRingLight", Kind::Layer},
    {u"DS_GodRayConstructor", Kind::Object},
    {u"DS_SparkleConstructor", Kind::Object},
    {u"DS_FlowConstructor", Kind::Object},
    {u"DS_FishConstructor", Kind::Object},
    {u"DS_GhostConstructor", Kind::Object},
    {u"DS_FogConstructor", Kind::Object},
    {u"DS_LightingConstructor", Kind::Object},
    {u"DS_GrassConstructor", Kind::Object},
    {u"DS_RainConstructor", Kind::Object},
    {u"DS_StatObjConstructor", Kind::Object},
    {u"DS_FlowerConstructor", Kind::Object},
    {u"DS_BirdConstructor", Kind::Object},
    {u"DS_DischargeConstructor", Kind::Object},
    {u"DS_ButterflyConstructor", Kind::Object},
    {u"DS_ClockConstructor", Kind::Object},
    {u"DS_BackgroundCopy", Kind::Object},
    {u"DS_WavesFX", Kind::Object},
    {u"DS_LightFX", Kind::Object},
    {u"DS_PatternBrush", Kind::Object},
    {u"DS_PatternBrushC", Kind::Object},
    {u"DS_WaterFX", Kind::Object},
    {u"DS_MoveFX", Kind::Object},
    {u"DS_3D_in_2D_array_Constructor", Kind::Object},
};

class SceneClassesTest : public ::testing::TestWithParam<StoredName> {
 protected:
  static void SetUpTestSuite() { RegisterSceneClasses(); }
};

TEST_P(SceneClassesTest, IsBoundInItsOwnRegistryOnly) {
  const ds_string name = GetParam().name;
  const Kind kind = GetParam().kind;
  EXPECT_EQ(SlideRegistry().factories.count(name), kind == Kind::Slide ? 1U : 0U);
  EXPECT_EQ(LayerRegistry().factories.count(name), kind == Kind::Layer ? 1U : 0U);
  EXPECT_EQ(ObjectRegistry().factories.count(name), kind == Kind::Object ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(StoredNames, SceneClassesTest, ::testing::ValuesIn(kStoredNames),
                         [](const auto& info) { return ToUtf8(info.param.name); });

// Intermediate bases and classes read only inside their owners are never
// dispatched by name, so a document that names one in a dispatched position
// is refused.
TEST(SceneClassesOnly, NothingBeyondTheStoredNamesIsBound) {
  RegisterSceneClasses();
  const size_t bound =
      SlideRegistry().factories.size() + LayerRegistry().factories.size() + ObjectRegistry().factories.size();
  EXPECT_EQ(bound, std::size(kStoredNames));
}

}  // namespace
}  // namespace gd
