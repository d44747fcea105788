#pragma once
// Desktop entries: the `.desktop` launchers a desktop folder may hold. Reads
// what the icon view shows of the [Desktop Entry] group: its label, icon and
// kind. Running an application entry is left to GIO (see Launcher.h).

#include <filesystem>
#include <optional>
#include <string>

namespace gd {

struct DesktopEntry {
  std::string type;  // "Application", "Link", "Directory"
  std::string name;
  std::string icon;
  std::string url;      // what a Link entry opens
  bool hidden = false;  // Hidden=true: the entry counts as deleted
};

// The [Desktop Entry] group of `file`; nullopt when the file cannot be read,
// is not a valid key file or has no such group. `locale` (e.g. "de_DE") picks
// Name[de_DE] or Name[de]; empty takes the plain Name.
std::optional<DesktopEntry> ReadDesktopEntry(const std::filesystem::path& file, const std::string& locale = {});

// A launcher runs only when the user trusts it, shown by its executable bit.
bool IsTrustedLauncher(const std::filesystem::path& file);

}  // namespace gd
