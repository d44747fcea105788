/*
 * Builds each butterfly as a body frame with two wing frames and flies it on a wandering path of
 * its own. The body's Animate makes the pose from the current values, steps them towards their
 * targets, and then lets KeepInArea and Behave choose new targets for later frames. It also hands
 * each wing animation its matrix and face flag, so it has to run before the wings' own Animate for
 * them to match the body in the same frame.
 */
#include "objects3d/Butterfly.h"

#include <cmath>
#include <cstdlib>

#include "objects3d/MeshFill.h"
#include "runtime/Layer.h"
#include "runtime/RenderContext.h"

namespace gd {

GD_STORED_FIELDS(DS_ButterflyConstructor);

namespace {

constexpr std::u16string_view kLibrary = DS_2D_Light::kLibrary;

D3DXMATRIX Scaling(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, x, y, z);
  return m;
}

}  // namespace

// ---------------------------------------------------------------------------
// DS_ButterflyConstructor

DS_ButterflyConstructor::DS_ButterflyConstructor()
    : bodyPicture_(ds_string(kLibrary), kBodyPicture), bodyMesh_(ds_string(kLibrary), kBodyMesh) {
  reservedSpeed1_.Set(50);
  reservedSpeed2_.Set(50);
  Mesh().Store({ds_string(kLibrary), kWingMesh});
  Size().Store(100);
  SetAreaFlag(true);
}

void DS_ButterflyConstructor::BuildItems(MeshItems& items) {
  items.resize(2);
  // The body has its own mesh and picture, while the inherited ones serve the wings. The order
  // matters, since BindItems binds bodies first and wings second.
  FillItem(items[0], bodyMesh_, bodyPicture_);
  FillItem(items[1], Mesh(), Picture());
  items[1].twoSided = true;
}

void DS_ButterflyConstructor::BindItems(Elements& elements, MeshItems& items) {
  BindRootsAndChildren(elements, items);  // bodies, then their wings
}

std::unique_ptr<DS_Frame> DS_ButterflyConstructor::CreateElement() {
  auto body = std::make_unique<DS_Frame>();
  body->base = Scaling(0.5f, 0.5f, 0.5f) * RotationYDegrees(90);
  auto flight = std::make_unique<AC_Butterfly>(*this);
  // The reference stays valid after the move below, because only ownership passes to the frame.
  AC_Butterfly& butterfly = *flight;
  body->animation = std::move(flight);
  // The body's animation keeps plain pointers to the wings' animations, which the child frames
  // own, so the children must live as long as it uses them.
  for (AC_ButterflyWing** slot : {&butterfly.wingA, &butterfly.wingB}) {
    auto wing = std::make_unique<DS_Frame>();
    wing->base = UniformScaling(wingScale_);
    auto animation = std::make_unique<AC_ButterflyWing>();
    *slot = animation.get();
    wing->animation = std::move(animation);
    body->children.push_back(std::move(wing));
  }
  return body;
}

// ---------------------------------------------------------------------------
// AC_ButterflyWing

void AC_ButterflyWing::Animate(DS_Frame& frame) {
  frame.current = frame.base * matrix;
  frame.faceFlag = faceFlag;
}

// ---------------------------------------------------------------------------
// AC_Butterfly

AC_Butterfly::AC_Butterfly(DS_ButterflyConstructor& description) : description_(description) {
  position.x = RandomRange(description.AreaLeft(), description.AreaRight());
  position.y = RandomRange(description.AreaTop(), description.AreaBottom());
  position.z = 0;
  // Value and target start equal, so the butterfly begins without a turn.
  heading.value = heading.target = RandomRange(0, 360);
  heading.rate = 350;
  tilt_ = RotationXDegrees(10);
  mirror_ = Scaling(-1, 1, 1);
  // Sets the scale now and on every change of the size.
  controls_.BindValue(description.Size(), &AC_Butterfly::OnSize);
}

void AC_Butterfly::OnSize(uint32_t size) {
  scale_ = UniformScaling(static_cast<float>(size) / 100.0f);
}

