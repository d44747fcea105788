#pragma once
// An analogue clock: a round face with an hour and a minute hand showing the
// time of day, standing in the picture at its placement.
//
// DS_ClockConstructor describes it; each element is a face frame driven by
// AC_Static (size and place) with the two hand frames, driven by
// AC_ClockArrow, as children. One mesh, 100 units across, serves the face
// and both hands: render item 0 draws the faces with the face picture, item 1
// the hands with the hands picture, both from both sides. The placement's
// edges follow its centre and the size.
//
// Stored part (version 1): placement (left, right, top, bottom, centre x,
// centre y), hands picture link; then the DS_3D_Obj_Ctrl part.

#include <cstdint>
#include <memory>

#include "objects3d/Object3dCtrl.h"
#include "objects3d/WallClock.h"
#include "params/Controllers.h"
#include "params/MediaRectangle.h"

namespace gd {

class DS_ClockConstructor : public StoredWithClone<DS_ClockConstructor, DS_3D_Obj_Ctrl> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_ClockConstructor";
  static constexpr uint32_t kVersion = 1;
  static constexpr int64_t kMesh = 70;
  static constexpr int64_t kFacePicture = 71;
  static constexpr int64_t kHandsPicture = 72;

  // Centred in the picture, 400 pixels across, showing the local time.
  DS_ClockConstructor();
  DS_ClockConstructor(const DS_ClockConstructor& other);

  template <class F>
  void Fields(F& f) {
    f.Rect("placement", placement_);
    f.Link("handsPicture", handsPicture_);
    f.template Section<DS_3D_Obj_Ctrl>(*this);
  }

  // The placement's edges.
  AreaRect GetArea() const override;
  // Whether the window point, mapped into the picture, lies within the placement.
  bool HitTest(float x, float y) const override;
  // Item 0: faces; item 1: hands; both two-sided. The face item follows
  // later changes of the face picture.
  void BuildItems(MeshItems& items) override;
  // Every element's face frame to item 0, its two hand frames to item 1.
  void BindItems(Elements& elements, MeshItems& items) override;
  std::unique_ptr<DS_Frame> CreateElement() override;
  bool IsOutlined() const override { return true; }

  // The time the hands show.
  std::optional<WallTime> TimeOfDay() const { return clockSource_ ? clockSource_() : std::nullopt; }
  // Replaces the time source (copies keep it).
  void SetClockSource(ClockSource source) { clockSource_ = std::move(source); }

  MediaRectangle& Placement() { return placement_; }
  const MediaRectangle& Placement() const { return placement_; }
  DS_ImageFileLink& HandsPicture() { return handsPicture_; }

 private:
  void OnFacePicture();

  MediaRectangle placement_;
  DS_ImageFileLink handsPicture_;
  MeshItems* items_ = nullptr;  // the runtime object's items, once built
  ClockSource clockSource_ = LocalWallTime;
  ControlSet<DS_ClockConstructor> controls_{this};
};

// Sizes and places a clock face: the face is `size` pixels across (for a
// mesh 100 units across), centred on the placement's centre. Keeps the
// placement's edges at centre ± size ÷ 2.
class AC_Static : public DS_AnimationBase {
 public:
  explicit AC_Static(DS_ClockConstructor& description);

  // current = scale × base × translation.
  void Animate(DS_Frame& frame) override;

 private:
  void OnSize(uint32_t size);
  void OnPlacement();
  void PlaceEdges();

  DS_ClockConstructor& description_;
  D3DXMATRIX scale_, translation_;
  ControlSet<AC_Static> controls_{this};
};

// A clock hand turned to the time of day: the minute hand six degrees a
// minute, the hour hand thirty degrees an hour, both moving on smoothly.
class AC_ClockArrow : public DS_AnimationBase {
 public:
  AC_ClockArrow(const DS_ClockConstructor& description, bool hourHand)
      : description_(description), hourHand_(hourHand) {}

  // current = base × rotation about y by the hand's angle. When the time
  // cannot be read the hand keeps its last position.
  void Animate(DS_Frame& frame) override;

  // The hand's angle in degrees, clockwise from twelve.
  static float HandAngle(const WallTime& time, bool hourHand);

 private:
  const DS_ClockConstructor& description_;
  bool hourHand_;
  float angle_ = 0;  // the angle last shown
};

}  // namespace gd
