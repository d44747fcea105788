#pragma once
// The user's desktop folder and the items it holds.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gd {

// One item of the desktop folder as its icon shows it.
struct DesktopItem {
  std::string fileName;  // name within the folder
  std::string label;     // the icon's text: the file name, or a launcher's Name
  std::filesystem::path path;
  bool directory = false;
  bool launcher = false;  // a `.desktop` entry
  std::string icon;       // a launcher's Icon: a theme icon name or a picture's path
};

// The running user's XDG desktop folder: XDG_DESKTOP_DIR from
// user-dirs.dirs in $XDG_CONFIG_HOME (or ~/.config), given as $HOME/... or an
// absolute path, else ~/Desktop.
std::filesystem::path UserDesktopFolder();

// The order of desktop names: without regard to letter case, then by bytes.
bool NameOrder(const std::string& a, const std::string& b);

// Names of the folder's shown entries (hidden dot-files left out unless
// `hidden`), sorted without regard to letter case. Empty when the folder cannot be read.
std::vector<std::string> ListDesktopNames(const std::filesystem::path& folder, bool hidden = false);

// The item for one entry; nullopt when it no longer exists or is a launcher
// marked Hidden. `locale` chooses a launcher's localised Name.
std::optional<DesktopItem> ReadDesktopItem(const std::filesystem::path& folder, const std::string& name,
                                           const std::string& locale = {});

}  // namespace gd
