#pragma once

#include <cstdint>
#include <utility>

#include "params/MediaParam.h"
#include "params/MediaParamT.h"

namespace gd {

// Maps a point in window pixels to layer-picture pixels, following the
// layer's current back-buffer scaling, picture fit, zoom and pan.
class ViewMapping {
 public:
  virtual ~ViewMapping() = default;
  virtual std::pair<float, float> WindowToPicture(float x, float y) const = 0;
};

// An area of the layer picture, in picture pixels. Each edge and centre
// coordinate is a parameter with its own controls; a change of one of them
// tells only that one's controls. Controls on the rectangle itself are told
// only when its owner notifies the rectangle as a whole.
class MediaRectangle : public MediaParam {
 public:
  MediaRectangle() = default;
  // Copies the six values; every sub-parameter starts with its own controls.
  MediaRectangle(const MediaRectangle& other);
  MediaRectangle& operator=(const MediaRectangle&) = delete;

  MediaParamT<int32_t>& Left() { return left_; }
  MediaParamT<int32_t>& Right() { return right_; }
  MediaParamT<int32_t>& Top() { return top_; }
  MediaParamT<int32_t>& Bottom() { return bottom_; }
  MediaParamTB<int32_t>& CentreX() { return centreX_; }
  MediaParamTB<int32_t>& CentreY() { return centreY_; }
  const MediaParamT<int32_t>& Left() const { return left_; }
  const MediaParamT<int32_t>& Right() const { return right_; }
  const MediaParamT<int32_t>& Top() const { return top_; }
  const MediaParamT<int32_t>& Bottom() const { return bottom_; }
  const MediaParamTB<int32_t>& CentreX() const { return centreX_; }
  const MediaParamTB<int32_t>& CentreY() const { return centreY_; }

  // Whether the window point (x, y), mapped into the picture, lies within
  // the four edges, edges included. The centre plays no part.
  bool Contains(float x, float y, const ViewMapping& mapping) const;

 private:
  MediaParamT<int32_t> left_;
  MediaParamT<int32_t> right_;
  MediaParamT<int32_t> top_;
  MediaParamT<int32_t> bottom_;
  MediaParamTB<int32_t> centreX_;
  MediaParamTB<int32_t> centreY_;
};

}  // namespace gd
