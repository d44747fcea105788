#pragma once
// DS_UnderwaterFX: a gentle wobble of the whole image, as seen through
// water. Only the underwater layer holds one; it is not a scene object of
// its own.

#include <cstdint>
#include <memory>

#include "effects/FxConstructor.h"

namespace gd {

class DS_UnderwaterFX : public StoredWithClone<DS_UnderwaterFX, DS_FX_Constructor> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_UnderwaterFX";
  static constexpr uint32_t kVersion = 1;
  static constexpr int64_t kEffect = 88;

  DS_UnderwaterFX();
  DS_UnderwaterFX(const DS_UnderwaterFX& other);

  template <class F>
  void Fields(F& f) {
    f.Param("amplitude", amplitude_, Placement::Set);
    f.Param("wavelength", wavelength_, Placement::Set);
    f.template Section<DS_FX_Constructor>(*this);
  }

  void Render(DS_2D_Light& layer) override;

  UINTSclaleTo<float>& Amplitude() { return amplitude_; }
  UINTSclaleTo<float>& Wavelength() { return wavelength_; }

 private:
  UINTSclaleTo<float> amplitude_;
  UINTSclaleTo<float> wavelength_;
};

}  // namespace gd
