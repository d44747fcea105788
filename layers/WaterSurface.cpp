/*
 * Simulates a height field and turns it into a refracting, textured grid. InitGrid picks the
 * grid's size and makes the buffers, Drop pushes cells down, and StepWater moves the waves and
 * writes the vertices that DrawWater later draws as a single strip. The cells live in ordinary
 * memory and the buffers on the device, so the waves can go on while there are no buffers. The
 * number of vertices is capped because the strip's indices have 16 bits.
 */
#include "layers/WaterSurface.h"

#include <algorithm>
#include <cmath>

#include "platform/renderer/CurrentDevice.h"
#include "runtime/RenderContext.h"

namespace gd {
namespace {

// Rounds down to an even number, as SpiralStrip needs: 7 gives 6, and 1 gives 4.
int EvenAtLeast4(int64_t v) { return static_cast<int>(std::max<int64_t>(v - v % 2, 4)); }

}  // namespace

const std::array<Refraction, 256>& RefractionTable() {
  static const std::array<Refraction, 256> table = [] {
    std::array<Refraction, 256> t{};
    for (int i = 0; i < 256; ++i) {
      // The index is the cosine between view ray and normal, in 256ths. It stops short of 1, so b
      // is never zero in the divisions below. For i = 128, a = 0.5, b = 0.866, c = 0.650 and d =
      // 0.760, which gives a bend of 0.513 and a scale of -0.75.
      const float a = static_cast<float>(i) / 256.0f;
      const float b = std::sin(std::acos(a));
      const float c = b / 1.333f;
      const float d = std::cos(std::asin(c));
      t[static_cast<size_t>(i)].bend = b / c * d - a;
      t[static_cast<size_t>(i)].scale = -c / b;
      const auto dark = static_cast<uint32_t>((255 - i) * (255 - i) * (255 - i));
      // Only the top byte, the alpha, can be set: 255 cubed is 0xFD02FF and gives 0xFD000000 at i
      // = 0, while i = 128 gives 0x1F000000.
      t[static_cast<size_t>(i)].colour = (dark & 0xFFFF0000u) << 8;
    }
    return t;
  }();
  return table;
}

// Two slopes that nearly meet: 0 gives 0.9, 49 gives 0.988, 50 gives 0.99 and 100 gives 0.999. The
// factor multiplies the velocity in each pass, so it has to stay below 1 for waves to die down.
float Damping(uint32_t value) {
  const auto f = static_cast<float>(value);
  return value > 49 ? 0.99f + (f - 50) * 0.009f * 0.02f : 0.9f + f * 0.09f * 0.02f;
}

// Rows follow the water's shape so that the cells are about square: 40 × 30 units with both
// factors 1 gives 128 columns and 96 rows. Width and depth must not be zero.
void WaterSurface::InitGrid(float width, float depth, float rowsFactor, float columnsFactor) {
  const auto baseColumns = static_cast<int64_t>(columnsFactor * 128);
  columns_ = EvenAtLeast4(baseColumns);
  // A picture so tall that the rows alone pass the limit keeps room for 4 columns.
  rows_ = std::min(EvenAtLeast4(static_cast<int64_t>(rowsFactor * (depth / width * static_cast<float>(baseColumns)))),
                   static_cast<int>(kMaxVertices / 4));
  // Over the limit, the columns give way and the rows stay. Rounding down keeps the product within
  // the limit.
  if (static_cast<int64_t>(columns_) * rows_ > kMaxVertices) columns_ = EvenAtLeast4(kMaxVertices / rows_);
  n_ = static_cast<uint32_t>(columns_ * rows_);
  width_ = width, depth_ = depth;
  inverseWidth_ = 1 / width, inverseDepth_ = 1 / depth;
  cells_.assign(n_, Cell{});
  // CreateBuffers keeps a buffer that exists, so the old ones, sized for the previous grid, must
  // go first.
  ReleaseBuffers();
  CreateBuffers();
}

// Covers the grid with one strip that winds inwards ring by ring, each step pairing a vertex with
// its neighbour on the inner side. A 4 × 4 grid takes 4 + 3 + 3 + 2 pairs for the outer ring and 2
// + 1 + 1 for the inner one, 16 pairs or 32 indices in all.
std::vector<uint16_t> WaterSurface::SpiralStrip(int columns, int rows) {
  const size_t total = 2 * static_cast<size_t>(columns) * static_cast<size_t>(rows);
  const int n = columns * rows;
  std::vector<uint16_t> out;
  out.reserve(total);
  auto emit = [&](int a, int b) {
    if (out.size() + 2 > total) return;
    out.push_back(static_cast<uint16_t>(a >= 0 && a < n ? a : 0));
    out.push_back(static_cast<uint16_t>(b >= 0 && b < n ? b : 0));
  };
  int x = 0, y = 0, w = columns, h = rows, k = rows - 2;
  size_t s = 0;
  while (s < total) {
    const size_t before = s;
    if (w > 0) {
      for (int i = 0; i < w; ++i, ++x) emit(y * columns + x, (y + 1) * columns + x);
      s += 2 * static_cast<size_t>(w);
      // Each side's loop runs one step too far; this steps back and on to the start of the next
      // side.
      --x, ++y;
    }
    if (h > 1) {
      for (int i = 0; i < k + 1; ++i, ++y) emit(y * columns + x, y * columns + x - 1);
      s += 2 * static_cast<size_t>(h) - 2;
      --y, --x;
    }
    if (w > 1) {
      for (int i = 0; i < w - 1; ++i, --x) emit(y * columns + x, (y - 1) * columns + x);
      s += 2 * static_cast<size_t>(w) - 2;
      ++x, --y;
    }
    if (h > 2) {
      for (int i = 0; i < k; ++i, --y) emit(y * columns + x, y * columns + x + 1);
      s += 2 * static_cast<size_t>(k);
    }
    w -= 2, h -= 2, k -= 2, ++x, ++y;
    if (s == before) break;  // odd sizes run out of rings early
  }
  // Places left over are filled with index 0, which adds only triangles without area.
  out.resize(total, 0);
  return out;
}

bool WaterSurface::CreateBuffers() {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return false;
  if (!indices_) {
    // Two indices for each vertex, the exact length SpiralStrip returns, so the copy below fits.
    if (FAILED(device->CreateIndexBuffer(2 * n_ * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         D3DPOOL_DEFAULT, indices_.Put(), nullptr))) {
      return false;
    }
    void* data = nullptr;
    if (SUCCEEDED(indices_->Lock(0, 0, &data, 0))) {
      const std::vector<uint16_t> strip = SpiralStrip(columns_, rows_);
      std::copy(strip.begin(), strip.end(), static_cast<uint16_t*>(data));
      indices_->Unlock();
    }
  }
  if (!vertices_ && FAILED(device->CreateVertexBuffer(n_ * sizeof(WaterVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                                      kWaterFvf, D3DPOOL_DEFAULT, vertices_.Put(), nullptr))) {
    return false;
  }
  return true;
}

void WaterSurface::ReleaseBuffers() {
  indices_.Reset();
  vertices_.Reset();
}

void WaterSurface::Drop() {
  if (columns_ < 3 || rows_ < 3) return;
  // The centre is (x, y + 1), kept one cell from every edge so that its eight neighbours exist.
  // With 128 columns x runs from 1 to 126. The shares are 1/4 for the centre, 4 × 1/8 for the
  // sides and 4 × 1/16 for the corners, which add up to dropSize.
  const int x = Rand() % (columns_ - 2) + 1;
  const int y = Rand() % (rows_ - 2);
  const float s = dropSize;
  At(x, y + 1).velocity -= s * 0.25f;
  for (auto [dx, dy] : {std::pair{-1, 1}, {1, 1}, {0, 0}, {0, 2}}) At(x + dx, y + dy).velocity -= s * 0.125f;
  for (auto [dx, dy] : {std::pair{-1, 0}, {1, 2}, {1, 0}, {-1, 2}}) At(x + dx, y + dy).velocity -= s * 0.0625f;
}

// Inner cells get their new velocities first and move together in a second loop, so no cell sees a
// neighbour that has already moved. The target is a weighted mean of the neighbours, 4 × 1/12 + 4
// × 1/6 = 1. A resting cell at -1 among zeros gets a velocity of 0.25.
void WaterSurface::Step() {
  for (int pass = 0; pass < 4; ++pass) {
    float sum = 0;
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < columns_; ++c) {
        Cell& cell = At(c, r);
        float target = 0;
        if (r == 0 || r == rows_ - 1 || c == 0) {
          cell.height = 0, cell.velocity = 0;
        } else {
          // Inside the border only the last column's right neighbour wraps (to the first).
          const int left = c - 1, right = Wrap(c + 1, columns_);
          const float diagonal =
              Height(r - 1, left) + Height(r - 1, right) + Height(r + 1, left) + Height(r + 1, right);
          const float edge = Height(r - 1, c) + Height(r + 1, c) + Height(r, left) + Height(r, right);
          target = diagonal * 0.083333336f + edge * 0.16666667f;
        }
        cell.velocity = (target - cell.height) * 0.25f + cell.velocity * damping;
        sum += cell.height + cell.velocity;
      }
    }
    mean_ = sum / static_cast<float>(n_);
    // Taking the mean off keeps the water level from drifting as drops push it down.
    for (Cell& cell : cells_) cell.height = cell.height + cell.velocity * velocityFactor - mean_;
  }
}

