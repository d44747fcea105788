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

// Parses the registry form; anything else answers nothing.
std::optional<GUID> ParseGuid(const ds_string& text);
// The registry form with upper-case digits.
ds_string FormatGuid(const GUID& guid);

}  // namespace gd
