/*
 * Keeps one registry for each kind of stored class and binds the slide and layer names to their
 * factories; object descriptions get no entry here.
 */
#include "runtime/Registries.h"

#include "runtime/Layer.h"
#include "runtime/ObjectDescription.h"
#include "runtime/SlideContainer.h"

namespace gd {

ClassRegistry<DS_SlideContainer>& SlideRegistry() {
  // Built on the first call, so code registering during static initialisation finds it ready.
  static ClassRegistry<DS_SlideContainer> registry{"slide", {}};
  return registry;
}

ClassRegistry<DS_2D_Light>& LayerRegistry() {
  static ClassRegistry<DS_2D_Light> registry{"layer", {}};
  return registry;
}

ClassRegistry<DS_ABObj_Constructor>& ObjectRegistry() {
  static ClassRegistry<DS_ABObj_Constructor> registry{"object", {}};
  return registry;
}

void RegisterRuntimeClasses() {
  Register(LayerRegistry(), u"DS_2D_Light", FactoryFor<DS_2D_Light, DS_2D_Light>());
  Register(SlideRegistry(), u"DS_SlideContainer", FactoryFor<DS_SlideContainer, DS_SlideContainer>());
}

}  // namespace gd
