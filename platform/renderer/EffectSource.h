#pragma once
// Our effect file format, parsed into plain data.
//
// An effect is UTF-8 text, read line by line; '#' starts a comment line.
//
//   glimmerdeck-effect 1
//
//   float Time                     # parameters: float, float2, float3, float4,
//   float4 Tint = 1 1 1 1          #   float4x4, texture; an optional default;
//   float Weights[8]               #   float arrays with a size in brackets
//   float4x4 WorldViewProj
//   texture SceneTex
//
//   technique Ripple               # techniques hold passes, in order
//     keeps-background-where-mask-dark   # optional, see below
//     pass
//       vertex Quad                # the shader blocks this pass links
//       fragment Ripple
//       state ALPHABLENDENABLE TRUE          # render states, Direct3D names
//       state SRCBLEND SRCALPHA              #   without the D3DRS_ prefix
//       sampler SceneTex ADDRESSU CLAMP      # sampler states of a texture
//       sampler SceneTex MINFILTER LINEAR    #   parameter, without D3DSAMP_
//     end
//   end
//
//   shader Quad places-with WorldViewProj   # GLSL 3.30 bodies, up to "end shader"
//   void main() { vTex = inTexCoord0.xy; }
//   end shader
//
// A vertex shader declared `places-with M`, M a float4x4 parameter or
// gd_WorldViewProj (below), leaves gl_Position to us: after its main each
// vertex is placed at `ToScreen(M * vec4(inPosition.xyz, 1.0))`, which the
// device can work out for itself, so it knows where a draw lands and draws
// it again only where the frame changes. A vertex shader without it places
// its vertices itself, and its draws count as reaching the whole viewport.
//
// Every shader is compiled after a prelude that declares:
//  - each parameter as a uniform of the same name (float, vec2, vec3, vec4,
//    mat4, float[N], sampler2D); matrices arrive as the caller set them, in
//    row-vector form, so `M * v` in GLSL is v × M; each texture parameter T
//    also gets `bool gd_HasT`, true while a texture is set for it (sampling
//    a parameter without a texture gives black);
//  - in vertex shaders the attributes inPosition, inNormal, inDiffuse,
//    inSpecular and inTexCoord0..3 (vec4 each), and
//    `vec4 ToScreen(vec4 clip)`, which moves a clip-space position so pixel
//    centres sit where Direct3D puts them, and `mat4 gd_WorldViewProj`, the
//    device's world × view × projection when the pass begins (a pass that
//    places its geometry as the fixed-function pipeline would uses
//    `ToScreen(gd_WorldViewProj * vec4(inPosition.xyz, 1.0))`);
//  - in fragment shaders `out vec4 fragColor`.
// Textures used by a pass take texture units in the order of their
// parameters, at most four.
//
// `keeps-background-where-mask-dark` in a technique promises that wherever
// the texture "Mask" is set and dark (red at most 1 of 255), every pass
// draws the texture "Background" as it is, at the coordinates the geometry
// carries. A screen effect drawn over the picture it reads may then draw
// only the part of its rectangle where the mask is bright. Leave it out
// when a technique changes anything under a dark mask (a tint everywhere,
// a mask used for something else).

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/renderer/D3D9Types.h"

namespace gd {

enum class EffectType { Float, Float2, Float3, Float4, Float4x4, FloatArray, Texture };

struct EffectParameter {
  std::string name;
  EffectType type = EffectType::Float;
  UINT count = 1;             // array length for FloatArray
  std::vector<float> value;   // defaults (zeros when none given)
};

struct EffectPass {
  std::string vertexShader;
  std::string fragmentShader;
  std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> renderStates;
  struct SamplerState {
    std::string texture;
    D3DSAMPLERSTATETYPE type;
    DWORD value;
  };
  std::vector<SamplerState> samplerStates;
};

struct EffectTechnique {
  std::string name;
  std::vector<EffectPass> passes;
  bool keepsBackgroundWhereMaskDark = false;  // see above
};

struct EffectShader {
  std::string name;
  std::string body;        // GLSL
  std::string placesWith;  // the matrix that places a vertex shader's vertices (see above); empty: the shader does
};

struct EffectSource {
  std::vector<EffectParameter> parameters;
  std::vector<EffectTechnique> techniques;
  std::vector<EffectShader> shaders;

  // Adding keeps the lists in order and their names indexed, so a lookup
  // takes the same time however many there are. False (and nothing added)
  // for a name already there.
  bool AddParameter(EffectParameter parameter);
  bool AddShader(EffectShader shader);
  const EffectParameter* Parameter(const std::string& name) const;
  const EffectShader* Shader(const std::string& name) const;

 private:
  std::unordered_map<std::string, size_t> parameterIndex_, shaderIndex_;
};

// Parses effect text; on failure answers nothing and explains in `error`
// (with the line number).
std::optional<EffectSource> ParseEffect(const std::string& text, std::string* error);

// The GLSL prelude for a vertex (true) or fragment (false) shader of `source`.
std::string EffectPrelude(const EffectSource& source, bool vertex);
// What follows a shader's own text: the real main, which calls the
// shader's, then places the vertices of a vertex shader declared
// `places-with`, or clamps a fragment shader's colour (see the source).
std::string EffectEpilogue(const EffectShader& shader, bool vertex);

// The name of the device's own world × view × projection in a shader.
inline constexpr const char* kDeviceTransform = "gd_WorldViewProj";

}  // namespace gd
