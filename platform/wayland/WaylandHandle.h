#pragma once
// Owning pointers to Wayland protocol objects: each goes with its own
// destroying request when its handle goes.

#include <memory>

namespace gd {

template <typename T, void (*Destroy)(T*)>
struct WaylandDeleter {
  void operator()(T* object) const {
    if (object) Destroy(object);
  }
};

template <typename T, void (*Destroy)(T*)>
using WaylandHandle = std::unique_ptr<T, WaylandDeleter<T, Destroy>>;

}  // namespace gd
