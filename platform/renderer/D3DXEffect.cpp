/*
 * Parses effect text, builds a GL program for each pass and draws with them through the device.
 * D3DXCreateEffect compiles every pass's shaders up front to report errors, while linking waits
 * for the first Begin of a technique. Control then runs Begin, BeginPass, draws, EndPass, End, and
 * begun_ and activePass_ refuse calls made out of turn. The setters only store into values_;
 * Upload carries those values to the program at BeginPass and CommitChanges. values_ and each
 * pass's location lists share the index order of source_.parameters, as techniques_ does that of
 * source_.techniques.
 */
#include "platform/renderer/D3DXEffect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/renderer/Device.h"
#include "platform/renderer/FixedFunction.h"
#include "platform/renderer/GlCheck.h"

constexpr DWORD D3DXFX_DONOTSAVESTATE = 1;

// The macros, include handler, flags and pool are accepted for the signature's sake and ignored.
// On failure *effect stays null, and the caller owns the error buffer if it asked for one.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, LPCVOID data, UINT length, const D3DXMACRO*, ID3DXInclude*,
                         DWORD, ID3DXEffectPool*, ID3DXEffect** effect, ID3DXBuffer** compilationErrors) {
  if (compilationErrors) *compilationErrors = nullptr;
  if (!device || !data || !effect) return D3DERR_INVALIDCALL;
  *effect = nullptr;
  auto report = [compilationErrors](const std::string& log) {
    if (compilationErrors) *compilationErrors = new ID3DXBuffer(log);
    return D3DXERR_INVALIDDATA;
  };
  std::string error;
  // The text is copied by its length, so data needs no terminating zero.
  auto source = gd::ParseEffect(std::string(static_cast<const char*>(data), length), &error);
  if (!source) return report(error);
  auto* created = new ID3DXEffect(device, std::move(*source));
  if (!created->Compile(&error)) {
    created->Release();
    return report(error);
  }
  *effect = created;
  return S_OK;
}

ID3DXEffect::ID3DXEffect(IDirect3DDevice9* device, gd::EffectSource source)
    : device_(device), source_(std::move(source)) {
  device_->AddRef();
  device_->CountDefaultPoolResource(+1);
  // Each parameter starts with its declared default and no texture. An empty float list is what
  // marks a value as a texture for the setters and getters below.
  for (const auto& p : source_.parameters) values_.push_back(Value{p.value, nullptr});
}

// An effect dropped between Begin and End still puts the device's states back. The device
// reference goes last because the steps before it use the device.
ID3DXEffect::~ID3DXEffect() {
  if (begun_) End();
  for (auto& technique : techniques_) {
    for (auto& pass : technique.passes) glDeleteProgram(pass.program);
  }
  for (auto& value : values_) {
    if (value.texture) value.texture->Release();
  }
  // OnLostDevice has already taken this effect out of the count when lost_ is set, so counting
  // down again would leave the device one short.
  if (!lost_) device_->CountDefaultPoolResource(-1);
  device_->Release();
}

ID3DXEffect::PassGlsl ID3DXEffect::Glsl(const gd::EffectPass& pass) const {
  const gd::EffectShader& vertex = *source_.Shader(pass.vertexShader);
  const gd::EffectShader& fragment = *source_.Shader(pass.fragmentShader);
  return {gd::EffectPrelude(source_, true) + vertex.body + gd::EffectEpilogue(vertex, true),
          gd::EffectPrelude(source_, false) + fragment.body + gd::EffectEpilogue(fragment, false)};
}

