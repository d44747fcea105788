/*
 * Creates, locks, fills and frees textures, surfaces and vertex and index buffers, keeping their
 * memory copies and GL objects in step. Locking a texture makes a temporary copy of the level,
 * which unlocking sends back through Upload under a new content id. A buffer keeps its copy for
 * good: Unlock sends the locked range and raises a version, by which Summary tells whether its
 * kept answer still holds. A texture's level surface hands locks and descriptions on to the
 * texture, on which it holds a reference. A null device_ marks a shell whose GL objects are
 * already freed, so destructors test it before freeing anything.
 */
#include "platform/renderer/Resources.h"

#include <algorithm>
#include <cstring>

#include "platform/renderer/Device.h"
#include "platform/renderer/FrameDamage.h"
#include "platform/renderer/GlCheck.h"

namespace {

// Texture uploads and read-backs use a unit of their own, so the texture
// bindings of the drawing stages stay as the device applied them.
constexpr GLenum kScratchUnit = GL_TEXTURE15;

// Leaves the scratch unit active, so code that binds a texture elsewhere must select its own unit
// first.
void BindScratch(GLuint texture) {
  glActiveTexture(kScratchUnit);
  glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace

// ---------------------------------------------------------------------------
IDirect3DResource9::IDirect3DResource9(IDirect3DDevice9* device, D3DPOOL pool, Tie tie)
    : device_(device), pool_(pool), tie_(tie) {
  // The destructor lowers the count under the same condition, so pool_ and tie_ must keep their
  // values for the resource's whole life.
  if (tie_ == Tie::Counted && pool_ == D3DPOOL_DEFAULT) ++device_->defaultPoolResources_;
  device_->resources_.insert(this);
}

IDirect3DResource9::~IDirect3DResource9() {
  // An orphaned resource has no device left to sign off from. Derived destructors free their own
  // GL objects, because by the time this one runs their ReleaseGl override can no longer be
  // reached.
  if (!device_) return;
  if (tie_ == Tie::Counted && pool_ == D3DPOOL_DEFAULT) --device_->defaultPoolResources_;
  device_->resources_.erase(this);
}

// The order matters: ReleaseGl overrides still use device_ to drop framebuffers.
void IDirect3DResource9::Orphan() {
  ReleaseGl();
  device_ = nullptr;
}

HRESULT IDirect3DResource9::GetDevice(IDirect3DDevice9** device) {
  if (!device || !device_) return D3DERR_INVALIDCALL;
  // The caller gets a reference of its own and must release it.
  device_->AddRef();
  *device = device_;
  return S_OK;
}

// ---------------------------------------------------------------------------
IDirect3DTexture9::IDirect3DTexture9(IDirect3DDevice9* device, UINT width, UINT height, UINT levels,
                                     DWORD usage, const gd::PixelFormat& format, D3DPOOL pool, Tie tie)
    : IDirect3DBaseTexture9(device, pool, tie), format_(format), usage_(usage) {
  // Each level halves the one before and stops at 1: for 256 × 64, level 7 is 2 × 1, as 64 >> 7 is
  // 0.
  for (UINT i = 0; i < levels; ++i) {
    Level level;
    level.width = std::max(1u, width >> i);
    level.height = std::max(1u, height >> i);
    levels_.push_back(std::move(level));
  }
  glGenTextures(1, &name_);
  BindScratch(name_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Null pixels only reserve the storage; the contents are undefined until something writes them.
  for (UINT i = 0; i < levels; ++i) {
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(format_.internalFormat),
                 static_cast<GLsizei>(levels_[i].width), static_cast<GLsizei>(levels_[i].height), 0,
                 format_.uploadFormat, format_.uploadType, nullptr);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // GL otherwise expects a chain down to 1 × 1, and a texture with fewer levels would count as
  // incomplete under a mipmapping filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, format_.swizzle.data());
  GD_GL_CHECK("create texture");
  contentId_ = device_->NewContentId();
  // A render target without alpha starts with the alpha it keeps; uploads
  // give other textures theirs.
  if ((usage_ & D3DUSAGE_RENDERTARGET) && format_.opaqueAlpha) device_->ClearTextureLevels(name_, levels, 0xFF000000);
}

IDirect3DTexture9::~IDirect3DTexture9() {
  if (device_) ReleaseGl();
}

void IDirect3DTexture9::ReleaseGl() {
  // Done before the delete, because GL may give the freed name to a later texture, which a
  // framebuffer kept under that name would then be taken to hold.
  device_->ForgetFramebuffersOf(name_, 0);
  glDeleteTextures(1, &name_);
  name_ = 0;
}

HRESULT IDirect3DTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const {
  if (!desc || level >= levels_.size()) return D3DERR_INVALIDCALL;
  *desc = D3DSURFACE_DESC{format_.format, D3DRTYPE_SURFACE, usage_, pool_, D3DMULTISAMPLE_NONE, 0,
                          levels_[level].width, levels_[level].height};
  return S_OK;
}

HRESULT IDirect3DTexture9::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  if (!surface || level >= levels_.size()) return D3DERR_INVALIDCALL;
  // Each call makes a new surface. It is tied as a view, so a default-pool texture counts only
  // once against a reset, while surfaces of an internal texture stay internal.
  auto* result = new IDirect3DSurface9(device_, IDirect3DSurface9::Kind::TextureLevel, pool_,
                                       levels_[level].width, levels_[level].height, format_.format,
                                       tie_ == Tie::Internal ? Tie::Internal : Tie::View);
  result->texture_ = this;
  result->level_ = level;
  // The surface's destructor gives this reference back, so the texture outlives its level
  // surfaces.
  AddRef();
  *surface = result;
  return S_OK;
}

HRESULT IDirect3DTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked || level >= levels_.size() || !device_) return D3DERR_INVALIDCALL;
  const bool lockable = pool_ != D3DPOOL_DEFAULT || (usage_ & D3DUSAGE_DYNAMIC);
  if (!lockable || (usage_ & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  if (l.locked) return D3DERR_INVALIDCALL;
  // Negative, empty and reversed rectangles are turned down first, so right and bottom are
  // positive when cast to unsigned for the bounds check.
  if (rect && (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
               static_cast<UINT>(rect->right) > l.width || static_cast<UINT>(rect->bottom) > l.height)) {
    return D3DERR_INVALIDCALL;
  }
  const size_t pitch = Pitch(level);
  // The copy covers the whole level even when a rectangle is asked for, since unlocking uploads
  // the whole level. Without D3DLOCK_DISCARD the present pixels are therefore read back first.
  l.lockCopy.assign(pitch * l.height, 0);
  if (!(flags & D3DLOCK_DISCARD)) {
    BindScratch(name_);
    // The pitch has no padding. With GL's default alignment of 4, rows of three two-byte pixels
    // would take 8 bytes instead of 6 and run past the copy.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), format_.uploadFormat, format_.uploadType,
                  l.lockCopy.data());
  }
  l.locked = true;
  l.readOnly = (flags & D3DLOCK_READONLY) != 0;
  const size_t x = rect ? static_cast<size_t>(rect->left) : 0;
  const size_t y = rect ? static_cast<size_t>(rect->top) : 0;
  locked->Pitch = static_cast<INT>(pitch);
  // Example: 64 pixels of four bytes give a pitch of 256, so left 8 and top 2 start at byte 2 *
  // 256 + 8 * 4 = 544.
  locked->pBits = l.lockCopy.data() + y * pitch + x * format_.bytesPerPixel;
  return S_OK;
}

HRESULT IDirect3DTexture9::UnlockRect(UINT level) {
  if (level >= levels_.size() || !levels_[level].locked) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  // A read-only lock uploads nothing, so the content id stays the same.
  if (!l.readOnly) Upload(level, l.lockCopy.data(), Pitch(level));
  l.locked = false;
  // Swapping with an empty vector gives the memory back; clear() would keep it allocated.
  std::vector<uint8_t>().swap(l.lockCopy);
  return S_OK;
}

namespace {

// Whether every pixel of four-byte rows already holds an alpha of 255 (the
// fourth byte in both byte orders stored).
bool AlphaIsOpaque(const uint8_t* pixels, size_t pitch, UINT width, UINT height) {
  // Stops at the first pixel with another alpha, so only pictures that are opaque throughout are
  // read to the end.
  for (UINT y = 0; y < height; ++y) {
    const uint8_t* row = pixels + y * pitch;
    for (UINT x = 0; x < width; ++x) {
      if (row[4 * x + 3] != 0xFF) return false;
    }
  }
  return true;
}

// The rows with an alpha of 255 throughout, packed.
std::vector<uint8_t> WithOpaqueAlpha(const uint8_t* pixels, size_t pitch, UINT width, UINT height) {
  const size_t rowBytes = size_t{width} * 4;
  std::vector<uint8_t> result(rowBytes * height);
  for (UINT y = 0; y < height; ++y) {
    uint8_t* row = result.data() + y * rowBytes;
    std::memcpy(row, pixels + y * pitch, rowBytes);
    for (UINT x = 0; x < width; ++x) row[4 * x + 3] = 0xFF;
  }
  return result;
}

}  // namespace

void IDirect3DTexture9::Upload(UINT level, const void* pixels, size_t pitch) {
  // Unlocking a texture whose device has gone still comes here, with no GL object left to write
  // to.
  if (!device_) return;
  // A format without alpha stores 255 there: whatever the caller left in
  // that byte is replaced, as the format says it is not there. Pictures
  // decoded without alpha carry 255 already and go up as they are.
  std::vector<uint8_t> opaque;
  const UINT width = levels_[level].width, height = levels_[level].height;
  // Both helpers step four bytes a pixel, so opaqueAlpha may only be set for four-byte formats.
  // The caller's pixels are not changed: the corrected copy lives until the end of this method,
  // after GL has taken the data.
  if (format_.opaqueAlpha && !AlphaIsOpaque(static_cast<const uint8_t*>(pixels), pitch, width, height)) {
    opaque = WithOpaqueAlpha(static_cast<const uint8_t*>(pixels), pitch, width, height);
    pixels = opaque.data();
    pitch = size_t{width} * 4;
  }
  BindScratch(name_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // GL counts the row length in pixels: a pitch of 1024 bytes at four bytes a pixel is 256. The
  // pitch must therefore be a multiple of the pixel size.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / format_.bytesPerPixel));
  glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(levels_[level].width),
                  static_cast<GLsizei>(levels_[level].height), format_.uploadFormat, format_.uploadType, pixels);
  // The row length is context state and would otherwise skew later uploads that expect packed
  // rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  contentId_ = device_->NewContentId();
  GD_GL_CHECK("upload texture");
}

void IDirect3DTexture9::Download(UINT level, void* pixels) const {
  // `pixels` is left untouched for a missing level or once the device has gone.
  if (!device_ || level >= levels_.size()) return;
  BindScratch(name_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), format_.uploadFormat, format_.uploadType,
                pixels);
  GD_GL_CHECK("read texture");
}

