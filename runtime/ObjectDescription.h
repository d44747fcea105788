#pragma once
// DS_ABObj_Constructor: the root of every scene object description (sprite
// streams, 3D objects, screen effects). It carries the object's name, which
// only an editor shows. Concrete descriptions register their class names in
// the object registry.

#include <cstdint>
#include <memory>

#include "document/Item.h"
#include "runtime/RuntimeObject.h"

namespace gd {

class DS_ABObj_Constructor : public DS_IOF_Item {
 public:
  static constexpr std::u16string_view kClassName = u"DS_ABObj_Constructor";
  static constexpr uint32_t kVersion = 1;

  template <class F>
  void Fields(F& f) {
    f.String("name", name_);
  }

  // The runtime object this description becomes when its slide is built.
  virtual std::unique_ptr<DS_ABObj> CreateObject() = 0;

  const ds_string& Name() const { return name_; }
  void SetName(ds_string name) { name_ = std::move(name); }

 private:
  ds_string name_;
};

}  // namespace gd
