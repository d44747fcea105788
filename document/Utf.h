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

// Text as `inspect` and messages show it: in double quotes, as UTF-8, with
// every code unit visible. Quotes and backslashes are escaped, control
// characters and unpaired surrogates written as \uXXXX (\n, \r and \t by
// their short names).
std::string QuotedText(std::u16string_view text);

}  // namespace gd