void AC_Butterfly::Animate(DS_Frame& frame) {
  const float s = description_.Step();
  // Factors multiplied on the left act on the mesh before those already in m, so bank comes before
  // tilt and tilt before heading; the position goes on the right and acts last.
  D3DXMATRIX m = RotationYDegrees(heading.value) * frame.base;

  // Bank into a turn still to be made.
  const float d = heading.value - heading.target;
  // Within 5 degrees of the target no new bank is asked for. A rate of 0 in SetTarget keeps the
  // current rate and only fixes its sign.
  if (d < -5) {
    bank.SetTarget(25, 0);
  } else if (d > 5) {
    bank.SetTarget(-25, 0);
  }
  // Nose down when slow.
  if (speed.value < 100) m = RotationXDegrees((1 - speed.value / 100) * 15) * m;
  m = tilt_ * m;
  m = RotationZDegrees(bank.value) * m;
  // A bank that has reached its target heads back to level; while the turn is still large, the
  // next frame asks for 25 degrees again.
  if (bank.value == bank.target) bank.SetTarget(0, 0);

  // The wings beat and the body bobs with them.
  wings.Beat(s);
  // The body moves against the wings: at 45 degrees it is shifted by -3.
  m = TranslationOf({0, wings.angle * -3 / 45, 0}) * m;
  if (wingA && wingB) {
    wingA->matrix = RotationZDegrees(wings.angle);
    // The mirror acts after the beat, so this wing moves as the other's reflection.
    wingB->matrix = RotationZDegrees(wings.angle) * mirror_;
    wingA->faceFlag = wings.angle > 0;
    wingB->faceFlag = wings.angle < 0;
  }

  // Forward along the heading, up or down by the climb.
  D3DXVECTOR3 forward(speed.value, 0, 0), along;
  const D3DXMATRIX turn = RotationYDegrees(heading.value);
  D3DXVec3TransformCoord(&along, &forward, &turn);
  // Only the x part of the turned speed is used, so at heading 0 it flies to the right, at 180 to
  // the left, and at 90 it makes no way sideways.
  position.x += s * along.x;
  position.y += s * climb.value;
  position.z = 0;
  m = m * TranslationOf(position);

  climb.StepApproach(s);
  bank.StepApproach(s);
  heading.StepApproach(s);
  speed.StepApproach(s);

  KeepInArea();
  Behave();
  frame.current = scale_ * m;
}

void AC_Butterfly::KeepInArea() {
  // Here y grows downwards: AreaTop is the smaller bound, and a positive climb brings the
  // butterfly back down into the area.
  if (description_.AreaTop() > position.y) {
    mode = 1;
    climb.SetTarget(100, 0);
  } else if (description_.AreaBottom() < position.y) {
    mode = 0;
    climb.SetTarget(-190, 0);
  }
  if (description_.AreaLeft() > position.x) {
    heading.SetTarget(0, 350);
    speed.SetTarget(300, 0);
  } else if (description_.AreaRight() < position.x) {
    heading.SetTarget(-180, 350);
    speed.SetTarget(300, 0);
  }
}

void AC_Butterfly::Behave() {
  const float clock = description_.Clock();
  // mode is the wanted state and glide the present one, 1 meaning sinking on still wings. New
  // decisions are made only when they agree; the other branches carry out a change.
  if (mode == glide) {
    if (clock - lastDecision > 0.25f) {
      switch (Rand() % 5) {
        case 0:
          mode = 0;
          climb.SetTarget(RandomRange(-190, 0), 0);
          break;
        case 1:
          mode = 1;
          climb.SetTarget(RandomRange(100, 150), 0);
          break;
        case 2:
          mode = 0;
          speed.SetTarget(RandomRange(-25, 300), 0);
          break;
        default:
          // Two of the five draws end here, but a turn starts only while the wings beat and the
          // last turn is finished.
          if (glide == 0 && heading.value == heading.target) {
            // Turn back, or on towards the right, at a rate of its own.
            if (Rand() % 2 == 0) {
              const float target = RandomRange(155, 205);
              heading.SetTarget(target, RandomRange(50, 350));
            } else {
              const float target = RandomRange(-25, 25);
              heading.SetTarget(target, RandomRange(50, 350));
            }
          }
          break;
      }
      lastDecision = clock;
    }
  } else if (mode == 1 && glide == 0) {
    // Starting to sink: the wings come down and then hold still.
    wings.top = 0;
    // The lower limit is negative, so this waits until the wings are past half of it, then cuts
    // the beat to a hundredth of its rate.
    if (wings.bottom * 0.5f > wings.angle) {
      glide = 1;
      wings.rate = -std::fabs(wings.rate) / 100;
    }
  } else if (mode == 0 && glide == 1) {
    // The glide ends: the wings beat again, slower when flying slowly.
    glide = 0;
    // Restores the even swing that the glide had cut off at 0.
    wings.top = -wings.bottom;
    // At speed 300 the rate is drawn from -160 to 50, at speed 30 from -160 to -40.
    wings.rate = speed.value > 20 ? RandomRange(-160, speed.value / 3 - 50) : 160;
  }
}

}  // namespace gd
