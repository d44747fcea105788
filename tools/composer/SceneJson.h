#pragma once
// Parsing a scene's JSON text. A text that is not valid JSON is a
// ComposeError that says where (line and column, both counted from 1, the
// column in characters) and what went wrong, e.g.
//
//   not valid JSON at line 3, column 12: number too large (1e999)
//
// The parser's own exception texts never reach the user.

#include <nlohmann/json.hpp>
#include <string_view>

#include "tools/composer/ComposeError.h"

namespace gd {

nlohmann::json ParseSceneJson(std::string_view text);

}  // namespace gd
