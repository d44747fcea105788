#pragma once
// The one error composing a scene ends with: a message naming the JSON
// position (and file, when a file is the problem) that could not be used.

#include <stdexcept>
#include <string>

namespace gd {

class ComposeError : public std::runtime_error {
 public:
  explicit ComposeError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace gd
