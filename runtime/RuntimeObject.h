#pragma once
// DS_ABObj: the runtime object a slide keeps, updates and draws every frame
// (sprite streams, 3D arrays, screen effects), created from a description.

namespace gd {

class DS_2D_Light;

class DS_ABObj {
 public:
  virtual ~DS_ABObj() = default;
  // Draws itself through one of the layer's draw services.
  virtual void Draw(DS_2D_Light& layer) = 0;
  virtual void DrawOutline(DS_2D_Light& layer, bool selected) = 0;
  virtual void Update(float time) = 0;
  virtual void SyncArea() = 0;
  // Non-zero when the object needs the image drawn before it (screen effects).
  virtual int NeedsOwnTarget() const { return 0; }
  virtual bool HitTest(float, float) const { return false; }
  // Whether the object can look different from one frame to the next (it has
  // a clock, it moves, it animates). Only an object that is sure to stay as
  // it is answers false; the player then stops redrawing a still slide.
  virtual bool MayChange() const { return true; }
  // The play time passed to Update from now on is `shift` seconds less for
  // the same moment (the player keeps it small, so it stays exact): every
  // play time the object keeps moves back with it, while its own clocks
  // stay where they are. Objects that keep no play time leave it alone.
  virtual void RebaseTime(float /*shift*/) {}
};

}  // namespace gd
