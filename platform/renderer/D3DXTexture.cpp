/*
 * Turns decoded pictures into Direct3D textures and copies pixels between surfaces. The file
 * loader reads bytes and hands them to the in-memory loader, which decodes them and passes the
 * picture to CreateFromPicture for keying, sizing, mip building and upload. Surface copies take a
 * similar path: ReadSurface makes a tightly packed picture, which is cropped, keyed, fitted and
 * written through a lock. Both paths apply the colour key before any scaling, because the key
 * matches exact colours and blended pixels would no longer equal it. No state is kept between
 * calls.
 */
#include "platform/renderer/D3DXTexture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/renderer/ImageResample.h"

namespace {

using gd::DecodedImage;

// Works on one side at a time, so width and height may follow different rules. With D3DX_DEFAULT a
// 300-pixel side becomes 512; with D3DX_DEFAULT_NONPOW2 it stays 300.
UINT TextureSide(UINT requested, UINT picture) {
  if (requested == D3DX_DEFAULT_NONPOW2) return picture;
  if (requested == D3DX_DEFAULT || requested == 0) return gd::NextPowerOfTwo(picture);
  return requested;
}

// Decides both whether a picture may be scaled and whether it may have a mip chain. A format left
// out, such as V8U8, can still be used at its own size or placed with D3DX_FILTER_NONE.
bool Resamplable(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8 || format == D3DFMT_L8;
}

// The picture at the texture's size: resampled, or with FILTER_NONE copied
// into the top-left corner of an otherwise empty image.
std::optional<DecodedImage> Fit(const DecodedImage& picture, UINT width, UINT height, DWORD filter) {
  if (picture.width == width && picture.height == height) return picture;
  // The low byte selects the filter; higher bits are modifiers such as D3DX_FILTER_DITHER and must
  // not affect the comparison.
  if ((filter & 0xFF) != D3DX_FILTER_NONE) {
    if (!Resamplable(picture.format)) return std::nullopt;
    return gd::ResampleImage(picture, width, height);
  }
  const UINT bpp = gd::DecodedBytesPerPixel(picture.format);
  DecodedImage placed = picture;
  placed.width = width;
  placed.height = height;
  placed.pixels.assign(size_t{width} * height * bpp, 0);
  // Clips to the smaller extent on each axis, so a larger picture is cropped. A 100x60 picture in
  // a 128x64 image fills 60 rows of 100 pixels; the 28 columns to the right and 4 rows below stay
  // zero.
  const UINT rows = std::min(height, picture.height), columns = std::min(width, picture.width);
  for (UINT y = 0; y < rows; ++y) {
    std::memcpy(&placed.pixels[size_t{y} * width * bpp], &picture.pixels[size_t{y} * picture.width * bpp],
                size_t{columns} * bpp);
  }
  return placed;
}

// The comparison covers all four bytes, alpha included: key 0xFF000000 matches opaque black but
// not black with alpha 0. Formats that are not four bytes per pixel are left untouched.
void ApplyColourKey(DecodedImage& picture, D3DCOLOR key) {
  if (key == 0 || gd::DecodedBytesPerPixel(picture.format) != 4) return;
  // The format must carry alpha even if no pixel matches, or the zero alpha written below would be
  // ignored when drawing.
  picture.format = D3DFMT_A8R8G8B8;
  for (size_t i = 0; i + 4 <= picture.pixels.size(); i += 4) {
    D3DCOLOR c;
    std::memcpy(&c, &picture.pixels[i], 4);
    if (c == key) std::memset(&picture.pixels[i], 0, 4);
  }
}

// Takes the picture by value so that callers can move it in and its memory can be dropped early.
// `*texture` is written only on success.
HRESULT CreateFromPicture(IDirect3DDevice9* device, DecodedImage picture, UINT width, UINT height, UINT mipLevels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, D3DCOLOR colorKey,
                          IDirect3DTexture9** texture) {
  ApplyColourKey(picture, colorKey);
  const bool fourBytes = gd::DecodedBytesPerPixel(picture.format) == 4;
  // Runs after keying, so an X8R8G8B8 picture with a key yields an A8R8G8B8 texture when the
  // caller leaves the format open.
  if (format == D3DFMT_UNKNOWN) {
    format = picture.format;
  } else if (format != picture.format && !(fourBytes && (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8))) {
    return D3DERR_NOTAVAILABLE;  // no conversion between these formats
  }
  width = TextureSide(width, picture.width);
  height = TextureSide(height, picture.height);
  if (width == 0 || height == 0 || width > gd::kMaxImageSide || height > gd::kMaxImageSide) return D3DERR_INVALIDCALL;
  // A picture already at the texture's size is uploaded as it is, not copied.
  std::optional<DecodedImage> level;
  if (picture.width == width && picture.height == height) {
    level = std::move(picture);
  } else {
    level = Fit(picture, width, height, filter);
    // Frees the source pixels before the texture is created, so the full-size picture and the
    // fitted one are not both held during the upload.
    picture = DecodedImage{};
  }
  if (!level) return D3DERR_NOTAVAILABLE;
  // Mip levels beyond the first are made by halving, which only the
  // resamplable formats allow.
  if (mipLevels == D3DX_DEFAULT) mipLevels = 0;
  // A single level keeps the loop below from reaching ResampleImage with a format it is not to be
  // given.
  if (!Resamplable(level->format)) mipLevels = 1;
  gd::ComPtr<IDirect3DTexture9> result;
  HRESULT hr = device->CreateTexture(width, height, mipLevels, usage, format, pool, result.Put(), nullptr);
  if (FAILED(hr)) return hr;
  // Asks the texture for its level count, since a request of 0 means a full chain whose length the
  // texture decides.
  for (UINT i = 0; i < result->GetLevelCount(); ++i) {
    // Each level is made from the one before it, not from the first: 256 gives 128, which gives
    // 64. The order of the loop therefore matters.
    if (i > 0) *level = gd::ResampleImage(*level, result->Width(i), result->Height(i));
    result->Upload(i, level->pixels.data(), size_t{level->width} * gd::DecodedBytesPerPixel(level->format));
  }
  *texture = result.Detach();
  return S_OK;
}

// A surface's pixels as a picture, whatever kind of surface it is.
std::optional<DecodedImage> ReadSurface(IDirect3DSurface9* surface) {
  D3DSURFACE_DESC desc;
  surface->GetDesc(&desc);
  const UINT bpp = gd::DecodedBytesPerPixel(desc.Format);
  // A zero size marks a format that cannot be held as a picture; every buffer size below depends
  // on this value.
  if (bpp == 0) return std::nullopt;
  DecodedImage picture;
  picture.width = desc.Width;
  picture.height = desc.Height;
  picture.format = desc.Format;
  IDirect3DTexture9* texture = surface->Texture();
  const bool lockable = desc.Pool != D3DPOOL_DEFAULT || (desc.Usage & D3DUSAGE_DYNAMIC);
  // The direct read needs the texture's own texel size to equal bpp, because the buffer is sized
  // from bpp.
  if (texture && lockable && !(desc.Usage & D3DUSAGE_RENDERTARGET) &&
      texture->Format().bytesPerPixel == bpp) {
    // A texture's level is read straight into the picture: no locked copy beside it.
    picture.pixels.resize(size_t{desc.Width} * desc.Height * bpp);
    texture->Download(surface->Level(), picture.pixels.data());
    return picture;
  }
  // Starts as the source itself, which is then locked directly unless the render-target branch
  // replaces it.
  gd::ComPtr<IDirect3DSurface9> copy = gd::ComPtr<IDirect3DSurface9>::Share(surface);
  // Direct3D 9 render-target textures cannot be locked, so their pixels are first copied to a
  // system-memory surface. GetRenderTargetData requires that surface to have the same size and
  // format.
  if (texture && (texture->Usage() & D3DUSAGE_RENDERTARGET)) {
    gd::ComPtr<IDirect3DDevice9> device;
    surface->GetDevice(device.Put());
    if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                   copy.Put(), nullptr)) ||
        FAILED(device->GetRenderTargetData(surface, copy.Get()))) {
      return std::nullopt;
    }
  }
  D3DLOCKED_RECT locked;
  if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return std::nullopt;
  picture.pixels.resize(size_t{desc.Width} * desc.Height * bpp);
  // Copies row by row because the locked pitch may be wider than the pixels, while the picture's
  // rows have no padding.
  for (UINT y = 0; y < desc.Height; ++y) {
    std::memcpy(&picture.pixels[size_t{y} * desc.Width * bpp],
                static_cast<const uint8_t*>(locked.pBits) + size_t{y} * static_cast<size_t>(locked.Pitch),
                size_t{desc.Width} * bpp);
  }
  copy->UnlockRect();
  return picture;
}

