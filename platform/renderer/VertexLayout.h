#pragma once
// Where each element of a flexible-vertex-format vertex sits: byte offsets
// of the position, normal, colours and texture coordinates, and the size.

#include "platform/renderer/D3D9Types.h"

namespace gd {

struct VertexLayout {
  static constexpr UINT kAbsent = ~0u;
  UINT size = 0;
  UINT positionSize = 3;  // floats: 3, or 4 for XYZRHW and XYZW
  UINT normal = kAbsent, diffuse = kAbsent, specular = kAbsent;
  UINT texCoordCount = 0;
  UINT texCoord[8] = {};      // offsets
  UINT texCoordSize[8] = {};  // floats each
};

VertexLayout LayoutOf(DWORD fvf);

}  // namespace gd