bool ID3DXEffect::Compile(std::string* log) {
  // Sized once here and indexed by technique_ from then on, so this has to run before the first
  // Begin.
  techniques_.resize(source_.techniques.size());
  for (const auto& technique : source_.techniques) {
    for (const auto& pass : technique.passes) {
      const PassGlsl glsl = Glsl(pass);
      std::string error;
      const GLuint vertex = gd::CompileShader(GL_VERTEX_SHADER, glsl.vertex, &error);
      // The fragment shader is tried only if the vertex shader compiled, so fragment is 0 when
      // either failed and one test below covers both. The shaders are thrown away at once, since
      // this is just a check; GL ignores deleting 0.
      const GLuint fragment = vertex ? gd::CompileShader(GL_FRAGMENT_SHADER, glsl.fragment, &error) : 0;
      glDeleteShader(vertex);
      glDeleteShader(fragment);
      if (!fragment) {
        *log = "technique " + technique.name + ": " + error;
        return false;
      }
    }
  }
  GD_GL_CHECK("compile effect");
  return true;
}

// Links one technique's programs and looks up their uniforms. On failure it leaves the passes made
// so far in the technique, and Begin deletes them.
bool ID3DXEffect::Build(size_t index, std::string* log) {
  Technique& built = techniques_[index];
  const gd::EffectTechnique& technique = source_.techniques[index];
  for (const auto& passSource : technique.passes) {
    const PassGlsl glsl = Glsl(passSource);
    std::string error;
    const GLuint program = gd::BuildProgram(glsl.vertex, glsl.fragment, &error);
    if (!program) {
      *log = "technique " + technique.name + ": " + error;
      return false;
    }
    Pass& pass = built.passes.emplace_back();  // owns the program from here on, deleted with the effect
    // Points into source_, whose techniques and passes must therefore stay unchanged for the life
    // of the effect.
    pass.source = &passSource;
    pass.program = program;
    // glUniform1i below writes to the program in use, so this one must be current first.
    device_->UseProgram(program);
    for (size_t i = 0; i < source_.parameters.size(); ++i) {
      const auto& p = source_.parameters[i];
      const bool texture = p.type == gd::EffectType::Texture;
      const GLint location = glGetUniformLocation(program, p.name.c_str());
      pass.locations.push_back(location);
      pass.hasLocations.push_back(texture ? glGetUniformLocation(program, ("gd_Has" + p.name).c_str()) : -1);
      // Units are handed out in parameter order to the textures this program really uses. With A,
      // B and C declared and B unused, A gets unit 0 and C unit 1. The sampler keeps its unit in
      // the program, so Upload need not set it again.
      if (texture && location >= 0) {
        if (pass.textureParameters.size() == gd::kStageCount) {
          *log = "technique " + technique.name + ": a pass may use at most four textures";
          return false;
        }
        glUniform1i(location, static_cast<GLint>(pass.textureParameters.size()));
        pass.textureParameters.push_back(i);
      }
    }
    pass.pixelOffset = glGetUniformLocation(program, "gd_PixelOffset");
    pass.fixedTransform = glGetUniformLocation(program, gd::kDeviceTransform);
    const std::string& placesWith = source_.Shader(passSource.vertexShader)->placesWith;
    if (placesWith == gd::kDeviceTransform) {
      pass.placing = Pass::Placing::ByDevice;
    } else if (!placesWith.empty()) {
      pass.placing = Pass::Placing::ByParameter;
      for (size_t i = 0; i < source_.parameters.size(); ++i) {
        if (source_.parameters[i].name == placesWith) pass.placingParameter = i;
      }
    }
  }
  GD_GL_CHECK("link effect");
  return true;
}

// Compares by text, not by pointer, so a handle is simply the parameter's name.
ID3DXEffect::Value* ID3DXEffect::Find(D3DXHANDLE name) {
  if (!name) return nullptr;
  for (size_t i = 0; i < source_.parameters.size(); ++i) {
    if (source_.parameters[i].name == name) return &values_[i];
  }
  return nullptr;
}

// Refused between Begin and End, because the active pass and CommitChanges look up their pass
// through technique_.
HRESULT ID3DXEffect::SetTechnique(D3DXHANDLE technique) {
  if (!technique || begun_) return D3DERR_INVALIDCALL;
  for (size_t i = 0; i < source_.techniques.size(); ++i) {
    if (source_.techniques[i].name == technique) {
      technique_ = i;
      return S_OK;
    }
  }
  return D3DERR_INVALIDCALL;
}

