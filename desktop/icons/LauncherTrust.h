#pragma once
// Trusting a launcher: a `.desktop` file on the desktop runs its command only
// once the user has marked it executable. When the user agrees to trust one,
// it gets the executable bit wherever it has the read bit (the owner always).

#include <filesystem>
#include <string>

namespace gd {

// Marks the launcher executable; an error to show, empty on success.
std::string TrustLauncher(const std::filesystem::path& launcher);

}  // namespace gd
