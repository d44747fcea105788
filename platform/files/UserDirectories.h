#pragma once
// Where the player keeps the user's files: the XDG configuration directory
// and, inside it, the folder of the player's own settings and state; the XDG
// data directory, for the scenes the user chose; the XDG cache directory, for
// the scenes' previews.

#include <filesystem>

namespace gd {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path UserConfigHome();

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path UserDataHome();

// $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
std::filesystem::path UserCacheHome();

// The player's folder under a configuration directory: "Quillmere/Glimmerdeck Maker".
std::filesystem::path PlayerConfigDirectory(const std::filesystem::path& configHome);

}  // namespace gd
