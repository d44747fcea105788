#pragma once
// DS_FireFX: flames rising from a flame pattern and a noise picture. Only the
// flame layer holds one; it draws its fire band through this effect's
// technique "AsEffect".

#include <cstdint>
#include <memory>

#include "effects/FxConstructor.h"
#include "runtime/Frame.h"

namespace gd {

class DS_FireFX : public StoredWithClone<DS_FireFX, DS_FX_Constructor> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_FireFX";
  static constexpr uint32_t kVersion = 1;
  static constexpr int64_t kEffect = 92;
  static constexpr int64_t kPatternPicture = 7;
  static constexpr int64_t kNoisePicture = 8;

  DS_FireFX();
  DS_FireFX(const DS_FireFX& other);

  template <class F>
  void Fields(F& f) {
    f.template Section<DS_FX_Constructor>(*this);
  }

  // The effect, then the first frames of the pattern and the noise pictures.
  void LoadResources(IDirect3DTexture9* mask) override;
  void Render(DS_2D_Light& layer) override;

  // The fire's values for drawing `quad`: its combined transform, the two
  // pictures and the three scroll offsets from the clock.
  void SetupFire(const DS_Frame& quad);

  IDirect3DTexture9* PatternTexture() const { return patternTexture_.Get(); }
  IDirect3DTexture9* NoiseTexture() const { return noiseTexture_.Get(); }

 private:
  DS_ImageFileLink patternPicture_;
  DS_ImageFileLink noisePicture_;
  ComPtr<IDirect3DTexture9> patternTexture_;
  ComPtr<IDirect3DTexture9> noiseTexture_;
};

}  // namespace gd
