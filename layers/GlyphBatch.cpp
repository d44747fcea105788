/*
 * Builds and draws the glyph quads in chunks whose vertices stay within 16-bit index range. Resize
 * discards the old chunks and makes new ones with placeholder vertices and finished indices, after
 * which only the vertices need rewriting each frame. Draw then issues one indexed call per
 * non-empty chunk, all with the same texture.
 */
#include "layers/GlyphBatch.h"

#include <algorithm>

#include "platform/renderer/CurrentDevice.h"

namespace gd {
namespace {

GlyphChunk MakeChunk(IDirect3DDevice9* device, UINT quads) {
  GlyphChunk chunk;
  chunk.quads = quads;
  if (!device || quads == 0) return chunk;
  device->CreateVertexBuffer(quads * 4 * sizeof(GlyphVertex), D3DUSAGE_WRITEONLY, kGlyphFvf, D3DPOOL_MANAGED,
                             chunk.vertices.Put(), nullptr);
  device->CreateIndexBuffer(quads * 6 * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                            chunk.indices.Put(), nullptr);
  GlyphVertex* v = nullptr;
  if (chunk.vertices && SUCCEEDED(chunk.vertices->Lock(0, 0, reinterpret_cast<void**>(&v), 0))) {
    for (UINT i = 0; i < quads; ++i) {
      v[4 * i + 0] = {0, 0, 0, 1, 0, 0, 1};
      v[4 * i + 1] = {0, 0, 0, 1, 0, 0, 0};
      v[4 * i + 2] = {0, 0, 0, 1, 0, 1, 1};
      v[4 * i + 3] = {0, 0, 0, 1, 0, 1, 0};
    }
    chunk.vertices->Unlock();
  }
  uint16_t* index = nullptr;
  if (chunk.indices && SUCCEEDED(chunk.indices->Lock(0, 0, reinterpret_cast<void**>(&index), 0))) {
    for (UINT i = 0; i < quads; ++i) {
      // The largest chunk has 16383 quads, so the highest index is 4 * 16382 + 3 = 65531 and the
      // cast loses nothing.
      const auto base = static_cast<uint16_t>(4 * i);
      const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                                uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)};
      std::copy(std::begin(quad), std::end(quad), index + 6 * i);
    }
    chunk.indices->Unlock();
  }
  return chunk;
}

}  // namespace

void GlyphBatch::Resize(UINT quads) {
  chunks_.clear();
  quads_ = quads;
  IDirect3DDevice9* device = CurrentDevice();
  const UINT count = quads / kChunkQuads + 1;
  // The last chunk takes the remainder: 40000 quads give 16383, 16383 and 7234. An exact multiple,
  // or zero, leaves a last chunk with no quads and no buffers, which Draw skips.
  for (UINT i = 0; i < count; ++i) chunks_.push_back(MakeChunk(device, std::min(quads - kChunkQuads * i, kChunkQuads)));
}

void GlyphBatch::Draw(IDirect3DDevice9* device) const {
  for (const GlyphChunk& chunk : chunks_) {
    if (chunk.quads == 0) continue;
    device->SetTexture(0, texture.Get());
    device->SetIndices(chunk.indices.Get());
    device->SetVertexShader(nullptr);
    device->SetFVF(kGlyphFvf);
    device->SetStreamSource(0, chunk.vertices.Get(), 0, sizeof(GlyphVertex));
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4 * chunk.quads, 0, 2 * chunk.quads);
  }
}

}  // namespace gd
