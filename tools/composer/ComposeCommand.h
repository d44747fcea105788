#pragma once
// `glimmerdeck compose SCENE.json -o SCENE.kvr`: builds a scene document from
// its JSON description (see tools/composer/Composer.h) and writes it.

#include <filesystem>
#include <ostream>

namespace gd {

// Returns the process exit code: 0 when the document was written (a summary
// goes to out), 1 when the scene cannot be composed or written (the message
// goes to err). The document is written to a temporary file beside `output`
// and renamed over it when complete, so `output` is never left half written,
// and it is not touched at all when composing fails.
int RunCompose(const std::filesystem::path& json, const std::filesystem::path& output,
               std::ostream& out, std::ostream& err);

}  // namespace gd
