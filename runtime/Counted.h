#pragma once
// The counted holder that slides, layers, sound tracks and runtime objects are
// shared through: copying a holder adds a reference, the last one deletes.

#include <memory>

namespace gd {

template <class T>
using Counted = std::shared_ptr<T>;

}  // namespace gd
