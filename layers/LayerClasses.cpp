#include "layers/LayerClasses.h"

#include "layers/FlameLight.h"
#include "layers/Underwater.h"
#include "runtime/Registries.h"

namespace gd {

void RegisterLayerClasses() {
  Register(LayerRegistry(), ds_string(DS_FlameLight::kClassName), FactoryFor<DS_FlameLight, DS_2D_Light>());
  Register(LayerRegistry(), ds_string(FakeUndervater::kClassName), FactoryFor<FakeUndervater, DS_2D_Light>());
}

}  // namespace gd
