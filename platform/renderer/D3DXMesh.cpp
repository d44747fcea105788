/*
 * Keeps a triangle mesh as a vertex buffer, an index buffer and one attribute number per face, and
 * builds, converts, optimises and draws it. Allocate creates the storage, so it has to succeed
 * before the methods that lock or draw. Geometry work goes through gd::MeshData: ToMeshData reads
 * the buffers into it, a gd function computes on it, and the result is written back in the mesh's
 * own vertex format. The free functions at the end create meshes, load them from .x data in
 * memory, and compute normals and bounding spheres.
 */
#include "platform/renderer/D3DXMesh.h"

#include <algorithm>
#include <cstring>

#include "platform/renderer/VertexLayout.h"
#include "platform/renderer/XFileLoader.h"

namespace {

// The order of the tests decides when both bits are set: 0x30 gives the managed pool, and neither
// bit gives the default pool.
D3DPOOL VertexPool(DWORD options) {
  if (options & 0x20) return D3DPOOL_MANAGED;
  if (options & 0x10) return D3DPOOL_SYSTEMMEM;
  return D3DPOOL_DEFAULT;
}

// Uses different bits from VertexPool, so the two buffers can live in different pools: options
// 0x120 put the vertices in managed memory and the indices in system memory.
D3DPOOL IndexPool(DWORD options) {
  if (options & 0x200) return D3DPOOL_MANAGED;
  if (options & 0x100) return D3DPOOL_SYSTEMMEM;
  return D3DPOOL_DEFAULT;
}

// Holds a buffer locked for the length of a scope.
template <class Buffer>
class Locked {
 public:
  // Offset 0 and size 0 lock the whole buffer. A failed lock shows up as a null Bytes(), which
  // users must test before touching the data. No reference is taken, so the buffer has to outlive
  // this object.
  explicit Locked(Buffer* buffer) : buffer_(buffer) {
    if (FAILED(buffer_->Lock(0, 0, &data_, 0))) data_ = nullptr;
  }
  ~Locked() {
    // Unlocks only what was really locked, to keep Lock and Unlock calls paired.
    if (data_) buffer_->Unlock();
  }
  // A copy would unlock the same buffer a second time.
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  uint8_t* Bytes() const { return static_cast<uint8_t*>(data_); }

 private:
  Buffer* buffer_;
  void* data_ = nullptr;
};

}  // namespace

// Takes a device reference but creates no buffers; Allocate does that and can report failure.
ID3DXMesh::ID3DXMesh(IDirect3DDevice9* device, DWORD options, DWORD fvf)
    : device_(device), options_(options), fvf_(fvf) {
  device_->AddRef();
}

ID3DXMesh::~ID3DXMesh() {
  // The buffers are let go explicitly because members are otherwise destroyed after this body,
  // when the device reference would already be gone.
  vertexBuffer_.Reset();
  indexBuffer_.Reset();
  device_->Release();
}

// Also replaces existing storage, as OptimizeInplace does. The counts change only once both
// buffers exist, and each attribute is reset to 0, so callers fill in attributes afterwards.
// Without D3DXMESH_32BIT at most 0xFFFF vertices are accepted, which keeps the highest index at
// 0xFFFE.
HRESULT ID3DXMesh::Allocate(DWORD faces, DWORD vertices) {
  const bool wide = options_ & D3DXMESH_32BIT;
  if (faces == 0 || vertices == 0 || (!wide && vertices > 0xFFFF) || faces > 0x3FFFFFFF) return D3DERR_INVALIDCALL;
  const UINT stride = gd::LayoutOf(fvf_).size;
  HRESULT hr = device_->CreateVertexBuffer(vertices * stride, D3DUSAGE_WRITEONLY, fvf_, VertexPool(options_),
                                           vertexBuffer_.Put(), nullptr);
  if (FAILED(hr)) return hr;
  // Three indices per face: 100 faces need 600 bytes with 16-bit indices and 1200 with 32-bit
  // ones.
  hr = device_->CreateIndexBuffer(faces * 3 * (wide ? 4 : 2), D3DUSAGE_WRITEONLY,
                                  wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, IndexPool(options_), indexBuffer_.Put(),
                                  nullptr);
  if (FAILED(hr)) return hr;
  faces_ = faces;
  vertices_ = vertices;
  attributes_.assign(faces, 0);
  return S_OK;
}

DWORD ID3DXMesh::GetNumBytesPerVertex() const { return gd::LayoutOf(fvf_).size; }

