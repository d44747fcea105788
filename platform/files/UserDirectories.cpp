/*
 * Works out each base directory from the environment on every call, without caching it or creating
 * it on disk.
 */
#include "platform/files/UserDirectories.h"

#include <cstdlib>

namespace gd {

std::filesystem::path UserConfigHome() {
  // An empty or relative value such as "conf" falls through to HOME.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".config";
}

std::filesystem::path UserDataHome() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  // With HOME unset or empty this gives "./.local/share", relative to the working directory.
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
}

std::filesystem::path UserCacheHome() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".cache";
}

std::filesystem::path PlayerConfigDirectory(const std::filesystem::path& configHome) {
  // An empty configHome yields a relative path.
  return configHome / "Quillmere" / "Glimmerdeck Maker";
}

}  // namespace gd
