#pragma once
// ID3DXMesh: an indexed triangle mesh in a vertex and an index buffer, with a
// subset (attribute) id per face; loaded from .x data, cloned to another
// vertex format, given normals, optimised, and drawn subset by subset.
//
// Buffer pools follow the creation options as in D3DX: D3DXMESH_MANAGED
// puts both buffers in the managed pool, D3DXMESH_SYSTEMMEM in system
// memory, neither in the default pool. Indices are 16-bit unless
// D3DXMESH_32BIT is given.

#include <vector>

#include "platform/renderer/D3DXEffect.h"
#include "platform/renderer/D3DXMath.h"
#include "platform/renderer/Device.h"
#include "platform/renderer/MeshData.h"

struct D3DXMATERIAL {
  D3DMATERIAL9 MatD3D;
  char* pTextureFilename;  // points into the materials buffer; null when none
};

class ID3DXMesh : public IUnknown {
 public:
  DWORD GetNumFaces() const { return faces_; }
  DWORD GetNumVertices() const { return vertices_; }
  DWORD GetFVF() const { return fvf_; }
  DWORD GetNumBytesPerVertex() const;
  DWORD GetOptions() const { return options_; }
  HRESULT GetDevice(IDirect3DDevice9** device);
  HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** buffer);
  HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** buffer);
  HRESULT LockVertexBuffer(DWORD flags, void** data);
  HRESULT UnlockVertexBuffer();
  HRESULT LockIndexBuffer(DWORD flags, void** data);
  HRESULT UnlockIndexBuffer();
  HRESULT LockAttributeBuffer(DWORD flags, DWORD** data);
  HRESULT UnlockAttributeBuffer();

  // A copy with another vertex format: elements both formats have are
  // copied, the others start at zero.
  HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** clone);
  // Three entries per face: the face across each edge, 0xFFFFFFFF for none.
  HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency);
  // Reorders faces and vertices (COMPACT, ATTRSORT, VERTEXCACHE); the
  // geometry stays the same.
  HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                          ID3DXBuffer** vertexRemap);
  HRESULT DrawSubset(DWORD attribute);

 private:
  friend HRESULT D3DXCreateMeshFVF(DWORD, DWORD, DWORD, DWORD, IDirect3DDevice9*, ID3DXMesh**);
  friend HRESULT D3DXComputeNormals(ID3DXMesh*, const DWORD*);
  ID3DXMesh(IDirect3DDevice9* device, DWORD options, DWORD fvf);
  ~ID3DXMesh() override;
  HRESULT Allocate(DWORD faces, DWORD vertices);
  // Positions, normals, first texture coordinates, indices and attributes
  // as plain mesh data; and back.
  gd::MeshData ToMeshData();
  void StoreVertexElements(const gd::MeshData& mesh, bool normals);
  std::vector<uint32_t> Indices();

  IDirect3DDevice9* device_;  // a reference is held
  DWORD options_;
  DWORD fvf_;
  DWORD faces_ = 0;
  DWORD vertices_ = 0;
  gd::ComPtr<IDirect3DVertexBuffer9> vertexBuffer_;
  gd::ComPtr<IDirect3DIndexBuffer9> indexBuffer_;
  std::vector<DWORD> attributes_;
};

HRESULT D3DXCreateMeshFVF(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, IDirect3DDevice9* device,
                          ID3DXMesh** mesh);

// Loads .x data (text, binary or compressed). The mesh has the vertex format
// D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1; normals the file lacks are zero.
// `adjacency` receives three DWORDs per face, `materials` an array of
// D3DXMATERIAL (with their texture names), `materialCount` its length.
HRESULT D3DXLoadMeshFromXInMemory(LPCVOID memory, DWORD size, DWORD options, IDirect3DDevice9* device,
                                  ID3DXBuffer** adjacency, ID3DXBuffer** materials, ID3DXBuffer** effectInstances,
                                  DWORD* materialCount, ID3DXMesh** mesh);

// Fills the mesh's normals from its faces (angle-weighted); the mesh's
// format must have normals.
HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD* adjacency);

// The centre (the positions' average) and radius (the largest distance from
// it) of `count` positions `stride` bytes apart.
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* firstPosition, DWORD count, DWORD stride, D3DXVECTOR3* centre,
                                  float* radius);
