#include "tools/composer/SceneJson.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace gd {
namespace {

using nlohmann::json;
constexpr std::size_t kNone = std::string_view::npos;

// Follows a parse that failed to its error: the byte offset where the parser
// stopped, which error it was, and whether a whole value had ended before.
class ErrorLocator final : public nlohmann::json_sax<json> {
 public:
  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string&, const json::exception& error) override {
    position_ = position;
    numberTooLarge_ = error.id == 406;
    return false;
  }

  std::size_t Position() const { return position_; }
  bool NumberTooLarge() const { return numberTooLarge_; }
  bool Ended() const { return ended_; }

 private:
  bool Open() {
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    return Value();
  }
  // A scalar, or the end of an object or list: at depth 0 the text's one
  // value is complete.
  bool Value() {
    ended_ = depth_ == 0;
    return true;
  }

  std::size_t depth_ = 0;  // objects and lists opened and not yet closed
  std::size_t position_ = 0;
  bool numberTooLarge_ = false;
  bool ended_ = false;
};

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsNumber(std::string_view word) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < word.size() && IsDigit(word[i])) ++i;
    return i > start;
  };
  if (i < word.size() && word[i] == '-') ++i;
  if (i < word.size() && word[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < word.size() && word[i] == '.' && (++i, !digits())) return false;
  if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
    ++i;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == word.size();
}

bool IsToken(std::string_view word) {
  return word == "true" || word == "false" || word == "null" || IsNumber(word);
}

std::string Shortened(std::string_view text) {
  return text.size() > 40 ? std::string(text.substr(0, 37)) + "..." : std::string(text);
}

std::string CodePoint(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", value);
  return text;
}

// The character at `at` as a message shows it: printable ones quoted, a
// control character by its code point, a byte that starts no UTF-8
// character by its value.
std::string Shown(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x20 || lead == 0x7F) return CodePoint(lead);
  if (lead < 0x80) return "'" + std::string(1, text[at]) + "'";
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  bool whole = length > 0 && lead < 0xF5 && at + length <= text.size();
  for (std::size_t i = 1; whole && i < length; ++i) {
    whole = (static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80;
  }
  if (whole) return "'" + std::string(text.substr(at, length)) + "'";
  char byte[16];
  std::snprintf(byte, sizeof byte, "byte 0x%02X", lead);
  return byte;
}

// Where `at` lies with respect to the strings of the text, found by reading
// the text from its start as the parser did.
struct StringPlace {
  bool inside = false;
  std::size_t start = kNone;      // the opening quote of the string `at` is in
  std::size_t escape = kNone;     // the backslash of the escape `at` is in
  std::size_t surrogate = kNone;  // a \u escape of a surrogate still unpaired
};

unsigned HexValue(std::string_view digits) {
  unsigned value = 0;
  for (const char c : digits) {
    value = value * 16 + static_cast<unsigned>(IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return value;
}

StringPlace PlaceOf(std::string_view text, std::size_t at) {
  StringPlace place;
  std::size_t i = 0;
  while (i < at) {
    const char c = text[i];
    if (!place.inside) {
      if (c == '"') place = StringPlace{true, i, kNone, kNone};
      ++i;
    } else if (c == '"') {
      place.inside = false;
      ++i;
    } else if (c != '\\') {
      ++i;
    } else {
      const bool unicode = i + 1 < text.size() && text[i + 1] == 'u';
      const std::size_t length = unicode ? 6 : 2;
      if (at < i + length) {
        place.escape = i;
        break;
      }
      if (unicode) {
        const unsigned unit = HexValue(text.substr(i + 2, 4));
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        place.surrogate = high ? i : low && place.surrogate == kNone ? i : kNone;
      }
      i += length;
    }
  }
  return place;
}

// The first byte from `from` up to and with `to` that starts no well-formed
// UTF-8 character (a sequence cut short at `to` included), or kNone.
std::size_t BadUtf8(std::string_view text, std::size_t from, std::size_t to) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t i = from;
  while (i <= to && i < text.size()) {
    const unsigned lead = byte(i);
    // The length of the sequence and the range of its second byte.
    std::size_t length = 1;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else if (lead >= 0x80) {
      return i;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k > to || i + k >= text.size()) return i;
      const unsigned next = byte(i + k);
      if (k == 1 ? next < low || next > high : (next & 0xC0) != 0x80) return i;
    }
    i += length;
  }
  return kNone;
}

