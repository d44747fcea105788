#pragma once
// Whether a graphics device can play scenes: the layer variants and screen
// effects distort pictures through bump-environment mapping with signed
// (V8U8) offset textures, so a device must offer both.

#include <string>

#include "platform/renderer/Direct3D9.h"

namespace gd {

// What a device with these capabilities lacks, as one sentence; empty when
// it has everything. `signedTextures` says whether V8U8 textures can be made.
std::string DeviceShortcomings(const D3DCAPS9& caps, bool signedTextures);

// The same, asking `d3d` about the device of that adapter and type.
std::string DeviceShortcomings(const IDirect3D9& d3d, UINT adapter, D3DDEVTYPE type,
                               D3DFORMAT adapterFormat);

}  // namespace gd