bool ID3DXEffect::KeepsBackgroundWhereMaskDark() const {
  return source_.techniques[technique_].keepsBackgroundWhereMaskDark;
}

HRESULT ID3DXEffect::Begin(UINT* passes, DWORD flags) {
  if (begun_ || lost_) return D3DERR_INVALIDCALL;
  Technique& technique = techniques_[technique_];
  // Linking is tried on the first Begin only; a failure is printed once and each later Begin is
  // refused quietly.
  if (!technique.built && !technique.failed) {
    std::string error;
    technique.built = Build(technique_, &error);
    if (!technique.built) {
      for (auto& pass : technique.passes) glDeleteProgram(pass.program);
      technique.passes.clear();
      technique.failed = true;
      fprintf(stderr, "glimmerdeck: effect cannot be drawn with: %s\n", error.c_str());
    }
  }
  if (technique.failed) return D3DERR_INVALIDCALL;
  begun_ = true;
  saving_ = !(flags & D3DXFX_DONOTSAVESTATE);
  if (passes) *passes = static_cast<UINT>(technique.passes.size());
  return S_OK;
}

HRESULT ID3DXEffect::BeginPass(UINT index) {
  if (!begun_ || activePass_ >= 0 || index >= techniques_[technique_].passes.size()) return D3DERR_INVALIDCALL;
  const Pass& pass = techniques_[technique_].passes[index];
  activePass_ = static_cast<int>(index);
  for (const auto& [state, value] : pass.source->renderStates) {
    // Only the value from before the effect's first change is kept. If a state is 5 outside, pass
    // 0 sets it to 1 and pass 1 to 2, then 5 alone is saved and End restores 5.
    if (saving_ && std::none_of(savedRenderStates_.begin(), savedRenderStates_.end(),
                                [state = state](const auto& saved) { return saved.first == state; })) {
      DWORD previous = 0;
      device_->GetRenderState(state, &previous);
      savedRenderStates_.emplace_back(state, previous);
    }
    device_->SetRenderState(state, value);
  }
  for (DWORD unit = 0; unit < pass.textureParameters.size(); ++unit) {
    const std::string& name = source_.parameters[pass.textureParameters[unit]].name;
    if (saving_ && std::none_of(savedTextures_.begin(), savedTextures_.end(),
                                [unit](const auto& saved) { return saved.first == unit; })) {
      IDirect3DBaseTexture9* previous = nullptr;
      device_->GetTexture(unit, &previous);  // the reference is kept until End
      savedTextures_.emplace_back(unit, previous);
    }
    // Sampler states are declared per texture name, so they are applied to whichever unit that
    // texture received in this pass.
    for (const auto& sampler : pass.source->samplerStates) {
      if (sampler.texture != name) continue;
      if (saving_) {
        DWORD previous = 0;
        device_->GetSamplerState(unit, sampler.type, &previous);
        // Saved on every change, without looking for an earlier entry; End copes by undoing them
        // in reverse.
        savedSamplerStates_.emplace_back(unit, sampler.type, previous);
      }
      device_->SetSamplerState(unit, sampler.type, sampler.value);
    }
  }
  device_->UseProgram(pass.program);
  Upload(pass);
  device_->SetEffectProgram(pass.program);
  return S_OK;
}