// What went wrong, and the byte the message points at.
struct Fault {
  std::size_t at;
  std::string what;
};

Fault InString(std::string_view text, std::size_t at, const StringPlace& place) {
  if (place.surrogate != kNone) {
    return {place.surrogate,
            "unpaired surrogate \\" + std::string(text.substr(place.surrogate + 1, 5)) + " in a string"};
  }
  if (place.escape != kNone) {
    const std::size_t e = place.escape;
    if (text[e + 1] != 'u') {
      return {e, "unknown escape \\ followed by " + Shown(text, e + 1) + " in a string"};
    }
    const std::string_view digits = text.substr(e + 2, 4);
    if (digits.size() == 4 && IsHex(digits[0]) && IsHex(digits[1]) && IsHex(digits[2]) && IsHex(digits[3])) {
      return {e, "unpaired surrogate \\u" + std::string(digits) + " in a string"};
    }
    return {e, "\\u must be followed by four hex digits in a string"};
  }
  if (const std::size_t bad = BadUtf8(text, place.start + 1, at); bad != kNone) {
    char byte[64];
    std::snprintf(byte, sizeof byte, "byte 0x%02X in a string is not UTF-8", static_cast<unsigned char>(text[bad]));
    return {bad, byte};
  }
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x20) {
    const std::string unit = CodePoint(c);
    return {at, "control character " + unit + " in a string (write it as \\u" + unit.substr(2) + ")"};
  }
  // A whole string where none may stand, e.g. a key without its colon.
  const std::string_view content = text.substr(place.start + 1, at - place.start - 1);
  return {place.start, "unexpected string \"" + Shortened(content) + "\""};
}

Fault OutsideStrings(std::string_view text, std::size_t at, bool ended) {
  const std::string shown = Shown(text, at);
  // The word (number or literal) that holds `at` or ends just before it.
  std::size_t start = at;
  while (start > 0 && IsWordChar(text[start - 1])) --start;
  std::size_t end = at;
  while (end < text.size() && IsWordChar(text[end])) ++end;
  const std::string_view word = text.substr(start, end - start);
  const std::string quoted = "\"" + Shortened(word) + "\"";
  if (ended) {
    return {start, "text after the end of the scene, starting with " + (word.empty() ? shown : quoted)};
  }
  if (!word.empty() && !IsToken(word)) {
    const char first = word.front();
    if (IsDigit(first) || first == '-' || first == '+' || first == '.') {
      return {start, "malformed number " + quoted};
    }
    return {start,
            "unknown word " + quoted + " (a value is an object, a list, a string, a number, true, false or null)"};
  }
  if (IsWordChar(text[at])) {
    return {start, "unexpected " + (IsNumber(word) ? "number " + Shortened(word) : std::string(word))};
  }
  const char c = text[at];
  if (c == '{' || c == '}' || c == '[' || c == ']' || c == ':' || c == ',') {
    return {at, "unexpected " + shown};
  }
  return {at, "unexpected character " + shown};
}

std::string Where(std::string_view text, std::size_t at) {
  std::size_t line = 1;
  std::size_t column = 1;
  // A byte order mark, which the parser skips, is no character of the line.
  const std::size_t first = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  for (std::size_t i = first; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;  // counts characters: the bytes that start one
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

json ParseSceneJson(std::string_view text) {
  json scene = json::parse(text, nullptr, false);
  if (!scene.is_discarded()) return scene;

  ErrorLocator locator;
  json::sax_parse(text, &locator);
  // The parser's position counts the bytes it read, the one it failed on
  // included; past the last byte the text ended early.
  const std::size_t position = locator.Position();
  Fault fault;
  if (locator.NumberTooLarge()) {
    // The parser stops after the number's last character.
    const std::size_t end = std::min(position, text.size());
    std::size_t start = end;
    while (start > 0 && IsWordChar(text[start - 1])) --start;
    fault = {start, "number too large (" + Shortened(text.substr(start, end - start)) + ")"};
  } else if (position > text.size()) {
    fault = {text.size(), PlaceOf(text, text.size()).inside ? "the text ends inside a string"
                                                            : "the text ends before the scene is complete"};
  } else {
    const std::size_t at = position > 0 ? position - 1 : 0;
    const StringPlace place = PlaceOf(text, at);
    fault = place.inside ? InString(text, at, place) : OutsideStrings(text, at, locator.Ended());
  }
  throw ComposeError("not valid JSON at " + Where(text, fault.at) + ": " + fault.what);
}

}  // namespace gd
