#pragma once
// MeshItem: one textured mesh drawn once per instance frame, the render item
// of the 3D objects. The mesh is indexed triangles of 32-byte vertices
// (position, normal, one texture coordinate) with 16-bit indices; each
// instance frame gives its world matrix and, through its face flag, which
// winding is culled. A two-sided item is drawn alpha blended and twice per
// instance, once with each winding culled.
//
// An item without a mesh or without a texture draws nothing. The item holds
// its buffers and texture; the instance frames belong to the
// objects that place them, which rebuild the instance list whenever frames
// come or go.

#include <vector>

#include "platform/renderer/Com.h"
#include "platform/renderer/Device.h"
#include "runtime/Frame.h"

namespace gd {

struct MeshItem {
  static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
  static constexpr UINT kStride = 32;

  float bounds[4] = {0, 0, 0, 0};  // bounding sphere: radius, centre x, y, z
  ComPtr<IDirect3DVertexBuffer9> vertices;
  UINT vertexCount = 0;
  D3DPRIMITIVETYPE primitiveType = D3DPT_TRIANGLELIST;
  ComPtr<IDirect3DIndexBuffer9> indices;
  UINT faceCount = 0;
  ComPtr<IDirect3DTexture9> texture;
  bool twoSided = false;
  std::vector<DS_Frame*> instances;  // not owned

  // Whether there is anything to draw: a mesh and its texture.
  bool Drawable() const { return vertices && indices && faceCount > 0 && texture; }
};

}  // namespace gd
