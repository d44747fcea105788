/*
 * Writes an autostart entry for a program path and reads one back to tell whether it would start
 * that same path. Writing doubles percent signs, quotes the argument and then escapes the string
 * value; ParseExecValue undoes these steps in the reverse order, so the two sides have to change
 * together. AutostartEntryStarts walks an entry line by line and leaves the Exec value to
 * ParseExecValue.
 */
#include "host/AutostartEntry.h"

#include <sstream>
#include <utility>

namespace gd {
namespace {

// Characters that make a command-line argument need quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Characters escaped with a backslash inside quotes.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// The string-value level: what the entry file format escapes.
std::string EscapeStringValue(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::optional<std::string> UnescapeStringValue(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      // Other escapes are left for the command-line level (\" \` \$ in quotes).
      default:
        // Keeps the backslash too, so an escaped dollar sign reaches the argument parser as the
        // two characters it expects inside quotes.
        out += '\\', out += text[i];
    }
  }
  return out;
}

// Takes a carriage return off the end as well, so an entry with CRLF line ends reads the same.
std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string AutostartExecValue(const std::filesystem::path& executable) {
  std::string argument;
  const std::string path = executable.string();
  for (const char c : path) {
    if (c == '%') {
      argument += "%%";
    } else {
      argument += c;
    }
  }
  // The path /opt/my $app holds a space and a dollar sign, so it becomes "/opt/my \$app" here and
  // "/opt/my \\$app" after the string escaping.
  if (path.find_first_of(kReserved) != std::string::npos) {
    std::string quoted = "\"";
    for (const char c : argument) {
      if (kEscapedInQuotes.find(c) != std::string_view::npos) quoted += '\\';
      quoted += c;
    }
    argument = quoted + "\"";
  }
  return EscapeStringValue(argument);
}

std::string AutostartEntryText(const std::filesystem::path& executable) {
  std::ostringstream entry;
  entry
      << "[Desktop Entry]\nType=Application\nName=Glimmerdeck\nComment=Animated desktop wallpaper\n"
      << "Exec=" << AutostartExecValue(executable)
      << "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  return entry.str();
}

std::optional<std::vector<std::string>> ParseExecValue(std::string_view value) {
  const auto line = UnescapeStringValue(value);
  if (!line) return std::nullopt;
  std::vector<std::string> arguments;
  std::string current;
  // inArgument is kept apart from current, so that a quoted empty string still counts as an
  // argument.
  bool inArgument = false, quoted = false;
  for (size_t i = 0; i < line->size(); ++i) {
    const char c = (*line)[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\') {
        // Inside quotes a backslash must precede one of the four escapable characters, or the
        // whole value is refused.
        if (i + 1 == line->size() ||
            kEscapedInQuotes.find((*line)[i + 1]) == std::string_view::npos) {
          return std::nullopt;
        }
        current += (*line)[++i];
      } else {
        current += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inArgument) arguments.push_back(std::exchange(current, {}));
      inArgument = false;
    } else if (c == '"') {
      // A quote may open in the middle of a word: a"b c"d is the one argument ab cd.
      quoted = inArgument = true;
    } else if (kReserved.find(c) != std::string_view::npos) {
      // Blanks and quotes were dealt with above, so this refuses the rest of the reserved set, a
      // bare backslash included.
      return std::nullopt;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (quoted) return std::nullopt;
  if (inArgument) arguments.push_back(current);
  // Field codes: %% is a literal percent; any other code is not a plain path.
  for (std::string& argument : arguments) {
    std::string plain;
    for (size_t i = 0; i < argument.size(); ++i) {
      if (argument[i] != '%') {
        plain += argument[i];
        continue;
      }
      // 50%% gives 50%, while %f or a single percent sign at the end makes the value malformed.
      if (i + 1 == argument.size() || argument[i + 1] != '%') return std::nullopt;
      plain += '%';
      ++i;
    }
    argument = std::move(plain);
  }
  return arguments;
}

bool AutostartEntryStarts(std::string_view text, const std::filesystem::path& executable) {
  // Braces, since parentheses would declare a function here.
  std::istringstream in{std::string(text)};
  bool inMainGroup = false, starts = false, switchedOff = false;
  for (std::string line; std::getline(in, line);) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    if (trimmed.front() == '[') {
      inMainGroup = trimmed == "[Desktop Entry]";
      continue;
    }
    const size_t equals = trimmed.find('=');
    if (!inMainGroup || equals == std::string::npos) continue;
    const std::string key = Trim(std::string_view(trimmed).substr(0, equals));
    const std::string value = Trim(std::string_view(trimmed).substr(equals + 1));
    if (key == "Exec") {
      const auto arguments = ParseExecValue(value);
      // A later Exec line replaces the answer of an earlier one, and the path must match as text,
      // with no arguments beside it.
      starts = arguments && arguments->size() == 1 && arguments->front() == executable.string();
    } else if (key == "Hidden") {
      // Once off, the entry stays off: a later Hidden=false does not undo Hidden=true.
      switchedOff = switchedOff || value == "true";
    } else if (key == "X-GNOME-Autostart-enabled") {
      switchedOff = switchedOff || value == "false";
    }
  }
  return starts && !switchedOff;
}

}  // namespace gd
