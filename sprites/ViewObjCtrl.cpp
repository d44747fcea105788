/*
 * Keeps an area as fractions of the picture size, mirrors it in whole-pixel edges, and runs the
 * clock that paces movement. Control goes both ways: SyncArea writes the edges from the fractions,
 * and a changed edge calls its handler, which writes the fraction back.
 */
#include "sprites/ViewObjCtrl.h"

#include <cmath>

#include "runtime/RenderContext.h"

namespace gd {
namespace {

float PictureWidth() { return static_cast<float>(Geometry().pictureWidth); }
float PictureHeight() { return static_cast<float>(Geometry().pictureHeight); }

// A new fraction from a pixel edge. Without a picture size there is nothing
// to divide by: the fraction is kept rather than made infinite or NaN.
void SetFraction(float& fraction, int32_t pixels, float extent) {
  if (extent > 0) fraction = static_cast<float>(pixels) / extent;
}

// Truncation feeds back through the bound handler: a fraction of 0.335 on a width of 100 gives
// edge 33, and if that changes the edge, the fraction becomes 0.33.
void SyncEdge(MediaParamT<int32_t>& edge, float pixels) {
  const auto whole = static_cast<int32_t>(std::trunc(pixels));
  edge.Set(whole);  // tells the controls only when the value differs
}

}  // namespace

DS_ViewObjCtrl::DS_ViewObjCtrl() {
  // The edges must hold the pixels of the fractions before they are bound, because binding calls
  // each handler at once with the edge's current value and would otherwise overwrite the
  // fractions.
  SyncArea();
  BindEdges();
}

DS_ViewObjCtrl::DS_ViewObjCtrl(const DS_ViewObjCtrl& other)
    : DS_ABObj_Constructor(other),
      speed_(other.speed_),
      areaFlag_(other.areaFlag_),
      fraction_(other.fraction_) {
  // The pixel edges are rebuilt from the copied fractions and bound to this object's own handlers.
  // The clock is not copied.
  SyncArea();
  BindEdges();
}

DS_ViewObjCtrl::~DS_ViewObjCtrl() = default;

void DS_ViewObjCtrl::BindEdges() {
  edges_.BindValue(area_.Left(), &DS_ViewObjCtrl::OnLeft);
  edges_.BindValue(area_.Right(), &DS_ViewObjCtrl::OnRight);
  edges_.BindValue(area_.Top(), &DS_ViewObjCtrl::OnTop);
  edges_.BindValue(area_.Bottom(), &DS_ViewObjCtrl::OnBottom);
}

void DS_ViewObjCtrl::OnLeft(int32_t value) { SetFraction(fraction_.left, value, PictureWidth()); }
void DS_ViewObjCtrl::OnRight(int32_t value) { SetFraction(fraction_.right, value, PictureWidth()); }
void DS_ViewObjCtrl::OnTop(int32_t value) { SetFraction(fraction_.top, value, PictureHeight()); }
void DS_ViewObjCtrl::OnBottom(int32_t value) { SetFraction(fraction_.bottom, value, PictureHeight()); }

float DS_ViewObjCtrl::AreaLeft() const { return PictureWidth() * fraction_.left; }
float DS_ViewObjCtrl::AreaRight() const { return PictureWidth() * fraction_.right; }
float DS_ViewObjCtrl::AreaTop() const { return PictureHeight() * fraction_.top; }
float DS_ViewObjCtrl::AreaBottom() const { return PictureHeight() * fraction_.bottom; }

AreaRect DS_ViewObjCtrl::GetArea() const { return {AreaLeft(), AreaTop(), AreaRight(), AreaBottom()}; }

bool DS_ViewObjCtrl::HitTest(float, float) const { return false; }

void DS_ViewObjCtrl::SyncArea() {
  SyncEdge(area_.Left(), AreaLeft());
  SyncEdge(area_.Right(), AreaRight());
  SyncEdge(area_.Top(), AreaTop());
  SyncEdge(area_.Bottom(), AreaBottom());
}

void DS_ViewObjCtrl::Advance(float t) {
  float step = std::fabs(t - lastTime_);
  // The cap applies to elapsed time, before the speed. At speed 50 the factor is 1, so a jump from
  // 1.0 to 1.5 steps 0.2; at speed 100 it steps 0.4. Time running backwards still moves the clock
  // forwards.
  if (step > 0.2f) step = 0.2f;
  step = step * (static_cast<float>(speed_.Value()) * 0.02f);
  step_ = step;
  clock_ += step;
  lastTime_ = t;
}

}  // namespace gd