// Expects the pass's program to be in use already, as the glUniform calls write to the current
// program.
void ID3DXEffect::Upload(const Pass& pass) {
  for (size_t i = 0; i < source_.parameters.size(); ++i) {
    // Set before the location check, so the shader learns whether a texture is present even if its
    // sampler has no location.
    if (pass.hasLocations[i] >= 0) glUniform1i(pass.hasLocations[i], values_[i].texture != nullptr ? 1 : 0);
    const GLint location = pass.locations[i];
    if (location < 0) continue;
    const auto& p = source_.parameters[i];
    const float* f = values_[i].floats.data();
    switch (p.type) {
      case gd::EffectType::Float: glUniform1fv(location, 1, f); break;
      case gd::EffectType::Float2: glUniform2fv(location, 1, f); break;
      case gd::EffectType::Float3: glUniform3fv(location, 1, f); break;
      case gd::EffectType::Float4: glUniform4fv(location, 1, f); break;
      // Row-vector matrices go up as they are: `M * v` in GLSL is v × M.
      case gd::EffectType::Float4x4: glUniformMatrix4fv(location, 1, GL_FALSE, f); break;
      case gd::EffectType::FloatArray: glUniform1fv(location, static_cast<GLsizei>(p.count), f); break;
      case gd::EffectType::Texture: break;
    }
  }
  // The order matches the units Build wrote into the samplers; a parameter with no texture passes
  // null to its unit.
  for (DWORD unit = 0; unit < pass.textureParameters.size(); ++unit) {
    device_->SetTexture(unit, values_[pass.textureParameters[unit]].texture);
  }
  D3DXMATRIX deviceTransform;
  if (pass.fixedTransform >= 0) {
    // The device's world × view × projection, for passes that place their
    // geometry as the fixed-function pipeline would.
    D3DMATRIX world, view, projection;
    device_->GetTransform(D3DTS_WORLD, &world);
    device_->GetTransform(D3DTS_VIEW, &view);
    device_->GetTransform(D3DTS_PROJECTION, &projection);
    D3DXMATRIX worldView;
    const D3DXMATRIX w(world), v(view), p(projection);
    // World comes first because vectors are rows: v × world × view × projection.
    D3DXMatrixMultiply(&worldView, &w, &v);
    D3DXMatrixMultiply(&deviceTransform, &worldView, &p);
    glUniformMatrix4fv(pass.fixedTransform, 1, GL_FALSE, &deviceTransform.m[0][0]);
  }
  if (pass.pixelOffset >= 0) {
    D3DVIEWPORT9 viewport;
    device_->GetViewport(&viewport);
    // Clip space is 2 units wide, so an offset in pixels becomes 2 × offset / width: half a pixel
    // in a viewport 800 wide is 0.00125. The vertical sign flips because rows count downwards
    // while clip y points up.
    glUniform2f(pass.pixelOffset, 2 * gd::kColumnOffset / static_cast<float>(viewport.Width),
                -2 * gd::kRowOffset / static_cast<float>(viewport.Height));
  }
  // The values the program now holds, for the device to tell a draw with
  // them from one with others, and the matrix that places its vertices, for
  // the device to find where a draw lands. (The device's transform and the
  // offset otherwise follow the device's own state, which it knows.)
  if (device_->DamageTracking()) {
    // Covers every parameter, even those this pass does not use. A texture adds only whether it is
    // set, not which one it is.
    gd::SignatureHash values;
    for (const Value& value : values_) {
      values.Bytes(value.floats.data(), value.floats.size() * sizeof(float)).Value(value.texture != nullptr);
    }
    std::optional<D3DMATRIX> placing;
    if (pass.placing == Pass::Placing::ByDevice) placing = deviceTransform;
    if (pass.placing == Pass::Placing::ByParameter) {
      D3DMATRIX m;
      std::memcpy(&m, values_[pass.placingParameter].floats.data(), sizeof m);
      placing = m;
    }
    device_->NoteEffectUniforms(pass.program, gd::EffectUniforms{values.Result(), placing});
  }
}

// Makes the pass's program current again, since other drawing may have switched it, then resends
// all values and textures.
HRESULT ID3DXEffect::CommitChanges() {
  if (activePass_ < 0) return D3DERR_INVALIDCALL;
  const Pass& pass = techniques_[technique_].passes[static_cast<size_t>(activePass_)];
  device_->UseProgram(pass.program);
  Upload(pass);
  return S_OK;
}

