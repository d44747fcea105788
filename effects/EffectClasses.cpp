#include "effects/EffectClasses.h"

#include "runtime/Registries.h"

namespace gd {

void RegisterEffectClasses() {}

}  // namespace gd
