#pragma once
// DS_ViewObjCtrl: an object description with an area of the layer picture,
// a speed and a private animation clock.
//
// The area is kept twice: as a rectangle of whole picture pixels (what an
// editor shows) and as four fractions of the picture's width and height
// (what motion uses, so an area follows the picture size). The fractions are
// authoritative; each edge parameter carries a controller that turns a new
// pixel value into its fraction, and SyncArea() writes the pixel values back
// from the fractions.
//
// Deriving: a description that is not a sprite stream (3D objects) derives
// from this class, lists its own fields first in Fields() and ends with
// `f.template Section<DS_ViewObjCtrl>(*this)`. Its copy constructor must call
// this class's copy constructor, which gives the copy a fresh clock and fresh
// edge controllers.

#include <cstdint>

#include "params/Controllers.h"
#include "params/MediaParamT.h"
#include "params/MediaRectangle.h"
#include "runtime/ObjectDescription.h"

namespace gd {

// An area in picture pixels.
struct AreaRect {
  float left = 0, top = 0, right = 0, bottom = 0;
};

class DS_ViewObjCtrl : public DS_ABObj_Constructor {
 public:
  static constexpr std::u16string_view kClassName = u"DS_ViewObjCtrl";
  static constexpr uint32_t kVersion = 2;

  DS_ViewObjCtrl();
  DS_ViewObjCtrl(const DS_ViewObjCtrl& other);
  DS_ViewObjCtrl& operator=(const DS_ViewObjCtrl&) = delete;
  ~DS_ViewObjCtrl() override;

  template <class F>
  void Fields(F& f) {
    // The stored pixel values are placed without notification: the stored
    // fractions that follow are authoritative.
    f.Rect("area", area_);
    f.Float("leftFraction", fraction_.left);
    f.Float("rightFraction", fraction_.right);
    f.Float("topFraction", fraction_.top);
    f.Float("bottomFraction", fraction_.bottom);
    f.Bool("areaFlag", areaFlag_);
    if (f.Since(2)) f.Param("speed", speed_);
    f.template Section<DS_ABObj_Constructor>(*this);
  }

  // The area in picture pixels of the current picture size.
  virtual AreaRect GetArea() const;
  virtual bool HitTest(float x, float y) const;

  // Writes the whole-pixel edges from the fractions, telling the edge
  // controllers of every edge whose value changes.
  void SyncArea();

  // Advances the clock to play time t: at most 0.2 s of play time per call,
  // scaled by speed × 0.02.
  void Advance(float t);

  // The area edges in picture pixels, each as a 32-bit float.
  float AreaLeft() const;
  float AreaRight() const;
  float AreaTop() const;
  float AreaBottom() const;
  // Whether the area spans the whole picture width or height.
  bool SpansWidth() const { return !(fraction_.left > 0 || fraction_.right < 1); }
  bool SpansHeight() const { return !(fraction_.top > 0 || fraction_.bottom < 1); }

  MediaRectangle& Area() { return area_; }
  const MediaRectangle& Area() const { return area_; }
  MediaParamT<uint32_t>& Speed() { return speed_; }
  const MediaParamT<uint32_t>& Speed() const { return speed_; }
  AreaRect& Fractions() { return fraction_; }
  const AreaRect& Fractions() const { return fraction_; }
  bool AreaFlag() const { return areaFlag_; }
  void SetAreaFlag(bool flag) { areaFlag_ = flag; }
  float Step() const { return step_; }
  float Clock() const { return static_cast<float>(clock_); }
  float LastTime() const { return lastTime_; }
  // The play time passed from now on is `shift` seconds less for the same
  // moment: the last one moves back with it, the clock stays.
  void RebaseTime(float shift) { lastTime_ -= shift; }

 private:
  void OnLeft(int32_t value);
  void OnRight(int32_t value);
  void OnTop(int32_t value);
  void OnBottom(int32_t value);
  void BindEdges();

  MediaRectangle area_;
  MediaParamT<uint32_t> speed_{50};
  bool areaFlag_ = false;
  AreaRect fraction_{0, 0, 1, 1};  // left, top, right, bottom
  float step_ = 0, lastTime_ = 0;
  // Summed in double: a float would stop taking a frame's step once the
  // clock had run for about a week.
  double clock_ = 0;
  ControlSet<DS_ViewObjCtrl> edges_{this};
};

}  // namespace gd