// Leaves the pass's states in place; only End puts back the saved ones.
HRESULT ID3DXEffect::EndPass() {
  if (activePass_ < 0) return D3DERR_INVALIDCALL;
  activePass_ = -1;
  device_->SetEffectProgram(0);
  return S_OK;
}

HRESULT ID3DXEffect::End() {
  if (!begun_) return D3DERR_INVALIDCALL;
  if (activePass_ >= 0) EndPass();
  // Newest first, so the oldest value lands last. If a sampler state went 1, 2, 3 over two passes,
  // the saved values are 1 then 2, and undoing 2 before 1 ends at 1.
  for (auto it = savedSamplerStates_.rbegin(); it != savedSamplerStates_.rend(); ++it) {
    device_->SetSamplerState(std::get<0>(*it), std::get<1>(*it), std::get<2>(*it));
  }
  for (const auto& [state, value] : savedRenderStates_) device_->SetRenderState(state, value);
  for (const auto& [unit, texture] : savedTextures_) {
    device_->SetTexture(unit, texture);
    // Gives back the reference GetTexture added, after the device has the texture again.
    if (texture) texture->Release();
  }
  savedSamplerStates_.clear();
  savedRenderStates_.clear();
  savedTextures_.clear();
  begun_ = false;
  return S_OK;
}

HRESULT ID3DXEffect::SetFloat(D3DXHANDLE parameter, float value) { return SetFloatArray(parameter, &value, 1); }

// Extra floats are dropped and missing ones leave the rest as they were: SetVector on a
// three-float parameter stores x, y and z, while SetFloat on it changes only the first.
HRESULT ID3DXEffect::SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count) {
  Value* value = Find(parameter);
  if (!value || !values || value->floats.empty()) return D3DERR_INVALIDCALL;
  std::copy_n(values, std::min<size_t>(count, value->floats.size()), value->floats.begin());
  return S_OK;
}

HRESULT ID3DXEffect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) {
  if (!vector) return D3DERR_INVALIDCALL;
  const float v[4] = {vector->x, vector->y, vector->z, vector->w};
  return SetFloatArray(parameter, v, 4);
}

HRESULT ID3DXEffect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  return SetFloatArray(parameter, &matrix->m[0][0], 16);
}

HRESULT ID3DXEffect::SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) {
  Value* value = Find(parameter);
  if (!value || !value->floats.empty()) return D3DERR_INVALIDCALL;
  // The new reference is taken before the old one is released, so setting the same texture again
  // cannot destroy it in between.
  if (texture) texture->AddRef();
  if (value->texture) value->texture->Release();
  value->texture = texture;
  return S_OK;
}

HRESULT ID3DXEffect::GetFloatArray(D3DXHANDLE parameter, float* values, UINT count) {
  Value* value = Find(parameter);
  if (!value || !values || value->floats.empty()) return D3DERR_INVALIDCALL;
  std::copy_n(value->floats.begin(), std::min<size_t>(count, value->floats.size()), values);
  return S_OK;
}

// A parameter with no texture set succeeds and gives null.
HRESULT ID3DXEffect::GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) {
  Value* value = Find(parameter);
  if (!value || !texture || !value->floats.empty()) return D3DERR_INVALIDCALL;
  *texture = value->texture;
  if (*texture) (*texture)->AddRef();
  return S_OK;
}

// Only takes the effect out of the device's count and makes Begin refuse; programs, values and
// texture references are kept. lost_ makes repeated calls harmless to the count.
HRESULT ID3DXEffect::OnLostDevice() {
  if (!lost_) {
    lost_ = true;
    device_->CountDefaultPoolResource(-1);
  }
  return S_OK;
}

HRESULT ID3DXEffect::OnResetDevice() {
  if (lost_) {
    lost_ = false;
    device_->CountDefaultPoolResource(+1);
  }
  return S_OK;
}
