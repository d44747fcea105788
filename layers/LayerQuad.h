#pragma once
// Quads the layer variants draw in picture pixels: four position-and-texture
// vertices in a managed buffer, drawn as a strip of two triangles, like the
// layer's background quad.

#include <array>

#include "runtime/Frame.h"

namespace gd {

struct LayerQuadVertex {
  float x, y, z, u, v;
};

// Creates the quad's buffer with the four vertices; nothing without a device.
void CreateLayerQuad(DS_Frame& quad, const std::array<LayerQuadVertex, 4>& vertices);
// Moves the four corners (x, y), keeping the texture coordinates.
void MoveLayerQuad(DS_Frame& quad, const std::array<std::array<float, 2>, 4>& corners);
// Draws the quad with `texture`, opaque, through the fixed-function
// pipeline, under the current placement and camera.
void DrawLayerQuad(const DS_Frame& quad, IDirect3DTexture9* texture);

}  // namespace gd
