#pragma once
// WaterSurface: the height field under the water-ring layer. A grid of cells
// (height, velocity) is stepped four times a frame, each cell pulled towards
// the weighted mean of its eight neighbours and damped; drops push a small
// dent into it. Each frame the surface becomes a lit triangle strip whose
// texture coordinates follow the view ray refracted through the surface, so
// the picture under it wobbles with the waves.
//
// The grid lies in the x-z plane centred on the origin, width W by depth H
// water units, with heights along y; the eye looks down from above.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/renderer/Com.h"
#include "platform/renderer/D3DXMath.h"
#include "platform/renderer/Device.h"

namespace gd {

// A water vertex (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1).
struct WaterVertex {
  D3DXVECTOR3 position;
  D3DXVECTOR3 normal;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(WaterVertex) == 36);
inline constexpr DWORD kWaterFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// How a ray meeting the surface at an angle whose cosine is i ÷ 256 bends
// into water (refractive index 1.333), and how dark the surface looks there.
struct Refraction {
  float bend = 0;   // weight of the normal in the refracted direction
  float scale = 0;  // overall factor of the refracted direction
  D3DCOLOR colour = 0;
};
const std::array<Refraction, 256>& RefractionTable();

// The damping factor of a stored damping value (0 → 0.9, 50 → 0.99, 100 → 0.999).
float Damping(uint32_t value);

class WaterSurface {
 public:
  static constexpr uint32_t kMaxVertices = 65536;

  struct Cell {
    float height = 0, velocity = 0;
  };

  // A new grid W × H units: 128 columns times the columns factor and as
  // many rows as keep the cells square times the rows factor, both even and
  // at least 4, at most 65,536 cells; all flat. The buffers are recreated.
  void InitGrid(float width, float depth, float rowsFactor, float columnsFactor);
  // Creates whichever of the two buffers is missing (default pool); false
  // when one cannot be made.
  bool CreateBuffers();
  void ReleaseBuffers();

  // A drop at a random cell away from the edges.
  void Drop();
  // Four sub-steps of the simulation.
  void Step();
  // Writes the surface's vertices seen from `eye` into `out` (n of them).
  void WriteVertices(const D3DXVECTOR3& eye, WaterVertex* out) const;
  // Step, then the vertices into the vertex buffer (skipped when it does not lock).
  void StepWater(const D3DXVECTOR3& eye);
  // Draws the strip with the device's current states and transforms.
  void DrawWater(IDirect3DDevice9* device) const;

  // The spiral strip of a columns × rows grid: 2 × columns × rows indices.
  static std::vector<uint16_t> SpiralStrip(int columns, int rows);

  float Width() const { return width_; }
  float Depth() const { return depth_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  uint32_t VertexCount() const { return n_; }
  std::vector<Cell>& Cells() { return cells_; }
  Cell& At(int column, int row) { return cells_[static_cast<size_t>(row * columns_ + column)]; }
  bool HasBuffers() const { return vertices_ && indices_; }

  float velocityFactor = 1.0f;
  float dropSize = 0.5f;
  float damping = 0.99f;
  float depth = 0.2f;

 private:
  // The height at a row and column inside the grid; callers wrap their
  // neighbours' places once per row or column (Wrap), not at every read.
  float Height(int row, int column) const { return cells_[static_cast<size_t>(row * columns_ + column)].height; }
  static int Wrap(int index, int count) { return (index + count) % count; }

  float width_ = 1, depth_ = 1;
  float inverseWidth_ = 1, inverseDepth_ = 1;
  float mean_ = 0;
  int columns_ = 4, rows_ = 4;
  uint32_t n_ = 16;
  std::vector<Cell> cells_ = std::vector<Cell>(16);
  ComPtr<IDirect3DIndexBuffer9> indices_;
  ComPtr<IDirect3DVertexBuffer9> vertices_;
};

}  // namespace gd