// ---------------------------------------------------------------------------
IDirect3DSurface9::IDirect3DSurface9(IDirect3DDevice9* device, Kind kind, D3DPOOL pool, UINT width, UINT height,
                                     D3DFORMAT format, Tie tie)
    : IDirect3DResource9(device, pool, tie),
      kind_(kind),
      width_(width),
      height_(height),
      format_(format),
      depthContentId_(device->NewContentId()) {}

IDirect3DSurface9::~IDirect3DSurface9() {
  if (device_) ReleaseGl();
  // Done for orphaned surfaces too, as the reference does not depend on the device. It may be the
  // texture's last one and delete it.
  if (texture_) texture_->Release();
}

void IDirect3DSurface9::ReleaseGl() {
  // Only a surface with a renderbuffer has anything to free here; a level's GL storage belongs to
  // its texture.
  if (renderbuffer_) {
    device_->ForgetFramebuffersOf(0, renderbuffer_);
    glDeleteRenderbuffers(1, &renderbuffer_);
    renderbuffer_ = 0;
  }
}

HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  if (texture_) return texture_->GetLevelDesc(level_, desc);
  const DWORD usage = kind_ == Kind::DepthStencil ? D3DUSAGE_DEPTHSTENCIL : 0;
  *desc = D3DSURFACE_DESC{format_, D3DRTYPE_SURFACE, usage, pool_, D3DMULTISAMPLE_NONE, 0, width_, height_};
  return S_OK;
}

