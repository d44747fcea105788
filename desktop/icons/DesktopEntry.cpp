#include "desktop/icons/DesktopEntry.h"

#include <unistd.h>

#include <fstream>

namespace gd {
namespace {

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// The escapes every string value may hold: \s \n \t \r \\. Others stay as
// written, so the Exec line keeps its quoting escapes for the second pass.
std::string Unescape(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[i + 1]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += value[i]; out += value[i + 1]; break;
    }
    ++i;
  }
  return out;
}

// How well a localised key matches the locale: 0 none, 1 plain, 2 language, 3 language_COUNTRY.
int LocaleMatch(const std::string& keyLocale, const std::string& locale) {
  if (keyLocale.empty()) return 1;
  if (locale.empty()) return 0;
  const std::string full = locale.substr(0, locale.find_first_of(".@"));
  if (keyLocale == full) return 3;
  if (keyLocale == full.substr(0, full.find('_'))) return 2;
  return 0;
}

}  // namespace

std::optional<DesktopEntry> ReadDesktopEntry(const std::filesystem::path& file, const std::string& locale) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  DesktopEntry entry;
  bool inGroup = false, seenGroup = false;
  int nameMatch = 0;
  for (std::string line; std::getline(in, line);) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[Desktop Entry]";
      seenGroup = seenGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = Trim(line.substr(0, equals));
    const std::string value = Unescape(Trim(line.substr(equals + 1)));
    std::string keyLocale;
    if (const size_t bracket = key.find('['); bracket != std::string::npos && key.back() == ']') {
      keyLocale = key.substr(bracket + 1, key.size() - bracket - 2);
      key.resize(bracket);
    }
    if (key == "Name") {
      const int match = LocaleMatch(keyLocale, locale);
      if (match > nameMatch) entry.name = value, nameMatch = match;
    } else if (!keyLocale.empty()) {
      continue;
    } else if (key == "Type") {
      entry.type = value;
    } else if (key == "Icon") {
      entry.icon = value;
    } else if (key == "Exec") {
      entry.exec = value;
    } else if (key == "URL") {
      entry.url = value;
    } else if (key == "Path") {
      entry.path = value;
    } else if (key == "Terminal") {
      entry.terminal = value == "true";
    } else if (key == "Hidden") {
      entry.hidden = value == "true";
    }
  }
  if (!seenGroup) return std::nullopt;
  return entry;
}

std::optional<std::vector<std::string>> ExpandExec(const DesktopEntry& entry, const std::filesystem::path& entryFile,
                                                   const std::vector<std::string>& files) {
  const std::string& s = entry.exec;
  std::vector<std::string> args;
  std::string current;
  bool inToken = false;   // something was written for the current argument
  bool onlyCodes = true;  // the argument so far came from field codes alone
  bool quoted = false;
  auto finish = [&] {
    // A field code that expanded to nothing leaves no argument behind.
    if (inToken && !(onlyCodes && current.empty())) args.push_back(current);
    current.clear();
    inToken = false;
    onlyCodes = true;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (!quoted && (c == ' ' || c == '\t' || c == '\n')) {
      finish();
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
      inToken = true;
      onlyCodes = false;
      continue;
    }
    if (c == '\\' && i + 1 < s.size()) {
      const char next = s[i + 1];
      if (!quoted || next == '"' || next == '`' || next == '$' || next == '\\') {
        current += next;
        ++i;
      } else {
        current += c;
      }
      inToken = true;
      onlyCodes = false;
      continue;
    }
    if (c != '%') {
      current += c;
      inToken = true;
      onlyCodes = false;
      continue;
    }
    if (i + 1 == s.size()) return std::nullopt;
    const char code = s[++i];
    // A code standing alone as an argument may expand to several arguments.
    const bool alone = !quoted && !inToken && (i + 1 == s.size() || s[i + 1] == ' ' || s[i + 1] == '\t');
    inToken = true;
    switch (code) {
      case '%':
        current += '%';
        onlyCodes = false;
        break;
      case 'f':
      case 'u':
        if (!files.empty()) current += files.front();
        break;
      case 'F':
      case 'U':
        if (alone) {
          for (const std::string& file : files) args.push_back(file);
          inToken = false;
        } else if (!files.empty()) {
          current += files.front();
        }
        break;
      case 'i':
        if (alone && !entry.icon.empty()) {
          args.push_back("--icon");
          args.push_back(entry.icon);
          inToken = false;
        } else {
          current += entry.icon;
        }
        break;
      case 'c': current += entry.name; break;
      case 'k': current += entryFile.string(); break;
      case 'd': case 'D': case 'n': case 'N': case 'v': case 'm': break;
      default: return std::nullopt;
    }
  }
  if (quoted) return std::nullopt;
  finish();
  if (args.empty()) return std::nullopt;
  return args;
}

bool IsTrustedLauncher(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

}  // namespace gd
