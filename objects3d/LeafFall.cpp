/*
 * Builds a set of leaf frames from a stream description and moves them by play time. The
 * description turns its direction into two unit vectors, and each leaf's drift step combines them
 * with its own random speed and wander. Update hands the time to every leaf before updating the
 * frame tree, and a leaf then drifts first and tumbles second, because the tumbling uses the step
 * length and position the drift has just worked out. Speed, size, spin and the like are read from
 * the shared description at every step, while the count is read once, at construction.
 */
#include "objects3d/LeafFall.h"

#include <algorithm>
#include <cmath>

#include "objects3d/MeshFill.h"
#include "runtime/Layer.h"
#include "runtime/RenderContext.h"
#include "sprites/Sprite.h"

namespace gd {

GD_STORED_FIELDS(DS_3D_in_2D_array_Constructor);

namespace {

constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;

float PictureWidth() {
  return static_cast<float>(Geometry().pictureWidth);
}
float PictureHeight() {
  return static_cast<float>(Geometry().pictureHeight);
}

// (1, 0, 0, 0) turned about z by `degrees`, with y pointing down the picture.
D3DXVECTOR4 Turned(float degrees) {
  D3DXMATRIX turn;
  D3DXMatrixRotationZ(&turn, degrees * kRadiansPerDegree);
  const D3DXVECTOR4 unit(1, 0, 0, 0);
  D3DXVECTOR4 v;
  // Row vector times matrix gives (cos, sin); negating y makes 90 degrees (0, −1), which is up the
  // picture.
  D3DXVec4Transform(&v, &unit, &turn);
  v.y = -v.y;
  return v;
}

// The model's mesh: .x bytes carried in the record, or a library mesh the
// record names.
MeshEntry LeafMesh(const EmbeddedFile& record) {
  // Bytes carried in the record win; the library is asked only when there are none.
  if (record.data.empty() && record.resourceId != 0) {
    if (DS_DocResManager* manager = DS_DocResManager::Current()) {
      return manager->GetMesh(FileKey{record.library, record.resourceId}, MeshItem::kStride);
    }
    return {};
  }
  return MeshFromBytes(record.data, MeshItem::kStride);
}

}  // namespace

// ---------------------------------------------------------------------------
// DS_3D_in_2D_array_Constructor

void DS_3D_in_2D_array_Constructor::SetDirection(int32_t degrees) {
  direction_ = degrees;
  const auto angle = static_cast<float>(degrees);
  heading_ = Turned(angle);
  across_ = Turned(angle + 90);
}

std::unique_ptr<DS_ABObj> DS_3D_in_2D_array_Constructor::CreateObject() {
  return std::make_unique<DS_3D_in_2D_array>(
      std::make_unique<DS_3D_in_2D_array_Constructor>(*this));
}

// ---------------------------------------------------------------------------
// DS_3D_in_2D_array

DS_3D_in_2D_array::DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> description)
    : description_(std::move(description)) {
  if (DS_DocResManager* manager = DS_DocResManager::Current()) {
    item_.texture = manager->TextureFor(description_->TextureFile()).texture;
  }
  const MeshEntry mesh = LeafMesh(description_->MeshFile());
  FillMesh(item_, mesh);

  const uint32_t count = std::min(description_->Count().Value(), kMaxLeaves);
  for (uint32_t i = 0; i < count; ++i) {
    auto leaf = std::make_unique<DS_Frame>();
    // The leaf's animation later divides by bounds[0] to fit the model to the stream's size.
    std::copy(item_.bounds, item_.bounds + 4, leaf->bounds);
    // The model turns about the centre of its bounding sphere.
    leaf->base = TranslationOf({-mesh.centre[0], -mesh.centre[1], -mesh.centre[2]});
    // The animation keeps a reference to the description, so description_ must outlive leaves_;
    // the member order ensures this.
    leaf->animation = std::make_unique<DS_LeafFallAnim>(*description_);
    // The item holds a plain pointer; moving the unique_ptr into the tree leaves the frame at the
    // same address.
    item_.instances.push_back(leaf.get());
    leaves_.children.push_back(std::move(leaf));
  }
}

void DS_3D_in_2D_array::Update(float time) {
  for (auto& leaf : leaves_.children) leaf->animation->SetTime(time);
  UpdateFrame(leaves_);
}

void DS_3D_in_2D_array::RebaseTime(float shift) {
  for (auto& leaf : leaves_.children) leaf->animation->RebaseTime(shift);
}

void DS_3D_in_2D_array::Draw(DS_2D_Light& layer) {
  layer.DrawMeshTwoSided(item_);
}

// ---------------------------------------------------------------------------
// DS_SreamAnim

