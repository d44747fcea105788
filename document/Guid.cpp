/*
 * Converts GUIDs to and from text and makes random ones. Parsing and formatting use the same
 * layout, so formatted text parses back to an equal GUID. Digits are read at fixed positions,
 * which relies on the shape being checked first.
 */
#include "document/Guid.h"

#include <random>

namespace gd {
namespace {

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads `digits` hex digits at `pos`, or answers nothing.
std::optional<uint64_t> Hex(const ds_string& text, size_t pos, size_t digits) {
  uint64_t v = 0;
  for (size_t i = 0; i < digits; ++i) {
    const int d = HexDigit(text[pos + i]);
    if (d < 0) return std::nullopt;
    // The first digit ends up highest: "1F" gives 1, then 0x1F.
    v = (v << 4) | static_cast<uint64_t>(d);
  }
  return v;
}

}  // namespace

std::optional<GUID> ParseGuid(const ds_string& text) {
  // The length test must come first: it keeps text[37] and every later offset in range.
  if (text.size() != 38 || text[0] != u'{' || text[37] != u'}') return std::nullopt;
  for (size_t dash : {9u, 14u, 19u, 24u}) {
    if (text[dash] != u'-') return std::nullopt;
  }
  GUID guid;
  const auto d1 = Hex(text, 1, 8), d2 = Hex(text, 10, 4), d3 = Hex(text, 15, 4);
  if (!d1 || !d2 || !d3) return std::nullopt;
  guid.data1 = static_cast<uint32_t>(*d1);
  guid.data2 = static_cast<uint16_t>(*d2);
  guid.data3 = static_cast<uint16_t>(*d3);
  // Data4: two bytes before the last dash, six after it.
  const size_t starts[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  // The starts step from 22 to 25 to skip the dash at 24.
  for (size_t i = 0; i < 8; ++i) {
    const auto byte = Hex(text, starts[i], 2);
    if (!byte) return std::nullopt;
    guid.data4[i] = static_cast<uint8_t>(*byte);
  }
  return guid;
}

ds_string FormatGuid(const GUID& guid) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  ds_string out = u"{";
  auto put = [&out](uint64_t v, int digits) {
    // Leading zeros are kept: 0x1F with 4 digits appends "001F".
    for (int i = digits - 1; i >= 0; --i) out += kDigits[(v >> (4 * i)) & 0xF];
  };
  put(guid.data1, 8);
  out += u'-';
  put(guid.data2, 4);
  out += u'-';
  put(guid.data3, 4);
  out += u'-';
  put(guid.data4[0], 2);
  put(guid.data4[1], 2);
  out += u'-';
  for (size_t i = 2; i < 8; ++i) put(guid.data4[i], 2);
  out += u'}';
  return out;
}

GUID NewGuid() {
  // Seeded once, on the first call; later calls continue the same sequence.
  static std::mt19937_64 generator{std::random_device{}()};
  const uint64_t high = generator(), low = generator();
  GUID guid;
  guid.data1 = static_cast<uint32_t>(high >> 32);
  guid.data2 = static_cast<uint16_t>(high >> 16);
  // Keeps 12 random bits under the fixed top digit: 0xFABC becomes 0x4ABC.
  guid.data3 = static_cast<uint16_t>((high & 0x0FFFu) | 0x4000u);  // version 4
  for (size_t i = 0; i < 8; ++i) guid.data4[i] = static_cast<uint8_t>(low >> (56 - 8 * i));
  // Must follow the loop, which would overwrite it; 0xFF becomes 0xBF.
  guid.data4[0] = static_cast<uint8_t>((guid.data4[0] & 0x3Fu) | 0x80u);  // the standard variant
  return guid;
}

}  // namespace gd