HRESULT ID3DXMesh::GetDevice(IDirect3DDevice9** device) {
  if (!device) return D3DERR_INVALIDCALL;
  // The caller receives its own reference and has to release it.
  device_->AddRef();
  *device = device_;
  return S_OK;
}

// The temporary ComPtr adds a reference and Detach passes it to the caller, while the mesh keeps
// its own.
HRESULT ID3DXMesh::GetVertexBuffer(IDirect3DVertexBuffer9** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = gd::ComPtr<IDirect3DVertexBuffer9>(vertexBuffer_).Detach();
  return S_OK;
}

HRESULT ID3DXMesh::GetIndexBuffer(IDirect3DIndexBuffer9** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = gd::ComPtr<IDirect3DIndexBuffer9>(indexBuffer_).Detach();
  return S_OK;
}

HRESULT ID3DXMesh::LockVertexBuffer(DWORD flags, void** data) { return vertexBuffer_->Lock(0, 0, data, flags); }
HRESULT ID3DXMesh::UnlockVertexBuffer() { return vertexBuffer_->Unlock(); }
HRESULT ID3DXMesh::LockIndexBuffer(DWORD flags, void** data) { return indexBuffer_->Lock(0, 0, data, flags); }
HRESULT ID3DXMesh::UnlockIndexBuffer() { return indexBuffer_->Unlock(); }

// Hands out the live array, one DWORD per face, so writes take effect at once and unlocking has
// nothing to do. The pointer must not be kept across OptimizeInplace, which reassigns the array.
HRESULT ID3DXMesh::LockAttributeBuffer(DWORD, DWORD** data) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = attributes_.data();
  return S_OK;
}

HRESULT ID3DXMesh::UnlockAttributeBuffer() { return S_OK; }

// Widens either index size to 32 bits, three entries per face, so callers need not care about the
// stored format. A failed lock gives an empty vector.
std::vector<uint32_t> ID3DXMesh::Indices() {
  std::vector<uint32_t> indices(size_t{faces_} * 3);
  Locked<IDirect3DIndexBuffer9> locked(indexBuffer_.Get());
  if (!locked.Bytes()) return {};
  for (size_t i = 0; i < indices.size(); ++i) {
    if (options_ & D3DXMESH_32BIT) {
      std::memcpy(&indices[i], locked.Bytes() + 4 * i, 4);
    } else {
      uint16_t index;
      std::memcpy(&index, locked.Bytes() + 2 * i, 2);
      indices[i] = index;
    }
  }
  return indices;
}

// Carries only position, normal and the first texture coordinate set. Colours and further sets are
// left out, which is why OptimizeInplace moves raw vertex bytes instead of writing this copy back.
gd::MeshData ID3DXMesh::ToMeshData() {
  gd::MeshData mesh;
  const gd::VertexLayout layout = gd::LayoutOf(fvf_);
  mesh.vertices.resize(vertices_);
  {
    Locked<IDirect3DVertexBuffer9> locked(vertexBuffer_.Get());
    for (DWORD v = 0; v < vertices_ && locked.Bytes(); ++v) {
      const uint8_t* vertex = locked.Bytes() + size_t{v} * layout.size;
      gd::MeshVertex& out = mesh.vertices[v];
      std::memcpy(out.position, vertex, 12);
      if (layout.normal != gd::VertexLayout::kAbsent) std::memcpy(out.normal, vertex + layout.normal, 12);
      if (layout.texCoordCount > 0) {
        // Copies at most two floats: a set of three loses its last one (8 bytes copied), and a set
        // of one fills only uv[0].
        std::memcpy(out.uv, vertex + layout.texCoord[0], std::min<UINT>(layout.texCoordSize[0], 2) * 4);
      }
    }
  }
  mesh.indices = Indices();
  mesh.attributes.assign(attributes_.begin(), attributes_.end());
  return mesh;
}

// Writes back normals and nothing else; other elements in the buffer keep their values. The given
// mesh must have at least vertices_ vertices, in the same order as the buffer.
void ID3DXMesh::StoreVertexElements(const gd::MeshData& mesh, bool normals) {
  const gd::VertexLayout layout = gd::LayoutOf(fvf_);
  Locked<IDirect3DVertexBuffer9> locked(vertexBuffer_.Get());
  if (!locked.Bytes()) return;
  for (DWORD v = 0; v < vertices_; ++v) {
    uint8_t* vertex = locked.Bytes() + size_t{v} * layout.size;
    if (normals && layout.normal != gd::VertexLayout::kAbsent) {
      std::memcpy(vertex + layout.normal, mesh.vertices[v].normal, 12);
    }
  }
}

