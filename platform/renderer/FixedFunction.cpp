/*
 * Turns Direct3D fixed-function state into GLSL programs. MakeFixedFunctionKey boils the state
 * down to bytes, the two source generators work from that key alone, and BuildProgram compiles and
 * links what they write; FixedFunctionCache::Get drives the last two steps and keeps the result
 * under its key. A state that changes the shader text therefore needs a field in the key, while
 * matrices, colours and the alpha reference stay uniforms and cost no new program. Both generators
 * must declare the same varyings with the same flat qualifier, or linking fails. Building and
 * clearing need the GL context current.
 */
#include "platform/renderer/FixedFunction.h"

#include "platform/renderer/VertexLayout.h"

#include <cstring>
#include <iomanip>
#include <sstream>
#include <vector>

namespace gd {
namespace {

// Tells whether an operation samples the stage's texture, counting just the arguments it uses:
// SELECTARG2 with arg1 = TEXTURE and arg2 = DIFFUSE answers false.
bool ReadsTexture(DWORD op, DWORD arg1, DWORD arg2) {
  if (op == D3DTOP_DISABLE) return false;
  // A bump stage reads its texture as offsets, not as colour: without one it
  // offsets nothing and the stages after it still draw.
  if (op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE) return false;
  const bool uses1 = op != D3DTOP_SELECTARG2;
  const bool uses2 = op != D3DTOP_SELECTARG1;
  // The mask strips the complement and alpha-replicate bits, so a modified texture argument still
  // counts. The last two operations blend by the texture's alpha whatever their arguments name.
  return (uses1 && (arg1 & D3DTA_SELECTMASK) == D3DTA_TEXTURE) ||
         (uses2 && (arg2 & D3DTA_SELECTMASK) == D3DTA_TEXTURE) ||
         op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM;
}

uint8_t Byte(DWORD v) { return static_cast<uint8_t>(v); }

// ---------------------------------------------------------------------------
// Vertex shader

void AppendMaterialSource(std::ostringstream& s, const char* name, uint8_t source, const char* uniform,
                          const FixedFunctionKey& k) {
  s << "  vec4 " << name << " = ";
  // A source naming a colour the vertex format lacks falls back to the material uniform, as the
  // attribute would not be declared.
  if (source == D3DMCS_COLOR1 && k.hasDiffuse) {
    s << "aDiffuse";
  } else if (source == D3DMCS_COLOR2 && k.hasSpecular) {
    s << "aSpecular";
  } else {
    s << uniform;
  }
  s << ";\n";
}

// Expands a stored coordinate of `size` floats the way the fixed-function
// pipeline does before a texture transform: the component after the last
// stored one is 1, the rest 0.
const char* ExpandCoordinate(uint8_t size) {
  // GL fills the missing components of an attribute with 0, 0, 1, so two floats arrive as (u, v,
  // 0, 1). Rebuilding them as (u, v, 1, 0) puts the 1 where a 2D texture matrix has its
  // translation.
  switch (size) {
    case 1: return "vec4(a.x, 1.0, 0.0, 0.0)";
    case 3: return "vec4(a.xyz, 1.0)";
    case 4: return "a";
    default: return "vec4(a.xy, 1.0, 0.0)";
  }
}

}  // namespace

// Has to agree with the key's defaulted equality. That holds while the fields are single bytes; a
// wider field could bring in padding, and equal keys might then hash apart.
size_t FixedFunctionKeyHash::operator()(const FixedFunctionKey& key) const {
  // FNV-1a over the key's bytes; the key is plain bytes with no padding holes
  // that differ between equal keys (it is value-initialised everywhere).
  const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
  size_t hash = 1469598103934665603ull;
  for (size_t i = 0; i < sizeof key; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// Fields that play no part stay zero, so states differing only in ignored settings share a
// program: with lighting off, the light mask and material sources are not recorded.
FixedFunctionKey MakeFixedFunctionKey(const DeviceState& state, std::array<bool, kStageCount> textured) {
  FixedFunctionKey k{};
  const DWORD fvf = state.fvf;
  const auto& r = state.render;
  k.pretransformed = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  k.hasNormal = (fvf & D3DFVF_NORMAL) != 0;
  k.hasDiffuse = (fvf & D3DFVF_DIFFUSE) != 0;
  k.hasSpecular = (fvf & D3DFVF_SPECULAR) != 0;
  const VertexLayout layout = LayoutOf(fvf);
  k.texCoordCount = Byte(layout.texCoordCount);
  for (UINT i = 0; i < layout.texCoordCount; ++i) k.texCoordSize[i] = Byte(layout.texCoordSize[i]);
  // Pretransformed vertices are already in screen space and bring their final colours, so they are
  // not lit.
  k.lighting = !k.pretransformed && r[D3DRS_LIGHTING] != FALSE;
  if (k.lighting) {
    for (int i = 0; i < kLightCount; ++i) {
      // One bit per enabled directional light: lights 0 and 2 give 0b101, which is 5. Other light
      // types set no bit and so generate no code.
      if (state.lights[i].enabled && state.lights[i].light.Type == D3DLIGHT_DIRECTIONAL) {
        k.lightMask = static_cast<uint8_t>(k.lightMask | (1u << i));
      }
    }
    k.localViewer = r[D3DRS_LOCALVIEWER] != FALSE;
    k.normalizeNormals = r[D3DRS_NORMALIZENORMALS] != FALSE;
    const bool colorVertex = r[D3DRS_COLORVERTEX] != FALSE;
    k.diffuseSource = Byte(colorVertex ? r[D3DRS_DIFFUSEMATERIALSOURCE] : D3DMCS_MATERIAL);
    k.ambientSource = Byte(colorVertex ? r[D3DRS_AMBIENTMATERIALSOURCE] : D3DMCS_MATERIAL);
    k.specularSource = Byte(colorVertex ? r[D3DRS_SPECULARMATERIALSOURCE] : D3DMCS_MATERIAL);
    k.emissiveSource = Byte(colorVertex ? r[D3DRS_EMISSIVEMATERIALSOURCE] : D3DMCS_MATERIAL);
  }
  k.specularEnable = r[D3DRS_SPECULARENABLE] != FALSE;
  k.flatShade = r[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  // ALWAYS passes every pixel, so it counts as no test and spares the shader a discard. The
  // function is then stored as 0, lest a leftover value split the cache.
  k.alphaTest = r[D3DRS_ALPHATESTENABLE] != FALSE && r[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS;
  k.alphaFunc = k.alphaTest ? Byte(r[D3DRS_ALPHAFUNC]) : 0;

  for (int i = 0; i < kStageCount; ++i) {
    const auto& t = state.stage[i];
    // The first disabled colour operation ends the cascade even if later stages are set up; their
    // keys keep the default values.
    if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    // A stage that would read a texture it does not have ends the cascade;
    // a bump stage without its map goes on, offsetting nothing.
    const bool bumpStage = t[D3DTSS_COLOROP] == D3DTOP_BUMPENVMAP || t[D3DTSS_COLOROP] == D3DTOP_BUMPENVMAPLUMINANCE;
    const bool needsTexture = ReadsTexture(t[D3DTSS_COLOROP], t[D3DTSS_COLORARG1], t[D3DTSS_COLORARG2]) ||
                              ReadsTexture(t[D3DTSS_ALPHAOP], t[D3DTSS_ALPHAARG1], t[D3DTSS_ALPHAARG2]);
    // ReadsTexture is false for a bump colour operation, but the alpha arguments of that stage may
    // still name the texture. The bumpStage test keeps the stage in that case too, and the
    // fragment shader gives it opaque white.
    if (needsTexture && !textured[i] && !bumpStage) break;
    StageKey& s = k.stages[i];
    s.colorOp = Byte(t[D3DTSS_COLOROP]);
    s.colorArg1 = Byte(t[D3DTSS_COLORARG1]);
    s.colorArg2 = Byte(t[D3DTSS_COLORARG2]);
    // A disabled alpha operation beside a live colour one passes the current alpha on. Writing it
    // as SELECTARG1 of CURRENT spares the generator a case of its own.
    s.alphaOp = Byte(t[D3DTSS_ALPHAOP] == D3DTOP_DISABLE ? DWORD{D3DTOP_SELECTARG1} : t[D3DTSS_ALPHAOP]);
    s.alphaArg1 = Byte(t[D3DTSS_ALPHAOP] == D3DTOP_DISABLE ? D3DTA_CURRENT : t[D3DTSS_ALPHAARG1]);
    s.alphaArg2 = Byte(t[D3DTSS_ALPHAARG2]);
    // The state packs the coordinate set into the low 16 bits and the generation mode into the
    // high 16: 0x00020001 is set 1 with mode 2.
    s.texCoordIndex = Byte(t[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
    s.texCoordGen = Byte(t[D3DTSS_TEXCOORDINDEX] >> 16);
    const DWORD flags = t[D3DTSS_TEXTURETRANSFORMFLAGS];
    // The projected flag is 0x100 and would be lost in a byte, so it moves to the top bit: a count
    // of 3 with projection, 0x103, is stored as 0x83.
    s.transform = Byte((flags & 0xFF) | ((flags & D3DTTFF_PROJECTED) ? 0x80 : 0));
    s.hasTexture = textured[i];
    // Raised only once the stage is filled in, so either break above leaves the count at the
    // finished stages.
    k.stageCount = static_cast<uint8_t>(i + 1);
  }
  return k;
}

// Writes one main() that sets the position, the two colours and one coordinate per active stage.
// Uniforms that a variant declares but does not use may be dropped by the linker, and their
// locations are then -1.
std::string VertexShaderSource(const FixedFunctionKey& k) {
  std::ostringstream s;
  // Nine significant digits carry a float exactly, and showpoint keeps the decimal point: 2 *
  // kColumnOffset comes out as 1.00000000, a float literal, not as 1.
  s << std::setprecision(9) << std::showpoint;
  const char* interpolation = k.flatShade ? "flat " : "";
  s << "#version 330 core\n";
  s << "layout(location = 0) in vec4 aPosition;\n";
  if (k.hasNormal) s << "layout(location = 1) in vec3 aNormal;\n";
  if (k.hasDiffuse) s << "layout(location = 2) in vec4 aDiffuse;\n";
  if (k.hasSpecular) s << "layout(location = 3) in vec4 aSpecular;\n";
  for (int i = 0; i < k.texCoordCount; ++i) s << "layout(location = " << 4 + i << ") in vec4 aTex" << i << ";\n";
  s << "uniform mat4 uWorldView;\nuniform mat4 uProjection;\nuniform mat3 uNormalMatrix;\n"
       "uniform vec4 uViewport;\nuniform mat4 uTextureMatrix[" << kStageCount << "];\n";
  if (k.lighting) {
    s << "uniform vec4 uAmbient;\nuniform vec4 uMaterialDiffuse, uMaterialAmbient, uMaterialSpecular, "
         "uMaterialEmissive;\nuniform float uMaterialPower;\n"
         "uniform vec4 uLightDiffuse[" << kLightCount << "], uLightSpecular[" << kLightCount
      << "], uLightAmbient[" << kLightCount << "];\nuniform vec3 uLightDirection[" << kLightCount << "];\n";
  }
  s << interpolation << "out vec4 vDiffuse;\n" << interpolation << "out vec4 vSpecular;\n";
  for (int i = 0; i < k.stageCount; ++i) s << "out vec4 vStage" << i << ";\n";

  s << "void main() {\n";
  // The w of such a vertex is 1/w, so the shader inverts it and multiplies the position by the
  // result; GL's own division then restores the position while interpolation stays
  // perspective-correct. Zero is taken as w = 1. With a viewport 640 wide at 0, x = 0 becomes 0.5
  // / 640 * 2 - 1 = -0.9984375, the centre of GL's first column.
  if (k.pretransformed) {
    // Screen-space vertices: pixel centres sit on integer coordinates.
    s << "  float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
         "  vec2 ndc = vec2((aPosition.x - uViewport.x + " << kColumnOffset << ") / uViewport.z * 2.0 - 1.0,\n"
         "                  1.0 - (aPosition.y - uViewport.y + " << kRowOffset << ") / uViewport.w * 2.0);\n"
         "  gl_Position = vec4(ndc * w, aPosition.z * w, w);\n"
         "  vec4 viewPosition = vec4(aPosition.xyz, 1.0);\n";
  } else {
    // The same pixel shift as above, applied in clip space. Multiplying by w cancels the later
    // division, so at width 640 each vertex moves by 1/640 in normalised coordinates, half a
    // pixel. The y shift is negative because GL's y axis points up.
    s << "  vec4 viewPosition = uWorldView * vec4(aPosition.xyz, 1.0);\n"
         "  gl_Position = uProjection * viewPosition;\n"
         "  gl_Position.xy += vec2(" << 2 * kColumnOffset << " / uViewport.z, -" << 2 * kRowOffset
      << " / uViewport.w) * gl_Position.w;\n";
  }

  if (k.lighting) {
    // Without a normal N is zero, so each NdotL is 0 and just the ambient and emissive terms
    // remain.
    s << "  vec3 N = uNormalMatrix * " << (k.hasNormal ? "aNormal" : "vec3(0.0)") << ";\n";
    // The guard is needed because normalising a zero vector has no defined result.
    if (k.normalizeNormals) s << "  if (dot(N, N) > 0.0) N = normalize(N);\n";
    // V points from the surface to the viewer. The view space looks along +z, so a distant viewer
    // lies towards -z for every vertex.
    s << "  vec3 V = " << (k.localViewer ? "normalize(-viewPosition.xyz)" : "vec3(0.0, 0.0, -1.0)") << ";\n";
    AppendMaterialSource(s, "md", k.diffuseSource, "uMaterialDiffuse", k);
    AppendMaterialSource(s, "ma", k.ambientSource, "uMaterialAmbient", k);
    AppendMaterialSource(s, "ms", k.specularSource, "uMaterialSpecular", k);
    AppendMaterialSource(s, "me", k.emissiveSource, "uMaterialEmissive", k);
    s << "  vec3 ambientSum = uAmbient.rgb, diffuseSum = vec3(0.0), specularSum = vec3(0.0);\n";
    for (int i = 0; i < kLightCount; ++i) {
      if (!(k.lightMask & (1u << i))) continue;
      // Negated, the direction points towards the light. It is not normalised here, so it must be
      // uploaded at unit length and in the same space as N. Ambient light is added outside the
      // NdotL test, as it also reaches surfaces turned away.
      s << "  {\n    vec3 L = -uLightDirection[" << i << "];\n    float NdotL = dot(N, L);\n"
        << "    ambientSum += uLightAmbient[" << i << "].rgb;\n"
        << "    if (NdotL > 0.0) {\n      diffuseSum += uLightDiffuse[" << i << "].rgb * NdotL;\n";
      // Without specular the sum stays zero and the pow per light is saved.
      if (k.specularEnable) {
        s << "      vec3 H = normalize(L + V);\n      specularSum += uLightSpecular[" << i
          << "].rgb * pow(max(dot(N, H), 0.0), uMaterialPower);\n";
      }
      s << "    }\n  }\n";
    }
    // Alpha comes from the diffuse source alone; lights do not change it. Clamping here, per
    // vertex, means the interpolated colours are already limited to 0 to 1.
    s << "  vDiffuse = clamp(vec4(me.rgb + ma.rgb * ambientSum + md.rgb * diffuseSum, md.a), 0.0, 1.0);\n"
         "  vSpecular = clamp(vec4(ms.rgb * specularSum, ms.a), 0.0, 1.0);\n";
  } else {
    // Unlit vertices without colours are opaque white with black specular, so a modulating stage
    // shows its texture unchanged.
    s << "  vDiffuse = " << (k.hasDiffuse ? "aDiffuse" : "vec4(1.0)") << ";\n";
    s << "  vSpecular = " << (k.hasSpecular ? "aSpecular" : "vec4(0.0)") << ";\n";
  }

  // Each stage gets its own braces, so the names t and a can be declared again in the next one.
  for (int i = 0; i < k.stageCount; ++i) {
    const StageKey& st = k.stages[i];
    s << "  {\n    vec4 t;\n";
    // The modes are compared shifted down, as the key stores them. The camera-space normal also
    // requires lighting, since N is declared just in the lit variant; otherwise the stage falls
    // back to its stored coordinate set.
    if (st.texCoordGen == (D3DTSS_TCI_CAMERASPACEPOSITION >> 16)) {
      s << "    t = vec4(viewPosition.xyz, 1.0);\n";
    } else if (st.texCoordGen == (D3DTSS_TCI_CAMERASPACENORMAL >> 16) && k.lighting) {
      s << "    t = vec4(N, 1.0);\n";
    } else if (st.texCoordIndex < k.texCoordCount) {
      s << "    vec4 a = aTex" << int(st.texCoordIndex) << ";\n    t = "
        << ExpandCoordinate(k.texCoordSize[st.texCoordIndex]) << ";\n";
    } else {
      // A missing set reads as (0, 0), expanded just as a stored pair would be.
      s << "    t = vec4(0.0, 0.0, 1.0, 0.0);\n";
    }
    // The low seven bits are the component count, the top bit asks for projection. 0x83 applies
    // the matrix and then divides by t[2], the third component. A count of 0 skips the matrix and
    // the division alike.
    const int count = st.transform & 0x7F;
    if (count > 0) {
      s << "    t = uTextureMatrix[" << i << "] * t;\n";
      if (st.transform & 0x80) s << "    t /= t[" << count - 1 << "];\n";
    }
    s << "    vStage" << i << " = t;\n  }\n";
  }
  s << "}\n";
  return s.str();
}

namespace {

// Gives the GLSL expression for one stage argument. The result is a name, a call or a
// parenthesised term, so Operation can paste it next to any operator.
std::string Argument(DWORD arg, int stage) {
  std::string base;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: base = "vDiffuse"; break;
    case D3DTA_CURRENT: base = "current"; break;
    case D3DTA_TEXTURE: base = "tex" + std::to_string(stage); break;
    case D3DTA_TFACTOR: base = "uTextureFactor"; break;
    case D3DTA_SPECULAR: base = "vSpecular"; break;
    case D3DTA_TEMP: base = "temp"; break;
    default: base = "current"; break;
  }
  // Replication comes before the complement: the texture factor with both flags becomes (vec4(1.0)
  // - vec4(uTextureFactor.a)).
  if (arg & D3DTA_ALPHAREPLICATE) base = "vec4(" + base + ".a)";
  if (arg & D3DTA_COMPLEMENT) base = "(vec4(1.0) - " + base + ")";
  return base;
}

// The result of one texture operation on whole vec4 arguments.
std::string Operation(DWORD op, const std::string& a1, const std::string& a2, int stage) {
  const std::string tex = "tex" + std::to_string(stage);
  // Sums and products come back without outer parentheses. The caller must add them before taking
  // .rgb or .a, which would otherwise bind to the last operand alone.
  switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return a1 + " * " + a2;
    case D3DTOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD: return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED: return a1 + " + " + a2 + " - vec4(0.5)";
    case D3DTOP_ADDSIGNED2X: return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
    case D3DTOP_SUBTRACT: return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    // mix(a2, a1, f) is a1 * f + a2 * (1 - f), so the arguments go in reversed: an alpha of 1 must
    // give the first one.
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", vDiffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", uTextureFactor.a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", current.a)";
    // The texture colour is taken as already multiplied by its alpha, so just the second argument
    // is scaled.
    case D3DTOP_BLENDTEXTUREALPHAPM: return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return a1 + " + " + a1 + ".a * " + a2;
    case D3DTOP_MODULATECOLOR_ADDALPHA: return a1 + " * " + a2 + " + vec4(" + a1 + ".a)";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - " + a1 + ".a) * " + a2 + " + " + a1;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "(vec4(1.0) - " + a1 + ") * " + a2 + " + vec4(" + a1 + ".a)";
    case D3DTOP_DOTPRODUCT3:
      // Removing the 0.5 bias from both sides leaves halves, and the 4 restores the scale: (0.5,
      // 0.5, 1.0) with itself gives 4 * 0.25 = 1. The scalar fills all four channels.
      return "vec4(4.0 * dot(" + a1 + ".rgb - vec3(0.5), " + a2 + ".rgb - vec3(0.5)))";
    default: return "current";  // bump stages pass the colour through
  }
}

// Gives the condition under which a pixel passes. Half an 8-bit step of tolerance absorbs
// rounding: with a reference of 128/255, EQUAL accepts values between 127.5/255 and 128.5/255.
const char* CompareExpression(uint8_t func) {
  switch (func) {
    case D3DCMP_NEVER: return "false";
    case D3DCMP_LESS: return "a < ref";
    case D3DCMP_EQUAL: return "abs(a - ref) < 0.5 / 255.0";
    case D3DCMP_LESSEQUAL: return "a <= ref + 0.5 / 255.0";
    case D3DCMP_GREATER: return "a > ref";
    case D3DCMP_NOTEQUAL: return "abs(a - ref) >= 0.5 / 255.0";
    case D3DCMP_GREATEREQUAL: return "a >= ref - 0.5 / 255.0";
    default: return "true";
  }
}

// Whether the program is one stage whose colour and alpha are one and the
// same product of whole arguments (texture, diffuse, texture factor), with
// nothing after it: its result then needs no clamp, as the render targets
// hold 0 to 1 anyway. Without the clamp, a software rasteriser draws such a
// program by an 8-bit path several times faster than its general one. That
// path takes channels for one another in other shapes of program (an alpha
// taken apart from the colour, a replicated alpha), so every other program
// keeps its clamps, which keep it on the general path.
bool OneWholeProduct(const FixedFunctionKey& k) {
  if (k.stageCount != 1 || k.alphaTest || k.specularEnable) return false;
  const StageKey& st = k.stages[0];
  // Compares the whole byte, flags included, so a complemented or replicated argument does not
  // qualify. CURRENT does, because in the first stage it is the diffuse colour.
  auto whole = [](uint8_t arg) {
    return arg == D3DTA_TEXTURE || arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT || arg == D3DTA_TFACTOR;
  };
  if (st.colorOp != st.alphaOp) return false;
  const bool first = st.colorArg1 == st.alphaArg1 && whole(st.colorArg1);
  const bool second = st.colorArg2 == st.alphaArg2 && whole(st.colorArg2);
  // Just the arguments the operation uses have to match. MODULATE of texture and diffuse for both
  // colour and alpha qualifies; MODULATE for colour with SELECTARG1 for alpha has already failed
  // above.
  switch (st.colorOp) {
    case D3DTOP_SELECTARG1:
      return first;
    case D3DTOP_SELECTARG2:
      return second;
    case D3DTOP_MODULATE:
      return first && second;
    default:
      return false;
  }
}

}  // namespace

// Threads one colour, current, through the stages: it starts as the diffuse colour, and each stage
// replaces it. Specular is added after the last stage, then comes the alpha test. With no stages
// the diffuse colour goes straight through.
std::string FragmentShaderSource(const FixedFunctionKey& k) {
  std::ostringstream s;
  const char* interpolation = k.flatShade ? "flat " : "";
  s << "#version 330 core\n";
  s << interpolation << "in vec4 vDiffuse;\n" << interpolation << "in vec4 vSpecular;\n";
  for (int i = 0; i < k.stageCount; ++i) {
    s << "in vec4 vStage" << i << ";\n";
    if (k.stages[i].hasTexture) s << "uniform sampler2D uSampler" << i << ";\n";
  }
  s << "uniform vec4 uTextureFactor;\nuniform mat2 uBumpMatrix[" << kStageCount
    << "];\nuniform vec2 uBumpLuminance[" << kStageCount << "];\nuniform float uAlphaReference;\n"
       "out vec4 fragColor;\nvoid main() {\n"
       "  vec4 current = vDiffuse;\n  vec4 temp = vec4(0.0);\n  vec2 bump = vec2(0.0);\n"
       "  float luminance = 1.0;\n";
  for (int i = 0; i < k.stageCount; ++i) {
    const StageKey& st = k.stages[i];
    s << "  // stage " << i << "\n";
    // The lookup adds the offset left by the stage before. A stage without a texture gets white,
    // which is neutral when multiplied.
    if (st.hasTexture) {
      s << "  vec4 tex" << i << " = texture(uSampler" << i << ", vStage" << i << ".xy + bump);\n";
    } else {
      s << "  vec4 tex" << i << " = vec4(1.0);\n";
    }
    // Cleared right after the lookup, so an offset reaches just the following stage. This has to
    // come before the bump block below, which may set a new one.
    s << "  bump = vec2(0.0);\n";
    // Luminance also lasts one stage: it scales this texture's colour, then returns to 1. Stage 0
    // has no predecessor to take it from.
    if (i > 0) s << "  tex" << i << ".rgb *= luminance;\n  luminance = 1.0;\n";
    const bool bumpStage = st.colorOp == D3DTOP_BUMPENVMAP || st.colorOp == D3DTOP_BUMPENVMAPLUMINANCE;
    if (bumpStage && st.hasTexture) {
      // The offset for the next stage's lookup: (du, dv) through the bump matrix.
      s << "  bump = uBumpMatrix[" << i << "] * tex" << i << ".rg;\n";
      // The blue channel is scaled by x and raised by y: 0.5 with a scale of 1 and an offset of
      // 0.25 gives 0.75.
      if (st.colorOp == D3DTOP_BUMPENVMAPLUMINANCE) {
        s << "  luminance = clamp(tex" << i << ".b * uBumpLuminance[" << i << "].x + uBumpLuminance[" << i
          << "].y, 0.0, 1.0);\n";
      }
    }
    const std::string color = Operation(st.colorOp, Argument(st.colorArg1, i), Argument(st.colorArg2, i), i);
    const std::string alpha = Operation(st.alphaOp, Argument(st.alphaArg1, i), Argument(st.alphaArg2, i), i);
    // Stages normally clamp, so that later ones start from values in range: MODULATE2X of 0.8 and
    // 0.9 is 1.44 and goes on as 1.
    const bool clamp = !OneWholeProduct(k);
    auto clamped = [clamp](const std::string& value) { return clamp ? "clamp(" + value + ", 0.0, 1.0)" : value; };
    // Both results go into locals before current is assigned, so the alpha expression still reads
    // the previous stage's colour.
    s << "  {\n    vec3 c = " << clamped("(" + color + ").rgb") << ";\n"
      << "    float a = " << clamped("(" + alpha + ").a") << ";\n"
      << "    current = vec4(c, a);\n  }\n";
  }
  // Tied to the specular switch rather than to lighting, as unlit vertices can bring a specular
  // colour too. Alpha is left alone.
  if (k.specularEnable) s << "  current.rgb = clamp(current.rgb + vSpecular.rgb, 0.0, 1.0);\n";
  if (k.alphaTest) {
    s << "  {\n    float a = current.a;\n    float ref = uAlphaReference;\n    if (!(" << CompareExpression(k.alphaFunc)
      << ")) discard;\n  }\n";
  }
  s << "  fragColor = current;\n}\n";
  return s.str();
}

namespace {

// The driver's message about a shader or a program, read with the getters
// that go with it.
template <class GetValue, class GetLog>
std::string InfoLog(GLuint object, GetValue getValue, GetLog getLog) {
  GLint length = 0;
  getValue(object, GL_INFO_LOG_LENGTH, &length);
  // The reported length includes the terminator and is 0 when there is no log. At least one zeroed
  // char keeps the returned text a valid empty string then.
  std::vector<char> text(static_cast<size_t>(std::max(length, 1)));
  getLog(object, length, nullptr, text.data());
  return text.data();
}

}  // namespace

GLuint CompileShader(GLenum type, const std::string& source, std::string* log) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  // Null lengths make GL read up to the terminator. It copies the text, so the string need not
  // outlive this call.
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    if (log)
      *log = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") +
             InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string* log) {
  const GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource, log);
  if (!vertex) return 0;
  const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, log);
  if (!fragment) {
    glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // Bindings take effect at the next link, so they must precede glLinkProgram. Names a program
  // does not use are ignored, and a layout qualifier in the source takes precedence over them.
  glBindAttribLocation(program, kAttribPosition, "aPosition");
  glBindAttribLocation(program, kAttribNormal, "aNormal");
  glBindAttribLocation(program, kAttribDiffuse, "aDiffuse");
  glBindAttribLocation(program, kAttribSpecular, "aSpecular");
  for (GLuint i = 0; i < kMaxTexCoords; ++i) {
    glBindAttribLocation(program, kAttribTexCoord0 + i, ("aTex" + std::to_string(i)).c_str());
  }
  glLinkProgram(program);
  // Detached, the shaders are deleted now rather than with the program: the
  // linked program keeps what it draws with, the shaders' own compiled forms
  // would stay in memory for nothing.
  glDetachShader(program, vertex);
  glDetachShader(program, fragment);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (log) *log = "link: " + InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Deletes GL programs, so the context must still exist and be current.
FixedFunctionCache::~FixedFunctionCache() {
  Clear();
}

// A failed key is not stored, so the next call with it builds and reports again.
FixedFunctionProgram* FixedFunctionCache::Get(const FixedFunctionKey& key) {
  auto found = programs_.find(key);
  if (found != programs_.end()) return found->second.get();
  std::string log;
  const GLuint name = BuildProgram(VertexShaderSource(key), FragmentShaderSource(key), &log);
  if (!name) {
    fprintf(stderr, "glimmerdeck: fixed-function program failed to build: %s\n", log.c_str());
    return nullptr;
  }
  auto program = std::make_unique<FixedFunctionProgram>();
  program->program = name;
  // Answers -1 for a uniform the program does not have; GL silently ignores uploads to that
  // location, so callers need not check.
  auto at = [name](const std::string& uniform) { return glGetUniformLocation(name, uniform.c_str()); };
  program->worldView = at("uWorldView");
  program->projection = at("uProjection");
  program->normalMatrix = at("uNormalMatrix");
  program->viewport = at("uViewport");
  for (int i = 0; i < kStageCount; ++i) {
    std::string index = "[";  // built in steps: g++ 12 misreports "literal" + std::string
    index += std::to_string(i);
    index += ']';
    program->textureMatrix[static_cast<size_t>(i)] = at("uTextureMatrix" + index);
    program->sampler[static_cast<size_t>(i)] = at("uSampler" + std::to_string(i));
    program->bumpMatrix[static_cast<size_t>(i)] = at("uBumpMatrix" + index);
    program->bumpLuminance[static_cast<size_t>(i)] = at("uBumpLuminance" + index);
  }
  program->textureFactor = at("uTextureFactor");
  program->ambient = at("uAmbient");
  program->materialDiffuse = at("uMaterialDiffuse");
  program->materialAmbient = at("uMaterialAmbient");
  program->materialSpecular = at("uMaterialSpecular");
  program->materialEmissive = at("uMaterialEmissive");
  program->materialPower = at("uMaterialPower");
  // An array's bare name gives the location of its first element, from which one call can upload
  // the whole array.
  program->lightDiffuse = at("uLightDiffuse");
  program->lightSpecular = at("uLightSpecular");
  program->lightAmbient = at("uLightAmbient");
  program->lightDirection = at("uLightDirection");
  program->alphaReference = at("uAlphaReference");
  // Stage i samples texture unit i. Sampler values belong to the program, so setting them once is
  // enough, but glUniform1i needs the program in use. It stays in use on return, which code
  // tracking the current program must allow for.
  glUseProgram(name);
  for (int i = 0; i < kStageCount; ++i) {
    if (program->sampler[static_cast<size_t>(i)] >= 0) glUniform1i(program->sampler[static_cast<size_t>(i)], i);
  }
  // Taken before the move. The object lives on the heap, so the pointer survives a rehash of the
  // map and holds until Clear.
  auto* result = program.get();
  programs_.emplace(key, std::move(program));
  return result;
}

void FixedFunctionCache::Clear() {
  // The entries have no destructor that frees the GL name, so this must run before the map is
  // emptied.
  for (auto& [key, program] : programs_) glDeleteProgram(program->program);
  programs_.clear();
}

}  // namespace gd
