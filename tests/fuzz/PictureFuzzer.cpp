// Fuzzes the picture decoders (JPEG, PNG, BMP, TGA, DDS): any input decodes
// to a picture of the size it reports, within the decoded-size cap, or is
// refused with a reason.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/renderer/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto image = gd::DecodeImage(std::span<const uint8_t>(data, size), &error);
  if (!image) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!gd::ImageSizeAllowed(image->width, image->height)) std::abort();
  const size_t expected =
      size_t{image->width} * image->height * gd::DecodedBytesPerPixel(image->format);
  if (image->pixels.size() != expected) std::abort();
  return 0;
}
