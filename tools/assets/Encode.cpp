/*
 * Turns linear-light pictures into JPEG files, PNG files or PNG bytes in memory. Each route first
 * runs Quantise, which applies the sRGB curve and packs rows without padding, and then hands those
 * bytes to the encoding library. The two file writers report failure by returning false with a
 * message in `error`.
 */
#include "tools/assets/Encode.h"

#include <stb/stb_image_write.h>  // declarations only; StbWrite.cpp compiles the writer
#include <turbojpeg.h>

#include <cstdint>
#include <fstream>
#include <vector>

namespace gd::assets {
namespace {

// sRGB bytes of the picture, `channels` per pixel (3 or 4).
std::vector<uint8_t> Quantise(const Image& image, int channels) {
  std::vector<uint8_t> bytes(size_t(image.Width()) * image.Height() * channels);
  size_t at = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      // Triangular dither of about one step, the same for every run.
      const float dither = Hash(x, y, 0x5eed) - Hash(x, y, 0xd17e);
      const Color c = image.At(x, y);
      // The difference of two hashes lies between -1 and 1 and is mostly near 0, which breaks up
      // banding in smooth gradients. Adding 0.5 makes the cast round. The clamp must come before
      // the cast, as white can reach 256.5 and converting that to a byte is undefined.
      for (float v : {c.r, c.g, c.b})
        bytes[at++] = uint8_t(std::clamp(LinearToSrgb(v) * 255.0f + 0.5f + dither, 0.0f, 255.0f));
      // Alpha gets no dither, so opaque stays exactly 255 and clear exactly 0.
      if (channels == 4)
        bytes[at++] = uint8_t(std::clamp(image.AlphaAt(x, y) * 255.0f + 0.5f, 0.0f, 255.0f));
    }
  return bytes;
}

}  // namespace

bool WriteJpeg(const Image& image, const std::filesystem::path& path, int quality,
               std::string& error) {
  const std::vector<uint8_t> rgb = Quantise(image, 3);
  tjhandle tj = tjInitCompress();
  if (!tj) {
    error = "cannot start the JPEG encoder";
    return false;
  }
  // Starting from null makes TurboJPEG allocate the buffer itself, so it has to be released with
  // tjFree.
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(tj, rgb.data(), image.Width(), image.Width() * 3, image.Height(),
                             TJPF_RGB, &jpeg, &size, TJSAMP_420, quality, TJFLAG_ACCURATEDCT);
  // The message is copied into `error` here because the handle that supplies it is destroyed
  // below.
  if (rc != 0) error = std::string("JPEG: ") + tjGetErrorStr2(tj);
  bool ok = rc == 0;
  if (ok) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(jpeg), std::streamsize(size));
    // A file that could not be opened also leaves the stream failed, so this test catches that as
    // well.
    ok = bool(out);
    if (!ok) error = "cannot write " + path.string();
  }
  // Reached whether or not encoding and writing succeeded, so neither buffer nor handle leaks.
  tjFree(jpeg);
  tjDestroy(tj);
  return ok;
}

bool WritePng(const Image& image, const std::filesystem::path& path, std::string& error) {
  const std::vector<uint8_t> rgba = Quantise(image, 4);
  if (!stbi_write_png(path.c_str(), image.Width(), image.Height(), 4, rgba.data(),
                      image.Width() * 4)) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

std::vector<uint8_t> EncodePng(const Image& image) {
  const std::vector<uint8_t> rgba = Quantise(image, 4);
  std::vector<uint8_t> png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        // The writer takes a plain function pointer, so the lambda cannot capture `png` and
        // receives it through the context pointer instead.
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
      },
      &png, image.Width(), image.Height(), 4, rgba.data(), image.Width() * 4);
  return png;
}

}  // namespace gd::assets
