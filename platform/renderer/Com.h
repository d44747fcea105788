#pragma once
// Reference counting in the device vocabulary: every device object starts
// with one reference for its creator; AddRef adds one, Release drops one and
// deletes the object at zero. ComPtr holds one reference for a scope.

#include <utility>

#include "platform/renderer/D3D9Types.h"

class IUnknown {
 public:
  IUnknown() = default;
  IUnknown(const IUnknown&) = delete;
  IUnknown& operator=(const IUnknown&) = delete;

  ULONG AddRef() { return ++references_; }
  ULONG Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // The references held now, for caches that let go of what only they hold.
  ULONG References() const { return references_; }

 protected:
  virtual ~IUnknown() = default;

 private:
  ULONG references_ = 1;
};

namespace gd {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Adopts a reference the caller already holds (as a Create call returns).
  explicit ComPtr(T* adopted) : p_(adopted) {}
  ComPtr(const ComPtr& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Takes a new reference to `p` (as for a pointer borrowed from elsewhere).
  static ComPtr Share(T* p) {
    if (p) p->AddRef();
    return ComPtr(p);
  }

  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // Releases what is held and answers the slot a Create or Get call fills.
  T** Put() {
    Reset();
    return &p_;
  }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* Detach() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

}  // namespace gd
