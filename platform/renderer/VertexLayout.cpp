/*
 * Turns a vertex format code into byte offsets by walking its elements in their fixed order, with
 * the running size serving as the offset of the next one. A position with diffuse colour and one
 * plain texture coordinate gives colour at 12, coordinate at 16 and size 24.
 */
#include "platform/renderer/VertexLayout.h"

#include <algorithm>

namespace gd {

VertexLayout LayoutOf(DWORD fvf) {
  VertexLayout l;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZRHW:
    case D3DFVF_XYZW: l.positionSize = 4; l.size = 16; break;
    // Each blend value adds 4 bytes after the three position floats.
    case D3DFVF_XYZB1: l.size = 16; break;
    case D3DFVF_XYZB2: l.size = 20; break;
    case D3DFVF_XYZB3: l.size = 24; break;
    case D3DFVF_XYZB4: l.size = 28; break;
    case D3DFVF_XYZB5: l.size = 32; break;
    default: l.size = 12; break;
  }
  if (fvf & D3DFVF_NORMAL) {
    l.normal = l.size;
    l.size += 12;
  }
  // The point size has no offset of its own but still shifts what follows.
  if (fvf & D3DFVF_PSIZE) l.size += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    l.diffuse = l.size;
    l.size += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    l.specular = l.size;
    l.size += 4;
  }
  l.texCoordCount = std::min<UINT>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
  for (UINT i = 0; i < l.texCoordCount; ++i) {
    // Two bits per coordinate set, from bit 16 up.
    const DWORD bits = (fvf >> (16 + 2 * i)) & 3;
    const UINT floats = bits == D3DFVF_TEXTUREFORMAT1 ? 1 : bits == D3DFVF_TEXTUREFORMAT3 ? 3
                        : bits == D3DFVF_TEXTUREFORMAT4 ? 4 : 2;
    l.texCoord[i] = l.size;
    l.texCoordSize[i] = floats;
    l.size += floats * 4;
  }
  return l;
}

}  // namespace gd
