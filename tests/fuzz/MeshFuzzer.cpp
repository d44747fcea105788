// Fuzzes the mesh operations on meshes built from raw input, malformed ones
// included: normals, adjacency, optimisation and the bounding sphere.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

#include "platform/renderer/MeshData.h"

// Every size and index comes from the input, so the operations below may meet an empty mesh, stray
// indices or an index count that is no multiple of three.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const DWORD flags = in.ConsumeIntegral<DWORD>();
  const float epsilon = in.ConsumeFloatingPoint<float>();
  gd::MeshData mesh;
  mesh.vertices.resize(in.ConsumeIntegralInRange<size_t>(0, 256));
  for (auto& vertex : mesh.vertices) {
    for (float& p : vertex.position) p = in.ConsumeFloatingPoint<float>();
  }
  // Indices mostly within the vertices, sometimes past them.
  const size_t indexCount = in.ConsumeIntegralInRange<size_t>(0, 768);
  // Once the input is spent each further index would only be 0, so the loop stops instead of
  // padding the mesh.
  for (size_t i = 0; i < indexCount && in.remaining_bytes() > 0; ++i) {
    mesh.indices.push_back(in.ConsumeBool() ? in.ConsumeIntegral<uint32_t>()
                                            : in.ConsumeIntegralInRange<uint32_t>(0, 255));
  }
  // Attributes are either left empty or set to one shared value for every face.
  if (in.ConsumeBool())
    mesh.attributes.assign(mesh.FaceCount(), in.ConsumeIntegralInRange<uint32_t>(0, 3));

  gd::ComputeNormals(mesh);
  mesh.adjacency = gd::ComputeAdjacency(mesh, epsilon);
  if (mesh.adjacency.size() != 3 * mesh.FaceCount()) std::abort();
  // Optimize may decline a mesh; when it returns a remap, no index past the vertices may be left.
  if (auto remap = gd::Optimize(mesh, flags)) {
    if (remap->faceRemap.size() != mesh.FaceCount()) std::abort();
    for (uint32_t index : mesh.indices) {
      if (index >= mesh.vertices.size()) std::abort();
    }
  }
  float centre[3], radius = 0;
  // An empty mesh has no vertices[0] to point at. The stride leads from one position to the next.
  if (!mesh.vertices.empty()) {
    gd::ComputeBoundingSphere(mesh.vertices[0].position, mesh.vertices.size(),
                              sizeof(gd::MeshVertex), centre, radius);
  }
  return 0;
}
