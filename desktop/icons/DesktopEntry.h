#pragma once
// Desktop entries: the `.desktop` launchers a desktop folder may hold. Reads
// the [Desktop Entry] group and turns its Exec line into an argument list, as
// the desktop entry format describes it: quoting and escapes resolved, field
// codes replaced. Nothing here ever goes through a shell.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gd {

struct DesktopEntry {
  std::string type;  // "Application", "Link", "Directory"
  std::string name;
  std::string icon;
  std::string exec;
  std::string url;
  std::string path;  // working directory
  bool terminal = false;
  bool hidden = false;  // Hidden=true: the entry counts as deleted
};

// The [Desktop Entry] group of `file`; nullopt when the file cannot be read or
// has no such group. `locale` (e.g. "de_DE") picks Name[de_DE] or Name[de].
std::optional<DesktopEntry> ReadDesktopEntry(const std::filesystem::path& file, const std::string& locale = {});

// The Exec line as a program and its arguments. `files` fill %f/%F/%u/%U
// (the first one for %f/%u); %i becomes "--icon" and the icon when there is
// one, %c the name, %k the entry's own path, %% a percent sign; deprecated
// codes (%d %D %n %N %v %m) are dropped. nullopt for an empty line, an
// unterminated quote or an unknown field code.
std::optional<std::vector<std::string>> ExpandExec(const DesktopEntry& entry, const std::filesystem::path& entryFile,
                                                   const std::vector<std::string>& files = {});

// A launcher runs only when the user trusts it, shown by its executable bit.
bool IsTrustedLauncher(const std::filesystem::path& file);

}  // namespace gd
