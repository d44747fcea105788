#pragma once
// One sprite of a sprite stream, and the operations every sprite variant
// shares to place, size, colour, fade and time its sprites.
//
// A variant's InitSprite and MoveSprite (see sprites/BaseSpriteProp.h)
// receive one record and use these operations; the records stay at fixed
// addresses for the life of their stream. Lengths are picture pixels, times
// are seconds of the description's clock.

#include "platform/renderer/D3DXMath.h"

namespace gd {

class DS_BaseSpriteProp;

struct Sprite {
  D3DXVECTOR3 drift;        // per-variant velocity offsets (a flow's bounce)
  D3DXVECTOR2 velocity;     // pixels per clock second, used by IntegrateSprite
  float random = 0;         // per-sprite random value, meaning per variant
  D3DXVECTOR3 position;     // centre of the sprite in picture pixels
  float scale = 1;          // random size factor in [scale minimum, scale maximum]
  D3DXMATRIX transform = Identity();  // per-variant scratch matrix
  float halfWidth = 0;      // half the quad's extent along the right axis
  float halfHeight = 0;     // half the quad's extent along the up axis
  float aspect = 1;         // picture height ÷ width of one sheet frame
  D3DXVECTOR3 right{1, 0, 0};
  D3DXVECTOR3 up{0, 1, 0};
  float phase = 1;          // twinkle phase, multiplies the opacity
  float lastEvent = 0;      // time of the sprite's last timed event
  D3DCOLOR colour = 0;      // vertex colour of the quad
  float phaseRate = 0;      // signed rate of phase change per clock second

 private:
  static D3DXMATRIX Identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
  }
};

// Zero drift, velocity, random and depth; the picture's aspect (of one sheet
// frame); axes (1,0,0) and (0,1,0); position (100, 100); a random scale; size.
void ResetSprite(Sprite& sprite, const DS_BaseSpriteProp& description);
// Half extents from scale × size, the longer side along the picture's longer side.
void SizeSprite(float size, Sprite& sprite);
// Vertex colour: the description's tint, alpha = opacity × phase (low 8 bits).
void ColourSprite(const DS_BaseSpriteProp& description, Sprite& sprite);
// Moves the phase by the clock step × phase rate and turns the rate round at
// the phase bounds; with `respawn`, a sprite fading out below the minimum is
// first re-initialised by the description's InitSprite.
void TwinkleSprite(Sprite& sprite, DS_BaseSpriteProp& description, bool respawn);
// Position += velocity × step.
void IntegrateSprite(Sprite& sprite, float step);
// True, remembering `now`, once more than `period` has passed since the last event.
bool SpriteTimer(Sprite& sprite, float now, float period);
// −1 when rand() is odd, +1 when even.
float RandomSign();

}  // namespace gd
