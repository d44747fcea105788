#pragma once
// DS_UnderwaterFX: a gentle wobble of the whole image, as seen through
// water. Only the underwater layer holds one; it is not a scene object of
// its own.

#include <cstdint>
#include <memory>

#include "effects/FxConstructor.h"

namespace gd {

class DS_UnderwaterFX : public DS_FX_Constructor {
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
  void Read(DS_IOF_Virtual& ar, uint32_t version) { ReadItem(*this, ar, version); }
  bool Write(DS_IOF_Virtual& ar) const override { return WriteItem(*this, ar); }

  void Render(DS_2D_Light& layer) override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override {
    return std::make_unique<DS_UnderwaterFX>(*this);
  }

  UINTSclaleTo<float>& Amplitude() { return amplitude_; }
  UINTSclaleTo<float>& Wavelength() { return wavelength_; }

 private:
  UINTSclaleTo<float> amplitude_;
  UINTSclaleTo<float> wavelength_;
};

}  // namespace gd
