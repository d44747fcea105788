/*
 * Judges a device in two steps: the overload taking a Direct3D object queries it, then hands the
 * answers to the other, which words what is missing.
 */
#include "runtime/DeviceAcceptance.h"

namespace gd {

std::string DeviceShortcomings(const D3DCAPS9& caps, bool signedTextures) {
  const bool bumpMapping = (caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP) != 0;
  if (bumpMapping && signedTextures) return {};
  std::string missing = "the graphics device has no ";
  if (!bumpMapping) missing += "bump-environment mapping";
  // Joins the two parts only when both are lacking: "no bump-environment mapping and no signed
  // bump-map textures (V8U8)".
  if (!bumpMapping && !signedTextures) missing += " and no ";
  if (!signedTextures) missing += "signed bump-map textures (V8U8)";
  return missing;
}

std::string DeviceShortcomings(const IDirect3D9& d3d, UINT adapter, D3DDEVTYPE type,
                               D3DFORMAT adapterFormat) {
  D3DCAPS9 caps{};
  if (FAILED(d3d.GetDeviceCaps(adapter, type, &caps)))
    return "the graphics device reports no capabilities";
  const bool signedTextures = SUCCEEDED(
      d3d.CheckDeviceFormat(adapter, type, adapterFormat, 0, D3DRTYPE_TEXTURE, D3DFMT_V8U8));
  return DeviceShortcomings(caps, signedTextures);
}

}  // namespace gd
