/*
 * Adds a pulse to the fish motion: each move runs the fish step, then the twinkle, then the
 * colour, so the alpha comes from the phase just computed.
 */
#include "sprites/Ghost.h"

#include "runtime/RenderContext.h"

namespace gd {

DS_GhostConstructor::DS_GhostConstructor() {
  TwinkleRate() = 0.66f;
  Transparency().Set(50);
  ScaleMin() = 1.0f;
  ScaleMax() = 1.0f;
  SpeedX() = 50.0f;
  SpeedY() = 50.0f;
}

GD_STORED_FIELDS(DS_GhostConstructor);

void DS_GhostConstructor::InitSprite(Sprite& sprite) {
  DS_FishConstructor::InitSprite(sprite);
  // On a respawn TwinkleSprite replaces this draw with the phase minimum.
  sprite.phase = RandomRange(0, 1);
}

void DS_GhostConstructor::MoveSprite(Sprite& sprite) {
  DS_FishConstructor::MoveSprite(sprite);
  // Faded out: a new place, speed and phase.
  TwinkleSprite(sprite, *this, true);
  ColourSprite(*this, sprite);
}

}  // namespace gd
