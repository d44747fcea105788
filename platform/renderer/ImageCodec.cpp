// Picture type detection, JPEG through TurboJPEG, PNG/BMP/TGA through
// stb_image, and PNG writing through stb_image_write.
//
// stb_image reads past the end of its input as zeros instead of failing, so a
// truncated BMP or TGA would come back as a picture with a black tail. Both
// are therefore checked here first: their headers are parsed and the pixel
// data they declare must be present (for RLE TGA, every packet is walked)
// before stb is called. For PNG the chunk sequence is walked to a complete
// end chunk.

#include "platform/renderer/ImageCodec.h"

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace gd {
namespace {

using Bytes = std::span<const uint8_t>;

std::optional<DecodedImage> Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return std::nullopt;
}

uint16_t U16(Bytes b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

uint32_t U32(Bytes b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

bool StartsWith(Bytes b, std::initializer_list<uint8_t> prefix) {
  return b.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), b.begin());
}

std::string SizeText(int64_t w, int64_t h) {
  return std::to_string(w) + "x" + std::to_string(h);
}

bool TooLarge(int64_t w, int64_t h) {
  return w < 0 || h < 0 || !ImageSizeAllowed(static_cast<uint64_t>(w), static_cast<uint64_t>(h));
}

std::string TooLargeText(int64_t w, int64_t h) {
  return "picture size " + SizeText(w, h) + " exceeds " + std::to_string(kMaxImageSide) +
         " per side or " + std::to_string(kMaxImageBytes >> 20) + " MiB decoded";
}

// --- JPEG -------------------------------------------------------------------

struct TjDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

std::optional<DecodedImage> DecodeJpeg(Bytes bytes, std::string* error) {
  TjHandle tj(tjInitDecompress());
  if (!tj) return Fail(error, "JPEG: cannot start the decoder");
  const auto jpegSize = static_cast<unsigned long>(bytes.size());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(tj.get(), bytes.data(), jpegSize, &width, &height, &subsampling,
                          &colorspace) != 0) {
    return Fail(error, std::string("JPEG: ") + tjGetErrorStr2(tj.get()));
  }
  if (width <= 0 || height <= 0) return Fail(error, "JPEG: picture has no pixels");
  if (TooLarge(width, height)) return Fail(error, "JPEG: " + TooLargeText(width, height));

  // CMYK and YCCK files are read as CMYK in the inverted convention these
  // files are written with (0 = full ink), then multiplied out to RGB.
  const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  DecodedImage image;
  image.width = static_cast<UINT>(width);
  image.height = static_cast<UINT>(height);
  image.format = D3DFMT_X8R8G8B8;
  image.info = D3DXIMAGE_INFO{
      image.width,      image.height, 1, 1, colorspace == TJCS_GRAY ? D3DFMT_L8 : D3DFMT_X8R8G8B8,
      D3DRTYPE_TEXTURE, D3DXIFF_JPG};
  try {
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  } catch (const std::bad_alloc&) {
    return Fail(error, "JPEG: out of memory for a " + SizeText(width, height) + " picture");
  }
  // Any warning fails the decode: libjpeg reports a truncated or damaged
  // stream as a warning and fills the rest of the picture with grey.
  const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
  if (tjDecompress2(tj.get(), bytes.data(), jpegSize, image.pixels.data(), width, width * 4, height,
                    cmyk ? TJPF_CMYK : TJPF_BGRA, flags) != 0) {
    return Fail(error, std::string("JPEG: ") + tjGetErrorStr2(tj.get()));
  }
  if (cmyk) {
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
      uint8_t* p = &image.pixels[i];
      const unsigned c = p[0], m = p[1], y = p[2], k = p[3];
      p[0] = static_cast<uint8_t>((y * k + 127) / 255);
      p[1] = static_cast<uint8_t>((m * k + 127) / 255);
      p[2] = static_cast<uint8_t>((c * k + 127) / 255);
      p[3] = 255;
    }
  }
  return image;
}

// --- PNG, BMP and TGA pre-checks -------------------------------------------

// Checks a PNG's size, then walks its chunks (length, type, data, CRC) up to
// the end chunk, which must be complete. stb stops reading at the end chunk's type, so without
// this a file cut inside it would still decode.
std::optional<std::string> PngProblem(Bytes b) {
  auto u32 = [&](size_t at) {
    return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
           (static_cast<uint32_t>(b[at + 2]) << 8) | b[at + 3];
  };
  // The first chunk is the 13-byte IHDR, starting with width and height.
  if (b.size() < 33) return "file ends inside its header";
  if (u32(8) != 13 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') {
    return "header chunk missing";
  }
  const int64_t width = u32(16), height = u32(20);
  if (width == 0 || height == 0) return "picture has no pixels";
  if (TooLarge(width, height)) return TooLargeText(width, height);
  size_t at = 8;
  while (true) {
    if (b.size() - at < 8) return "file is truncated";
    const uint32_t length = u32(at);
    if (length > 0x7FFFFFFFu) return "chunk length out of range";
    const bool end = b[at + 4] == 'I' && b[at + 5] == 'E' && b[at + 6] == 'N' && b[at + 7] == 'D';
    if (b.size() - at - 8 < uint64_t{length} + 4) return "file is truncated";
    at += 12 + size_t{length};
    if (end) return std::nullopt;
  }
}

