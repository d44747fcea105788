#pragma once
// ID3DXEffect: techniques and passes of our effect format (EffectSource.h)
// drawn through the device, with parameters set by name.
//
// Use as with D3DX: SetTechnique, Begin(&passes, 0), then for each pass
// BeginPass(i) ... draw ... EndPass(), then End(). Begin with flags 0 saves
// the render states, sampler states and textures the passes change, and End
// restores them. Parameters may be set at any time; inside a pass, changes
// reach the shaders at CommitChanges. A name the effect does not declare is
// ignored (the call answers D3DERR_INVALIDCALL and changes nothing).
//
// An effect counts as a device resource that must be let go before a reset:
// call OnLostDevice before IDirect3DDevice9::Reset and OnResetDevice after.

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "platform/renderer/Com.h"
#include "platform/renderer/D3DXMath.h"
#include "platform/renderer/EffectSource.h"

class IDirect3DDevice9;
class IDirect3DBaseTexture9;

using D3DXHANDLE = const char*;

class ID3DXBuffer : public IUnknown {
 public:
  explicit ID3DXBuffer(std::string bytes) : bytes_(std::move(bytes)) {}
  void* GetBufferPointer() { return bytes_.data(); }
  DWORD GetBufferSize() const { return static_cast<DWORD>(bytes_.size()); }

 private:
  std::string bytes_;
};

struct D3DXMACRO {
  LPCSTR Name;
  LPCSTR Definition;
};
class ID3DXInclude;
class ID3DXEffectPool;

class ID3DXEffect : public IUnknown {
 public:
  HRESULT SetTechnique(D3DXHANDLE technique);
  HRESULT Begin(UINT* passes, DWORD flags);
  HRESULT BeginPass(UINT pass);
  HRESULT CommitChanges();
  HRESULT EndPass();
  HRESULT End();

  HRESULT SetFloat(D3DXHANDLE parameter, float value);
  HRESULT SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count);
  HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector);
  HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix);
  HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture);
  // The values last set (or the defaults): up to `count` floats, or the
  // texture with a reference added for the caller.
  HRESULT GetFloatArray(D3DXHANDLE parameter, float* values, UINT count);
  HRESULT GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture);
  // Whether the current technique declares keeps-background-where-mask-dark
  // (EffectSource.h): under a dark "Mask" it draws "Background" as it is.
  bool KeepsBackgroundWhereMaskDark() const;

  HRESULT OnLostDevice();
  HRESULT OnResetDevice();

 private:
  friend HRESULT D3DXCreateEffect(IDirect3DDevice9*, LPCVOID, UINT, const D3DXMACRO*, ID3DXInclude*, DWORD,
                                  ID3DXEffectPool*, ID3DXEffect**, ID3DXBuffer**);
  ID3DXEffect(IDirect3DDevice9* device, gd::EffectSource source);
  ~ID3DXEffect() override;
  // Checks that every pass's shaders compile. The programs themselves are
  // linked for a technique when it is first drawn with: a linked program
  // holds a good part of a megabyte in the driver, and most users of an
  // effect draw with one of its techniques only.
  bool Compile(std::string* log);

  struct Value {
    std::vector<float> floats;
    IDirect3DBaseTexture9* texture = nullptr;  // a reference is held
  };
  struct Pass {
    const gd::EffectPass* source = nullptr;
    GLuint program = 0;
    std::vector<GLint> locations;          // per parameter, -1 when unused
    std::vector<GLint> hasLocations;       // per parameter: gd_Has<name> of textures, -1 when unused
    std::vector<size_t> textureParameters;  // parameters bound to units 0, 1, ...
    GLint pixelOffset = -1;
    GLint fixedTransform = -1;
    // What places the vertex shader's vertices (`places-with`): nothing
    // known (the shader itself), the device's transform, or a parameter.
    enum class Placing { ByShader, ByDevice, ByParameter } placing = Placing::ByShader;
    size_t placingParameter = 0;
  };
  struct Technique {
    std::vector<Pass> passes;
    bool built = false;
    bool failed = false;  // linking failed once; not tried again
  };
  // One pass's complete GLSL: our prelude, the effect's shader, our epilogue.
  struct PassGlsl {
    std::string vertex;
    std::string fragment;
  };
  PassGlsl Glsl(const gd::EffectPass& pass) const;
  Value* Find(D3DXHANDLE name);
  bool Build(size_t index, std::string* log);
  void Upload(const Pass& pass);

  IDirect3DDevice9* device_;
  gd::EffectSource source_;
  std::vector<Value> values_;                 // one per parameter
  std::vector<Technique> techniques_;         // one per technique of the source
  size_t technique_ = 0;
  int activePass_ = -1;
  bool begun_ = false;
  bool saving_ = false;
  bool lost_ = false;
  // What Begin saved, restored by End.
  std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> savedRenderStates_;
  std::vector<std::tuple<DWORD, D3DSAMPLERSTATETYPE, DWORD>> savedSamplerStates_;
  std::vector<std::pair<DWORD, IDirect3DBaseTexture9*>> savedTextures_;  // references held
};

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, LPCVOID data, UINT length, const D3DXMACRO* defines,
                         ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                         ID3DXBuffer** compilationErrors);
