#include "sprites/Flow.h"

#include <cmath>
#include <limits>

#include "runtime/RenderContext.h"

namespace gd {
namespace {

// The period of an event happening `rate` times per second: infinite for a
// rate of 0, so the event never happens.
float PeriodOf(float rate) { return rate > 0 ? 1.0f / rate : std::numeric_limits<float>::infinity(); }

// Moves a coordinate that has left the area `beyond` pixels past the edge at
// `edge` back across the area, by `period` in the direction `dir` (±1). A step
// longer than the area can leave it more than one period out; it then goes
// back by as many whole periods as it takes, so it always re-enters.
float WrappedBack(float position, float edge, float beyond, float period, float dir) {
  if (beyond <= period || !(period > 0) || !std::isfinite(beyond)) return position + dir * period;
  const float rest = std::fmod(beyond, period);  // exact, however far out
  return edge + dir * (rest > 0 ? period - rest : 0.0f);
}

D3DXVECTOR3 Transformed(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// DS_FlowConstructor

DS_FlowConstructor::DS_FlowConstructor() {
  sideways_.SetScaling(3.0f, 0.0f);
  changeRate_.SetScaling(0.25f, 0.0f);
  controls_.BindValue(angle_, &DS_FlowConstructor::OnAngle);
}

DS_FlowConstructor::DS_FlowConstructor(const DS_FlowConstructor& other)
    : StoredWithClone(other),
      angle_(other.angle_),
      sideways_(other.sideways_),
      changeRate_(other.changeRate_),
      speed_(other.speed_),
      orientation_(other.orientation_) {
  // Binding runs the callback: the copy's direction follows its angle and speed.
  controls_.BindValue(angle_, &DS_FlowConstructor::OnAngle);
}

DS_FlowConstructor::~DS_FlowConstructor() = default;

void DS_FlowConstructor::OnAngle(uint32_t angle) {
  const float theta = static_cast<float>(360 - static_cast<int64_t>(angle)) * 3.1415927f / 180.0f;
  D3DXMatrixRotationZ(&direction_, theta);
  const D3DXVECTOR4 forward(speed_, 0, 0, 0), side(0, 1, 0, 0);
  D3DXVec4Transform(&motion_, &forward, &direction_);
  D3DXVec4Transform(&across_, &side, &direction_);
}

void DS_FlowConstructor::SetAxes(Sprite& sprite) const {
  switch (orientation_.Value()) {
    case Upright:
      sprite.right = {1, 0, 0};
      sprite.up = {0, 1, 0};
      break;
    case Turned:
      sprite.right = Transformed({1, 0, 0}, direction_);
      sprite.up = Transformed({0, 1, 0}, direction_);
      break;
    default:  // MoveSprite sets the axes every step
      break;
  }
}

void DS_FlowConstructor::InitSprite(Sprite& sprite) {
  sprite.position.x = RandomRange(AreaLeft(), AreaRight());
  sprite.position.y = RandomRange(AreaTop(), AreaBottom());
  sprite.position.z = 0;
  sprite.velocity = {0, 0};
  sprite.random = RandomRange(-1, 1);
  sprite.drift = {0, 0, 0};
  SizeSprite(static_cast<float>(Size().Value()), sprite);
  ColourSprite(*this, sprite);
  SetAxes(sprite);
}

void DS_FlowConstructor::MoveSprite(Sprite& s) {
  const float step = Step();
  const float factor = sideways_.Converted();
  const float vx = (across_.x * s.random * factor + motion_.x) * s.scale + s.drift.x;
  const float vy = (across_.y * s.random * factor + motion_.y) * s.scale + s.drift.y;
  s.position.x += step * vx;
  s.position.y += step * vy;

  const float left = AreaLeft(), right = AreaRight(), top = AreaTop(), bottom = AreaBottom();
  const float hw = s.halfWidth, hh = s.halfHeight;
  if (!SpansHeight()) {  // bounce off the top and bottom edges
    if (s.drift.y != 2 * vy && s.drift.y != 0) s.drift.y = 0;
    if (bottom < s.position.y + hh) {
      s.drift.y = s.drift.y - 2 * vy;
      s.position.y = bottom - hh - 1;
    } else if (top > s.position.y - hh) {
      s.drift.y = s.drift.y - 2 * vy;
      s.position.y = top + hh + 1;
    }
  } else if (bottom < s.position.y - std::fabs(hh)) {  // left through the bottom: in at the top
    const float edge = bottom + std::fabs(hh);
    s.position.y =
        WrappedBack(s.position.y, edge, s.position.y - edge, (bottom - top) + 2 * hh, -1);
    s.position.x = RandomRange(left, right);
  } else if (top > s.position.y + std::fabs(hh)) {  // left through the top: in at the bottom
    const float edge = top - std::fabs(hh);
    s.position.y = WrappedBack(s.position.y, edge, edge - s.position.y, (bottom - top) + 2 * hh, 1);
    s.position.x = RandomRange(left, right);
  }

  if (!SpansWidth()) {  // bounce off the left and right edges
    if (s.drift.x != 2 * vx && s.drift.x != 0) s.drift.x = 0;
    if (left > s.position.x - hw) {
      s.drift.x = s.drift.x - 2 * vx;
      s.position.x = left + hw + 1;
    } else if (right < s.position.x + hw) {
      s.drift.x = s.drift.x - 2 * vx;
      s.position.x = right - hw - 1;
    }
  } else if (left > s.position.x + std::fabs(hw)) {  // left through the left edge: in at the right
    const float edge = left - std::fabs(hw);
    s.position.x = WrappedBack(s.position.x, edge, edge - s.position.x, (right - left) + 2 * hw, 1);
    s.position.y = RandomRange(top, bottom);
  } else if (right < s.position.x - std::fabs(hw)) {  // left through the right edge: in at the left
    const float edge = right + std::fabs(hw);
    s.position.x =
        WrappedBack(s.position.x, edge, s.position.x - edge, (right - left) + 2 * hw, -1);
    s.position.y = RandomRange(top, bottom);
  }

  if (orientation_.Value() == MirrorSideways) {
    s.right = {std::copysign(1.0f, vx), 0, 0};
    s.up = {0, 1, 0};
  } else if (orientation_.Value() == MirrorUpDown) {
    s.right = {1, 0, 0};
    s.up = {0, std::copysign(1.0f, vy), 0};
  }

  if (SpriteTimer(s, Clock(), PeriodOf(changeRate_.Converted())) && (Rand() & 1) != 0) {
    s.random = RandomRange(-1, 1);
  }
}

// ---------------------------------------------------------------------------
// DS_RainConstructor

DS_RainConstructor::DS_RainConstructor() {
  D3DXMatrixRotationZ(&tilt_, 4.712389f);
  TravelSpeed() = 2000.0f;
  Angle().Set(270);  // after the speed: the direction takes both
  Sideways().Set(0);
  ScaleMin() = 0.5f;
  ScaleMax() = 1.0f;
  Orientation().Set(Turned);
}

void DS_RainConstructor::InitSprite(Sprite& sprite) {
  DS_FlowConstructor::InitSprite(sprite);
  sprite.phase = RandomRange(0, 1);
  SizeSprite(static_cast<float>(Size().Value()), sprite);
  ColourSprite(*this, sprite);
  SetAxes(sprite);
  if (Orientation().Value() == Turned) {
    sprite.right = Transformed(sprite.right, tilt_);
    sprite.up = Transformed(sprite.up, tilt_);
  }
}

void DS_RainConstructor::MoveSprite(Sprite& sprite) {
  DS_FlowConstructor::MoveSprite(sprite);
  TwinkleSprite(sprite, *this, true);
  ColourSprite(*this, sprite);
}

}  // namespace gd
