/*
 * Copies a picture area and tests window points against its edges.
 */
#include "params/MediaRectangle.h"

namespace gd {

// The base starts empty, so controls watching the source rectangle do not follow the copy.
MediaRectangle::MediaRectangle(const MediaRectangle& other)
    : MediaParam(),
      left_(other.left_),
      right_(other.right_),
      top_(other.top_),
      bottom_(other.bottom_),
      centreX_(other.centreX_),
      centreY_(other.centreY_) {}

// With left above right, or top above bottom, no point passes.
bool MediaRectangle::Contains(float x, float y, const ViewMapping& mapping) const {
  const auto [px, py] = mapping.WindowToPicture(x, y);
  return static_cast<float>(left_.Value()) <= px && px <= static_cast<float>(right_.Value()) &&
         static_cast<float>(top_.Value()) <= py && py <= static_cast<float>(bottom_.Value());
}

}  // namespace gd
