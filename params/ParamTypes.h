#pragma once

#include <cstdint>
#include <string>

namespace gd {

// Text is UTF-16 throughout the scene document.
using ds_string = std::u16string;

// A pair of 32-bit signed coordinates.
struct POINT {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const POINT&, const POINT&) = default;
};

// A colour in 0x00BBGGRR order: red in the lowest byte, the top byte unused.
using COLORREF = uint32_t;

}  // namespace gd
