#pragma once
// GUIDs as the document stores them: text in the registry format with braces,
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters, hex digits in either case).

#include <array>
#include <compare>
#include <cstdint>
#include <optional>

#include "params/ParamTypes.h"

namespace gd {

struct GUID {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};
  friend auto operator<=>(const GUID&, const GUID&) = default;
};

// The key of a picture stored in the document under a GUID (a GUID texture):
// the GUID, a name and a flag. All three must match for a lookup to find it.
struct GuidKey {
  GUID guid;
  ds_string name;
  bool flag = true;
  friend auto operator<=>(const GuidKey&, const GuidKey&) = default;
};

// A new random GUID (version 4), as objects that name a GUID texture of
// their own start with.
GUID NewGuid();

// Parses the registry form; anything else answers nothing.
std::optional<GUID> ParseGuid(const ds_string& text);
// The registry form with upper-case digits.
ds_string FormatGuid(const GUID& guid);

}  // namespace gd