HRESULT IDirect3DSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  // The texture keeps the lock state, so a level locked through one surface is locked for the
  // others too.
  if (texture_) return texture_->LockRect(level_, locked, rect, flags);
  if (kind_ != Kind::Offscreen || !locked) return D3DERR_INVALIDCALL;
  const auto format = gd::PixelFormatFor(format_);
  const size_t x = rect ? static_cast<size_t>(std::max<LONG>(rect->left, 0)) : 0;
  const size_t y = rect ? static_cast<size_t>(std::max<LONG>(rect->top, 0)) : 0;
  locked->Pitch = static_cast<INT>(pitch_);
  // Hands out the surface's own memory, not a copy, so UnlockRect has nothing to send. A format
  // the renderer does not store is stepped at four bytes a pixel.
  locked->pBits = memory_.data() + y * pitch_ + x * (format ? format->bytesPerPixel : 4);
  return S_OK;
}

HRESULT IDirect3DSurface9::UnlockRect() {
  if (texture_) return texture_->UnlockRect(level_);
  return kind_ == Kind::Offscreen ? S_OK : D3DERR_INVALIDCALL;
}

// ---------------------------------------------------------------------------
BufferStorage::BufferStorage(UINT size) : size_(size), contents_(size, 0) {
  glGenBuffers(1, &name_);
  // This target is used for uploads alone; binding to the index buffer target would change the
  // bound vertex array.
  glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
  glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), contents_.data(), GL_DYNAMIC_DRAW);
  GD_GL_CHECK("create buffer");
}

