#pragma once
// The scene composer: builds a whole scene document from a JSON description,
//
//   {"slides": [{"name": "Night", "show": 10,
//                "layer": {"class": "DS_2D_Light", "picture": {"file": "night.jpg"}}}],
//    "tracks": [{"name": "Rain", "file": "sounds/rain.ogg"}]}
//
// Every key is the name of a stored field (see JsonFieldReader for the rules),
// so every registered class can be composed without code of its own. Named
// files are read and embedded: pictures in the resource manager, sound
// tracks in the tracks themselves. The result writes with WriteDocument.

#include <filesystem>

#include <nlohmann/json.hpp>

#include "runtime/SceneDocument.h"
#include "tools/composer/ComposeError.h"

namespace gd {

// Composes the scene; relative file paths start at `baseDirectory`. Binds the
// runtime's class names first; classes of other libraries must be registered
// by the caller. Throws ComposeError naming the first problem.
SceneDocument Compose(const nlohmann::json& scene, const std::filesystem::path& baseDirectory);

// Reads a JSON file and composes it; relative file paths start at the
// file's directory. Every error message starts with the file's path; a file
// that cannot be read or parsed is a ComposeError too.
SceneDocument ComposeFile(const std::filesystem::path& json);

}  // namespace gd
