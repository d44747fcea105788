#include "sprites/SpriteClasses.h"

#include "runtime/Registries.h"
#include "sprites/Flow.h"

namespace gd {

// Each family of sprite classes registers its names in its own function,
// declared here and defined beside its classes.

void RegisterSpriteClasses() {
  RegisterFlowClasses();
}

}  // namespace gd
