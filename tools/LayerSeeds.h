#pragma once
// Small documents of one slide each, one for every layer variant with its
// own fields off their defaults, that start the document fuzzer's corpus.

#include <string>
#include <utility>
#include <vector>

#include "runtime/SceneDocument.h"

namespace gd {

// (file name, document) for each layer variant.
std::vector<std::pair<std::string, SceneDocument>> LayerSeedDocuments();

}  // namespace gd
