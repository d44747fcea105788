#pragma once
// Device resources: textures, surfaces, vertex and index buffers. As with
// Direct3D, a resource does not keep its device alive; the device knows every
// live resource, and when it goes first it frees their GL objects and leaves
// them as empty shells, so releasing one later is still safe. Default-pool
// resources are counted by the device: it can only be reset once all of them
// are released.

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "platform/renderer/Com.h"
#include "platform/renderer/PixelFormat.h"

class IDirect3DDevice9;
class IDirect3DSurface9;

class IDirect3DResource9 : public IUnknown {
 public:
  HRESULT GetDevice(IDirect3DDevice9** device);
  D3DPOOL Pool() const { return pool_; }

  // How a resource relates to its device: an ordinary resource counts
  // against Reset when it is in the default pool; a view of another resource
  // (a texture's level surface) and the device's own back buffer do not.
  enum class Tie { Counted, View, Internal };

 protected:
  IDirect3DResource9(IDirect3DDevice9* device, D3DPOOL pool, Tie tie = Tie::Counted);
  ~IDirect3DResource9() override;
  // Frees the GL objects; called once, by the resource or by its dying device.
  virtual void ReleaseGl() {}

  IDirect3DDevice9* device_;  // null once the device is gone
  D3DPOOL pool_;
  Tie tie_;

 private:
  friend class IDirect3DDevice9;
  void Orphan();
};

class IDirect3DBaseTexture9 : public IDirect3DResource9 {
 public:
  virtual DWORD GetLevelCount() const = 0;

 protected:
  using IDirect3DResource9::IDirect3DResource9;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
 public:
  DWORD GetLevelCount() const override { return static_cast<DWORD>(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface);
  // Only textures the CPU may touch lock: managed, system-memory, or dynamic.
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockRect(UINT level);

  // For the renderer.
  GLuint GlName() const { return name_; }
  const gd::PixelFormat& Format() const { return format_; }
  DWORD Usage() const { return usage_; }
  UINT Width(UINT level = 0) const { return levels_[level].width; }
  UINT Height(UINT level = 0) const { return levels_[level].height; }
  // Replaces a level's pixels (rows top to bottom, `pitch` bytes apart).
  void Upload(UINT level, const void* pixels, size_t pitch);
  // Reads a level's pixels into `pixels`, rows top to bottom, tightly packed
  // (Width(level) * Format().bytesPerPixel bytes a row), without a locked copy.
  void Download(UINT level, void* pixels) const;
  // Names what the texture holds: another number after every write, and for
  // a render target a hash of the drawing into it since it was last cleared
  // whole, so drawing it again as before gives the same name.
  uint64_t ContentId() const { return contentId_; }

 private:
  friend class IDirect3DDevice9;
  IDirect3DTexture9(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                    const gd::PixelFormat& format, D3DPOOL pool, Tie tie = Tie::Counted);
  ~IDirect3DTexture9() override;
  void ReleaseGl() override;

  struct Level {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint8_t> lockCopy;  // only while locked
    bool locked = false;
    bool readOnly = false;
  };
  size_t Pitch(UINT level) const { return static_cast<size_t>(levels_[level].width) * format_.bytesPerPixel; }

  GLuint name_ = 0;
  gd::PixelFormat format_;
  DWORD usage_;
  std::vector<Level> levels_;
  uint64_t contentId_ = 0;
};

class IDirect3DSurface9 : public IDirect3DResource9 {
 public:
  HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockRect();

  // For the renderer.
  enum class Kind { TextureLevel, DepthStencil, Offscreen };
  Kind SurfaceKind() const { return kind_; }
  IDirect3DTexture9* Texture() const { return texture_; }
  UINT Level() const { return level_; }
  GLuint Renderbuffer() const { return renderbuffer_; }
  UINT Width() const { return width_; }
  UINT Height() const { return height_; }
  D3DFORMAT Format() const { return format_; }
  uint8_t* Memory() { return memory_.data(); }
  size_t Pitch() const { return pitch_; }

 private:
  friend class IDirect3DDevice9;
  friend class IDirect3DTexture9;
  IDirect3DSurface9(IDirect3DDevice9* device, Kind kind, D3DPOOL pool, UINT width, UINT height,
                    D3DFORMAT format, Tie tie = Tie::Counted);
  ~IDirect3DSurface9() override;
  void ReleaseGl() override;