// A null device means the clone uses this mesh's device. Elements missing from the new format are
// dropped, and elements found only in the new format are not written.
HRESULT ID3DXMesh::CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** clone) {
  if (!clone) return D3DERR_INVALIDCALL;
  gd::ComPtr<ID3DXMesh> copy(new ID3DXMesh(device ? device : device_, options, fvf));
  HRESULT hr = copy->Allocate(faces_, vertices_);
  if (FAILED(hr)) return hr;
  const gd::VertexLayout from = gd::LayoutOf(fvf_), to = gd::LayoutOf(fvf);
  {
    Locked<IDirect3DVertexBuffer9> source(vertexBuffer_.Get());
    Locked<IDirect3DVertexBuffer9> target(copy->vertexBuffer_.Get());
    if (!source.Bytes() || !target.Bytes()) return E_FAIL;
    for (DWORD v = 0; v < vertices_; ++v) {
      const uint8_t* in = source.Bytes() + size_t{v} * from.size;
      uint8_t* out = target.Bytes() + size_t{v} * to.size;
      // Position sizes count floats, hence the factor 4; the smaller size limits the copy so that
      // neither vertex is overrun.
      std::memcpy(out, in, 4 * std::min(from.positionSize, to.positionSize));
      // The first offset is in the source vertex, the second in the target; the element is skipped
      // if either format lacks it.
      auto copyElement = [&](UINT a, UINT b, size_t bytes) {
        if (a != gd::VertexLayout::kAbsent && b != gd::VertexLayout::kAbsent) std::memcpy(out + b, in + a, bytes);
      };
      copyElement(from.normal, to.normal, 12);
      copyElement(from.diffuse, to.diffuse, 4);
      copyElement(from.specular, to.specular, 4);
      for (UINT t = 0; t < std::min(from.texCoordCount, to.texCoordCount); ++t) {
        // Sets are paired by number and cut to the shorter one: going from 2 floats to 3 copies 8
        // bytes.
        copyElement(from.texCoord[t], to.texCoord[t], 4 * std::min(from.texCoordSize[t], to.texCoordSize[t]));
      }
    }
  }
  const auto indices = Indices();
  {
    Locked<IDirect3DIndexBuffer9> target(copy->indexBuffer_.Get());
    if (!target.Bytes()) return E_FAIL;
    for (size_t i = 0; i < indices.size(); ++i) {
      if (options & D3DXMESH_32BIT) {
        std::memcpy(target.Bytes() + 4 * i, &indices[i], 4);
      } else {
        // Narrowing loses nothing for indices below the vertex count, since Allocate refuses
        // 16-bit meshes with more than 0xFFFF vertices.
        const auto index = static_cast<uint16_t>(indices[i]);
        std::memcpy(target.Bytes() + 2 * i, &index, 2);
      }
    }
  }
  // Has to follow Allocate, which set the clone's attributes to 0.
  copy->attributes_ = attributes_;
  *clone = copy.Detach();
  return S_OK;
}

// No array size is passed, so the caller must provide room for every entry ComputeAdjacency
// returns.
HRESULT ID3DXMesh::GenerateAdjacency(float epsilon, DWORD* adjacency) {
  if (!adjacency) return D3DERR_INVALIDCALL;
  const auto computed = gd::ComputeAdjacency(ToMeshData(), epsilon);
  std::copy(computed.begin(), computed.end(), adjacency);
  return S_OK;
}

