#pragma once
// The one error a document load can end with. Every failure while reading a
// scene document (missing data, damaged bytes, an unknown class name) throws
// it; the player reports it to the user as a document it cannot open.

#include <stdexcept>
#include <string>

namespace gd {

class DocumentFormatError : public std::runtime_error {
 public:
  explicit DocumentFormatError(const std::string& what) : std::runtime_error(what) {}
};

// The text the player shows for any document it cannot load.
inline constexpr const char* kWrongFormatMessage = "Cannot open file: Wrong file format.";

}  // namespace gd
