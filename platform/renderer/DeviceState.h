#pragma once
// The device's state as the caller sets it: render states, texture stage and
// sampler states, transforms, the light and material, and the bound inputs.
// Plain data with Direct3D's defaults; the device turns it into GL state and
// shader choices when it draws.

#include <array>

#include "platform/renderer/D3D9Types.h"

namespace gd {

inline constexpr int kStageCount = 4;     // texture stages and samplers
inline constexpr int kLightCount = 4;     // lights the fixed-function pipeline lights with
inline constexpr int kRenderStateCount = 256;
inline constexpr int kStageStateCount = 33;
inline constexpr int kSamplerStateCount = 14;

struct LightSlot {
  D3DLIGHT9 light{};
  bool enabled = false;
};

struct DeviceState {
  std::array<DWORD, kRenderStateCount> render{};
  std::array<std::array<DWORD, kStageStateCount>, kStageCount> stage{};
  std::array<std::array<DWORD, kSamplerStateCount>, kStageCount> sampler{};
  D3DMATRIX world{}, view{}, projection{};
  std::array<D3DMATRIX, kStageCount> textureMatrix{};
  std::array<LightSlot, kLightCount> lights{};
  D3DMATERIAL9 material{};
  D3DVIEWPORT9 viewport{};
  RECT scissor{};  // in force while D3DRS_SCISSORTESTENABLE is on
  DWORD fvf = 0;

  // Direct3D's initial values; `depthBuffer` says whether the device has an
  // automatic depth buffer (which turns depth testing on).
  static DeviceState Defaults(bool depthBuffer);
};

}  // namespace gd