// Optimises a MeshData copy, then rebuilds the buffers from it. The incoming adjacency is ignored.
// Buffers obtained earlier through GetVertexBuffer or GetIndexBuffer are no longer the mesh's own
// afterwards.
HRESULT ID3DXMesh::OptimizeInplace(DWORD flags, const DWORD*, DWORD* adjacencyOut, DWORD* faceRemap,
                                   ID3DXBuffer** vertexRemap) {
  gd::MeshData mesh = ToMeshData();
  const auto remap = gd::Optimize(mesh, flags);
  if (!remap) return D3DERR_INVALIDCALL;
  // Move the whole vertices (every element of the format) as the remap says.
  const UINT stride = GetNumBytesPerVertex();
  // The vertices are gathered here first because Allocate below replaces the buffer they come
  // from.
  std::vector<uint8_t> moved(remap->vertexRemap.size() * stride);
  {
    Locked<IDirect3DVertexBuffer9> source(vertexBuffer_.Get());
    if (!source.Bytes()) return E_FAIL;
    for (size_t v = 0; v < remap->vertexRemap.size(); ++v) {
      // vertexRemap[v] is the old index of new vertex v. With a remap of {2, 0} and a stride of
      // 32, old bytes 64..95 land at 0..31 and old bytes 0..31 at 32..63.
      std::memcpy(&moved[v * stride], source.Bytes() + size_t{remap->vertexRemap[v]} * stride, stride);
    }
  }
  const DWORD faces = static_cast<DWORD>(mesh.FaceCount());
  const auto vertices = static_cast<DWORD>(remap->vertexRemap.size());
  HRESULT hr = Allocate(faces, vertices);
  if (FAILED(hr)) return hr;
  {
    Locked<IDirect3DVertexBuffer9> target(vertexBuffer_.Get());
    Locked<IDirect3DIndexBuffer9> indices(indexBuffer_.Get());
    if (!target.Bytes() || !indices.Bytes()) return E_FAIL;
    std::memcpy(target.Bytes(), moved.data(), moved.size());
    for (size_t i = 0; i < mesh.indices.size(); ++i) {
      if (options_ & D3DXMESH_32BIT) {
        std::memcpy(indices.Bytes() + 4 * i, &mesh.indices[i], 4);
      } else {
        const auto index = static_cast<uint16_t>(mesh.indices[i]);
        std::memcpy(indices.Bytes() + 2 * i, &index, 2);
      }
    }
  }
  attributes_.assign(mesh.attributes.begin(), mesh.attributes.end());
  if (faceRemap) std::copy(remap->faceRemap.begin(), remap->faceRemap.end(), faceRemap);
  // Comes last because it reads the new buffers and so describes the new face order.
  if (adjacencyOut) GenerateAdjacency(0.0f, adjacencyOut);
  if (vertexRemap) {
    *vertexRemap = new ID3DXBuffer(std::string(reinterpret_cast<const char*>(remap->vertexRemap.data()),
                                               remap->vertexRemap.size() * sizeof(uint32_t)));
  }
  return S_OK;
}

// Binds format, stream and indices but no material or texture; those are up to the caller. A
// subset without faces draws nothing and still succeeds.
HRESULT ID3DXMesh::DrawSubset(DWORD attribute) {
  device_->SetFVF(fvf_);
  device_->SetStreamSource(0, vertexBuffer_.Get(), 0, GetNumBytesPerVertex());
  device_->SetIndices(indexBuffer_.Get());
  // Draw each run of consecutive faces of this subset.
  DWORD face = 0;
  while (face < faces_) {
    if (attributes_[face] != attribute) {
      ++face;
      continue;
    }
    DWORD end = face;
    while (end < faces_ && attributes_[end] == attribute) ++end;
    // With attributes {0, 0, 1, 0}, subset 0 takes two calls: start index 0 with 2 faces, then
    // start index 9 with 1. Faces sorted by attribute need one call per subset.
    HRESULT hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertices_, face * 3, end - face);
    if (FAILED(hr)) return hr;
    face = end;
  }
  return S_OK;
}

// *mesh is written only on success; until then the ComPtr owns the object and frees it on an early
// return.
HRESULT D3DXCreateMeshFVF(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, IDirect3DDevice9* device,
                          ID3DXMesh** mesh) {
  if (!device || !mesh) return D3DERR_INVALIDCALL;
  gd::ComPtr<ID3DXMesh> created(new ID3DXMesh(device, options, fvf));
  HRESULT hr = created->Allocate(faces, vertices);
  if (FAILED(hr)) return hr;
  *mesh = created.Detach();
  return S_OK;
}

