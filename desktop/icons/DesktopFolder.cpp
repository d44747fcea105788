#include "desktop/icons/DesktopFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "desktop/icons/DesktopEntry.h"
#include "platform/files/UserDirectories.h"

namespace gd {
namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::filesystem::path DesktopFolderFrom(const std::filesystem::path& configHome, const std::filesystem::path& home) {
  std::ifstream in(configHome / "user-dirs.dirs");
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_DESKTOP_DIR=";
    const size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
    std::string value = line.substr(at + key.size());
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.rfind('"') - 1);
    if (value.rfind("$HOME", 0) == 0) {
      const std::string rest = value.substr(5);
      if (rest.empty()) return home;
      if (rest[0] == '/') return home / rest.substr(1);
    } else if (!value.empty() && value[0] == '/') {
      return value;
    }
  }
  return home / "Desktop";
}

std::filesystem::path UserDesktopFolder() {
  const char* homeVariable = std::getenv("HOME");
  const std::filesystem::path home = homeVariable && *homeVariable ? homeVariable : ".";
  return DesktopFolderFrom(UserConfigHome(), home);
}

bool NameOrder(const std::string& a, const std::string& b) {
  const std::string la = Lower(a), lb = Lower(b);
  return la != lb ? la < lb : a < b;
}

std::vector<std::string> ListDesktopNames(const std::filesystem::path& folder, bool hidden) {
  std::vector<std::string> names;
  std::error_code ec;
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