// May run twice, for the dying device and again from the destructor; the zeroed name makes the
// second run do nothing. It also makes later Locks fail, and clearing locked_ does the same for an
// Unlock still to come. The memory copy stays.
void BufferStorage::ReleaseGl() {
  if (name_) glDeleteBuffers(1, &name_);
  name_ = 0;
  locked_ = false;
}

HRESULT BufferStorage::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  // Turning down an offset at or past the end keeps size_ - offset from wrapping. In a buffer of
  // 100 bytes, offset 40 with size 0 locks the remaining 60, and size 70 is refused.
  if (!data || locked_ || !name_ || offset >= size_) return D3DERR_INVALIDCALL;
  if (size == 0) size = size_ - offset;
  if (size > size_ - offset) return D3DERR_INVALIDCALL;
  locked_ = true;
  lockedForWriting_ = (flags & D3DLOCK_READONLY) == 0;
  lockedOffset_ = offset, lockedSize_ = size;
  *data = contents_.data() + offset;
  return S_OK;
}

HRESULT BufferStorage::Unlock() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  if (!lockedForWriting_) return S_OK;
  // Raised even if the caller wrote the same bytes, as nothing compares them.
  ++version_;
  glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
  // The whole buffer goes up as new storage, so the driver need not wait
  // for draws that still read the old.
  if (lockedSize_ == size_) {
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size_), contents_.data(), GL_DYNAMIC_DRAW);
  } else {
    glBufferSubData(GL_COPY_WRITE_BUFFER, lockedOffset_, lockedSize_, contents_.data() + lockedOffset_);
  }
  GD_GL_CHECK("update buffer");
  return S_OK;
}

IDirect3DVertexBuffer9::IDirect3DVertexBuffer9(IDirect3DDevice9* device, UINT size, DWORD usage, DWORD fvf,
                                               D3DPOOL pool)
    : IDirect3DResource9(device, pool), storage_(size), usage_(usage), fvf_(fvf) {}

// Nothing to free by hand: the storage_ member's own destructor deletes the GL buffer.
IDirect3DVertexBuffer9::~IDirect3DVertexBuffer9() = default;

HRESULT IDirect3DVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, pool_, storage_.Size(), fvf_};
  return S_OK;
}

IDirect3DIndexBuffer9::IDirect3DIndexBuffer9(IDirect3DDevice9* device, UINT size, DWORD usage, D3DFORMAT format,
                                             D3DPOOL pool)
    : IDirect3DResource9(device, pool), storage_(size), usage_(usage), format_(format) {}

IDirect3DIndexBuffer9::~IDirect3DIndexBuffer9() = default;

HRESULT IDirect3DIndexBuffer9::GetDesc(D3DINDEXBUFFER_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = D3DINDEXBUFFER_DESC{format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, storage_.Size()};
  return S_OK;
}

const IDirect3DIndexBuffer9::IndexSummary& IDirect3DIndexBuffer9::Summary(UINT start, UINT count) const {
  // The kept version starts as all ones while a buffer's starts at 0, so the first call does not
  // match and works the summary out.
  if (summary_.version == storage_.Version() && summary_.start == start && summary_.count == count) {
    return summary_.summary;
  }
  const UINT size = format_ == D3DFMT_INDEX32 ? 4 : 2;
  const uint8_t* indices = storage_.Contents() + size_t{start} * size;
  // The lowest starts at the largest value so that any index can lower it: 4, 7, 5 give 4 and 7.
  // With a count of 0 it stays there, above the highest.
  IndexSummary summary{~0u, 0, 0};
  for (UINT i = 0; i < count; ++i) {
    uint32_t index = 0;
    // Copying needs no alignment. A two-byte index fills the low half of the zeroed value on a
    // little-endian machine: bytes 34 12 give 0x1234.
    std::memcpy(&index, indices + size_t{i} * size, size);
    summary.lowest = std::min(summary.lowest, index), summary.highest = std::max(summary.highest, index);
  }
  summary.hash = gd::SignatureHash().Bytes(indices, size_t{count} * size).Result();
  summary_ = SummaryOf{storage_.Version(), start, count, summary};
  // The reference points into the kept summary, so a call for another range overwrites what an
  // earlier caller still holds.
  return summary_.summary;
}
