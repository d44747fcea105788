#pragma once
// D3DX texture creation: textures from picture files in memory or on disk
// (JPEG, PNG, BMP, TGA, DDS), with the source picture's size reported, and
// copying between surfaces with resampling.
//
// Sizes: D3DX_DEFAULT (or 0) rounds the picture's size up to powers of two,
// D3DX_DEFAULT_NONPOW2 keeps it, any other value is taken as given. A picture
// that does not match the texture's size is resampled with a triangle filter,
// except with D3DX_FILTER_NONE, which copies it to the top-left corner.
// Format D3DFMT_UNKNOWN takes the picture's own format. A colour key other
// than 0 turns the pixels of exactly that colour transparent black.

#include <span>

#include "platform/renderer/Device.h"
#include "platform/renderer/ImageCodec.h"

constexpr UINT D3DX_DEFAULT = static_cast<UINT>(-1);
constexpr UINT D3DX_DEFAULT_NONPOW2 = static_cast<UINT>(-2);

constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;
constexpr DWORD D3DX_FILTER_DITHER = 0x00080000;

struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture);

HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR file, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo,
                                     PALETTEENTRY* palette, IDirect3DTexture9** texture);

// Copies (and resamples) a rectangle of one surface into a rectangle of
// another. Sources may be texture levels, render targets or system-memory
// surfaces; destinations texture levels the CPU may lock or system-memory
// surfaces. 4-byte and 1-byte formats.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destination, const PALETTEENTRY* destinationPalette,
                                   const RECT* destinationRect, IDirect3DSurface9* source,
                                   const PALETTEENTRY* sourcePalette, const RECT* sourceRect, DWORD filter,
                                   D3DCOLOR colorKey);