// The rectangle must have passed Inside first; nothing is checked here. For left 2, top 1, right
// 5, bottom 3 in a picture 8 pixels wide with 4 bytes each, the part is 3x2 and its first row
// starts at byte 1*8*4 + 2*4 = 40.
DecodedImage Crop(const DecodedImage& picture, const RECT& r) {
  const UINT bpp = gd::DecodedBytesPerPixel(picture.format);
  DecodedImage part = picture;
  part.width = static_cast<UINT>(r.right - r.left);
  part.height = static_cast<UINT>(r.bottom - r.top);
  part.pixels.resize(size_t{part.width} * part.height * bpp);
  for (UINT y = 0; y < part.height; ++y) {
    std::memcpy(&part.pixels[size_t{y} * part.width * bpp],
                &picture.pixels[(size_t(r.top) + y) * picture.width * bpp + size_t(r.left) * bpp],
                size_t{part.width} * bpp);
  }
  return part;
}

// Right and bottom are exclusive, and empty rectangles are refused. The signed tests come first:
// once left is at least 0 and below right, right is positive and its cast to UINT cannot wrap.
bool Inside(const RECT& r, UINT width, UINT height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && UINT(r.right) <= width &&
         UINT(r.bottom) <= height;
}

}  // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
  // There is no picture to take a size from, so an open side becomes 256.
  if (width == D3DX_DEFAULT || width == 0) width = 256;
  if (height == D3DX_DEFAULT || height == 0) height = 256;
  // CreateTexture expresses a full mip chain as 0, not as D3DX_DEFAULT.
  if (mipLevels == D3DX_DEFAULT) mipLevels = 0;
  return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture, nullptr);
}

