// What each layer class answers about itself: whether it may look different
// from one frame to the next, whether its background covers the screen, and
// whether it draws the picture alone. Every registered layer class is in the
// table, so a new one states its answers here too.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "document/Utf.h"
#include "host/SceneClasses.h"
#include "layers/FakeLake2D.h"
#include "layers/FlameLight.h"
#include "layers/GlassBallLight.h"
#include "layers/MatrixCodeLight.h"
#include "layers/Underwater.h"
#include "layers/WaterRingLight.h"
#include "runtime/Registries.h"

namespace gd {
namespace {

template <class T>
std::unique_ptr<DS_2D_Light> Make() {
  return std::make_unique<T>();
}

TEST(LayerAnswers, EveryLayerClassAnswersForItself) {
  struct Case {
    std::u16string_view name;
    std::function<std::unique_ptr<DS_2D_Light>()> make;
    bool mayChange, coversScreen, backgroundIsPicture;
  } cases[] = {
      // Without a picture the plain layer covers nothing; with its camera off it never changes.
      {DS_2D_Light::kClassName, Make<DS_2D_Light>, false, false, true},
      {DS_FlameLight::kClassName, Make<DS_FlameLight>, true, false, false},
      {DS_GlassBallLight::kClassName, Make<DS_GlassBallLight>, true, false, false},
      {DS_MatrixCodeLight::kClassName, Make<DS_MatrixCodeLight>, true, false, false},
      {DS_WaterRingLight::kClassName, Make<DS_WaterRingLight>, true, false, false},
      {FakeLake2D::kClassName, Make<FakeLake2D>, true, false, false},
      {FakeUndervater::kClassName, Make<FakeUndervater>, true, false, false},
  };
  RegisterSceneClasses();
  std::set<std::string> registered, listed;
  for (const auto& entry : LayerRegistry().factories) registered.insert(ToUtf8(entry.first));
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    listed.insert(ToUtf8(c.name));
    const auto layer = c.make();
    EXPECT_EQ(layer->MayChange(), c.mayChange);
    EXPECT_EQ(layer->CoversScreen(), c.coversScreen);
    EXPECT_EQ(layer->BackgroundIsPicture(), c.backgroundIsPicture);
    // With its camera panning every layer may change.
    layer->Camera().Enabled().Set(1);
    EXPECT_TRUE(layer->MayChange());
  }
  EXPECT_EQ(listed, registered) << "every registered layer class is listed here";
}

}  // namespace
}  // namespace gd
