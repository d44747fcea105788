#pragma once
// GlyphBatch: the glyph quads of the falling-code layer, pre-transformed and
// textured, in chunks of at most 16,383 quads so that every chunk's vertices
// are reachable with 16-bit indices; each chunk is drawn with one indexed call.

#include <cstdint>
#include <vector>

#include "platform/renderer/Com.h"
#include "platform/renderer/Device.h"

namespace gd {

// A vertex of a glyph quad (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1).
struct GlyphVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(GlyphVertex) == 28);
inline constexpr DWORD kGlyphFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct GlyphChunk {
  ComPtr<IDirect3DVertexBuffer9> vertices;  // 4 a quad
  ComPtr<IDirect3DIndexBuffer9> indices;    // 6 a quad: 4i, 4i+1, 4i+2, 4i+2, 4i+1, 4i+3
  UINT quads = 0;
};

class GlyphBatch {
 public:
  static constexpr UINT kChunkQuads = 16383;

  // Makes room for `quads` quads: ⌊quads ÷ 16383⌋ + 1 chunks, new quads
  // transparent black with the whole texture.
  void Resize(UINT quads);
  void Clear() { chunks_.clear(), quads_ = 0; }

  // Locks every chunk and hands `fill` each quad's four vertices in order;
  // a chunk that does not lock is left as it was.
  template <class Fill>
  void Write(Fill fill) {
    for (GlyphChunk& chunk : chunks_) {
      GlyphVertex* v = nullptr;
      if (!chunk.vertices || FAILED(chunk.vertices->Lock(0, 0, reinterpret_cast<void**>(&v), 0))) {
        for (UINT i = 0; i < chunk.quads; ++i) fill(nullptr);
        continue;
      }
      for (UINT i = 0; i < chunk.quads; ++i) fill(v + 4 * i);
      chunk.vertices->Unlock();
    }
  }
  // Draws every chunk with the device's current states.
  void Draw(IDirect3DDevice9* device) const;

  UINT QuadCount() const { return quads_; }
  const std::vector<GlyphChunk>& Chunks() const { return chunks_; }
  ComPtr<IDirect3DTexture9> texture;  // the glyph sheet, shared by every chunk

 private:
  std::vector<GlyphChunk> chunks_;
  UINT quads_ = 0;
};

}  // namespace gd
