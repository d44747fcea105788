/*
 * Locates the desktop folder and turns its entries into what an icon view shows. ListDesktopNames
 * gives the sorted names and ReadDesktopItem takes one name and looks at the disk again, so an
 * entry removed between the two calls comes back as nullopt. Nothing is cached here.
 */
#include "desktop/icons/DesktopFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <fstream>

#include "desktop/icons/DesktopEntry.h"

namespace gd {
namespace {

std::string Lower(std::string s) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 are where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::filesystem::path UserDesktopFolder() {
  // Qt reads XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs ($HOME/...
  // or an absolute path) and falls back to ~/Desktop; it passes a relative
  // value through, which the format does not allow, so that falls back too.
  const std::filesystem::path folder =
      QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
          .toStdString();
  if (folder.is_absolute()) return folder;
  return std::filesystem::path(QFile::encodeName(QDir::homePath()).toStdString()) / "Desktop";
}

bool NameOrder(const std::string& a, const std::string& b) {
  const std::string la = Lower(a), lb = Lower(b);
  // Names that differ only in case still need a fixed order: "A" and "a" both fold to "a", then
  // the bytes put "A" first.
  return la != lb ? la < lb : a < b;
}

std::vector<std::string> ListDesktopNames(const std::filesystem::path& folder, bool hidden) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened leaves the iterator at its end. Plain ++ would throw on an
  // error, while increment(ec) ends the loop and keeps the names read so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!name.empty() && (hidden || name[0] != '.')) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), NameOrder);
  return names;
}

std::optional<DesktopItem> ReadDesktopItem(const std::filesystem::path& folder, const std::string& name,
                                           const std::string& locale) {
  DesktopItem item;
  item.fileName = name;
  item.label = name;
  item.path = folder / name;
  std::error_code ec;
  const auto status = std::filesystem::status(item.path, ec);
  if (ec || !std::filesystem::exists(status)) {
    // A dangling link is still an item of the folder.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(item.path, ec))) return std::nullopt;
  }
  // The status follows links, so a link to a folder counts as a folder and a dangling one as a
  // plain file.
  item.directory = std::filesystem::is_directory(status);
  if (!item.directory && EndsWith(Lower(name), ".desktop")) {
    if (const auto entry = ReadDesktopEntry(item.path, locale)) {
      if (entry->hidden) return std::nullopt;
      item.launcher = true;
      if (!entry->name.empty()) item.label = entry->name;
      item.icon = entry->icon;
    }
  }
  return item;
}

}  // namespace gd
