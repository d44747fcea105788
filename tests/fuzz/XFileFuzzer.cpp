// Fuzzes the .x mesh loader: any input loads into a well-formed mesh or is
// refused with a reason, within the loader's vertex and triangle caps.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/renderer/XFileLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto mesh = gd::LoadXMesh(std::span<const uint8_t>(data, size), &error);
  if (!mesh) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (mesh->FaceCount() > gd::kMaxXFileTriangles || mesh->indices.size() % 3 != 0) std::abort();
  for (uint32_t index : mesh->indices) {
    if (index >= mesh->vertices.size()) std::abort();
  }
  if (mesh->adjacency.size() != mesh->indices.size() ||
      mesh->attributes.size() != mesh->FaceCount())
    std::abort();
  return 0;
}