void WaterSurface::WriteVertices(const D3DXVECTOR3& eye, WaterVertex* out) const {
  const auto& table = RefractionTable();
  const float stepZ = depth_ / static_cast<float>(rows_ - 1), stepX = width_ / static_cast<float>(columns_ - 1);
  // Draws the texture coordinates towards the middle: a depth of 0.2 gives 0.99.
  const float shrink = 1 - depth * 0.05f;
  for (int r = 0; r < rows_; ++r) {
    const float z = -depth_ / 2 + stepZ * static_cast<float>(r);
    // The neighbours' rows and columns wrap round the grid's edges.
    const int up = Wrap(r - 1, rows_), down = Wrap(r + 1, rows_);
    for (int c = 0; c < columns_; ++c) {
      const float x = -width_ / 2 + stepX * static_cast<float>(c);
      const int left = Wrap(c - 1, columns_), right = Wrap(c + 1, columns_);
      const float h = Height(r, c);
      const float a = Height(up, left) - Height(down, right);
      const float b = Height(up, right) - Height(down, left);
      // The slope across the 3 × 3 neighbourhood: x is the left column less the right, z the upper
      // row less the lower, with a and b sharing the diagonals. Flat water gives (0, 1, 0).
      D3DXVECTOR3 normal(a - b + (Height(r, left) - Height(r, right)), 1, a + (Height(up, c) - Height(down, c)) + b);
      D3DXVec3Normalize(&normal, &normal);
      D3DXVECTOR3 view(eye.x - x, eye.y - h, eye.z - z);
      D3DXVec3Normalize(&view, &view);
      // Rays meeting the surface from behind would index below the table.
      const int i = std::clamp(static_cast<int>(std::lround(D3DXVec3Dot(&view, &normal) * 255)), 0, 255);
      const Refraction& t = table[static_cast<size_t>(i)];
      const D3DXVECTOR3 refracted((t.bend * normal.x + view.x) * t.scale, (t.bend * normal.y + view.y) * t.scale,
                                  (t.bend * normal.z + view.z) * t.scale);
      // The bowl is a sphere of radius 35 (1225 is its square) centred 20 above the water. At the
      // middle of flat water, looking straight down, bb = 40, cc = -825 and the root is 70, so the
      // ray travels 15, times the depth.
      const D3DXVECTOR3 p(x, h - 20, z);
      const float bb = 2 * D3DXVec3Dot(&refracted, &p);
      const float cc = D3DXVec3LengthSq(&p) - 1225;
      const float discriminant = bb * bb - 4 * cc;
      // No crossing of the bowl below: the ray is taken as not travelling at all.
      const float travel = discriminant < 0 ? 0 : (std::sqrt(discriminant) - bb) * 0.5f * depth;
      WaterVertex& v = out[static_cast<size_t>(r * columns_ + c)];
      v.position = D3DXVECTOR3(x, h, z);
      v.normal = normal;
      v.colour = t.colour;
      v.u = shrink * ((refracted.x * travel + x) * inverseWidth_) + 0.5f;
      v.v = shrink * ((refracted.z * travel + z) * inverseDepth_) + 0.5f;
    }
  }
}

void WaterSurface::StepWater(const D3DXVECTOR3& eye) {
  Step();
  void* data = nullptr;
  // The waves have already moved when there is no buffer to write. Discarding the old contents is
  // possible because WriteVertices fills every vertex.
  if (!vertices_ || FAILED(vertices_->Lock(0, 0, &data, D3DLOCK_DISCARD))) return;
  WriteVertices(eye, static_cast<WaterVertex*>(data));
  vertices_->Unlock();
}

void WaterSurface::DrawWater(IDirect3DDevice9* device) const {
  if (!device || !HasBuffers()) return;
  device->SetVertexShader(nullptr);
  device->SetFVF(kWaterFvf);
  device->SetStreamSource(0, vertices_.Get(), 0, sizeof(WaterVertex));
  device->SetIndices(indices_.Get());
  // A strip of 2n indices has 2n - 2 triangles: 12288 vertices give 24574. Texture, stages and
  // transforms are the caller's to set.
  device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, n_, 0, 2 * n_ - 2);
}

}  // namespace gd