HRESULT D3DXLoadMeshFromXInMemory(LPCVOID memory, DWORD size, DWORD options, IDirect3DDevice9* device,
                                  ID3DXBuffer** adjacency, ID3DXBuffer** materials, ID3DXBuffer** effectInstances,
                                  DWORD* materialCount, ID3DXMesh** mesh) {
  if (!memory || !device || !mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  if (effectInstances) *effectInstances = nullptr;
  std::vector<gd::XMaterial> fileMaterials;
  // From here on a failed load leaves *mesh null.
  auto data = gd::LoadXMesh(std::span(static_cast<const uint8_t*>(memory), size), nullptr, &fileMaterials);
  if (!data || data->vertices.empty() || data->indices.empty()) return D3DXERR_INVALIDDATA;

  gd::ComPtr<ID3DXMesh> created;
  HRESULT hr = D3DXCreateMeshFVF(static_cast<DWORD>(data->FaceCount()), static_cast<DWORD>(data->vertices.size()),
                                 options, gd::kMeshVertexFvf, device, created.Put());
  if (FAILED(hr)) return hr;
  {
    void* vertices = nullptr;
    created->LockVertexBuffer(0, &vertices);
    // A raw block copy, which relies on gd::kMeshVertexFvf describing exactly the layout and size
    // of gd::MeshVertex.
    std::memcpy(vertices, data->vertices.data(), data->vertices.size() * sizeof(gd::MeshVertex));
    created->UnlockVertexBuffer();
    void* indices = nullptr;
    created->LockIndexBuffer(0, &indices);
    for (size_t i = 0; i < data->indices.size(); ++i) {
      if (options & D3DXMESH_32BIT) {
        std::memcpy(static_cast<uint8_t*>(indices) + 4 * i, &data->indices[i], 4);
      } else {
        const auto index = static_cast<uint16_t>(data->indices[i]);
        std::memcpy(static_cast<uint8_t*>(indices) + 2 * i, &index, 2);
      }
    }
    created->UnlockIndexBuffer();
    DWORD* attributes = nullptr;
    created->LockAttributeBuffer(0, &attributes);
    std::copy(data->attributes.begin(), data->attributes.end(), attributes);
  }
  if (adjacency) {
    // Adjacency supplied by the loader is preferred; otherwise it is computed with an epsilon of
    // 0.
    const auto& faces = data->adjacency.empty() ? gd::ComputeAdjacency(*data, 0.0f) : data->adjacency;
    *adjacency = new ID3DXBuffer(
        std::string(reinterpret_cast<const char*>(faces.data()), faces.size() * sizeof(uint32_t)));
  }
  if (materials) {
    // The D3DXMATERIAL array, then the texture names it points to.
    std::string bytes(fileMaterials.size() * sizeof(D3DXMATERIAL), '\0');
    // Empty names still add their terminator, so the pointer walk below can step by size + 1 for
    // each material.
    for (const auto& m : fileMaterials) bytes += m.textureFile + '\0';
    auto* buffer = new ID3DXBuffer(std::move(bytes));
    // The name pointers are worked out from the finished buffer's own memory, as they must point
    // into it; they stay valid only while that buffer lives. For the names "a.png" and "", the
    // first entry points to the start of the names, the walk moves on 6 bytes, and the second
    // entry gets null.
    auto* base = static_cast<char*>(buffer->GetBufferPointer());
    char* names = base + fileMaterials.size() * sizeof(D3DXMATERIAL);
    for (size_t i = 0; i < fileMaterials.size(); ++i) {
      D3DXMATERIAL entry{fileMaterials[i].material, fileMaterials[i].textureFile.empty() ? nullptr : names};
      std::memcpy(base + i * sizeof(D3DXMATERIAL), &entry, sizeof entry);
      names += fileMaterials[i].textureFile.size() + 1;
    }
    *materials = buffer;
  }
  if (materialCount) *materialCount = static_cast<DWORD>(fileMaterials.size());
  *mesh = created.Detach();
  return S_OK;
}

// Reads the mesh out, computes normals on the copy and stores just those. The format must already
// have a normal, or there would be nowhere to put the result; the adjacency argument is ignored.
HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD*) {
  if (!mesh || !(mesh->GetFVF() & D3DFVF_NORMAL)) return D3DERR_INVALIDCALL;
  gd::MeshData data = mesh->ToMeshData();
  gd::ComputeNormals(data);
  mesh->StoreVertexElements(data, true);
  return S_OK;
}

// stride is the distance in bytes from one position to the next, so whole vertices can be passed
// if firstPosition points at the first one's position. It must be at least 12, the size of three
// floats.
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* firstPosition, DWORD count, DWORD stride, D3DXVECTOR3* centre,
                                  float* radius) {
  if (!firstPosition || !centre || !radius || count == 0 || stride < 12) return D3DERR_INVALIDCALL;
  float c[3];
  gd::ComputeBoundingSphere(&firstPosition->x, count, stride, c, *radius);
  *centre = D3DXVECTOR3(c[0], c[1], c[2]);
  return S_OK;
}
