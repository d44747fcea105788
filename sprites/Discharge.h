#pragma once
// DS_DischargeConstructor: a static object whose sheet frames are shown in
// random order, each sheet step jumping to a different frame — flickering
// electric discharges.
//
// Stored part (version 1): no fields of its own, then the static object's part.

#include <cstdint>
#include <memory>

#include "sprites/StaticObject.h"

namespace gd {

class DS_DischargeConstructor : public StoredWithClone<DS_DischargeConstructor, DS_StatObjConstructor> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_DischargeConstructor";
  static constexpr uint32_t kVersion = 1;

  DS_DischargeConstructor() = default;
  DS_DischargeConstructor(const DS_DischargeConstructor& other) = default;

  template <class F>
  void Fields(F& f) {
    f.template Section<DS_StatObjConstructor>(*this);
  }

  // A random sheet frame other than `index`; frame 0 when the sheet has no
  // other frame to offer.
  int32_t NextFrame(int32_t index) override;
};

}  // namespace gd
