/*
 * Builds a clock from a face frame with two hand frames beneath it, and keeps it sized, placed and
 * on time. The description remembers its render items, so that a changed face picture can be
 * filled in again. AC_Static turns the size and the placement's centre into matrices and writes
 * the placement's edges back to the description, where GetArea and HitTest read them.
 * AC_ClockArrow asks the description for the time at each animation step.
 */
#include "objects3d/Clock.h"

#include <algorithm>
#include <limits>

#include "objects3d/MeshFill.h"
#include "runtime/Layer.h"
#include "runtime/RenderContext.h"

namespace gd {

GD_STORED_FIELDS(DS_ClockConstructor);

namespace {

constexpr std::u16string_view kLibrary = DS_2D_Light::kLibrary;

D3DXMATRIX Scaling(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, x, y, z);
  return m;
}

// centre + offset, kept within the range of a stored edge.
int32_t Edge(int32_t centre, int64_t offset) {
  // The sum is taken in 64 bits because it could overflow in 32: centre 2147483600 with offset 200
  // gives 2147483647.
  const int64_t edge = int64_t{centre} + offset;
  return static_cast<int32_t>(std::clamp<int64_t>(edge, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ---------------------------------------------------------------------------
// DS_ClockConstructor

DS_ClockConstructor::DS_ClockConstructor() : handsPicture_(ds_string(kLibrary), kHandsPicture) {
  placement_.CentreX().Store(Geometry().pictureWidth / 2);
  placement_.CentreY().Store(Geometry().pictureHeight / 2);
  Mesh().Store({ds_string(kLibrary), kMesh});
  Picture().Store({ds_string(kLibrary), kFacePicture});
  Size().Store(400);
  controls_.BindNotify(Picture(), &DS_ClockConstructor::OnFacePicture);
}

// The controls and the item pointer are not copied: the copy listens to its own picture, and has
// no items until its own BuildItems runs.
DS_ClockConstructor::DS_ClockConstructor(const DS_ClockConstructor& other)
    : StoredWithClone(other),
      placement_(other.placement_),
      handsPicture_(other.handsPicture_),
      clockSource_(other.clockSource_) {
  controls_.BindNotify(Picture(), &DS_ClockConstructor::OnFacePicture);
}

AreaRect DS_ClockConstructor::GetArea() const {
  return {static_cast<float>(placement_.Left().Value()),
          static_cast<float>(placement_.Top().Value()),
          static_cast<float>(placement_.Right().Value()),
          static_cast<float>(placement_.Bottom().Value())};
}

bool DS_ClockConstructor::HitTest(float x, float y) const {
  // Window pixels to back-buffer pixels, then from the fitted picture quad
  // (top-left corner 1, bottom-right corner 2) into picture pixels.
  const SceneGeometry& geometry = Geometry();
  const QuadCorner& topLeft = geometry.pictureQuad.corner[1];
  const QuadCorner& bottomRight = geometry.pictureQuad.corner[2];
  const float width = bottomRight.x - topLeft.x, height = bottomRight.y - topLeft.y;
  if (width == 0 || height == 0) return false;
  // With a picture 800 wide fitted between x 100 and 500 and a scale of 1, window x 300 gives (300
  // − 100) × 800 ÷ 400 = 400.
  const float px =
      (x * geometry.scaleX - topLeft.x) * static_cast<float>(geometry.pictureWidth) / width;
  const float py =
      (y * geometry.scaleY - topLeft.y) * static_cast<float>(geometry.pictureHeight) / height;
  const AreaRect area = GetArea();
  return area.left <= px && px <= area.right && area.top <= py && py <= area.bottom;
}

void DS_ClockConstructor::BuildItems(MeshItems& items) {
  items.resize(2);
  FillItem(items[0], Mesh(), Picture());
  FillItem(items[1], Mesh(), handsPicture_);
  items[0].twoSided = items[1].twoSided = true;
  // Borrowed, not owned: OnFacePicture writes through this pointer later, so the list must stay
  // alive while the face picture can change.
  items_ = &items;
}

void DS_ClockConstructor::OnFacePicture() {
  if (items_ && !items_->empty()) FillItem((*items_)[0], Mesh(), Picture());
}

void DS_ClockConstructor::BindItems(Elements& elements, MeshItems& items) {
  BindRootsAndChildren(elements, items);  // faces, then their hands
}

std::unique_ptr<DS_Frame> DS_ClockConstructor::CreateElement() {
  auto face = std::make_unique<DS_Frame>();
  // The quarter turn about x brings the mesh's +z to the top of the picture, where y points down,
  // so a hand lying along +z shows twelve.
  face->base = Scaling(0.01f, 0.01f, 0.01f) * RotationXDegrees(90);
  face->animation = std::make_unique<AC_Static>(*this);
  struct Hand {
    bool hour;
    float length, lift;
  };
  for (const Hand& hand : {Hand{true, 0.3f, 10}, Hand{false, 0.38f, 13}}) {
    auto frame = std::make_unique<DS_Frame>();
    // In the face's mesh units the hour hand is 100 × 0.3 = 30 long. Shifted by 10, a mesh centred
    // on its origin reaches from −5 to 25 about the pivot.
    frame->base = Scaling(0.01f, 1.0f, hand.length) * TranslationOf({0, 0, hand.lift});
    frame->animation = std::make_unique<AC_ClockArrow>(*this, hand.hour);
    face->children.push_back(std::move(frame));
  }
  return face;
}

// ---------------------------------------------------------------------------
// AC_Static

AC_Static::AC_Static(DS_ClockConstructor& description) : description_(description) {
  MediaRectangle& placement = description.Placement();
  // OnSize sets only the edges and the scale, so the first translation has to be made here.
  translation_ = TranslationOf({static_cast<float>(placement.CentreX().Value()),
                                static_cast<float>(placement.CentreY().Value()), 0});
  // The size's controller runs now: edges and scale.
  controls_.BindValue(description.Size(), &AC_Static::OnSize);
  // A moved centre moves the clock, whether the placement as a whole or
  // only its centre tells of the change.
  controls_.BindNotify(placement, &AC_Static::OnPlacement);
  controls_.BindNotify(placement.CentreX(), &AC_Static::OnPlacement);
  controls_.BindNotify(placement.CentreY(), &AC_Static::OnPlacement);
}

void AC_Static::PlaceEdges() {
  MediaRectangle& placement = description_.Placement();
  // Halving drops the remainder: size 401 puts the edges 200 either side.
  const int64_t h = description_.Size().Value() / 2;
  const int32_t x = placement.CentreX().Value(), y = placement.CentreY().Value();
  placement.Left().Set(Edge(x, -h));
  placement.Right().Set(Edge(x, h));
  placement.Top().Set(Edge(y, -h));
  placement.Bottom().Set(Edge(y, h));
}

void AC_Static::OnSize(uint32_t size) {
  PlaceEdges();
  scale_ = UniformScaling(static_cast<float>(size));
}

void AC_Static::OnPlacement() {
  PlaceEdges();
  const MediaRectangle& placement = description_.Placement();
  translation_ = TranslationOf({static_cast<float>(placement.CentreX().Value()),
                                static_cast<float>(placement.CentreY().Value()), 0});
}

void AC_Static::Animate(DS_Frame& frame) {
  // The translation comes last, so that the centre is neither scaled nor turned.
  frame.current = scale_ * frame.base * translation_;
}

// ---------------------------------------------------------------------------
// AC_ClockArrow

float AC_ClockArrow::HandAngle(const WallTime& time, bool hourHand) {
  // At 15:30 this gives (0.5 + 3) × 30 = 105 degrees; the remainder makes noon and midnight both
  // 0.
  if (hourHand)
    return (static_cast<float>(time.minutes) / 60 + static_cast<float>(time.hours % 12)) * 30;
  // At 20 minutes 30 seconds this gives (0.5 + 20) × 6 = 123 degrees.
  return (static_cast<float>(time.seconds) / 60 + static_cast<float>(time.minutes)) * 6;
}

void AC_ClockArrow::Animate(DS_Frame& frame) {
  if (const std::optional<WallTime> time = description_.TimeOfDay())
    angle_ = HandAngle(*time, hourHand_);
  frame.current = frame.base * RotationYDegrees(angle_);
}

}  // namespace gd
