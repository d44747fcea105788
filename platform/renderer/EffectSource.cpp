/*
 * Reads effect text into an EffectSource and makes the GLSL that goes around a shader's body.
 * ParseEffect walks the text line by line, with a block state that says whether a line belongs to
 * the top level, a technique or a pass, and stops at the first error. Shader names in passes and
 * places-with matrices are checked only after the last line, so a shader block may follow the
 * technique that uses it. EffectPrelude goes before a body and EffectEpilogue after it; the two
 * depend on each other, because the first renames the body's main and the second calls it by that
 * name.
 */
#include "platform/renderer/EffectSource.h"

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace gd {
namespace {

struct Name {
  const char* text;
  DWORD value;
};

// A state line whose name is not listed here is refused by ParseEffect, so a new state needs a row
// before effects can use it.
const Name kRenderStates[] = {
    {"ZENABLE", D3DRS_ZENABLE}, {"ZWRITEENABLE", D3DRS_ZWRITEENABLE}, {"ZFUNC", D3DRS_ZFUNC},
    {"ALPHABLENDENABLE", D3DRS_ALPHABLENDENABLE}, {"SRCBLEND", D3DRS_SRCBLEND},
    {"DESTBLEND", D3DRS_DESTBLEND}, {"BLENDOP", D3DRS_BLENDOP}, {"CULLMODE", D3DRS_CULLMODE},
    {"COLORWRITEENABLE", D3DRS_COLORWRITEENABLE}, {"FILLMODE", D3DRS_FILLMODE},
    {"DITHERENABLE", D3DRS_DITHERENABLE},
};

const Name kSamplerStates[] = {
    {"ADDRESSU", D3DSAMP_ADDRESSU}, {"ADDRESSV", D3DSAMP_ADDRESSV}, {"MAGFILTER", D3DSAMP_MAGFILTER},
    {"MINFILTER", D3DSAMP_MINFILTER}, {"MIPFILTER", D3DSAMP_MIPFILTER}, {"BORDERCOLOR", D3DSAMP_BORDERCOLOR},
};

// Values by name, for render and sampler states alike.
const Name kValues[] = {
    {"FALSE", 0}, {"TRUE", 1},
    {"ZERO", D3DBLEND_ZERO}, {"ONE", D3DBLEND_ONE}, {"SRCCOLOR", D3DBLEND_SRCCOLOR},
    {"INVSRCCOLOR", D3DBLEND_INVSRCCOLOR}, {"SRCALPHA", D3DBLEND_SRCALPHA}, {"INVSRCALPHA", D3DBLEND_INVSRCALPHA},
    {"DESTALPHA", D3DBLEND_DESTALPHA}, {"INVDESTALPHA", D3DBLEND_INVDESTALPHA}, {"DESTCOLOR", D3DBLEND_DESTCOLOR},
    {"INVDESTCOLOR", D3DBLEND_INVDESTCOLOR},
    {"NONE", 1}, {"CW", D3DCULL_CW}, {"CCW", D3DCULL_CCW},
    {"NEVER", D3DCMP_NEVER}, {"LESS", D3DCMP_LESS}, {"EQUAL", D3DCMP_EQUAL}, {"LESSEQUAL", D3DCMP_LESSEQUAL},
    {"GREATER", D3DCMP_GREATER}, {"NOTEQUAL", D3DCMP_NOTEQUAL}, {"GREATEREQUAL", D3DCMP_GREATEREQUAL},
    {"ALWAYS", D3DCMP_ALWAYS},
    {"ADD", D3DBLENDOP_ADD}, {"SUBTRACT", D3DBLENDOP_SUBTRACT}, {"REVSUBTRACT", D3DBLENDOP_REVSUBTRACT},
    {"MIN", D3DBLENDOP_MIN}, {"MAX", D3DBLENDOP_MAX},
    {"WRAP", D3DTADDRESS_WRAP}, {"MIRROR", D3DTADDRESS_MIRROR}, {"CLAMP", D3DTADDRESS_CLAMP},
    {"BORDER", D3DTADDRESS_BORDER},
    {"POINT", D3DTEXF_POINT}, {"LINEAR", D3DTEXF_LINEAR},
    {"SOLID", D3DFILL_SOLID}, {"WIREFRAME", D3DFILL_WIREFRAME},
};

// Compares whole words with case, so "zenable" does not find ZENABLE. An unknown word gives
// nullopt, which keeps it apart from a found value of 0 such as FALSE.
std::optional<DWORD> Lookup(const Name* table, size_t size, const std::string& word) {
  for (size_t i = 0; i < size; ++i) {
    if (word == table[i].text) return table[i].value;
  }
  return std::nullopt;
}

// A state value: a name, or a decimal or 0x-prefixed number. NONE means 0
// for filters and 1 for cull modes; the state decides.
std::optional<DWORD> StateValue(const std::string& word, bool filter) {
  // Has to come before the table lookup, which would answer 1 for NONE.
  if (filter && word == "NONE") return D3DTEXF_NONE;
  if (auto named = Lookup(kValues, std::size(kValues), word)) return named;
  char* end = nullptr;
  // Base 0 lets the prefix choose the base: 16 and 0x10 both give 16, while a leading 0 means
  // octal, so 010 gives 8.
  const unsigned long number = std::strtoul(word.c_str(), &end, 0);
  // The number must use up the whole word ("12x" stops at the x and is refused) and fit the 32
  // bits of a DWORD.
  if (word.empty() || *end != '\0' || number > 0xFFFFFFFFul) return std::nullopt;
  return static_cast<DWORD>(number);
}

// Accepts 1 to 64 letters, digits and underscores, not starting with a digit. Parameter names are
// pasted into GLSL as they stand, so this check also keeps other text out of the declarations. The
// casts are needed because the cctype functions are undefined for negative char values.
bool IsIdentifier(const std::string& word) {
  if (word.empty() || word.size() > 64 || std::isdigit(static_cast<unsigned char>(word[0]))) return false;
  for (char c : word) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  // Refusing the prefix keeps a parameter from clashing with gd_PixelOffset, gd_EffectMain or a
  // texture's gd_Has flag.
  return word.rfind("gd_", 0) != 0;  // our own prelude names
}

// Splits on white space alone, so the "=" before default values has to stand as a word of its own.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// How many floats a parameter's value holds. It reads count for arrays, so count must be set
// first; a texture holds none.
UINT Floats(const EffectParameter& p) {
  switch (p.type) {
    case EffectType::Float: return 1;
    case EffectType::Float2: return 2;
    case EffectType::Float3: return 3;
    case EffectType::Float4: return 4;
    case EffectType::Float4x4: return 16;
    case EffectType::FloatArray: return p.count;
    default: return 0;
  }
}

}  // namespace

bool EffectSource::AddParameter(EffectParameter parameter) {
  // The index takes the position the new entry is about to get, so this must run before push_back.
  // emplace changes nothing when the name exists, which leaves list and index in step.
  if (!parameterIndex_.emplace(parameter.name, parameters.size()).second) return false;
  parameters.push_back(std::move(parameter));
  return true;
}

bool EffectSource::AddShader(EffectShader shader) {
  if (!shaderIndex_.emplace(shader.name, shaders.size()).second) return false;
  shaders.push_back(std::move(shader));
  return true;
}

// The pointer leads into the vector, so adding another parameter may invalidate it. The index
// holds positions rather than pointers, and so stays right when the vector grows or the whole
// source is copied.
const EffectParameter* EffectSource::Parameter(const std::string& name) const {
  const auto found = parameterIndex_.find(name);
  return found != parameterIndex_.end() ? &parameters[found->second] : nullptr;
}

const EffectShader* EffectSource::Shader(const std::string& name) const {
  const auto found = shaderIndex_.find(name);
  return found != shaderIndex_.end() ? &shaders[found->second] : nullptr;
}

std::optional<EffectSource> ParseEffect(const std::string& text, std::string* error) {
  EffectSource source;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Reports the line read last. For the checks after the loop that is the end of the text, not the
  // place of the faulty name, which is why those messages name the shader.
  auto fail = [&](const std::string& why) -> std::optional<EffectSource> {
    if (error) *error = "effect line " + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  enum class Block { Top, Technique, Pass } block = Block::Top;
  bool sawHeader = false;

  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto words = Words(line);
    // A '#' counts only at the start of the first word; after other words on a line it is read as
    // an ordinary word.
    if (words.empty() || words[0][0] == '#') continue;
    const std::string& keyword = words[0];

    // Only blank and comment lines may come before the header.
    if (!sawHeader) {
      if (words.size() != 2 || keyword != "glimmerdeck-effect" || words[1] != "1") {
        return fail("expected the header 'glimmerdeck-effect 1'");
      }
      sawHeader = true;
      continue;
    }

    if (block == Block::Top) {
      if (keyword == "shader") {
        const bool placing = words.size() == 4 && words[2] == "places-with";
        // IsIdentifier refuses names starting with gd_, so the device's own matrix has to be let
        // through by name.
        if ((words.size() != 2 && !placing) || !IsIdentifier(words[1]) ||
            (placing && words[3] != kDeviceTransform && !IsIdentifier(words[3]))) {
          return fail("expected 'shader NAME' or 'shader NAME places-with MATRIX'");
        }
        // Checked before the body is read, so the error carries the line of the second declaration
        // and AddShader below cannot meet a known name.
        if (source.Shader(words[1])) return fail("shader '" + words[1] + "' defined twice");
        std::string body;
        bool closed = false;
        // The body is read here rather than by the outer loop, so its blank lines and '#'
        // directives are kept. This overwrites line, but words holds copies and words[1] is still
        // the shader's name.
        while (std::getline(in, line)) {
          ++number;
          std::string trimmed = line;
          if (!trimmed.empty() && trimmed.back() == '\r') trimmed.pop_back();
          // Compared word by word, so indentation and extra spaces before or between the two words
          // do not matter.
          if (Words(trimmed) == std::vector<std::string>{"end", "shader"}) {
            closed = true;
            break;
          }
          body += trimmed + "\n";
        }
        if (!closed) return fail("shader '" + words[1] + "' has no 'end shader'");
        source.AddShader(EffectShader{words[1], std::move(body), placing ? words[3] : std::string()});
      } else if (keyword == "technique") {
        if (words.size() != 2 || !IsIdentifier(words[1])) return fail("expected 'technique NAME'");
        source.techniques.push_back(EffectTechnique{words[1], {}});
        block = Block::Technique;
      } else {
        // A parameter: TYPE NAME[ [N] ] [= values...]
        static const std::pair<const char*, EffectType> kTypes[] = {
            {"float", EffectType::Float}, {"float2", EffectType::Float2}, {"float3", EffectType::Float3},
            {"float4", EffectType::Float4}, {"float4x4", EffectType::Float4x4}, {"texture", EffectType::Texture}};
        EffectParameter p;
        bool known = false;
        for (const auto& [typeName, type] : kTypes) {
          if (keyword == typeName) p.type = type, known = true;
        }
        // A top-level line that starts with neither shader, technique nor a type name ends here.
        if (!known || words.size() < 2) return fail("unknown keyword '" + keyword + "'");
        std::string name = words[1];
        const auto bracket = name.find('[');
        // The size must be joined to the name: "Weights[8]" is one word, from which count becomes
        // 8 and name is cut to "Weights".
        if (bracket != std::string::npos) {
          if (p.type != EffectType::Float || name.back() != ']') return fail("only float parameters may be arrays");
          char* end = nullptr;
          const long count = std::strtol(name.c_str() + bracket + 1, &end, 10);
          // Empty brackets are caught here too: strtol converts nothing and gives 0, which is
          // below 1.
          if (*end != ']' || count < 1 || count > 256) return fail("array size must be 1 to 256");
          p.type = EffectType::FloatArray;
          p.count = static_cast<UINT>(count);
          name.resize(bracket);
        }
        // Runs after the brackets are cut off, since they would fail the identifier check.
        if (!IsIdentifier(name)) return fail("'" + name + "' is not a parameter name");
        if (source.Parameter(name)) return fail("parameter '" + name + "' declared twice");
        p.name = name;
        p.value.assign(Floats(p), 0.0f);
        if (words.size() > 2) {
          // "float4 Tint = 1 1 1 1" has 7 words, and 7 - 3 matches the 4 floats. Textures need
          // their own test, because a bare "texture T =" has 0 values and would match their count
          // of 0.
          if (words[2] != "=" || words.size() - 3 != Floats(p) || p.type == EffectType::Texture) {
            return fail("parameter '" + name + "' needs exactly " + std::to_string(Floats(p)) + " default values");
          }
          for (size_t i = 3; i < words.size(); ++i) {
            char* end = nullptr;
            p.value[i - 3] = std::strtof(words[i].c_str(), &end);
            // strtof stops at the first character it cannot use, so "1.5f" is refused instead of
            // being read as 1.5.
            if (*end != '\0') return fail("'" + words[i] + "' is not a number");
          }
        }
        source.AddParameter(std::move(p));
      }
    } else if (block == Block::Technique) {
      if (keyword == "pass" && words.size() == 1) {
        source.techniques.back().passes.emplace_back();
        block = Block::Pass;
      } else if (keyword == "keeps-background-where-mask-dark" && words.size() == 1) {
        source.techniques.back().keepsBackgroundWhereMaskDark = true;
      } else if (keyword == "end" && words.size() == 1) {
        if (source.techniques.back().passes.empty()) return fail("a technique needs at least one pass");
        // The same word closes a pass and a technique; the block decides which, and a pass falls
        // back to its technique rather than to the top.
        block = Block::Top;
      } else {
        return fail("expected 'pass', 'keeps-background-where-mask-dark' or 'end' in a technique");
      }
    } else {
      // Fetched anew for each line. No pass is added while a pass is open, so the reference holds
      // until the line is done.
      EffectPass& pass = source.techniques.back().passes.back();
      // The names are only stored here, as their shaders may be defined further down. A second
      // vertex or fragment line replaces the first.
      if ((keyword == "vertex" || keyword == "fragment") && words.size() == 2) {
        (keyword == "vertex" ? pass.vertexShader : pass.fragmentShader) = words[1];
      } else if (keyword == "state" && words.size() == 3) {
        const auto state = Lookup(kRenderStates, std::size(kRenderStates), words[1]);
        const auto value = StateValue(words[2], false);
        if (!state || !value) return fail("unknown render state '" + words[1] + " " + words[2] + "'");
        // Pairs stay in file order, and a repeated state is kept twice.
        pass.renderStates.emplace_back(static_cast<D3DRENDERSTATETYPE>(*state), *value);
      } else if (keyword == "sampler" && words.size() == 4) {
        // Unlike a shader, the texture must be declared above the technique, because it is looked
        // up at once.
        const EffectParameter* texture = source.Parameter(words[1]);
        const auto state = Lookup(kSamplerStates, std::size(kSamplerStates), words[2]);
        // True for MAGFILTER, MINFILTER and MIPFILTER, where NONE has to give 0.
        const bool filter = words[2].find("FILTER") != std::string::npos;
        const auto value = StateValue(words[3], filter);
        if (!texture || texture->type != EffectType::Texture) return fail("'" + words[1] + "' is not a texture");
        if (!state || !value) return fail("unknown sampler state '" + words[2] + " " + words[3] + "'");
        pass.samplerStates.push_back({words[1], static_cast<D3DSAMPLERSTATETYPE>(*state), *value});
      } else if (keyword == "end" && words.size() == 1) {
        if (pass.vertexShader.empty() || pass.fragmentShader.empty()) {
          return fail("a pass needs a vertex and a fragment shader");
        }
        block = Block::Technique;
      } else {
        return fail("unknown pass line '" + line + "'");
      }
    }
  }
  if (!sawHeader) return fail("empty effect");
  if (block != Block::Top) return fail("unfinished technique");
  if (source.techniques.empty()) return fail("no technique");
  for (const auto& technique : source.techniques) {
    for (const auto& pass : technique.passes) {
      for (const auto* shader : {&pass.vertexShader, &pass.fragmentShader}) {
        if (!source.Shader(*shader)) return fail("shader '" + *shader + "' is not defined");
      }
      // The lookup cannot be null, as the loop above has just found both shaders.
      if (!source.Shader(pass.fragmentShader)->placesWith.empty()) {
        return fail("shader '" + pass.fragmentShader + "' places vertices: it cannot be a fragment shader");
      }
    }
  }
  // Covers shaders that no pass uses as well. The device's matrix is skipped because the prelude
  // declares it and it is not among the parameters.
  for (const EffectShader& shader : source.shaders) {
    if (shader.placesWith.empty() || shader.placesWith == kDeviceTransform) continue;
    const EffectParameter* matrix = source.Parameter(shader.placesWith);
    if (!matrix || matrix->type != EffectType::Float4x4) {
      return fail("shader '" + shader.name + "' places with '" + shader.placesWith + "', which is not a float4x4");
    }
  }
  return source;
}

std::string EffectPrelude(const EffectSource& source, bool vertex) {
  std::ostringstream s;
  // GLSL wants the version before anything but comments and white space, so nothing may be written
  // ahead of it.
  s << "#version 330 core\n";
  for (const auto& p : source.parameters) {
    switch (p.type) {
      case EffectType::Float: s << "uniform float " << p.name << ";\n"; break;
      case EffectType::Float2: s << "uniform vec2 " << p.name << ";\n"; break;
      case EffectType::Float3: s << "uniform vec3 " << p.name << ";\n"; break;
      case EffectType::Float4: s << "uniform vec4 " << p.name << ";\n"; break;
      case EffectType::Float4x4: s << "uniform mat4 " << p.name << ";\n"; break;
      case EffectType::FloatArray: s << "uniform float " << p.name << "[" << p.count << "];\n"; break;
      case EffectType::Texture:
        s << "uniform sampler2D " << p.name << ";\nuniform bool gd_Has" << p.name << ";\n";
        break;
    }
  }
  if (vertex) {
    // The locations must agree with the kAttrib constants in FixedFunction.h. ToScreen multiplies
    // the offset by w because the later division by w takes it out again: with w = 2, an offset of
    // 0.01 adds 0.02 and ends as 0.01.
    s << "layout(location = 0) in vec4 inPosition;\nlayout(location = 1) in vec3 inNormal;\n"
         "layout(location = 2) in vec4 inDiffuse;\nlayout(location = 3) in vec4 inSpecular;\n"
         "layout(location = 4) in vec4 inTexCoord0;\nlayout(location = 5) in vec4 inTexCoord1;\n"
         "layout(location = 6) in vec4 inTexCoord2;\nlayout(location = 7) in vec4 inTexCoord3;\n"
         "uniform vec2 gd_PixelOffset;\nuniform mat4 gd_WorldViewProj;\n"
         "vec4 ToScreen(vec4 clip) { clip.xy += gd_PixelOffset * clip.w; return clip; }\n";
  } else {
    s << "out vec4 fragColor;\n";
  }
  // Turns the body's main into gd_EffectMain, which leaves the name main free for the epilogue.
  s << "#define main gd_EffectMain\n";
  // Makes compile messages count from the body's first line. It must stay last, or the numbers
  // would be off by whatever follows it.
  s << "#line 1\n";
  return s.str();
}

// The leading newline puts #undef on a line of its own however the body ends. Without the #undef,
// the main written here would be renamed as well and define gd_EffectMain twice.
std::string EffectEpilogue(const EffectShader& shader, bool vertex) {
  // The effect's own main runs first.
  if (vertex) {
    if (shader.placesWith.empty()) return "\n#undef main\nvoid main() { gd_EffectMain(); }\n";
    // Written after the body's main has run, so it overrides any gl_Position set there.
    return "\n#undef main\nvoid main() {\n  gd_EffectMain();\n  gl_Position = ToScreen(" + shader.placesWith +
           " * vec4(inPosition.xyz, 1.0));\n}\n";
  }
  // A fragment shader's colour then goes out clamped to 0
  // to 1, as the render target would store it anyway. The clamp keeps a
  // software rasteriser's 8-bit path away from effect passes: that path
  // takes channels for one another in some shapes of shader (a swizzled
  // alpha, an array of uniforms), which an effect is free to use.
  return "\n#undef main\nvoid main() {\n  gd_EffectMain();\n  fragColor = clamp(fragColor, 0.0, 1.0);\n}\n";
}

}  // namespace gd
