#pragma once
// The fixed-function pipeline as generated GLSL. A small plain key describes
// what a draw needs (vertex format, lighting, the active texture stages); each
// distinct key compiles one program, cached for the life of the device.
//
// Vertex attributes use fixed locations, shared with effect shaders:
//   0 position (xyz, or xyzrhw), 1 normal, 2 diffuse, 3 specular, 4.. texture coordinates.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/renderer/DeviceState.h"

namespace gd {

inline constexpr GLuint kAttribPosition = 0;
inline constexpr GLuint kAttribNormal = 1;
inline constexpr GLuint kAttribDiffuse = 2;
inline constexpr GLuint kAttribSpecular = 3;
inline constexpr GLuint kAttribTexCoord0 = 4;
inline constexpr int kMaxTexCoords = 8;

// Direct3D puts pixel centres on integer coordinates and fills a pixel whose
// centre lies on a top edge; GL puts them half a pixel further on. Clip-space
// positions move by these amounts per pixel of viewport size: columns by
// exactly half a pixel, rows by a hair less, because with the upper-left
// origin GL fills the pixels on the lower edge instead.
inline constexpr float kColumnOffset = 0.5f;
inline constexpr float kRowOffset = 0.49609375f;  // 0.5 - 1/256

struct StageKey {
  uint8_t colorOp = D3DTOP_DISABLE;
  uint8_t colorArg1 = 0, colorArg2 = 0;
  uint8_t alphaOp = D3DTOP_DISABLE;
  uint8_t alphaArg1 = 0, alphaArg2 = 0;
  uint8_t texCoordIndex = 0;
  uint8_t texCoordGen = 0;   // TCI mode >> 16
  uint8_t transform = 0;     // texture transform flags: count, +0x80 when projected
  uint8_t hasTexture = 0;
  friend bool operator==(const StageKey&, const StageKey&) = default;
};

struct FixedFunctionKey {
  uint8_t pretransformed = 0;
  uint8_t hasNormal = 0, hasDiffuse = 0, hasSpecular = 0;
  uint8_t texCoordCount = 0;
  std::array<uint8_t, kMaxTexCoords> texCoordSize{};
  uint8_t lighting = 0;
  uint8_t lightMask = 0;  // enabled directional lights
  uint8_t specularEnable = 0;
  uint8_t localViewer = 0;
  uint8_t normalizeNormals = 0;
  uint8_t diffuseSource = 0, ambientSource = 0, specularSource = 0, emissiveSource = 0;
  uint8_t flatShade = 0;
  uint8_t alphaTest = 0, alphaFunc = 0;
  uint8_t stageCount = 0;  // stages before the first disabled one
  std::array<StageKey, kStageCount> stages{};
  friend bool operator==(const FixedFunctionKey&, const FixedFunctionKey&) = default;
};

struct FixedFunctionKeyHash {
  size_t operator()(const FixedFunctionKey& key) const;
};

// Where the uniforms of a generated program live.
struct FixedFunctionProgram {
  GLuint program = 0;
  GLint worldView = -1, projection = -1, normalMatrix = -1, viewport = -1;
  std::array<GLint, kStageCount> textureMatrix{}, sampler{}, bumpMatrix{}, bumpLuminance{};
  GLint textureFactor = -1, ambient = -1;
  GLint materialDiffuse = -1, materialAmbient = -1, materialSpecular = -1, materialEmissive = -1,
        materialPower = -1;
  GLint lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1, lightDirection = -1;
  GLint alphaReference = -1;
  uint64_t uploadedVersion = 0;  // state version last uploaded to this program
};

// Builds the key for the current state and vertex format; `textured` says
// which stages have a texture bound.
FixedFunctionKey MakeFixedFunctionKey(const DeviceState& state, std::array<bool, kStageCount> textured);

std::string VertexShaderSource(const FixedFunctionKey& key);
std::string FragmentShaderSource(const FixedFunctionKey& key);

// Compiles one shader stage. Answers 0 and fills `log`, naming the stage, on
// failure.
GLuint CompileShader(GLenum type, const std::string& source, std::string* log);

// Compiles and links a program from GLSL sources, binding the fixed attribute
// locations. Answers 0 and fills `log` on failure.
GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string* log);

class FixedFunctionCache {
 public:
  FixedFunctionCache() = default;
  ~FixedFunctionCache();
  FixedFunctionCache(const FixedFunctionCache&) = delete;
  FixedFunctionCache& operator=(const FixedFunctionCache&) = delete;

  // The program for `key`, built on first use; null if it fails to build.
  FixedFunctionProgram* Get(const FixedFunctionKey& key);
  size_t Size() const { return programs_.size(); }
  // Deletes every program; the next draws build what they need again. A
  // linked program holds a good part of a megabyte in the driver (its
  // compiled forms for each state it drew in), and a scene whose parts come
  // and go would otherwise keep every program any of them ever used.
  // Pointers to the deleted programs are no longer valid.
  void Clear();

 private:
  std::unordered_map<FixedFunctionKey, std::unique_ptr<FixedFunctionProgram>, FixedFunctionKeyHash> programs_;
};

}  // namespace gd
