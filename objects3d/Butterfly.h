#pragma once
// Butterflies: a textured body with two flapping wings, flying about the
// object's area with a small flight model (heading, banking, climbing,
// gliding).
//
// DS_ButterflyConstructor describes them; each element is a body frame
// driven by an AC_Butterfly, with two wing frames driven by AC_ButterflyWing
// animations that the body's animation turns. Render item 0 draws the bodies
// (body mesh and picture), item 1 the wings (the inherited mesh and picture),
// from both sides.
//
// Stored part (version 2): body picture link, body mesh link, two reserved
// speeds (stored and copied, no behaviour), and from version 2 the wing
// scale; then the DS_3D_Obj_Ctrl part.

#include <cstdint>
#include <memory>

#include "objects3d/Approach.h"
#include "objects3d/Object3dCtrl.h"
#include "params/Controllers.h"
#include "params/ScaledParam.h"

namespace gd {

class DS_ButterflyConstructor : public StoredWithClone<DS_ButterflyConstructor, DS_3D_Obj_Ctrl> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_ButterflyConstructor";
  static constexpr uint32_t kVersion = 2;
  static constexpr int64_t kBodyPicture = 6;
  static constexpr int64_t kBodyMesh = 68;
  static constexpr int64_t kWingMesh = 69;

  DS_ButterflyConstructor();
  DS_ButterflyConstructor(const DS_ButterflyConstructor& other) = default;

  template <class F>
  void Fields(F& f) {
    f.Link("bodyPicture", bodyPicture_);
    f.Link("bodyMesh", bodyMesh_);
    f.Param("reservedSpeed1", reservedSpeed1_);
    f.Param("reservedSpeed2", reservedSpeed2_);
    if (f.Since(2)) f.Float("wingScale", wingScale_);
    f.template Section<DS_3D_Obj_Ctrl>(*this);
  }

  // Item 0: bodies; item 1: wings, two-sided.
  void BuildItems(MeshItems& items) override;
  // Every element's body frame to item 0, its two wing frames to item 1.
  void BindItems(Elements& elements, MeshItems& items) override;
  // A body frame with its flight animation and two wing frames as children.
  std::unique_ptr<DS_Frame> CreateElement() override;

  DS_ImageFileLink& BodyPicture() { return bodyPicture_; }
  const DS_ImageFileLink& BodyPicture() const { return bodyPicture_; }
  DS_MeshFile& BodyMesh() { return bodyMesh_; }
  const DS_MeshFile& BodyMesh() const { return bodyMesh_; }
  UINTSclaleTo<float>& ReservedSpeed1() { return reservedSpeed1_; }
  UINTSclaleTo<float>& ReservedSpeed2() { return reservedSpeed2_; }
  float& WingScale() { return wingScale_; }
  float WingScale() const { return wingScale_; }

 private:
  DS_ImageFileLink bodyPicture_;
  DS_MeshFile bodyMesh_;
  UINTSclaleTo<float> reservedSpeed1_;
  UINTSclaleTo<float> reservedSpeed2_;
  float wingScale_ = 1.0f;
};

// The wing beat: an angle that swings between a top and a bottom at its
// rate × 7 degrees per clock second, rising at rate 100 and falling at −160.
struct WingBeat {
  float angle = 0;
  float rate = 100;
  float top = 55;
  float bottom = -55;

  void Beat(float step) {
    angle = angle + step * 7 * rate;
    if (top < angle) rate = -160;
    if (bottom > angle) rate = 100;
  }
};

// One wing: its turn about the body, set by the body's animation each frame,
// and which winding faces the viewer.
class AC_ButterflyWing : public DS_AnimationBase {
 public:
  // current = base × wing matrix; the frame takes the wing's face flag.
  void Animate(DS_Frame& frame) override;

  D3DXMATRIX matrix = Identity();
  bool faceFlag = true;

 private:
  static D3DXMATRIX Identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
  }
};

// A butterfly's flight: it flies at its speed along its heading (turning
// about the vertical axis, banking into turns), climbs or sinks, glides with
// still wings while sinking, turns back at the area's sides and climbs or
// sinks back at its top and bottom, and every quarter clock second may
// choose a new climb, speed or heading.
class AC_Butterfly : public DS_AnimationBase {
 public:
  // Starts at a random point of the area and heading.
  explicit AC_Butterfly(DS_ButterflyConstructor& description);

  void Animate(DS_Frame& frame) override;

  // The wing animations this flight turns; they belong to the wing frames.
  AC_ButterflyWing* wingA = nullptr;
  AC_ButterflyWing* wingB = nullptr;

  WingBeat wings;
  D3DXVECTOR3 position;
  Approach climb{50, 50, 250};  // pixels per clock second, positive down the screen
  Approach heading;             // degrees; 0 flies right, ±180 left
  Approach bank{0, 0, 50};
  Approach speed{50, 50, 350};  // pixels per clock second along the heading
  int glide = 0;                // 1 while gliding on still wings
  int mode = 0;                 // 0: climbing or level, 1: sinking
  float lastDecision = 0;

 private:
  void OnSize(uint32_t size);
  // Turns back at the area's edges.
  void KeepInArea();
  // Chooses new climb, speed or heading, or starts or ends a glide.
  void Behave();

  DS_ButterflyConstructor& description_;
  D3DXMATRIX tilt_, mirror_, scale_;
  ControlSet<AC_Butterfly> controls_{this};
};

}  // namespace gd
