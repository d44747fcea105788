#pragma once
// Reads meshes from DirectX .x data: the text ("txt "), binary ("bin ") and
// MSZIP-compressed text and binary ("tzip", "bzip") forms, with 32- or 64-bit
// floats.
//
// The result is what D3DX gives for a whole file loaded as one mesh:
//  * Every Mesh in the file, top-level or inside Frames, in file order, merged
//    into one MeshData. A mesh inside frames is moved by its frames'
//    FrameTransformMatrix values (row vectors: the innermost frame applies
//    first); normals follow with the inverse transpose and keep their length.
//    Without frames the stored values come through unchanged.
//  * The file's vertices in the file's order and its faces in the file's
//    order with the file's winding. Faces with more than three corners become
//    a fan (c0 c1 c2), (c0 c2 c3), ...; faces with fewer than three corners
//    are dropped. Coordinates are not converted: .x data is already
//    left-handed with v growing downwards.
//  * Normals from MeshNormals, texture coordinates from MeshTextureCoords;
//    zeros where the file has none (run ComputeNormals then). Where
//    MeshNormals gives one vertex different normals in different faces, that
//    vertex is copied once per extra normal, the copies following the mesh's
//    own vertices.
//  * Each face's attribute is its material's position in the merged material
//    list: the materials of each mesh's MeshMaterialList in turn, or one
//    default material (white diffuse) for a mesh without one. Material
//    references ({ Name }) resolve to Material objects anywhere in the file.
//    As in the .x format, a material list naming fewer faces than the mesh
//    has applies its last entry to the rest.
//  * Adjacency computed from exactly coincident positions.
// Other objects (animations, skinning, vertex colours, templates) are read
// past and ignored.
//
// The bytes are treated as hostile: every count is checked against the data
// left before anything is read or allocated for it, every index against what
// it indexes, compressed data may expand to at most kMaxXFileDecompressed
// bytes, the whole file holds at most kMaxXFileVertices vertices and its
// faces make at most kMaxXFileTriangles triangles (counted before a face's
// corners are read, so one face of millions of corners is refused at once),
// frames and meshes nest at most kMaxXFileDepth deep (other objects are
// skipped without recursion), and damaged or truncated data gives nullopt
// with a message, never a partial mesh.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/renderer/D3D9Types.h"
#include "platform/renderer/MeshData.h"

namespace gd {

constexpr size_t kMaxXFileDecompressed = size_t{64} << 20;
constexpr size_t kMaxXFileVertices = size_t{1} << 21;
constexpr size_t kMaxXFileTriangles = size_t{1} << 21;
constexpr int kMaxXFileDepth = 64;

// One entry of the merged material list, as D3DX describes a mesh material.
struct XMaterial {
  // Diffuse is the file's face colour (with its alpha); Specular and Emissive
  // are the file's colours with alpha 1; Power is the file's specular power;
  // Ambient is black, the file having no ambient colour.
  D3DMATERIAL9 material;
  std::string textureFile;  // TextureFilename exactly as stored; empty if none
};

// Loads the whole file as one mesh (see above). On failure returns nullopt and,
// when `error` is given, stores why there. When `materials` is given it
// receives the merged material list that the attributes index.
std::optional<MeshData> LoadXMesh(std::span<const uint8_t> bytes, std::string* error,
                                  std::vector<XMaterial>* materials = nullptr);

}  // namespace gd
