#pragma once
// The user's desktop folder and the items it holds.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gd {

// What an icon stands for: an item of the desktop folder, or one of the
// desktop's own icons (the home folder, the trash, a mounted removable volume).
enum class DesktopItemKind { File, Home, Trash, Volume };

// One item of the desktop folder, or one of the desktop's own icons, as its icon shows it.
struct DesktopItem {
  std::string fileName;  // name within the folder; for the desktop's own icons their address (a URI)
  std::string label;     // the icon's text: the file name, or a launcher's Name
  std::filesystem::path path;  // the desktop's own icons: the local folder they open, if any
  bool directory = false;
  bool launcher = false;  // a `.desktop` entry
  std::string icon;       // a launcher's Icon: a theme icon name or a picture's path
  DesktopItemKind kind = DesktopItemKind::File;
  std::vector<std::string> themeIcons;  // the desktop's own icons: theme icon names, best first
};

// The desktop's own icons are not files of the folder: they are not renamed,
// cut, copied, dragged out or moved to the trash.
inline bool IsOwnIcon(const DesktopItem& item) {
  return item.kind != DesktopItemKind::File;
}

// The key of an item's place in icon-places.json: the label of a folder item,
// the address of one of the desktop's own icons (so that neither a file called
// "Home" nor another interface language moves it).
inline const std::string& PlaceKey(const DesktopItem& item) {
  return IsOwnIcon(item) ? item.fileName : item.label;
}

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