// Checks a BMP's header and that the pixel rows it declares are all present.
// Returns a description of the first problem, or nothing when stb can read
// the whole file from real data.
std::optional<std::string> BmpProblem(Bytes b) {
  if (b.size() < 18) return "file ends inside its header";
  const uint64_t offset = U32(b, 10);
  const uint32_t headerSize = U32(b, 14);
  if (headerSize != 12 && headerSize != 40 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124) {
    return "unsupported header size " + std::to_string(headerSize);
  }
  if (b.size() < 14 + static_cast<size_t>(headerSize)) return "file ends inside its header";
  int64_t width = 0, height = 0;
  unsigned bits = 0;
  uint32_t compression = 0;
  if (headerSize == 12) {
    width = U16(b, 18);
    height = U16(b, 20);
    bits = U16(b, 24);
  } else {
    width = static_cast<int32_t>(U32(b, 18));
    height = static_cast<int32_t>(U32(b, 22));
    bits = U16(b, 28);
    compression = U32(b, 30);
  }
  if (width <= 0 || height == 0) return "picture has no pixels";
  const int64_t rows = height < 0 ? -height : height;
  if (TooLarge(width, rows)) return TooLargeText(width, rows);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return "unsupported " + std::to_string(bits) + " bits per pixel";
  }
  if (compression != 0 && compression != 3) {
    return "unsupported compression " + std::to_string(compression);
  }
  if (compression == 3 && bits != 16 && bits != 32) return "bit fields need 16 or 32 bits";
  // Files with the 40- or 56-byte header keep their bit fields after it.
  uint64_t headerEnd = 14 + uint64_t{headerSize};
  if (compression == 3 && (headerSize == 40 || headerSize == 56)) headerEnd += 12;
  if (offset < headerEnd) return "pixel data offset points inside the header";
  if (bits <= 8 && offset == headerEnd) return "palette is missing";
  const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  const uint64_t needed = offset + stride * static_cast<uint64_t>(rows);
  if (b.size() < needed) {
    return "file is truncated: needs " + std::to_string(needed) + " bytes, has " +
           std::to_string(b.size());
  }
  return std::nullopt;
}

constexpr size_t kTgaHeader = 18;

// A TGA file has no signature; this accepts the header combinations stb
// reads: true-colour or grey, optionally RLE, or colour-mapped with 8- or
// 16-bit indices.
bool LooksLikeTga(Bytes b) {
  if (b.size() < kTgaHeader) return false;
  const unsigned mapType = b[1], imageType = b[2], bits = b[16];
  if (mapType == 1) {
    const unsigned entryBits = b[7];
    if (imageType != 1 && imageType != 9) return false;
    if (entryBits != 8 && entryBits != 15 && entryBits != 16 && entryBits != 24 &&
        entryBits != 32) {
      return false;
    }
    if (bits != 8 && bits != 16) return false;
  } else if (mapType == 0) {
    if (imageType != 2 && imageType != 3 && imageType != 10 && imageType != 11) return false;
    if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
  } else {
    return false;
  }
  return U16(b, 12) != 0 && U16(b, 14) != 0;
}

// Checks that a TGA (already accepted by LooksLikeTga) holds its colour map
// and every pixel it declares.
std::optional<std::string> TgaProblem(Bytes b) {
  const bool mapped = b[1] == 1;
  const bool rle = b[2] >= 8;
  const uint64_t width = U16(b, 12), height = U16(b, 14);
  if (TooLarge(static_cast<int64_t>(width), static_cast<int64_t>(height))) {
    return TooLargeText(static_cast<int64_t>(width), static_cast<int64_t>(height));
  }
  uint64_t at = kTgaHeader + b[0];  // the identification field follows the header
  if (mapped) {
    if (U16(b, 3) != 0) return "colour maps that do not start at entry 0 are not supported";
    const uint64_t entries = U16(b, 5);
    if (entries == 0) return "colour map is empty";
    at += entries * ((b[7] + 7u) / 8);
  }
  const uint64_t pixelBytes = (b[16] + 7u) / 8;
  uint64_t remaining = width * height;
  if (!rle) {
    at += remaining * pixelBytes;
  } else {
    // Each packet: a count byte (low 7 bits + 1 pixels), then one pixel when
    // the top bit is set (a run), else that many pixels.
    while (remaining > 0) {
      if (at >= b.size()) break;
      const unsigned head = b[at++];
      const uint64_t count = std::min<uint64_t>((head & 0x7F) + 1u, remaining);
      at += (head & 0x80) ? pixelBytes : count * pixelBytes;
      remaining -= count;
    }
    if (remaining > 0) at = b.size() + 1;
  }
  if (at > b.size()) return "file is truncated";
  return std::nullopt;
}

// --- stb_image ---------------------------------------------------------------

