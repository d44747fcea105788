#pragma once
// `glimmerdeck inspect FILE`: prints the tree of a scene document as stored:
// classes with their versions, field values, lists and embedded files.

#include <filesystem>
#include <ostream>

namespace gd {

// Returns the process exit code: 0 when the whole document was read, 1 when
// it cannot be loaded (the message goes to err).
int InspectDocument(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

}  // namespace gd