// The mip filter and palette parameters are unnamed because they have no effect here.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY*, IDirect3DTexture9** texture) {
  if (!device || !data || size == 0 || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  auto picture = gd::DecodeImage(std::span(static_cast<const uint8_t*>(data), size), nullptr);
  if (!picture) return D3DXERR_INVALIDDATA;
  // Filled as soon as decoding succeeds, so it describes the source picture, not the texture, and
  // is set even if creation then fails. It must precede the move below.
  if (sourceInfo) *sourceInfo = picture->info;
  return CreateFromPicture(device, std::move(*picture), width, height, mipLevels, usage, format, pool, filter,
                           colorKey, texture);
}

HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR file, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo,
                                     PALETTEENTRY* palette, IDirect3DTexture9** texture) {
  if (!file || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  std::ifstream in(std::filesystem::path(std::u16string(file)), std::ios::binary);
  if (!in) return D3DERR_NOTAVAILABLE;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The upper limit also guarantees that the size survives the cast to UINT below.
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return D3DXERR_INVALIDDATA;
  return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), width, height,
                                             mipLevels, usage, format, pool, filter, mipFilter, colorKey, sourceInfo,
                                             palette, texture);
}

// The source is read into separate memory before the destination is locked, so both may be the
// same surface with overlapping rectangles.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destination, const PALETTEENTRY*, const RECT* destinationRect,
                                   IDirect3DSurface9* source, const PALETTEENTRY*, const RECT* sourceRect,
                                   DWORD filter, D3DCOLOR colorKey) {
  if (!destination || !source) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC to;
  destination->GetDesc(&to);
  auto picture = ReadSurface(source);
  if (!picture) return D3DERR_NOTAVAILABLE;
  const RECT from = sourceRect ? *sourceRect : RECT{0, 0, LONG(picture->width), LONG(picture->height)};
  const RECT into = destinationRect ? *destinationRect : RECT{0, 0, LONG(to.Width), LONG(to.Height)};
  if (!Inside(from, picture->width, picture->height) || !Inside(into, to.Width, to.Height)) return D3DERR_INVALIDCALL;
  const bool whole = from.left == 0 && from.top == 0 && UINT(from.right) == picture->width &&
                     UINT(from.bottom) == picture->height;
  // A whole source is moved instead of copied; only a partial rectangle pays for a second buffer.
  DecodedImage part = whole ? std::move(*picture) : Crop(*picture, from);
  picture.reset();
  ApplyColourKey(part, colorKey);
  // Only the pixel sizes are compared, and bytes are then stored without channel conversion.
  // ReadSurface has already refused sources of size 0, so an unsupported destination format cannot
  // match.
  const bool sameSize = gd::DecodedBytesPerPixel(part.format) == gd::DecodedBytesPerPixel(to.Format);
  if (!sameSize) return D3DERR_NOTAVAILABLE;
  auto fitted = Fit(part, UINT(into.right - into.left), UINT(into.bottom - into.top), filter);
  if (!fitted) return D3DERR_NOTAVAILABLE;
  // Every texel of a whole surface is written, so its old ones need not be read back.
  const bool wholeDestination =
      into.left == 0 && into.top == 0 && UINT(into.right) == to.Width && UINT(into.bottom) == to.Height;
  D3DLOCKED_RECT locked;
  HRESULT hr = destination->LockRect(&locked, &into, wholeDestination ? D3DLOCK_DISCARD : 0);
  if (FAILED(hr)) return hr;
  const UINT bpp = gd::DecodedBytesPerPixel(fitted->format);
  // The lock was given the rectangle, so pBits already points at its top-left texel and rows count
  // from 0. The pitch is still that of the whole surface.
  for (UINT y = 0; y < fitted->height; ++y) {
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t{y} * static_cast<size_t>(locked.Pitch),
                &fitted->pixels[size_t{y} * fitted->width * bpp], size_t{fitted->width} * bpp);
  }
  return destination->UnlockRect();
}