  Kind kind_;
  UINT width_;
  UINT height_;
  D3DFORMAT format_;
  IDirect3DTexture9* texture_ = nullptr;  // TextureLevel: a reference is held
  UINT level_ = 0;
  GLuint renderbuffer_ = 0;       // DepthStencil
  // DepthStencil: a clear of the whole surface not carried out yet. The
  // device clears depth when a draw first uses it, so frames that never test
  // depth never pay for clearing it.
  struct PendingClear {
    GLbitfield mask = 0;
    float depth = 1.0f;
    GLint stencil = 0;
  };
  PendingClear pendingClear_;
  uint64_t depthContentId_ = 0;   // DepthStencil: as a texture's ContentId
  std::vector<uint8_t> memory_;   // Offscreen
  size_t pitch_ = 0;
};

// A GL buffer with a copy of its contents in memory, which Lock hands out
// and Unlock sends to GL: the device reads what a draw takes from it to tell
// where the draw lands and whether it changed. It starts out zeroed.
class BufferStorage {
 public:
  explicit BufferStorage(UINT size);
  ~BufferStorage() { ReleaseGl(); }
  void ReleaseGl();
  BufferStorage(const BufferStorage&) = delete;
  BufferStorage& operator=(const BufferStorage&) = delete;

  // Hands out `size` bytes from `offset` (the rest of the buffer when 0),
  // for reading only with D3DLOCK_READONLY (nothing goes to GL), for reading
  // and writing otherwise (D3DLOCK_DISCARD keeps the old contents, as it
  // may). One lock at a time; the buffer cannot be drawn from until Unlock.
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT Unlock();
  GLuint GlName() const { return name_; }
  UINT Size() const { return size_; }
  // The contents as drawn from (Size() bytes).
  const uint8_t* Contents() const { return contents_.data(); }
  // Bumped at every unlock that may have written.
  uint64_t Version() const { return version_; }

 private:
  GLuint name_ = 0;
  UINT size_;
  std::vector<uint8_t> contents_;
  uint64_t version_ = 0;
  bool locked_ = false;
  bool lockedForWriting_ = false;
  UINT lockedOffset_ = 0, lockedSize_ = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
 public:
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) { return storage_.Lock(offset, size, data, flags); }
  HRESULT Unlock() { return storage_.Unlock(); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) const;
  GLuint GlName() const { return storage_.GlName(); }
  const uint8_t* Contents() const { return storage_.Contents(); }

 private:
  friend class IDirect3DDevice9;
  IDirect3DVertexBuffer9(IDirect3DDevice9* device, UINT size, DWORD usage, DWORD fvf, D3DPOOL pool);
  ~IDirect3DVertexBuffer9() override;
  void ReleaseGl() override { storage_.ReleaseGl(); }
  BufferStorage storage_;
  DWORD usage_;
  DWORD fvf_;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9 {
 public:
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) { return storage_.Lock(offset, size, data, flags); }
  HRESULT Unlock() { return storage_.Unlock(); }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) const;
  GLuint GlName() const { return storage_.GlName(); }
  const uint8_t* Contents() const { return storage_.Contents(); }
  D3DFORMAT Format() const { return format_; }
  // What `count` indices from `start` hold: the lowest and highest index and
  // a hash of them. Kept for the last range asked about, as a mesh drawn
  // many times asks about the same one.
  struct IndexSummary {
    uint32_t lowest = 0, highest = 0;
    uint64_t hash = 0;
  };
  const IndexSummary& Summary(UINT start, UINT count) const;

 private:
  friend class IDirect3DDevice9;
  IDirect3DIndexBuffer9(IDirect3DDevice9* device, UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~IDirect3DIndexBuffer9() override;
  void ReleaseGl() override { storage_.ReleaseGl(); }
  BufferStorage storage_;
  DWORD usage_;
  D3DFORMAT format_;
  struct SummaryOf {
    uint64_t version = ~uint64_t{0};
    UINT start = 0, count = 0;
    IndexSummary summary;
  };
  mutable SummaryOf summary_;
};

// Only null vertex and pixel shaders are ever set: drawing is fixed-function
// or through an effect.
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;