DS_SreamAnim::DS_SreamAnim(const DS_3D_in_2D_array_Constructor& stream) : stream_(stream) {
  const float x = RandomRange(0, PictureWidth());
  const float y = RandomRange(0, PictureHeight());
  position = TranslationOf({x, y, 0});
  random = RandomRange(-1, 1);
  speedFactor = RandomRange(0.07f, 0.13f);
}

void DS_SreamAnim::Animate(DS_Frame&) {
  const float now = time_;
  // Play time may jump back, so the step is taken without its sign; the cap below keeps a long gap
  // from throwing the leaf far.
  step = std::fabs(now - lastTime);
  lastTime = now;
  if (step > 0.2f) step = 0.2f;

  const float speed = static_cast<float>(stream_.Speed().Value());
  // With speed 50, factor 0.1 and a step of 0.02 s this is 5 pixels.
  const float b = step * (speedFactor * speed) * 50;
  const float c = random * (static_cast<float>(stream_.Sideways().Value()) * 0.02f);
  const D3DXVECTOR4& heading = stream_.Heading();
  const D3DXVECTOR4& across = stream_.Across();
  const float vx = b * (heading.x + across.x * c);
  const float vy = b * (heading.y + across.y * c);
  // Half the size, so a leaf is wholly outside before it wraps.
  const float g = static_cast<float>(stream_.Size().Value()) * 0.5f;
  const float w = PictureWidth(), h = PictureHeight();

  float& x = position._41;
  float& y = position._42;
  // Testing the direction of travel as well keeps a leaf just placed beyond the opposite edge from
  // wrapping straight back.
  if (vy > 0 && y > h + g) {
    x = RandomRange(0, w);
    y = -g;
  } else if (vy < 0 && y < -g) {
    x = RandomRange(0, w);
    y = h + g;
  } else if (vx > 0 && x > w + g) {
    x = -g;
    y = RandomRange(0, h);
  } else if (vx < 0 && x < -g) {
    x = w + g;
    y = RandomRange(0, h);
  } else {
    x = x + vx;
    y = y + vy;
  }

  // Now and then a new wander; a change rate of 0 never changes it.
  const auto changeRate = static_cast<float>(stream_.ChangeRate().Value());
  // At speed 50 and change rate 50 the wait is just over 0.4 s; the coin toss below then keeps the
  // old wander half the time.
  if (changeRate != 0 && (now - lastChange) * speed * 0.1f > 100 / changeRate) {
    lastChange = now;
    if (Rand() % 2 == 1) random = RandomRange(-1, 1);
  }
}

// ---------------------------------------------------------------------------
// DS_LeafFallAnim

DS_LeafFallAnim::DS_LeafFallAnim(const DS_3D_in_2D_array_Constructor& stream)
    : DS_SreamAnim(stream) {
  for (Turn* tumble : {&tumbleX, &tumbleY, &tumbleZ}) {
    const float sign = RandomSign();
    tumble->rate = tumble->angle = sign * RandomRange(7, 10);
  }
  for (Turn* swing : {&swingY, &swingX}) {
    // About half of the leaves do not swing about this axis.
    const float size = RandomRange(3, 7);
    const float k = static_cast<float>(Rand() % 2) * RandomSign();
    swing->rate = swing->angle = size * k;
  }
}

void DS_LeafFallAnim::Animate(DS_Frame& frame) {
  DS_SreamAnim::Animate(frame);
  // Radius 2 and size 100 give a scale of 25.
  const float radius = frame.bounds[0];
  // A model without extent gets no size rather than an infinite one.
  const float fit = radius > 0 ? static_cast<float>(stream_.Size().Value()) * 0.5f / radius : 0.0f;
  const float spin = static_cast<float>(stream_.Spin().Value());
  const float sideways = static_cast<float>(stream_.Sideways().Value());
  for (Turn* tumble : {&tumbleX, &tumbleY, &tumbleZ})
    tumble->angle += step * tumble->rate * spin * 0.4f;
  for (Turn* swing : {&swingY, &swingX}) swing->angle += step * swing->rate * sideways * 0.4f;

  D3DXMATRIX m = UniformScaling(fit);
  m = m * RotationXDegrees(tumbleX.angle) * RotationZDegrees(tumbleZ.angle) *
      RotationYDegrees(tumbleY.angle);
  // The 50-pixel offset comes after scaling and tumbling, so the swing angles carry the leaf round
  // a point instead of spinning it in place.
  m = m * (TranslationOf({0, 0, 50}) * RotationYDegrees(swingY.angle)) *
      RotationXDegrees(swingX.angle) * position;
  frame.current = frame.base * m;
}

}  // namespace gd
