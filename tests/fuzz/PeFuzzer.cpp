// Fuzzes the PE resource reader: any image is read or refused, and every
// resource it finds lies inside the image.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "document/PeResources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> image(data, size);
  std::string error;
  const auto resources = gd::PeResources::Parse(image, &error);
  if (!resources) return 0;
  for (uint32_t id : {1u, 5u, 17u, 63u}) {
    for (const auto found :
         {resources->Find(u"DDS", id), resources->Find(gd::kResourceTypeRawData, id)}) {
      if (found && (found->data() < data || found->data() + found->size() > data + size))
        std::abort();
    }
  }
  return 0;
}
