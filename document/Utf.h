#pragma once
// Conversions between the documents' UTF-16 text and the UTF-8 of the rest of
// the system. Unpaired surrogates become U+FFFD rather than failing: text is
// only ever shown or used as a name.

#include <string>
#include <string_view>

#include "params/ParamTypes.h"

namespace gd {

std::string ToUtf8(std::u16string_view text);
ds_string FromUtf8(std::string_view text);

}  // namespace gd
