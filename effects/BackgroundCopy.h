#pragma once
// DS_BackgroundCopy: the background drawn again with its texture
// coordinates shifted by a point of the picture, optionally by one more
// whole picture in either direction.

#include <cstdint>
#include <memory>

#include "effects/FxConstructor.h"
#include "params/MediaRectangle.h"

namespace gd {

class DS_BackgroundCopy : public StoredWithClone<DS_BackgroundCopy, DS_FX_Constructor> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_BackgroundCopy";
  static constexpr uint32_t kVersion = 1;
  static constexpr int64_t kEffect = 75;

  DS_BackgroundCopy();
  DS_BackgroundCopy(const DS_BackgroundCopy& other);

  template <class F>
  void Fields(F& f) {
    f.Rect("area", area_);
    f.Param("shiftY", shiftY_);
    f.Param("shiftX", shiftX_);
    f.template Section<DS_FX_Constructor>(*this);
  }

  // "offset": the area's centre as a fraction of the picture, plus 1 along
  // each shifted direction.
  void Render(DS_2D_Light& layer) override;

  MediaRectangle& Area() { return area_; }
  MediaParamT<int32_t>& ShiftY() { return shiftY_; }
  MediaParamT<int32_t>& ShiftX() { return shiftX_; }

 private:
  MediaRectangle area_;  // only the centre is drawn with
  MediaParamT<int32_t> shiftY_{0};
  MediaParamT<int32_t> shiftX_{0};
};

}  // namespace gd
