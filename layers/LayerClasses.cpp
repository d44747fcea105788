/*
 * Fills the layer registry so that a layer can be made from its stored class name. Each entry
 * pairs a class's own kClassName with a factory for that class, with DS_2D_Light as the base.
 * Changing a kClassName changes the key that stored documents are looked up by.
 */
#include "layers/LayerClasses.h"

#include "layers/FakeLake2D.h"
#include "layers/FlameLight.h"
#include "layers/GlassBallLight.h"
#include "layers/MatrixCodeLight.h"
#include "layers/Underwater.h"
#include "layers/WaterRingLight.h"
#include "runtime/Layer.h"
#include "runtime/Registries.h"

namespace gd {

void RegisterLayerClasses() {
  Register(LayerRegistry(), ds_string(DS_MatrixCodeLight::kClassName), FactoryFor<DS_MatrixCodeLight, DS_2D_Light>());
  Register(LayerRegistry(), ds_string(DS_WaterRingLight::kClassName), FactoryFor<DS_WaterRingLight, DS_2D_Light>());
  Register(LayerRegistry(), ds_string(FakeLake2D::kClassName), FactoryFor<FakeLake2D, DS_2D_Light>());
  Register(LayerRegistry(), ds_string(DS_GlassBallLight::kClassName), FactoryFor<DS_GlassBallLight, DS_2D_Light>());
  Register(LayerRegistry(), ds_string(DS_FlameLight::kClassName), FactoryFor<DS_FlameLight, DS_2D_Light>());
  Register(LayerRegistry(), ds_string(FakeUndervater::kClassName), FactoryFor<FakeUndervater, DS_2D_Light>());
}

}  // namespace gd
