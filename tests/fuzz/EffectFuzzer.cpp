// Fuzzes the effect parser: any text parses into an effect whose passes name
// shaders it defines, or is refused with the line at fault.

#include <cstdint>
#include <cstdlib>

#include "platform/renderer/EffectSource.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto effect = gd::ParseEffect(gd::fuzz::Text(data, size), &error);
  if (!effect) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const auto& technique : effect->techniques) {
    for (const auto& pass : technique.passes) {
      if (!effect->Shader(pass.vertexShader) || !effect->Shader(pass.fragmentShader)) std::abort();
    }
  }
  gd::EffectPrelude(*effect, true);
  gd::EffectPrelude(*effect, false);
  return 0;
}
