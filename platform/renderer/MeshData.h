#pragma once
// Triangle meshes on the CPU side, in the XYZ | NORMAL | TEX1 vertex layout,
// and the mesh operations scene code asks of D3DX: vertex normals, face
// adjacency, face and vertex reordering, and bounding spheres.
//
// Conventions, shared with the rest of the renderer:
//  * Coordinates are left-handed and a face's front is the side from which
//    its three corners run clockwise. The face normal of corners (p0, p1, p2)
//    is therefore normalize((p1 - p0) x (p2 - p0)).
//  * Face f uses indices[3f], indices[3f + 1], indices[3f + 2]. Edge e of a
//    face runs from its corner e to corner (e + 1) % 3, and adjacency[3f + e]
//    names the face on the other side of that edge.
//
// Every operation accepts any MeshData without undefined behaviour: indices
// past the vertex list, a trailing partial face or non-finite positions are
// skipped or reported, never read out of bounds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/renderer/D3D9Types.h"

// Mesh creation options.
constexpr DWORD D3DXMESH_32BIT = 0x001;
constexpr DWORD D3DXMESH_SYSTEMMEM = 0x110;
constexpr DWORD D3DXMESH_MANAGED = 0x220;

// Optimisation flags; they combine with |.
constexpr DWORD D3DXMESHOPT_DEVICEINDEPENDENT = 0x00400000;
constexpr DWORD D3DXMESHOPT_COMPACT = 0x01000000;
constexpr DWORD D3DXMESHOPT_ATTRSORT = 0x02000000;
constexpr DWORD D3DXMESHOPT_VERTEXCACHE = 0x04000000;
constexpr DWORD D3DXMESHOPT_STRIPREORDER = 0x08000000;
constexpr DWORD D3DXMESHOPT_IGNOREVERTS = 0x10000000;
constexpr DWORD D3DXMESHOPT_DONOTSPLIT = 0x20000000;

namespace gd {

struct MeshVertex {
  float position[3];
  float normal[3];
  float uv[2];
};
static_assert(sizeof(MeshVertex) == 32, "MeshVertex must match the XYZ|NORMAL|TEX1 layout");

// The flexible vertex format code describing MeshVertex.
constexpr DWORD kMeshVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
static_assert(kMeshVertexFvf == 0x112);

// Marks an edge without a neighbouring face in MeshData::adjacency.
constexpr uint32_t kNoNeighbour = 0xFFFFFFFFu;

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;     // 3 per face
  std::vector<uint32_t> attributes;  // one per face: its material / subset id
  std::vector<uint32_t> adjacency;   // 3 per face, or empty when not computed

  size_t FaceCount() const { return indices.size() / 3; }
};

// Sets every vertex normal to the normalised sum of the normals of the faces
// that use the vertex, each weighted by the face's angle at that corner.
// Faces with no area (or with an index past the vertex list) contribute
// nothing. A vertex that no usable face touches, or whose weighted normals
// cancel out, gets (0, 0, 0): there is no direction to give it, and such a
// vertex belongs to no visible face.
void ComputeNormals(MeshData& mesh);

// Returns 3 entries per face: the face sharing each edge, or kNoNeighbour.
// Corners are the same point when their positions lie within `epsilon` of
// each other (straight-line distance; a negative epsilon counts as 0, which
// asks for exactly equal positions), so split vertices at a texture seam
// still join their faces. Faces that touch the same point twice have no
// neighbours. Where more than two faces share one edge, faces are paired two
// by two, opposite windings first; every link is mutual.
std::vector<uint32_t> ComputeAdjacency(const MeshData& mesh, float epsilon);

// What an optimisation did: for each face and each vertex of the result, the
// face or vertex of the input it came from.
struct MeshRemap {
  std::vector<uint32_t> faceRemap;    // new face -> original face
  std::vector<uint32_t> vertexRemap;  // new vertex -> original vertex
};

// Reorders (and with COMPACT shrinks) the mesh in place, D3DXMESHOPT_* flags:
//  * COMPACT drops vertices that no face uses.
//  * ATTRSORT sorts faces by attribute, keeping the order of faces with equal
//    attributes.
//  * VERTEXCACHE sorts by attribute as above, then orders the faces of each
//    attribute run so that consecutive faces reuse recently used vertices.
//    STRIPREORDER is treated the same way.
//  * With ATTRSORT, VERTEXCACHE or STRIPREORDER the vertices are renumbered in
//    order of first use by the new face order (unused ones follow, in their
//    old order, unless COMPACT drops them).
//  * IGNOREVERTS leaves the vertex list exactly as it is (no renumbering and
//    no compaction).
//  * DONOTSPLIT and DEVICEINDEPENDENT are accepted; vertices are never split
//    and the cache model has one fixed size, so they change nothing.
// Faces are moved whole, corners never rotated, so each face keeps its exact
// vertices (and hence its winding); attributes and a present adjacency list
// move with their faces. Returns nullopt and leaves the mesh untouched when it
// is malformed: an index count not a multiple of 3, an index past the vertex
// list, or an attribute or adjacency list of the wrong length.
std::optional<MeshRemap> Optimize(MeshData& mesh, DWORD flags);

// The D3DX bounding sphere: the centre is the average of the positions and the
// radius the largest distance from it. `stride` is in bytes between
// consecutive positions; each position is three floats. No positions give
// centre (0, 0, 0) and radius 0.
void ComputeBoundingSphere(const float* firstPosition, size_t count, size_t stride, float centre[3],
                           float& radius);

}  // namespace gd
