#pragma once
// Registers the stored class names of every scene library, once, before any
// document is read.

namespace gd {

void RegisterSceneClasses();

}  // namespace gd
