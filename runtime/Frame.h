#pragma once
// DS_Frame: a node of a small scene graph: a world matrix after its last
// update, a rest matrix relative to its parent, an optional animation, a
// face flag (which winding the mesh draw culls first) and child frames. A
// frame can also carry a simple mesh: a vertex buffer drawn as one primitive
// run, with one texture (the layer's background quad is such a frame).

#include <memory>
#include <vector>

#include "platform/renderer/Com.h"
#include "platform/renderer/D3DXMath.h"
#include "platform/renderer/Device.h"

namespace gd {

class DS_Frame;

class DS_AnimationBase {
 public:
  virtual ~DS_AnimationBase() = default;
  // Computes the frame's current matrix.
  virtual void Animate(DS_Frame& frame) = 0;
  virtual void SetTime(float time) { time_ = time; }
  // The play time passed from now on is `shift` seconds less for the same
  // moment: every play time the animation keeps moves back with it.
  virtual void RebaseTime(float shift) { time_ -= shift; }

 protected:
  float time_ = 0;
};

class DS_Frame {
 public:
  DS_Frame();
  virtual ~DS_Frame() = default;

  float bounds[4] = {0, 0, 0, 0};  // bounding sphere: radius, centre x, y, z
  D3DXMATRIX current;
  D3DXMATRIX base;
  std::unique_ptr<DS_AnimationBase> animation;
  bool faceFlag = true;
  std::vector<std::unique_ptr<DS_Frame>> children;

  // The simple mesh, when the frame draws one.
  ComPtr<IDirect3DVertexBuffer9> vertices;
  D3DPRIMITIVETYPE primitiveType = D3DPT_TRIANGLESTRIP;
  UINT primitiveCount = 0;
  ComPtr<IDirect3DTexture9> texture;
};

// Updates a frame and its children: animation (or rest matrix), then the parent's.
void UpdateFrame(DS_Frame& frame, const D3DXMATRIX* parent = nullptr);

}  // namespace gd