const char* FormatName(D3DXIMAGE_FILEFORMAT format) {
  switch (format) {
    case D3DXIFF_PNG:
      return "PNG";
    case D3DXIFF_BMP:
      return "BMP";
    case D3DXIFF_TGA:
      return "TGA";
    default:
      return "picture";
  }
}

struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

std::optional<DecodedImage> DecodeWithStb(Bytes bytes, D3DXIMAGE_FILEFORMAT fileFormat,
                                          std::string* error) {
  const std::string prefix = std::string(FormatName(fileFormat)) + ": ";
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return Fail(error, prefix + "file too large");
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
    return Fail(error, prefix + "unreadable header (" + stbi_failure_reason() + ")");
  }
  height = std::abs(height);  // a top-down BMP reports a negative height
  if (width <= 0 || height <= 0) return Fail(error, prefix + "picture has no pixels");
  if (TooLarge(width, height)) return Fail(error, prefix + TooLargeText(width, height));

  std::unique_ptr<stbi_uc, StbFree> rgba(
      stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4));
  if (!rgba) return Fail(error, prefix + "cannot decode (" + stbi_failure_reason() + ")");

  DecodedImage image;
  image.width = static_cast<UINT>(width);
  image.height = static_cast<UINT>(height);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  try {
    image.pixels.resize(count * 4);
  } catch (const std::bad_alloc&) {
    return Fail(error, prefix + "out of memory for a " + SizeText(width, height) + " picture");
  }
  bool translucent = false;
  const stbi_uc* src = rgba.get();
  uint8_t* dst = image.pixels.data();
  for (size_t i = 0; i < count; ++i, src += 4, dst += 4) {
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
    dst[3] = src[3];
    translucent |= src[3] != 255;
  }
  // A PNG or TGA with an alpha channel is A8R8G8B8 even when fully opaque.
  // stb reports every 32-bit BMP as having one, so BMPs (and PNGs whose
  // transparency comes from a tRNS chunk, which stb does not count) are
  // judged by their pixels.
  const bool alphaChannel = fileFormat != D3DXIFF_BMP && (channels == 2 || channels == 4);
  image.format = alphaChannel || translucent ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  D3DFORMAT stored = image.format;
  if (channels == 1) stored = D3DFMT_L8;
  if (channels == 2) stored = D3DFMT_A8L8;
  image.info =
      D3DXIMAGE_INFO{image.width, image.height, 1, 1, stored, D3DRTYPE_TEXTURE, fileFormat};
  return image;
}

}  // namespace

UINT DecodedBytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_V16U16:
      return 4;
    case D3DFMT_V8U8:
      return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
      return 1;
    default:
      return 0;
  }
}

std::optional<DecodedImage> DecodeImage(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.empty()) return Fail(error, "picture file is empty");
  if (StartsWith(bytes, {'D', 'D', 'S', ' '})) return DecodeDds(bytes, error);
  if (StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
    if (auto problem = PngProblem(bytes)) return Fail(error, "PNG: " + *problem);
    return DecodeWithStb(bytes, D3DXIFF_PNG, error);
  }
  if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) return DecodeJpeg(bytes, error);
  if (StartsWith(bytes, {'B', 'M'})) {
    if (auto problem = BmpProblem(bytes)) return Fail(error, "BMP: " + *problem);
    return DecodeWithStb(bytes, D3DXIFF_BMP, error);
  }
  if (LooksLikeTga(bytes)) {
    if (auto problem = TgaProblem(bytes)) return Fail(error, "TGA: " + *problem);
    return DecodeWithStb(bytes, D3DXIFF_TGA, error);
  }
  return Fail(error, "unrecognised picture format (not JPEG, PNG, BMP, TGA or DDS)");
}

bool WritePng(const std::filesystem::path& path, UINT width, UINT height, const uint8_t* bgra,
              size_t pitch) {
  if (!bgra || width == 0 || height == 0) return false;
  if (width > INT_MAX / 4 || height > INT_MAX) return false;
  const size_t rowBytes = size_t{width} * 4;
  if (pitch < rowBytes) return false;
  try {
    std::vector<uint8_t> rgba(rowBytes * height);
    for (size_t y = 0; y < height; ++y) {
      const uint8_t* src = bgra + y * pitch;
      uint8_t* dst = rgba.data() + y * rowBytes;
      for (size_t x = 0; x < rowBytes; x += 4) {
        dst[x + 0] = src[x + 2];
        dst[x + 1] = src[x + 1];
        dst[x + 2] = src[x + 0];
        dst[x + 3] = src[x + 3];
      }
    }
    std::vector<uint8_t> png;
    auto append = [](void* context, void* data, int size) {
      auto* out = static_cast<std::vector<uint8_t>*>(context);
      const auto* p = static_cast<const uint8_t*>(data);
      out->insert(out->end(), p, p + size);
    };
    if (!stbi_write_png_to_func(append, &png, static_cast<int>(width), static_cast<int>(height), 4,
                                rgba.data(), static_cast<int>(rowBytes))) {
      return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    file.close();
    return static_cast<bool>(file);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace gd
