#pragma once
// A small scene document with every 3D object class: butterflies whose body
// mesh and picture travel in the document, a clock, and falling leaves
// carrying their own mesh and texture. The fuzzer's seed corpus starts from it.

#include "runtime/SceneDocument.h"

namespace gd {

SceneDocument MakeObjects3dDocument();

}  // namespace gd
