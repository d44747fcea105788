/*
 * Helpers that work on one sprite record at a time. ResetSprite gives a record neutral values and
 * its size, the variants then place and move it, TwinkleSprite shifts the phase and ColourSprite
 * turns that phase into alpha. A variant that fades therefore has to colour after it twinkles, or
 * the alpha lags one update behind.
 */
#include "sprites/Sprite.h"

#include <cmath>
#include <cstdint>

#include "runtime/RenderContext.h"
#include "sprites/BaseSpriteProp.h"

namespace gd {

void ResetSprite(Sprite& sprite, const DS_BaseSpriteProp& description) {
  sprite.drift = {0, 0, 0};
  sprite.velocity = {0, 0};
  sprite.random = 0;
  sprite.position.z = 0;
  sprite.aspect = description.PictureAspect();
  // The frames of a sheet lie side by side: a 400 × 100 sheet of 4 frames has aspect 0.25, and one
  // frame 1.
  if (description.SheetAnimated()) sprite.aspect *= static_cast<float>(description.SheetFrames());
  sprite.right = {1, 0, 0};
  sprite.up = {0, 1, 0};
  sprite.position.x = 100;
  sprite.position.y = 100;
  sprite.scale = RandomRange(description.ScaleMin(), description.ScaleMax());
  // Comes last because it reads the scale and aspect set above.
  SizeSprite(static_cast<float>(description.Size().Value()), sprite);
}

void SizeSprite(float size, Sprite& sprite) {
  const float c = (sprite.scale * size) * 0.5f;
  // Size 100 at scale 1 gives halves of 50 × 25 for aspect 0.5, and 25 × 50 for aspect 2.
  if (sprite.aspect < 1) {
    sprite.halfWidth = c;
    sprite.halfHeight = sprite.aspect * c;
  } else {
    sprite.halfHeight = c;
    sprite.halfWidth = c / sprite.aspect;
  }
}

void ColourSprite(const DS_BaseSpriteProp& description, Sprite& sprite) {
  const uint32_t rgb = description.Colour().Value();
  // The tint holds red in its low byte, while the vertex colour wants blue there, so the two
  // change places.
  const uint32_t r = rgb & 0xFFu, g = (rgb >> 8) & 0xFFu, b = (rgb >> 16) & 0xFFu;
  const float alpha = static_cast<float>(description.Opacity()) * sprite.phase;
  // A phase above 1 wraps the alpha round: only the low 8 bits are kept.
  // Out-of-range values (NaN, huge) give 0 rather than undefined conversions.
  uint32_t a = 0;
  if (std::isfinite(alpha) && std::fabs(alpha) < 2147483648.0f) {
    a = static_cast<uint32_t>(static_cast<int32_t>(alpha)) & 0xFFu;
  }
  sprite.colour = (a << 24) | (r << 16) | (g << 8) | b;
}

void TwinkleSprite(Sprite& sprite, DS_BaseSpriteProp& description, bool respawn) {
  sprite.phase = sprite.phase + description.Step() * sprite.phaseRate;
  if (sprite.phase < description.PhaseMin()) {
    if (respawn) description.InitSprite(sprite);
    // Set after InitSprite, since a variant may draw a random phase there; the negated rate then
    // makes the sprite fade in.
    sprite.phase = description.PhaseMin();
    sprite.phaseRate = -sprite.phaseRate;
  } else if (sprite.phase > description.PhaseMax()) {
    sprite.phase = description.PhaseMax();
    sprite.phaseRate = -sprite.phaseRate;
  }
}

void IntegrateSprite(Sprite& sprite, float step) {
  sprite.position.x += sprite.velocity.x * step;
  sprite.position.y += sprite.velocity.y * step;
}

bool SpriteTimer(Sprite& sprite, float now, float period) {
  if (period < now - sprite.lastEvent) {
    sprite.lastEvent = now;
    return true;
  }
  return false;
}

float RandomSign() { return (Rand() & 1) != 0 ? -1.0f : 1.0f; }

}  // namespace gd
