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

class DS_DischargeConstructor : public DS_StatObjConstructor {
 public:
  static constexpr std::u16string_view kClassName = u"DS_DischargeConstructor";
  static constexpr uint32_t kVersion = 1;

  DS_DischargeConstructor() = default;
  DS_DischargeConstructor(const DS_DischargeConstructor& other) = default;

  template <class F>
  void Fields(F& f) {
    f.template Section<DS_StatObjConstructor>(*this);
  }
  void Read(DS_IOF_Virtual& ar, uint32_t version) { ReadItem(*this, ar, version); }
  bool Write(DS_IOF_Virtual& ar) const override { return WriteItem(*this, ar); }

  // A random sheet frame other than `index`; frame 0 when the sheet has no
  // other frame to offer.
  int32_t NextFrame(int32_t index) override;
  std::unique_ptr<DS_BaseSpriteProp> Clone() const override;
};

}  // namespace gd
