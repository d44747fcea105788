#pragma once
// Writing a file so that readers see either the old contents or the new ones,
// never half of them: the bytes go to a new temporary file beside the target,
// are flushed to disk, and the temporary file is renamed over the target
// (Qt's QSaveFile does the work).

#include <filesystem>
#include <string_view>

namespace gd {

// Throws std::system_error naming the file when anything fails; the
// temporary file is removed then and the target is left as it was.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// For the user's settings and state files: creates the file's folder when it
// is missing, then writes atomically; false when either fails.
bool WriteUserFile(const std::filesystem::path& path, std::string_view bytes) noexcept;

}  // namespace gd
