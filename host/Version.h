#pragma once
// The player's name and version, as the build recorded them.

#include <string_view>

namespace gd {

// "glimmerdeck 0.1.0", followed by the git description of the sources when
// they were built from a clone: "glimmerdeck 0.1.0 (22c8ca4-dirty)".
std::string_view VersionText();

}  // namespace gd
