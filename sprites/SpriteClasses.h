#pragma once
// Binds the stored class name of every sprite description to its factory in
// the object registry. Safe to call again.

namespace gd {

void RegisterSpriteClasses();

}  // namespace gd
