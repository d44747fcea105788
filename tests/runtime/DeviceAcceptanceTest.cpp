// Which devices can play scenes: both bump-environment mapping and signed
// textures are needed, and a refusal names what is missing.

#include <gtest/gtest.h>

#include "platform/renderer/Com.h"
#include "runtime/DeviceAcceptance.h"

namespace gd {
namespace {

// The rows vary one need at a time and then drop both, which must be joined in one message. The
// luminance variant of bump mapping does not stand in for the plain one.
TEST(DeviceAcceptanceTest, BothBumpMappingAndSignedTexturesAreNeeded) {
  struct Case {
    DWORD textureOps;
    bool signedTextures;
    const char* missing;
  } cases[] = {
      {D3DTEXOPCAPS_BUMPENVMAP | 0x1FF, true, ""},
      {0x1FF, true, "the graphics device has no bump-environment mapping"},
      {D3DTEXOPCAPS_BUMPENVMAPLUMINANCE, true,
       "the graphics device has no bump-environment mapping"},
      {D3DTEXOPCAPS_BUMPENVMAP, false,
       "the graphics device has no signed bump-map textures (V8U8)"},
      {0, false,
       "the graphics device has no bump-environment mapping and no signed bump-map textures "
       "(V8U8)"},
  };
  for (const Case& c : cases) {
    // Everything but TextureOpCaps stays zero, so the answer cannot depend on another capability.
    D3DCAPS9 caps{};
    caps.TextureOpCaps = c.textureOps;
    EXPECT_EQ(DeviceShortcomings(caps, c.signedTextures), c.missing) << std::hex << c.textureOps;
  }
}

// Uses the overload that questions the device itself instead of taking prepared values.
TEST(DeviceAcceptanceTest, OurDeviceOffersBoth) {
  ComPtr<IDirect3D9> d3d(Direct3DCreate9(D3D_SDK_VERSION));
  ASSERT_TRUE(d3d);
  D3DCAPS9 caps{};
  ASSERT_EQ(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), S_OK);
  // Checked apart from the combined answer below, so a failure shows whether the capability bit is
  // the cause.
  EXPECT_NE(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP, 0u);
  EXPECT_EQ(DeviceShortcomings(*d3d, D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8), "");
}

}  // namespace
}  // namespace gd
