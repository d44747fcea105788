#pragma once
// Binds the stored class names of this library's classes to their factories
// in the registries. Safe to call again.

namespace gd {

void RegisterLayerClasses();

}  // namespace gd
