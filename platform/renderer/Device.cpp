/*
 * Carries out Direct3D 9 device calls on an OpenGL context. Setters store what they are given in
 * state_ and mark what went stale: stateVersion_ for shader uniforms, programDirty_ for the
 * generated program. A draw call passes through RouteDrawing, then PrepareDraw, then the GL draw
 * itself, while applied_ remembers what GL was last told so that unchanged state is not sent
 * again. Frames are drawn into an off-screen back buffer that CopyToWindow puts on the window and
 * Present shows. With damage tracking on, a probe pass records what the drawing would do without
 * doing it, and a draw pass then cuts the drawing to the rectangles that changed.
 */
#include "platform/renderer/Device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/renderer/D3DXMath.h"
#include "platform/renderer/Direct3D9.h"
#include "platform/renderer/GlCheck.h"
#include "platform/renderer/VertexLayout.h"

using gd::kStageCount;

namespace gd {

// The error is written to stderr and nothing more: the call that failed is not undone and the
// caller carries on.
void ReportGlError(GLenum error, const char* call, const char* file, int line) {
  std::fprintf(stderr, "GL error 0x%04X after %s (%s:%d)\n", error, call, file, line);
}

}  // namespace gd

namespace {

// Points a slot that owns a reference at another object. The new value gains its reference before
// the old one loses its own, so replacing a slot with the object it already holds cannot drop the
// count to zero on the way. Passing nullptr simply empties the slot.
template <class T>
void Replace(T*& slot, T* value) {
  if (value) value->AddRef();
  if (slot) slot->Release();
  slot = value;
}

// Gives the caller a reference of its own, which it must release. An empty slot is not an error
// here: null is written and S_OK returned, which is why GetDepthStencilSurface tests for a missing
// surface before it calls this.
template <class T, class U>
HRESULT HandOut(T* value, U** out) {
  if (!out) return D3DERR_INVALIDCALL;
  if (value) value->AddRef();
  *out = value;
  return S_OK;
}

// Direct3D passes float-valued states through a DWORD, bit for bit. Copying the bytes brings the
// float back without converting the number: 0x3F800000 becomes 1.0f, where a cast would give
// 1065353216.0f.
float FloatBits(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Splits a packed colour, with alpha in the top byte, then red, green and blue, into the r, g, b,
// a order GL takes. 0x80FF0000 comes out as 1.0, 0.0, 0.0 and about 0.502.
void ColorToFloats(D3DCOLOR c, float out[4]) {
  out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(c & 0xFF) / 255.0f;
  out[3] = static_cast<float>(c >> 24) / 255.0f;
}

// D3DCMP_ALWAYS has no case of its own: it takes the default, as does a value that is not a
// comparison, so an unknown function lets the test pass rather than hiding the drawing.
GLenum CompareFunction(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// Factors without a case, such as D3DBLEND_SRCALPHASAT, fall back to GL_ONE. The caller uses this
// for source and destination alike, so the fallback is the same on both sides.
GLenum BlendFactor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
  }
}

// The reversed form subtracts the source from the destination. D3DBLENDOP_ADD and values without a
// case end in the default, plain addition.
GLenum BlendEquation(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// D3DTADDRESS_WRAP is served by the default, so a mode without a case repeats the texture too.
GLint AddressMode(DWORD mode) {
  switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// GL folds Direct3D's separate minification and mipmap filters into one value. Linear minification
// with point mipmapping, for example, gives GL_LINEAR_MIPMAP_NEAREST. With no mip filter the
// default picks a value without MIPMAP in its name, so the smaller levels are not sampled even
// when the texture has them. Anisotropic counts as linear.
GLint MinFilter(DWORD min, DWORD mip) {
  const bool linear = min == D3DTEXF_LINEAR || min == D3DTEXF_ANISOTROPIC;
  switch (mip) {
    case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default: return linear ? GL_LINEAR : GL_NEAREST;
  }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

// Turns Direct3D's primitive count into the vertex or index count GL wants. Ten triangles take 30
// vertices as a list but 12 as a strip or fan, and ten lines take 11 as a strip. Zero primitives
// would still give 1 or 2 for strips and fans, so the draw methods return early on a count of
// zero.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return primitives * 3;
  }
}

// GL takes offsets into a bound buffer through pointer parameters. The result is a byte offset
// dressed as a pointer and must not be dereferenced.
const void* At(size_t offset) { return reinterpret_cast<const void*>(offset); }


}  // namespace

// ---------------------------------------------------------------------------
// Lifetime

IDirect3DDevice9::IDirect3DDevice9(IDirect3D9* owner, std::unique_ptr<gd::GlContext> context,
                                   const D3DPRESENT_PARAMETERS& parameters)
    : owner_(owner), context_(std::move(context)), parameters_(parameters) {
  // The device keeps its owner alive until the destructor releases this reference as its last
  // step.
  owner_->AddRef();
  context_->MakeCurrent();
  // Direct3D counts rows from the top and its clip-space depth runs from 0 to 1, while GL's
  // defaults are a lower-left origin and -1 to 1. Changing the convention here spares the matrices
  // and viewports any conversion.
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  // Flat shading in Direct3D takes its colour from a primitive's first vertex, where GL would use
  // the last one by default.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  glGenVertexArrays(1, &vertexArray_);
  // One vertex array serves all drawing of the device and stays bound. The layout that PrepareDraw
  // caches in applied_ lives in it, so code that binds another must bind this one again
  // afterwards.
  glBindVertexArray(vertexArray_);
  glGenBuffers(1, &upBuffer_);
  glGenSamplers(kStageCount, samplers_.data());
  // Each texture unit gets one sampler object for the life of the device. From here on
  // ApplySamplers changes only the parameters of these objects and has no need to bind them again.
  for (GLuint i = 0; i < kStageCount; ++i) glBindSampler(i, samplers_[i]);
  // The scissor test is left on for good, since both clears and draws are confined by the scissor
  // box. The methods that must write outside the box turn the test off and on again themselves.
  glEnable(GL_SCISSOR_TEST);
  CreateBackBuffer();
  state_ = gd::DeviceState::Defaults(parameters_.EnableAutoDepthStencil != FALSE);
  // Taken after CreateBackBuffer, which replaces zero sizes in parameters_; read earlier, the
  // viewport could be empty.
  state_.viewport = D3DVIEWPORT9{0, 0, parameters_.BackBufferWidth, parameters_.BackBufferHeight, 0.0f, 1.0f};
  GD_GL_CHECK("create device");
}

IDirect3DDevice9::~IDirect3DDevice9() {
  // Everything below deletes GL objects, which needs this device's context to be the current one.
  context_->MakeCurrent();
  for (auto*& texture : textures_) Replace<IDirect3DBaseTexture9>(texture, nullptr);
  Replace<IDirect3DVertexBuffer9>(stream_, nullptr);
  Replace<IDirect3DIndexBuffer9>(indices_, nullptr);
  ReleaseBackBuffer();
  // Resources the caller still holds keep their shells but lose their GL objects.
  for (IDirect3DResource9* resource : std::vector<IDirect3DResource9*>(resources_.begin(), resources_.end())) {
    // The loop walks a copy of resources_, so a change to the set while an object is orphaned
    // cannot upset the iteration.
    resource->Orphan();
  }
  for (auto& [key, framebuffer] : framebuffers_) glDeleteFramebuffers(1, &framebuffer);
  glDeleteSamplers(kStageCount, samplers_.data());
  glDeleteBuffers(1, &upBuffer_);
  glDeleteVertexArrays(1, &vertexArray_);
  owner_->Release();
}

// Builds the first back buffer from parameters_ and makes it the bound render target. backBuffer_,
// backBufferTexture_ and autoDepth_ are plain copies of pointers whose references sit in
// backBuffers_, while renderTarget_ and depthStencil_ take references of their own. The list is
// overwritten without releasing what it held, so ReleaseBackBuffer has to come first when buffers
// exist.
HRESULT IDirect3DDevice9::CreateBackBuffer() {
  // One missing dimension is enough for both to be taken from the window: a request of 0 by 720 on
  // a window of 1280 by 800 gives 1280 by 800. Without a window a zero becomes 1 below.
  if (context_->HasWindow() && (parameters_.BackBufferWidth == 0 || parameters_.BackBufferHeight == 0)) {
    const auto [width, height] = context_->WindowSize();
    parameters_.BackBufferWidth = static_cast<UINT>(std::max(width, 1));
    parameters_.BackBufferHeight = static_cast<UINT>(std::max(height, 1));
  }
  parameters_.BackBufferWidth = std::max(parameters_.BackBufferWidth, 1u);
  parameters_.BackBufferHeight = std::max(parameters_.BackBufferHeight, 1u);
  if (parameters_.BackBufferFormat == D3DFMT_UNKNOWN) parameters_.BackBufferFormat = D3DFMT_X8R8G8B8;
  // The others are made again as they are selected.
  backBuffers_.assign(1, BackBuffer{});
  MakeBackBuffer(0);
  selected_ = 0;
  backBufferTexture_ = backBuffers_[0].texture;
  backBuffer_ = backBuffers_[0].surface;
  autoDepth_ = backBuffers_[0].depth;
  Replace(renderTarget_, backBuffer_);
  // Without an automatic depth buffer autoDepth_ is null, and this leaves the device with no depth
  // surface bound.
  Replace(depthStencil_, autoDepth_);
  damage_.lastWindowValid = false;
  // A value no framebuffer has makes the next BindTargets bind one again.
  applied_.framebuffer = ~0u;
  return S_OK;
}

// Fills one entry of backBuffers_ with a texture, its top surface and, when asked for, a depth
// surface of the same size. An unknown colour format falls back to X8R8G8B8, and depth is 24 bits
// plus 8 of stencil whatever the parameters name. Reset tests defaultPoolResources_ while these
// objects still exist, so they must stay out of that count.
void IDirect3DDevice9::MakeBackBuffer(size_t index) {
  BackBuffer& buffer = backBuffers_[index];
  const UINT w = parameters_.BackBufferWidth, h = parameters_.BackBufferHeight;
  const auto format = gd::PixelFormatFor(parameters_.BackBufferFormat);
  buffer.texture = new IDirect3DTexture9(this, w, h, 1, D3DUSAGE_RENDERTARGET,
                                         format ? *format : *gd::PixelFormatFor(D3DFMT_X8R8G8B8), D3DPOOL_DEFAULT,
                                         IDirect3DResource9::Tie::Internal);
  buffer.texture->GetSurfaceLevel(0, &buffer.surface);
  if (parameters_.EnableAutoDepthStencil) {
    buffer.depth = new IDirect3DSurface9(this, IDirect3DSurface9::Kind::DepthStencil, D3DPOOL_DEFAULT, w, h,
                                         D3DFMT_D24S8, IDirect3DResource9::Tie::Internal);
    glGenRenderbuffers(1, &buffer.depth->renderbuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer.depth->renderbuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
  }
  // A new buffer holds no earlier frame, so its damage record starts empty.
  buffer.damage = BufferDamage{};
}

// Drops the bound render target and depth surface, the caller's own included, and then the
// references of each back buffer. One empty entry is left in the list, so that selected_, now 0,
// still names an element that exists.
void IDirect3DDevice9::ReleaseBackBuffer() {
  Replace<IDirect3DSurface9>(renderTarget_, nullptr);
  Replace<IDirect3DSurface9>(depthStencil_, nullptr);
  for (BackBuffer& buffer : backBuffers_) {
    if (buffer.surface) std::exchange(buffer.surface, nullptr)->Release();
    if (buffer.texture) std::exchange(buffer.texture, nullptr)->Release();
    if (buffer.depth) std::exchange(buffer.depth, nullptr)->Release();
  }
  backBuffers_.assign(1, BackBuffer{});
  selected_ = 0;
  backBuffer_ = autoDepth_ = nullptr;
  backBufferTexture_ = nullptr;
}

// Turns drawing to another back buffer, making it on first use. The bound render target and depth
// surface follow only when they were the old buffer's; a target the caller set stays bound.
// Nothing happens when the buffer is already selected, or when none exist. While the device is
// lost, a buffer that has not been made yet is not made, and the selection stays where it was.
void IDirect3DDevice9::SelectBackBuffer(size_t index) {
  if (index == selected_ || !backBuffer_) return;
  if (index >= backBuffers_.size()) backBuffers_.resize(index + 1);
  if (!backBuffers_[index].texture) {
    if (lost_) return;  // made after the reset
    MakeBackBuffer(index);
  }
  // Growing the list can move its entries, so the reference to the next buffer is taken below,
  // after the resize and after MakeBackBuffer. Leaving the window first brings back the viewport
  // that belongs to back-buffer drawing.
  LeaveWindow();
  const BackBuffer& next = backBuffers_[index];
  if (renderTarget_ == backBuffer_) Replace(renderTarget_, next.surface);
  if (depthStencil_ && depthStencil_ == autoDepth_) Replace(depthStencil_, next.depth);
  selected_ = index;
  backBufferTexture_ = next.texture;
  backBuffer_ = next.surface;
  autoDepth_ = next.depth;
  applied_.framebuffer = ~0u;
  // Asked for after selected_ has moved, so the flags land on the buffer now in use and not on the
  // one just left.
  BufferDamage& d = Selected();
  if (damage_.pass == Damage::Pass::Probe) d.drawn = true;
  // Drawn into without the probe: it is drawn whole and holds no list.
  if (damage_.pass == Damage::Pass::Draw && !d.drawn) {
    d.whole = true;
    d.lastValid = false;
  }
}

// Frees one extra back buffer; buffer 0 is kept at all times and takes over when the dropped one
// was selected. An entry in the middle stays as an empty slot so that the indices of the others
// hold. With buffers 0, 1 and 2, dropping 1 leaves three entries, and dropping 2 afterwards
// removes both empty ones from the end.
void IDirect3DDevice9::DropBackBuffer(size_t index) {
  if (index == 0 || index >= backBuffers_.size()) return;
  if (index == selected_) SelectBackBuffer(0);
  BackBuffer& buffer = backBuffers_[index];
  if (buffer.surface) std::exchange(buffer.surface, nullptr)->Release();
  if (buffer.texture) std::exchange(buffer.texture, nullptr)->Release();
  if (buffer.depth) std::exchange(buffer.depth, nullptr)->Release();
  buffer.damage = BufferDamage{};
  while (backBuffers_.size() > 1 && !backBuffers_.back().texture) backBuffers_.pop_back();
}

// Reports a lost device as ready to be reset. Only a Reset that succeeds clears lost_ in this
// code, so a caller can repeat the question until then.
HRESULT IDirect3DDevice9::TestCooperativeLevel() const { return lost_ ? D3DERR_DEVICENOTRESET : S_OK; }

// What is thrown out here is the cache of generated programs. Bound textures, buffers and targets
// stay as they are.
HRESULT IDirect3DDevice9::EvictManagedResources() {
  context_->MakeCurrent();
  programs_.Clear();
  // The program in force may be among the deleted: the next draw looks it up again.
  program_ = nullptr;
  programDirty_ = true;
  return S_OK;
}

// Starts the device afresh with new parameters. The device's own bindings are dropped first so
// that defaultPoolResources_ counts what the caller holds, then the window is exchanged, and only
// then does the old back buffer go. A refusal at either check leaves the back buffer and
// parameters_ in place, but the textures, vertex buffer and index buffer are unbound by then.
HRESULT IDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS* parameters) {
  if (!parameters) return D3DERR_INVALIDCALL;
  context_->MakeCurrent();
  // Bound textures and buffers belong to the state a reset drops; the
  // device's own references never keep a default-pool resource alive.
  for (auto*& texture : textures_) Replace<IDirect3DBaseTexture9>(texture, nullptr);
  Replace<IDirect3DVertexBuffer9>(stream_, nullptr);
  Replace<IDirect3DIndexBuffer9>(indices_, nullptr);
  if (defaultPoolResources_ > 0) return D3DERR_INVALIDCALL;  // the caller still holds default-pool resources
  // A windowed device may be given another window to present to.
  if (context_->HasWindow() && parameters->hDeviceWindow != 0 &&
      parameters->hDeviceWindow != parameters_.hDeviceWindow &&
      !context_->ReplaceWindow(parameters->hDeviceWindow, nullptr)) {
    return D3DERR_INVALIDCALL;
  }
  // The old buffers are released, and GL is led away from them, before the new ones are made, so
  // the two sets are not both held by the device at once.
  ReleaseBackBuffer();
  LetGoOfDrawnTargets();
  parameters_ = *parameters;
  // Zero sizes and an unknown format are replaced in parameters_ here, and the completed values
  // are then written back to the caller's structure.
  CreateBackBuffer();
  *parameters = parameters_;
  state_ = gd::DeviceState::Defaults(parameters_.EnableAutoDepthStencil != FALSE);
  state_.viewport = D3DVIEWPORT9{0, 0, parameters_.BackBufferWidth, parameters_.BackBufferHeight, 0.0f, 1.0f};
  ++stateVersion_;
  programDirty_ = true;
  // The remembered GL state is thrown away whole, so the next draw compares against a fresh
  // record. LetGoOfDrawnTargets relies on this, as it changes GL state without noting it.
  applied_ = Applied{};
  copied_ = onWindow_ = false;
  surfaceFrame_ = SurfaceFrame{};
  // The new back buffer holds no frame yet, nor does the window one it knows of.
  InvalidateDamage();
  damage_.pass = Damage::Pass::None;
  damage_.windowHistory.clear();
  damage_.windowCopies = 0;
  // The last frame may have ended on the window, which is drawn with a lower-left origin. This
  // returns to the origin the constructor set.
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  lost_ = false;
  return S_OK;
}

// Ends the frame. A single window gets its copy of the back buffer here unless CopyToWindow was
// already called, and is then swapped; a context that presents on several surfaces goes through
// PresentOnSurfaces instead. The rectangles and the window handle passed in are ignored: what is
// shown follows from the present copies.
HRESULT IDirect3DDevice9::Present(const RECT*, const RECT*, HWND, const void*) {
  // The frame is done. One drawn without tracking leaves the lists behind
  // what the back buffer and the window show.
  if (damage_.pass != Damage::Pass::Draw) InvalidateDamage();
  const bool onOneWindow = !lost_ && context_->HasWindow() && !context_->PresentsPerSurface();
  // A frame not copied yet is copied as it was drawn, in parts when tracked.
  if (onOneWindow && !copied_) CopyToWindow();
  // Cleared only after the copy, since CopyToWindow reads the pass to decide whether it may copy
  // at all. It is cleared on a lost device too, so no pass carries over into the next frame.
  damage_.pass = Damage::Pass::None;
  if (lost_) return D3DERR_DEVICELOST;
  if (!context_->HasWindow()) return S_OK;  // headless: the back buffer is read back instead
  if (context_->PresentsPerSurface()) return PresentOnSurfaces();
  LeaveWindow();
  copied_ = false;
  std::vector<gd::GlContext::Rect> changed;
  // Edges become position and size: a rectangle from 10, 20 to 110, 70 is handed over as 10, 20,
  // 100, 50.
  for (const RECT& r : damage_.windowRects) changed.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
  const bool shown = context_->SwapBuffersWithDamage(changed);
  NoteWindowShown();
  // A swap that fails is reported as a lost device, yet lost_ is not set here.
  return shown ? S_OK : D3DERR_DEVICELOST;
}

// Puts the back buffer on the window and then turns drawing to the window itself, so that what
// follows is drawn over the copy at the window's own resolution. In the probe pass nothing is
// copied, but the switch still happens, so later draws are recorded as window drawing just as they
// will be in the draw pass.
HRESULT IDirect3DDevice9::CopyToWindow() {
  if (lost_) return D3DERR_DEVICELOST;
  // Several surfaces take their copies at Present: drawing until then stays on the back buffer.
  if (!context_->HasWindow() || context_->PresentsPerSurface()) return S_OK;
  const auto [width, height] = context_->WindowSize();
  const UINT backWidth = parameters_.BackBufferWidth, backHeight = parameters_.BackBufferHeight;
  if (!copier_) copier_ = std::make_unique<gd::PresentCopier>();
  // Looked up without depth, as the copy reads colour only. A lookup that makes a new framebuffer
  // also binds it, which does no harm here because the bindings are forgotten below.
  const GLuint readFramebuffer = FramebufferFor(backBuffer_, nullptr);
  const GLuint readTexture = backBufferTexture_->GlName();
  if (damage_.pass == Damage::Pass::Probe) {
    // The probe copies nothing; drawing on the window is only noted, and
    // the copies the back buffer goes onto the window by.
    Selected().copies = presentCopies_;
  } else {
    // Only where the window's back buffer misses what the frame shows.
    PlanWindowCopy(width, height);
    const std::span<const RECT> within = damage_.windowCopied;
    if (presentCopies_.empty()) {
      // With no copies set, the whole back buffer is stretched over the whole window, without
      // clearing.
      const gd::PresentCopy fill{RECT{0, 0, static_cast<LONG>(backWidth), static_cast<LONG>(backHeight)},
                                 RECT{0, 0, width, height}};
      copier_->Copy(readFramebuffer, readTexture, backWidth, backHeight, backWidth, backHeight, width, height,
                    std::span(&fill, 1), false, within);
    } else {
      copier_->Copy(readFramebuffer, readTexture, backWidth, backHeight, presentSourceWidth_, presentSourceHeight_,
                    width, height, presentCopies_, presentClear_, within);
    }
  }
  // The copier drew with state of its own: everything it may have changed is
  // applied again by the next draw.
  glBindVertexArray(vertexArray_);
  // The copier works with a vertex array other than the device's, so binding vertexArray_ again
  // brings the cached vertex layout back, and the rest of the disturbed state is marked unknown.
  ForgetAppliedDrawState();
  glEnable(GL_SCISSOR_TEST);
  GD_GL_CHECK("copy to window");
  // Drawing goes on the window, over the whole of it.
  if (!onWindow_) backBufferViewport_ = state_.viewport;
  // The viewport saved just above is the back buffer's. A second call while already on the window
  // must not save again, or the window's viewport would take its place and LeaveWindow would
  // restore the wrong one.
  copied_ = onWindow_ = true;
  state_.viewport = D3DVIEWPORT9{0, 0, static_cast<DWORD>(std::max(width, 1)),
                                 static_cast<DWORD>(std::max(height, 1)), 0.0f, 1.0f};
  // The viewport reaches the shaders as a uniform, so exchanging it makes the uploaded values
  // stale.
  ++stateVersion_;
  return S_OK;
}

// Shows what has been drawn so far and then carries on in the back buffer, where CopyToWindow
// alone would leave drawing on the window. Clearing copied_ makes Present copy once more, so the
// later drawing is not left out.
HRESULT IDirect3DDevice9::CopyToWindowAndGoOn() {
  if (context_->PresentsPerSurface()) return CopyOntoSurfaces();
  const HRESULT result = CopyToWindow();
  LeaveWindow();
  // What is drawn next is copied at Present unless CopyToWindow comes first.
  copied_ = false;
  return result;
}

// Gives each listed field a value that no real state can have, so that the next comparison fails
// and GL is told again. Fields not listed, such as the textures, the vertex layout, the depth mask
// and the blend factors, keep their values: code that disturbs those has to forget them itself.
void IDirect3DDevice9::ForgetAppliedDrawState() {
  applied_.program = applied_.framebuffer = ~0u;
  applied_.blend = applied_.depthTest = applied_.cull = -1;
  applied_.colorMask = ~0u;
  applied_.polygonMode = 0;
  applied_.clipOrigin = 0;
  applied_.viewport = D3DVIEWPORT9{~0u, ~0u, ~0u, ~0u, -1.0f, -1.0f};
  applied_.scissor = {-1, -1, -1, -1};
}

// Returns drawing to the bound render target with the viewport it had before the window took over.
// Nothing happens when drawing is not on the window, so callers need not ask first. copied_ is
// left alone, because whether the frame was copied is a separate matter.
void IDirect3DDevice9::LeaveWindow() {
  if (!onWindow_) return;
  onWindow_ = false;
  state_.viewport = backBufferViewport_;
  ++stateVersion_;
  applied_.framebuffer = ~0u;
  // The remembered box is in Direct3D's rows, and Scissor turns it over only on the window. The
  // same numbers therefore mean another GL rectangle once onWindow_ changes, and comparing them
  // would wrongly find nothing to do.
  applied_.scissor = {-1, -1, -1, -1};
}

// Takes a box in Direct3D's top-down rows. On a window 600 high, a box at row 100 with height 50
// goes to GL as row 600 - 100 - 50 = 450. The window's height is read from the viewport, which
// CopyToWindow sets to cover the whole window.
void IDirect3DDevice9::Scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
  // The window's rows run bottom to top; render targets keep Direct3D's order.
  if (onWindow_) y = static_cast<GLint>(state_.viewport.Y + state_.viewport.Height) - y - height;
  glScissor(x, y, width, height);
}

// GL returns null when it cannot name the renderer; the caller then gets an empty string.
std::string IDirect3DDevice9::RendererName() const {
  context_->MakeCurrent();
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

// Stores the rectangles CopyToWindow will use, taking over the caller's list. An empty list is
// meaningful: it stands for stretching the whole back buffer over the window. The source size is
// kept at 1 or more so that no zero size reaches the copier.
void IDirect3DDevice9::SetPresentCopies(std::vector<gd::PresentCopy> copies, bool clear, UINT sourceWidth,
                                        UINT sourceHeight) {
  presentCopies_ = std::move(copies);
  presentClear_ = clear;
  presentSourceWidth_ = std::max<UINT>(sourceWidth, 1);
  presentSourceHeight_ = std::max<UINT>(sourceHeight, 1);
}

// Only index 0 is known to callers, and it stands for whichever back buffer is selected at the
// moment. A surface fetched before SelectBackBuffer may therefore differ from one fetched after
// it.
HRESULT IDirect3DDevice9::GetBackBuffer(UINT, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface) {
  if (index != 0) return D3DERR_INVALIDCALL;
  return HandOut(backBuffer_, surface);
}

HRESULT IDirect3DDevice9::BeginScene() { return S_OK; }
HRESULT IDirect3DDevice9::EndScene() {
  // The probe of a frame draws nothing to send on.
  if (damage_.pass != Damage::Pass::Probe) glFlush();
  return S_OK;
}

// Clears within the viewport, as Direct3D does. Three things can keep GL from being touched: a
// lost device, a route that skips the clear, and a clear of nothing but whole depth or stencil,
// which is merely noted on the surface. A lost device still reports success.
HRESULT IDirect3DDevice9::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                                DWORD stencil) {
  if (lost_) return S_OK;
  const D3DVIEWPORT9& v = state_.viewport;
  // A clear of the whole depth surface waits for the first draw that uses
  // depth; drawing without depth never pays for it.
  const bool wholeDepth = depthStencil_ && !onWindow_ && (count == 0 || !rects) && v.X == 0 && v.Y == 0 &&
                          v.Width >= depthStencil_->Width() && v.Height >= depthStencil_->Height();
  const Route route = RouteClear(count, rects, flags, color, z, stencil, wholeDepth);
  if (route == Route::Skip) return S_OK;
  if (wholeDepth && (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) {
    // Successive clears merge into one note: a depth clear followed by a stencil clear leaves both
    // bits set with both values, and a repeated one replaces its value. The note covers the whole
    // surface and is not cut to the damage rectangles.
    auto& pending = depthStencil_->pendingClear_;
    if (flags & D3DCLEAR_ZBUFFER) {
      pending.mask |= GL_DEPTH_BUFFER_BIT;
      pending.depth = z;
    }
    if (flags & D3DCLEAR_STENCIL) {
      pending.mask |= GL_STENCIL_BUFFER_BIT;
      pending.stencil = static_cast<GLint>(stencil);
    }
    // The postponed part is taken out of the flags, so a call that clears colour and depth
    // together goes on with colour alone.
    flags &= ~static_cast<DWORD>(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    if (!(flags & D3DCLEAR_TARGET)) return S_OK;
  }
  // The depth surface is attached only when depth or stencil is still to be cleared now. In that
  // case BindTargets first carries out an earlier postponed clear, so this partial one lands on
  // top of it and not underneath.
  BindTargets((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0);
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    float c[4];
    ColorToFloats(color, c);
    // A target whose format has no alpha must read as opaque, so its stored alpha is cleared to 1
    // whatever the colour says.
    if (TargetKeepsAlpha()) c[3] = 1.0f;
    glClearColor(c[0], c[1], c[2], c[3]);
    // glClear obeys the write masks. The colour mask is opened here and the depth mask further
    // down, and their remembered values are spoilt so that the next draw puts its own back.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    applied_.colorMask = ~0u;
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (depthStencil_ && (flags & D3DCLEAR_ZBUFFER)) {
    glClearDepth(z);
    glDepthMask(GL_TRUE);
    applied_.depthMask = -1;
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (depthStencil_ && (flags & D3DCLEAR_STENCIL)) {
    glClearStencil(static_cast<GLint>(stencil));
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // Clears cover the viewport, narrowed to each rectangle when given.
  const LONG vx0 = static_cast<LONG>(v.X), vy0 = static_cast<LONG>(v.Y);
  const LONG vx1 = vx0 + static_cast<LONG>(v.Width), vy1 = vy0 + static_cast<LONG>(v.Height);
  // glClear has no rectangle of its own, so the scissor box carries it. Each rectangle is cut to
  // the viewport first. With the route Clip it is cut again to each damage rectangle, and the
  // pixels outside keep what the last frame left there.
  auto clearRect = [&](LONG x0, LONG y0, LONG x1, LONG y1) {
    x0 = std::max(x0, vx0), y0 = std::max(y0, vy0), x1 = std::min(x1, vx1), y1 = std::min(y1, vy1);
    if (x1 <= x0 || y1 <= y0) return;
    if (route != Route::Clip) {
      Scissor(x0, y0, x1 - x0, y1 - y0);
      glClear(mask);
      return;
    }
    for (const RECT& r : ClipRects()) {
      const RECT c = gd::Intersection(RECT{x0, y0, x1, y1}, r);
      if (gd::IsEmptyRect(c)) continue;
      Scissor(c.left, c.top, c.right - c.left, c.bottom - c.top);
      glClear(mask);
    }
  };
  if (count == 0 || !rects) {
    clearRect(vx0, vy0, vx1, vy1);
  } else {
    for (DWORD i = 0; i < count; ++i) clearRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
  }
  applied_.scissor = {-1, -1, -1, -1};  // drawing sets its own again
  GD_GL_CHECK("clear");
  return S_OK;
}

// Decides how a clear takes part in damage tracking, and updates the names of what the targets
// contain. Hashing the flags, values, rectangles and viewport gives two clears the same signature
// when they would do the same. Window clears get no content name, and in the draw pass names are
// left alone because the probe has already set them.
IDirect3DDevice9::Route IDirect3DDevice9::RouteClear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color,
                                                     float z, DWORD stencil, bool wholeDepth) {
  if (!damage_.tracking) return Route::Draw;
  // A clear is a draw over its rectangles (the viewport's when none), of one
  // colour, depth and stencil value.
  const bool some = count > 0 && rects;
  const RECT box{static_cast<LONG>(state_.viewport.X), static_cast<LONG>(state_.viewport.Y),
                 static_cast<LONG>(state_.viewport.X + state_.viewport.Width),
                 static_cast<LONG>(state_.viewport.Y + state_.viewport.Height)};
  auto bounds = [&] {
    if (!some) return box;
    RECT all{};
    for (DWORD i = 0; i < count; ++i) all = gd::BoundingBox(all, gd::Intersection(rects[i], box));
    return all;
  };
  auto signature = [&] {
    gd::SignatureHash h;
    // onWindow_ takes part because the same clear means something else on the window than on a
    // target.
    h.Value(flags).Value(color).Value(z).Value(stencil).Value(box).Value(onWindow_);
    if (some) h.Bytes(rects, size_t{count} * sizeof(RECT));
    const IDirect3DTexture9* target = renderTarget_ ? renderTarget_->Texture() : nullptr;
    return h.Value(target ? target->Format().opaqueAlpha : false).Result();
  };
  // A clear of all of a target leaves nothing of what it held: its content
  // is named by the clear alone.
  const bool clearsDepth = depthStencil_ && (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL));
  if (damage_.pass != Damage::Pass::Draw && CurrentTarget() != Target::Window) {
    const uint64_t cleared = signature();
    IDirect3DTexture9* target = renderTarget_ ? renderTarget_->Texture() : nullptr;
    if (target && (flags & D3DCLEAR_TARGET) && !some && box.left <= 0 && box.top <= 0 &&
        box.right >= static_cast<LONG>(renderTarget_->Width()) &&
        box.bottom >= static_cast<LONG>(renderTarget_->Height())) {
      // Without this the new name would be built on the old one, so a target cleared and redrawn
      // alike in each frame would still be named differently every time. It is set before
      // RouteDrawing, which goes on to note the clear as drawing into the target.
      target->contentId_ = gd::SignatureHash().Value(cleared).Value(target->Width()).Result();
    }
    if (clearsDepth) {
      // Drawing never tests stencil values: a clear of all depth leaves nothing of what was drawn.
      const bool all = wholeDepth && (flags & D3DCLEAR_ZBUFFER);
      gd::SignatureHash h;
      // A partial clear leaves older depth in place, so the former name stays part of the new one.
      // A full depth clear starts the name again.
      if (!all) h.Value(depthStencil_->depthContentId_);
      depthStencil_->depthContentId_ = h.Value(cleared).Result();
    }
  }
  // The depth name was brought up to date just above, so the clear is passed on as one that writes
  // no depth; otherwise it would be counted twice.
  return RouteDrawing(bounds, signature, false);
}

// ---------------------------------------------------------------------------
// Resources

HRESULT IDirect3DDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DTexture9** texture, void*) {
  // Sizes are limited to 16384 on each side. A render target must also live in the default pool
  // and have a format that can be drawn into.
  if (!texture || width == 0 || height == 0 || width > 16384 || height > 16384) return D3DERR_INVALIDCALL;
  const auto pixel = gd::PixelFormatFor(format);
  if (!pixel) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || !pixel->renderable)) return D3DERR_INVALIDCALL;
  // Counts the levels down to 1 by 1, going by the longer side. For 256 by 64 the shift stays
  // above zero up to 8, which gives 9 levels.
  UINT fullChain = 1;
  while ((std::max(width, height) >> fullChain) > 0) ++fullChain;
  // Asking for zero levels, or for more than exist, gives an ordinary texture its full chain and a
  // render target a single level.
  if (levels == 0 || levels > fullChain) levels = (usage & D3DUSAGE_RENDERTARGET) ? 1 : fullChain;
  context_->MakeCurrent();
  *texture = new IDirect3DTexture9(this, width, height, levels, usage, *pixel, pool);
  return S_OK;
}

// Adds up what the textures created by callers occupy, over all their levels; the device's back
// buffers, vertex and index buffers and lone surfaces are left out. A texture of 4 by 4 with three
// levels and 4 bytes per pixel counts (16 + 4 + 1) * 4 = 84 bytes.
IDirect3DDevice9::TextureTally IDirect3DDevice9::LiveTextures() const {
  TextureTally tally;
  for (IDirect3DResource9* resource : resources_) {
    const auto* texture = dynamic_cast<const IDirect3DTexture9*>(resource);
    if (!texture || std::any_of(backBuffers_.begin(), backBuffers_.end(),
                                [&](const BackBuffer& b) { return b.texture == texture; })) {
      continue;
    }
    ++tally.textures;
    if (texture->Usage() & D3DUSAGE_RENDERTARGET) ++tally.renderTargets;
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
      tally.bytes +=
          size_t{texture->Width(level)} * texture->Height(level) * texture->Format().bytesPerPixel;
    }
  }
  return tally;
}

HRESULT IDirect3DDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, void*) {
  if (!buffer || length == 0) return D3DERR_INVALIDCALL;
  context_->MakeCurrent();
  *buffer = new IDirect3DVertexBuffer9(this, length, usage, fvf, pool);
  return S_OK;
}

HRESULT IDirect3DDevice9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer9** buffer, void*) {
  // Two index formats are let through. DrawIndexedPrimitive depends on it, as it takes whatever is
  // not INDEX32 to be two bytes wide.
  if (!buffer || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
  context_->MakeCurrent();
  *buffer = new IDirect3DIndexBuffer9(this, length, usage, format, pool);
  return S_OK;
}

// The storage is 24 bits of depth with 8 of stencil whatever format is asked for; the format is
// only passed on to the surface. FramebufferFor attaches the renderbuffer as depth and stencil at
// once, which needs a storage that has both. The multisample arguments are ignored.
HRESULT IDirect3DDevice9::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE,
                                                    DWORD, BOOL, IDirect3DSurface9** surface, void*) {
  if (!surface || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  context_->MakeCurrent();
  auto* result = new IDirect3DSurface9(this, IDirect3DSurface9::Kind::DepthStencil, D3DPOOL_DEFAULT, width,
                                       height, format);
  glGenRenderbuffers(1, &result->renderbuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, result->renderbuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
  *surface = result;
  return S_OK;
}

HRESULT IDirect3DDevice9::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                      IDirect3DSurface9** surface, void*) {
  const auto pixel = gd::PixelFormatFor(format);
  if (!surface || !pixel || width == 0 || height == 0 || width > 16384 || height > 16384) {
    return D3DERR_INVALIDCALL;
  }
  auto* result = new IDirect3DSurface9(this, IDirect3DSurface9::Kind::Offscreen, pool, width, height, format);
  // The surface lives in ordinary memory with rows packed tightly and filled with zeros. At 100 by
  // 50 with 4 bytes per pixel the pitch is 400 and the whole takes 20000 bytes.
  // GetRenderTargetData fills it by this pitch.
  result->pitch_ = static_cast<size_t>(width) * pixel->bytesPerPixel;
  result->memory_.assign(result->pitch_ * height, 0);
  *surface = result;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Render targets

GLuint IDirect3DDevice9::FramebufferFor(IDirect3DSurface9* color, IDirect3DSurface9* depth) {
  // Framebuffers are kept for each pair of texture and renderbuffer, with 0 standing for a missing
  // one. A pair already known is returned without binding anything, while a new one is left bound
  // and noted in applied_. A caller must therefore not assume that its earlier binding survived
  // the call.
  const GLuint texture = color && color->Texture() ? color->Texture()->GlName() : 0;
  const GLuint renderbuffer = depth ? depth->Renderbuffer() : 0;
  const auto key = std::make_pair(texture, renderbuffer);
  auto found = framebuffers_.find(key);
  if (found != framebuffers_.end()) return found->second;
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  if (texture) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture,
                           static_cast<GLint>(color->Level()));
  }
  if (renderbuffer) {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
  }
  applied_.framebuffer = framebuffer;
  framebuffers_.emplace(key, framebuffer);
  return framebuffer;
}

// Removes the cached framebuffers that use a GL object about to go. GL can hand out a deleted name
// again, and a stale entry would then pass for one belonging to the new object.
void IDirect3DDevice9::ForgetFramebuffersOf(GLuint texture, GLuint renderbuffer) {
  for (auto it = framebuffers_.begin(); it != framebuffers_.end();) {
    // A zero argument stands for nothing and must match nothing. Without the tests a renderbuffer
    // of 0 would fit every framebuffer that has no depth, and all of those would be deleted.
    if ((texture && it->first.first == texture) || (renderbuffer && it->first.second == renderbuffer)) {
      if (applied_.framebuffer == it->second) applied_.framebuffer = ~0u;
      glDeleteFramebuffers(1, &it->second);
      it = framebuffers_.erase(it);
    } else {
      ++it;
    }
  }
}

// Brings the framebuffer, clip origin, viewport and scissor box in line with state_, sending only
// what differs. Depth is attached only on request. A postponed depth clear is carried out once the
// framebuffer that holds it is bound, and so before anything is drawn with it; on the window,
// which is framebuffer 0, it goes on waiting.
void IDirect3DDevice9::BindTargets(bool withDepth) {
  const GLuint framebuffer = onWindow_ ? 0 : FramebufferFor(renderTarget_, withDepth ? depthStencil_ : nullptr);
  if (applied_.framebuffer != framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    applied_.framebuffer = framebuffer;
  }
  if (withDepth && framebuffer != 0 && depthStencil_ && depthStencil_->pendingClear_.mask) ApplyPendingDepthClear();
  // The window shows its rows bottom to top: drawn with a lower-left origin,
  // the picture stands as it does in a render target.
  const GLenum origin = onWindow_ ? GL_LOWER_LEFT : GL_UPPER_LEFT;
  if (origin != applied_.clipOrigin) {
    glClipControl(origin, GL_ZERO_TO_ONE);
    applied_.clipOrigin = origin;
  }
  const D3DVIEWPORT9& v = state_.viewport;
  const D3DVIEWPORT9& a = applied_.viewport;
  if (v.X != a.X || v.Y != a.Y || v.Width != a.Width || v.Height != a.Height || v.MinZ != a.MinZ ||
      v.MaxZ != a.MaxZ) {
    glViewport(static_cast<GLint>(v.X), static_cast<GLint>(v.Y), static_cast<GLsizei>(v.Width),
               static_cast<GLsizei>(v.Height));
    glDepthRange(v.MinZ, v.MaxZ);
    applied_.viewport = v;
  }
  // Drawing stays inside the viewport, and inside the scissor rectangle
  // while the scissor test is on.
  auto x0 = static_cast<LONG>(v.X), y0 = static_cast<LONG>(v.Y);
  auto x1 = x0 + static_cast<LONG>(v.Width), y1 = y0 + static_cast<LONG>(v.Height);
  if (state_.render[D3DRS_SCISSORTESTENABLE]) {
    const RECT& r = state_.scissor;
    // A viewport of 640 by 480 with a scissor rectangle from 600, 400 to 700, 500 leaves a box at
    // 600, 400 of 40 by 80.
    x0 = std::max(x0, r.left), y0 = std::max(y0, r.top), x1 = std::min(x1, r.right), y1 = std::min(y1, r.bottom);
  }
  // Rectangles that do not meet would give a negative size, which glScissor rejects while keeping
  // the old box. A size of zero shuts out all drawing instead.
  const std::array<GLint, 4> box{x0, y0, std::max<GLint>(x1 - x0, 0), std::max<GLint>(y1 - y0, 0)};
  if (box != applied_.scissor) {
    Scissor(box[0], box[1], box[2], box[3]);
    // Kept in Direct3D's rows, before Scissor turns them over, because Clipped reads this box back
    // and intersects it with the damage rectangles.
    applied_.scissor = box;
  }
}

// Carries out the clear that the device's Clear postponed. It needs the framebuffer with this
// depth surface to be bound, as BindTargets sees to. The scissor test would confine the clear to a
// part and a closed depth mask would stop it, so one is switched off and the other opened; the
// next draw sets its own mask again.
void IDirect3DDevice9::ApplyPendingDepthClear() {
  auto& pending = depthStencil_->pendingClear_;
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  applied_.depthMask = -1;
  glClearDepth(pending.depth);
  glClearStencil(pending.stencil);
  glClear(pending.mask);
  glEnable(GL_SCISSOR_TEST);
  pending = {};
}

// Leads GL away from the old back buffer during a reset. Drawing goes to a throwaway target of one
// pixel, the copier forgets its source, and glFinish waits until the work already sent is done.
// Framebuffer binding and colour mask change without a note in applied_, so the caller has to
// forget the applied state afterwards.
void IDirect3DDevice9::LetGoOfDrawnTargets() {
  GLuint renderbuffer = 0, framebuffer = 0;
  glGenRenderbuffers(1, &renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT);
  if (copier_) {
    copier_->ForgetSource();
    // The copier may have bound a vertex array of its own, and the device expects this one to be
    // bound.
    glBindVertexArray(vertexArray_);
  }
  glFinish();
  glEnable(GL_SCISSOR_TEST);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteRenderbuffers(1, &renderbuffer);
  GD_GL_CHECK("let go of drawn targets");
}

// Fills the given levels of a texture with one colour, attaching them in turn to a temporary
// framebuffer. That framebuffer stays out of the cache. Scissor test and colour mask are opened so
// the whole of each level is written, and what was changed is marked unknown for the next draw.
void IDirect3DDevice9::ClearTextureLevels(GLuint texture, UINT levels, D3DCOLOR color) {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  float c[4];
  ColorToFloats(color, c);
  glClearColor(c[0], c[1], c[2], c[3]);
  for (UINT level = 0; level < levels; ++level) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, static_cast<GLint>(level));
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glEnable(GL_SCISSOR_TEST);
  glDeleteFramebuffers(1, &framebuffer);
  applied_.framebuffer = ~0u;
  applied_.colorMask = ~0u;
  GD_GL_CHECK("clear texture");
}

// True when the bound target's format carries no alpha, so that its stored alpha has to stay at 1.
// Clear then writes 1 there, and ApplyRenderStates shuts the alpha channel off. Drawing on the
// window does not count.
bool IDirect3DDevice9::TargetKeepsAlpha() const {
  return !onWindow_ && renderTarget_ && renderTarget_->Texture() && renderTarget_->Texture()->Format().opaqueAlpha;
}

// Takes only surfaces that belong to a texture made as a render target. Null is refused, so a
// colour target cannot be unbound this way.
HRESULT IDirect3DDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  if (index != 0 || !surface || !surface->Texture() || !(surface->Texture()->Usage() & D3DUSAGE_RENDERTARGET)) {
    return D3DERR_INVALIDCALL;
  }
  // This must come before the viewport is set below, since leaving the window puts the saved
  // viewport back and would overwrite the new one.
  LeaveWindow();
  Replace(renderTarget_, surface);
  // Setting a render target resets the viewport to cover it.
  state_.viewport = D3DVIEWPORT9{0, 0, surface->Width(), surface->Height(), 0.0f, 1.0f};
  ++stateVersion_;
  return S_OK;
}

HRESULT IDirect3DDevice9::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  if (index != 0) return D3DERR_INVALIDCALL;
  return HandOut(renderTarget_, surface);
}

// Null is allowed and means drawing without depth: ApplyRenderStates then keeps the depth test off
// even when the render state asks for it.
HRESULT IDirect3DDevice9::SetDepthStencilSurface(IDirect3DSurface9* surface) {
  if (surface && surface->SurfaceKind() != IDirect3DSurface9::Kind::DepthStencil) return D3DERR_INVALIDCALL;
  Replace(depthStencil_, surface);
  return S_OK;
}

HRESULT IDirect3DDevice9::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  if (!depthStencil_) {
    *surface = nullptr;
    return D3DERR_NOTAVAILABLE;
  }
  return HandOut(depthStencil_, surface);
}

// Reads a render target back into an offscreen surface of the same size and format; nothing is
// scaled or converted to fit. Rows need no turning over, because targets are drawn with an
// upper-left origin and so have their top row first.
HRESULT IDirect3DDevice9::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) {
  if (!renderTarget || !destination || !renderTarget->Texture() ||
      destination->SurfaceKind() != IDirect3DSurface9::Kind::Offscreen ||
      destination->Width() != renderTarget->Width() || destination->Height() != renderTarget->Height() ||
      destination->Format() != renderTarget->Format()) {
    return D3DERR_INVALIDCALL;
  }
  // The probe draws nothing: what it reads is from before the frame. A frame
  // that reads its own back buffer is drawn whole.
  if (damage_.pass == Damage::Pass::Probe && renderTarget->Texture() == backBufferTexture_) Selected().rerun = true;
  const auto& format = renderTarget->Texture()->Format();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, FramebufferFor(renderTarget, nullptr));
  // Rows lie wherever the surface's pitch puts them, so GL's default rounding of each row to 4
  // bytes is turned off. The row length counts pixels and not bytes: a pitch of 400 at 4 bytes per
  // pixel is 100.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(destination->Pitch() / format.bytesPerPixel));
  glReadPixels(0, 0, static_cast<GLsizei>(destination->Width()), static_cast<GLsizei>(destination->Height()),
               format.uploadFormat, format.uploadType, destination->Memory());
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // The read binding was changed behind BindTargets, and the lookup may have bound a new
  // framebuffer for drawing as well.
  applied_.framebuffer = ~0u;
  GD_GL_CHECK("read render target");
  return S_OK;
}

// Tells StretchRect whether to do its copy: true means copy now, false means the probe has
// recorded it and nothing is drawn. Outside the draw pass the destination gets a new content name,
// made from the source's name, the levels, both rectangles and the filter.
bool IDirect3DDevice9::RouteCopy(IDirect3DSurface9* source, const RECT& sourceRect, IDirect3DSurface9* destination,
                                 const RECT& destinationRect, D3DTEXTUREFILTERTYPE filter) {
  if (!damage_.tracking) return true;
  IDirect3DTexture9* into = destination->Texture();
  const bool intoBackBuffer = into == backBufferTexture_;
  // The probe named this frame's contents already. Hashing again here would change the names a
  // second time.
  if (damage_.pass == Damage::Pass::Draw) return true;
  // What the copy leaves: the source's content over what the target held
  // (nothing of it when the copy covers it all).
  const bool all = std::min(destinationRect.left, destinationRect.right) <= 0 &&
                   std::min(destinationRect.top, destinationRect.bottom) <= 0 &&
                   std::max(destinationRect.left, destinationRect.right) >= static_cast<LONG>(destination->Width()) &&
                   std::max(destinationRect.top, destinationRect.bottom) >= static_cast<LONG>(destination->Height());
  gd::SignatureHash h;
  if (!all) h.Value(into->contentId_);
  h.Value(source->Texture()->contentId_).Value(source->Level()).Value(destination->Level());
  h.Value(sourceRect).Value(destinationRect).Value(filter);
  into->contentId_ = h.Result();
  if (damage_.pass != Damage::Pass::Probe) {
    // A copy made outside a tracked frame changes the back buffer unseen, so the list of what it
    // shows no longer holds.
    if (intoBackBuffer) Selected().lastValid = false;
    return true;
  }
  // A frame that reads its own back buffer is drawn whole: what it reads
  // outside the damage would be the frame before's.
  Selected().rerun |= source->Texture() == backBufferTexture_;
  if (intoBackBuffer) {
    // Copies are not cut to the damage: a frame with one is drawn whole.
    Selected().whole = true;
    Selected().current.push_back(gd::DrawRecord{into->contentId_, RECT{0, 0, static_cast<LONG>(destination->Width()),
                                                                       static_cast<LONG>(destination->Height())}});
  }
  return false;
}

// Copies between textures, scaling where the sizes differ; a missing rectangle stands for the
// whole surface. Only POINT copies without smoothing, any other filter blends linearly.
HRESULT IDirect3DDevice9::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect,
                                      IDirect3DSurface9* destination, const RECT* destinationRect,
                                      D3DTEXTUREFILTERTYPE filter) {
  if (!source || !destination || !source->Texture() || !destination->Texture() ||
      !(destination->Texture()->Usage() & D3DUSAGE_RENDERTARGET)) {
    return D3DERR_INVALIDCALL;
  }
  const RECT s = sourceRect ? *sourceRect : RECT{0, 0, static_cast<LONG>(source->Width()), static_cast<LONG>(source->Height())};
  const RECT d = destinationRect ? *destinationRect
                                 : RECT{0, 0, static_cast<LONG>(destination->Width()), static_cast<LONG>(destination->Height())};
  if (!RouteCopy(source, s, destination, d, filter)) return S_OK;
  // Both are looked up before either is bound: making a new framebuffer binds
  // it for reading and drawing alike.
  const GLuint from = FramebufferFor(source, nullptr);
  const GLuint into = FramebufferFor(destination, nullptr);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, into);
  // A blit is confined by the scissor box too, and the box left by the last draw has nothing to do
  // with this copy.
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                    filter == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
  glEnable(GL_SCISSOR_TEST);
  // A copy brings the source's alpha along; a target without alpha gets its
  // 255 back over the copied rectangle.
  if (destination->Texture()->Format().opaqueAlpha && !source->Texture()->Format().opaqueAlpha) {
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    // A mirrored copy has its edges swapped, so the smaller edge and the absolute length are used.
    // glScissor is called directly because the destination is a texture even while onWindow_ is
    // set, and the Scissor method would then turn the rows over.
    glScissor(std::min(d.left, d.right), std::min(d.top, d.bottom), std::abs(d.right - d.left),
              std::abs(d.bottom - d.top));
    glClear(GL_COLOR_BUFFER_BIT);
    applied_.colorMask = ~0u;
    applied_.scissor = {-1, -1, -1, -1};
  }
  applied_.framebuffer = ~0u;
  applied_.viewport = D3DVIEWPORT9{~0u, ~0u, ~0u, ~0u, -1.0f, -1.0f};
  return S_OK;
}

// ---------------------------------------------------------------------------
// State

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // An unchanged value ends the call early, which spares the uniforms and the program lookup.
  // Otherwise the state decides how the change travels: by stateVersion_ to the uniforms, by
  // programDirty_ to a new program lookup, or, as with blending, simply by being compared with
  // applied_ at the next draw.
  if (state >= gd::kRenderStateCount) return D3DERR_INVALIDCALL;
  if (state_.render[state] == value) return S_OK;
  state_.render[state] = value;
  switch (state) {
    case D3DRS_TEXTUREFACTOR:
    case D3DRS_ALPHAREF:
    case D3DRS_AMBIENT:
      ++stateVersion_;  // these reach the shaders as uniforms
      break;
    case D3DRS_LIGHTING:
    case D3DRS_SPECULARENABLE:
    case D3DRS_SHADEMODE:
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
    case D3DRS_LOCALVIEWER:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
      programDirty_ = true;  // these choose the generated program
      break;
    default:
      break;  // applied to GL state at the next draw
  }
  return S_OK;
}

HRESULT IDirect3DDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const {
  if (state >= gd::kRenderStateCount || !value) return D3DERR_INVALIDCALL;
  *value = state_.render[state];
  return S_OK;
}

HRESULT IDirect3DDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= kStageCount || type >= gd::kStageStateCount) return D3DERR_INVALIDCALL;
  if (state_.stage[stage][type] == value) return S_OK;
  state_.stage[stage][type] = value;
  // The bump matrix, scale and offset are numbers a shader reads, so a new upload is enough. The
  // other stage states are taken to shape the generated program and cause a new lookup.
  const bool bump = (type >= D3DTSS_BUMPENVMAT00 && type <= D3DTSS_BUMPENVMAT11) ||
                    type == D3DTSS_BUMPENVLSCALE || type == D3DTSS_BUMPENVLOFFSET;
  if (bump) {
    ++stateVersion_;
  } else {
    programDirty_ = true;
  }
  return S_OK;
}

HRESULT IDirect3DDevice9::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const {
  if (stage >= kStageCount || type >= gd::kStageStateCount || !value) return D3DERR_INVALIDCALL;
  *value = state_.stage[stage][type];
  return S_OK;
}

HRESULT IDirect3DDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (sampler >= kStageCount || type >= gd::kSamplerStateCount) return D3DERR_INVALIDCALL;
  // No flag is raised here, as ApplySamplers compares these values with the sampler objects at the
  // next draw.
  state_.sampler[sampler][type] = value;
  return S_OK;
}

HRESULT IDirect3DDevice9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const {
  if (sampler >= kStageCount || type >= gd::kSamplerStateCount || !value) return D3DERR_INVALIDCALL;
  *value = state_.sampler[sampler][type];
  return S_OK;
}

// Stores a matrix for the next uniform upload. Matrices above D3DTS_WORLD are accepted without
// being kept, and GetTransform refuses to return them.
HRESULT IDirect3DDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  if (state == D3DTS_WORLD) {
    state_.world = *matrix;
  } else if (state == D3DTS_VIEW) {
    state_.view = *matrix;
  } else if (state == D3DTS_PROJECTION) {
    state_.projection = *matrix;
  } else if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + kStageCount) {
    state_.textureMatrix[state - D3DTS_TEXTURE0] = *matrix;
  } else if (state > D3DTS_WORLD) {
    return S_OK;  // further world matrices serve vertex blending, which is not used
  } else {
    return D3DERR_INVALIDCALL;
  }
  ++stateVersion_;
  return S_OK;
}

HRESULT IDirect3DDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const {
  if (!matrix) return D3DERR_INVALIDCALL;
  if (state == D3DTS_WORLD) {
    *matrix = state_.world;
  } else if (state == D3DTS_VIEW) {
    *matrix = state_.view;
  } else if (state == D3DTS_PROJECTION) {
    *matrix = state_.projection;
  } else if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + kStageCount) {
    *matrix = state_.textureMatrix[state - D3DTS_TEXTURE0];
  } else {
    return D3DERR_INVALIDCALL;
  }
  return S_OK;
}

HRESULT IDirect3DDevice9::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport || viewport->Width == 0 || viewport->Height == 0) return D3DERR_INVALIDCALL;
  // This applies to wherever drawing goes at present. Set while on the window, it is lost again
  // when LeaveWindow restores the back buffer's viewport.
  state_.viewport = *viewport;
  ++stateVersion_;
  return S_OK;
}

HRESULT IDirect3DDevice9::SetScissorRect(const RECT* rect) {
  if (!rect) return D3DERR_INVALIDCALL;
  // Neither flag is needed: BindTargets reads the rectangle anew for each draw, and only while the
  // scissor test state is on.
  state_.scissor = *rect;
  return S_OK;
}

HRESULT IDirect3DDevice9::GetScissorRect(RECT* rect) const {
  if (!rect) return D3DERR_INVALIDCALL;
  *rect = state_.scissor;
  return S_OK;
}

HRESULT IDirect3DDevice9::GetViewport(D3DVIEWPORT9* viewport) const {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = state_.viewport;
  return S_OK;
}

HRESULT IDirect3DDevice9::SetMaterial(const D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  state_.material = *material;
  ++stateVersion_;
  return S_OK;
}

HRESULT IDirect3DDevice9::GetMaterial(D3DMATERIAL9* material) const {
  if (!material) return D3DERR_INVALIDCALL;
  *material = state_.material;
  return S_OK;
}

HRESULT IDirect3DDevice9::SetLight(DWORD index, const D3DLIGHT9* light) {
  if (!light || index >= gd::kLightCount) return D3DERR_INVALIDCALL;
  state_.lights[index].light = *light;
  ++stateVersion_;
  programDirty_ = true;  // the light's type decides whether it is lit
  return S_OK;
}

HRESULT IDirect3DDevice9::GetLight(DWORD index, D3DLIGHT9* light) const {
  if (!light || index >= gd::kLightCount) return D3DERR_INVALIDCALL;
  *light = state_.lights[index].light;
  return S_OK;
}

HRESULT IDirect3DDevice9::LightEnable(DWORD index, BOOL enable) {
  if (index >= gd::kLightCount) return D3DERR_INVALIDCALL;
  // The values of all lights are uploaded together whether or not they are enabled, so switching
  // one on changes the choice of program but not the uniforms.
  state_.lights[index].enabled = enable != FALSE;
  programDirty_ = true;
  return S_OK;
}

HRESULT IDirect3DDevice9::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  if (stage >= kStageCount) return D3DERR_INVALIDCALL;
  // The program key is told only whether a stage has a texture. Exchanging one texture for another
  // keeps the program, while setting the first one or removing it makes a new lookup necessary.
  if ((textures_[stage] == nullptr) != (texture == nullptr)) programDirty_ = true;
  Replace(textures_[stage], texture);
  return S_OK;
}

HRESULT IDirect3DDevice9::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
  if (stage >= kStageCount) return D3DERR_INVALIDCALL;
  return HandOut(textures_[stage], texture);
}

HRESULT IDirect3DDevice9::SetFVF(DWORD fvf) {
  // The vertex format takes part in choosing the program. PrepareDraw compares it as well and then
  // describes the vertex attributes anew.
  if (state_.fvf != fvf) programDirty_ = true;
  state_.fvf = fvf;
  return S_OK;
}

HRESULT IDirect3DDevice9::GetFVF(DWORD* fvf) const {
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = state_.fvf;
  return S_OK;
}

HRESULT IDirect3DDevice9::SetVertexShader(IDirect3DVertexShader9* shader) {
  // Drawing here uses generated programs, so a shader object is refused. Null, which asks for the
  // fixed functions, is already the case and succeeds; SetPixelShader does the same.
  return shader ? D3DERR_INVALIDCALL : S_OK;
}

HRESULT IDirect3DDevice9::SetPixelShader(IDirect3DPixelShader9* shader) {
  return shader ? D3DERR_INVALIDCALL : S_OK;
}

HRESULT IDirect3DDevice9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  // One stream is supported. Offset and stride are stored unchecked and measured against the
  // buffer's size when something is drawn; a null buffer makes later draws return without effect.
  if (stream != 0) return D3DERR_INVALIDCALL;
  Replace(stream_, buffer);
  streamOffset_ = offset;
  streamStride_ = stride;
  return S_OK;
}

HRESULT IDirect3DDevice9::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                          UINT* stride) {
  if (stream != 0 || !offset || !stride) return D3DERR_INVALIDCALL;
  *offset = streamOffset_;
  *stride = streamStride_;
  return HandOut(stream_, buffer);
}

HRESULT IDirect3DDevice9::SetIndices(IDirect3DIndexBuffer9* buffer) {
  Replace(indices_, buffer);
  return S_OK;
}

HRESULT IDirect3DDevice9::GetIndices(IDirect3DIndexBuffer9** buffer) { return HandOut(indices_, buffer); }

// ---------------------------------------------------------------------------
// Drawing

void IDirect3DDevice9::ApplyRenderStates() {
  // Translates the stored render states, comparing each with applied_ so that GL hears only of
  // differences. Code elsewhere that changes one of these settings directly must spoil the
  // matching field, or this will take the old setting to be still in force.
  const auto& r = state_.render;
  auto toggle = [](GLenum cap, int want, int& have) {
    if (want == have) return;
    want ? glEnable(cap) : glDisable(cap);
    have = want;
  };
  // Depth testing also needs a depth surface. GL writes depth only while the test is enabled, so
  // this governs writing too, and WritesDepth follows the same rule.
  toggle(GL_DEPTH_TEST, r[D3DRS_ZENABLE] != D3DZB_FALSE && depthStencil_ ? 1 : 0, applied_.depthTest);
  const int depthMask = r[D3DRS_ZWRITEENABLE] ? 1 : 0;
  if (depthMask != applied_.depthMask) {
    glDepthMask(depthMask ? GL_TRUE : GL_FALSE);
    applied_.depthMask = depthMask;
  }
  const GLenum depthFunc = CompareFunction(r[D3DRS_ZFUNC]);
  if (depthFunc != applied_.depthFunc) {
    glDepthFunc(depthFunc);
    applied_.depthFunc = depthFunc;
  }
  toggle(GL_BLEND, r[D3DRS_ALPHABLENDENABLE] ? 1 : 0, applied_.blend);
  const GLenum source = BlendFactor(r[D3DRS_SRCBLEND]), destination = BlendFactor(r[D3DRS_DESTBLEND]);
  if (source != applied_.blendSource || destination != applied_.blendDestination) {
    glBlendFunc(source, destination);
    applied_.blendSource = source;
    applied_.blendDestination = destination;
  }
  const GLenum equation = BlendEquation(r[D3DRS_BLENDOP]);
  if (equation != applied_.blendEquation) {
    glBlendEquation(equation);
    applied_.blendEquation = equation;
  }
  // Windings are named as seen on screen with y downwards; the upper-left
  // clip origin keeps GL's counter-clockwise the same as the screen's.
  const DWORD cull = r[D3DRS_CULLMODE];
  toggle(GL_CULL_FACE, cull == D3DCULL_NONE ? 0 : 1, applied_.cull);
  if (cull != D3DCULL_NONE) {
    // Culling is done by calling the wanted side the front and always dropping the back.
    // D3DCULL_CCW makes clockwise triangles the front, so the counter-clockwise ones disappear.
    const GLenum front = cull == D3DCULL_CCW ? GL_CW : GL_CCW;
    if (front != applied_.cullFace) {
      glFrontFace(front);
      glCullFace(GL_BACK);
      applied_.cullFace = front;
    }
  }
  // The bits are red 1, green 2, blue 4 and alpha 8. On a target without alpha a full mask of 0xF
  // becomes 0x7, which keeps the stored alpha at the 1 that Clear put there.
  const DWORD colorMask = r[D3DRS_COLORWRITEENABLE] & (TargetKeepsAlpha() ? 0x7 : 0xF);
  if (colorMask != applied_.colorMask) {
    glColorMask(colorMask & 1 ? GL_TRUE : GL_FALSE, colorMask & 2 ? GL_TRUE : GL_FALSE,
                colorMask & 4 ? GL_TRUE : GL_FALSE, colorMask & 8 ? GL_TRUE : GL_FALSE);
    applied_.colorMask = colorMask;
  }
  const GLenum polygonMode = r[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                             : r[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                      : GL_FILL;
  if (polygonMode != applied_.polygonMode) {
    glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    applied_.polygonMode = polygonMode;
  }
  toggle(GL_DITHER, r[D3DRS_DITHERENABLE] ? 1 : 0, applied_.dither);
}

void IDirect3DDevice9::ApplySamplers() {
  for (int i = 0; i < kStageCount; ++i) {
    const auto unit = static_cast<size_t>(i);
    // The cast is unchecked: a texture bound to a stage has to be an IDirect3DTexture9, and it is
    // bound as a GL 2D texture.
    auto* texture = static_cast<IDirect3DTexture9*>(textures_[unit]);
    const GLuint name = texture ? texture->GlName() : 0;
    if (name != applied_.texture[unit]) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
      glBindTexture(GL_TEXTURE_2D, name);
      applied_.texture[unit] = name;
    }
    // An empty stage keeps its sampler as it was. The remembered values are left alone too, so
    // changes made meanwhile are still noticed once a texture is bound.
    if (!texture) continue;
    const auto& want = state_.sampler[unit];
    auto& have = applied_.sampler[unit];
    const GLuint sampler = samplers_[unit];
    if (want[D3DSAMP_ADDRESSU] != have[D3DSAMP_ADDRESSU]) {
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(want[D3DSAMP_ADDRESSU]));
    }
    if (want[D3DSAMP_ADDRESSV] != have[D3DSAMP_ADDRESSV]) {
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(want[D3DSAMP_ADDRESSV]));
    }
    if (want[D3DSAMP_MAGFILTER] != have[D3DSAMP_MAGFILTER]) {
      glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                          want[D3DSAMP_MAGFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    }
    // GL has one parameter for both filters, so a change in either sends the pair.
    if (want[D3DSAMP_MINFILTER] != have[D3DSAMP_MINFILTER] || want[D3DSAMP_MIPFILTER] != have[D3DSAMP_MIPFILTER]) {
      glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, MinFilter(want[D3DSAMP_MINFILTER], want[D3DSAMP_MIPFILTER]));
    }
    if (want[D3DSAMP_BORDERCOLOR] != have[D3DSAMP_BORDERCOLOR]) {
      float c[4];
      ColorToFloats(want[D3DSAMP_BORDERCOLOR], c);
      glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, c);
    }
    have = want;
  }
}

// Sends the state to the program now in use, so UseProgram must have run before it. Uniforms
// belong to each program separately, hence the version kept with the program: after program A took
// version 7, program B still holds an older number and gets its own upload when it is next used.
void IDirect3DDevice9::UploadFixedFunctionUniforms(gd::FixedFunctionProgram& p) {
  if (p.uploadedVersion == stateVersion_) return;
  p.uploadedVersion = stateVersion_;
  D3DXMATRIX worldView;
  D3DXMatrixMultiply(&worldView, reinterpret_cast<const D3DXMATRIX*>(&state_.world),
                     reinterpret_cast<const D3DXMATRIX*>(&state_.view));
  // Row-vector matrices upload as they are: GLSL reads them transposed, so
  // M * v in the shader is v × M.
  glUniformMatrix4fv(p.worldView, 1, GL_FALSE, &worldView.m[0][0]);
  glUniformMatrix4fv(p.projection, 1, GL_FALSE, &state_.projection.m[0][0]);
  // A negative location means the program has no such uniform, and the work of preparing it is
  // skipped.
  if (p.normalMatrix >= 0) {
    D3DXMATRIX inverse;
    // A world-view matrix that cannot be inverted, such as one with a scale of zero, leaves the
    // normals unturned instead of filling them with meaningless numbers.
    if (!D3DXMatrixInverse(&inverse, nullptr, &worldView)) D3DXMatrixIdentity(&inverse);
    float normal[9];  // the inverse's transpose, row-major
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) normal[row * 3 + column] = inverse.m[column][row];
    }
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, normal);
  }
  const D3DVIEWPORT9& v = state_.viewport;
  glUniform4f(p.viewport, static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Width),
              static_cast<float>(v.Height));
  for (size_t i = 0; i < kStageCount; ++i) {
    if (p.textureMatrix[i] >= 0) glUniformMatrix4fv(p.textureMatrix[i], 1, GL_FALSE, &state_.textureMatrix[i].m[0][0]);
    const auto& t = state_.stage[i];
    if (p.bumpMatrix[i] >= 0) {
      const float bump[4] = {FloatBits(t[D3DTSS_BUMPENVMAT00]), FloatBits(t[D3DTSS_BUMPENVMAT01]),
                             FloatBits(t[D3DTSS_BUMPENVMAT10]), FloatBits(t[D3DTSS_BUMPENVMAT11])};
      glUniformMatrix2fv(p.bumpMatrix[i], 1, GL_FALSE, bump);
    }
    if (p.bumpLuminance[i] >= 0) {
      glUniform2f(p.bumpLuminance[i], FloatBits(t[D3DTSS_BUMPENVLSCALE]), FloatBits(t[D3DTSS_BUMPENVLOFFSET]));
    }
  }
  float color[4];
  ColorToFloats(state_.render[D3DRS_TEXTUREFACTOR], color);
  glUniform4fv(p.textureFactor, 1, color);
  // The reference is compared as a fraction, and only its low byte counts: 128 becomes about
  // 0.502.
  if (p.alphaReference >= 0) {
    glUniform1f(p.alphaReference, static_cast<float>(state_.render[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
  }
  // The presence of the ambient uniform stands for a program that lights its vertices. The
  // material and light values are sent only then, without testing their locations one by one.
  if (p.ambient >= 0) {
    ColorToFloats(state_.render[D3DRS_AMBIENT], color);
    glUniform4fv(p.ambient, 1, color);
    const D3DMATERIAL9& m = state_.material;
    glUniform4fv(p.materialDiffuse, 1, &m.Diffuse.r);
    glUniform4fv(p.materialAmbient, 1, &m.Ambient.r);
    glUniform4fv(p.materialSpecular, 1, &m.Specular.r);
    glUniform4fv(p.materialEmissive, 1, &m.Emissive.r);
    glUniform1f(p.materialPower, m.Power);
    float diffuse[gd::kLightCount * 4], specular[gd::kLightCount * 4], ambient[gd::kLightCount * 4];
    float direction[gd::kLightCount * 3];
    for (size_t i = 0; i < gd::kLightCount; ++i) {
      const D3DLIGHT9& l = state_.lights[i].light;
      // Sixteen bytes are the four floats of one colour. They are packed one light after another,
      // as a single call uploads the whole array.
      std::memcpy(diffuse + 4 * i, &l.Diffuse, 16);
      std::memcpy(specular + 4 * i, &l.Specular, 16);
      std::memcpy(ambient + 4 * i, &l.Ambient, 16);
      // Directions are lit in camera space.
      D3DXVECTOR3 d(l.Direction.x, l.Direction.y, l.Direction.z);
      D3DXVec3TransformNormal(&d, &d, reinterpret_cast<const D3DXMATRIX*>(&state_.view));
      // Normalised after the turn into camera space, because a view matrix that scales would
      // change the length.
      D3DXVec3Normalize(&d, &d);
      direction[3 * i] = d.x, direction[3 * i + 1] = d.y, direction[3 * i + 2] = d.z;
    }
    glUniform4fv(p.lightDiffuse, gd::kLightCount, diffuse);
    glUniform4fv(p.lightSpecular, gd::kLightCount, specular);
    glUniform4fv(p.lightAmbient, gd::kLightCount, ambient);
    glUniform3fv(p.lightDirection, gd::kLightCount, direction);
  }
}

void IDirect3DDevice9::UseProgram(GLuint program) {
  if (program != applied_.program) {
    glUseProgram(program);
    applied_.program = program;
  }
}

// Brings all GL state in line for a draw from the given buffer. False means there is nothing to
// draw, whether from a lost device, a missing buffer, a zero stride, a missing texture or no
// program; the draw methods then return S_OK.
bool IDirect3DDevice9::PrepareDraw(GLuint buffer, size_t offset, UINT stride) {
  if (lost_ || !buffer || stride == 0) return false;
  std::array<bool, kStageCount> textured{};
  for (size_t i = 0; i < kStageCount; ++i) textured[i] = textures_[i] != nullptr;

  if (!effectProgram_) {
    const auto& t0 = state_.stage[0];
    const DWORD op = t0[D3DTSS_COLOROP];
    const bool bump = op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE;
    // Finds out whether stage 0 takes its colour from a texture. An argument counts only when the
    // operation uses it: with SELECTARG2 a texture in the first argument is ignored, whereas
    // MODULATE with a texture and the diffuse colour does read it. A draw with an effect program
    // skips this test.
    const bool readsTexture =
        op != D3DTOP_DISABLE && !bump &&
        ((op != D3DTOP_SELECTARG2 && (t0[D3DTSS_COLORARG1] & D3DTA_SELECTMASK) == D3DTA_TEXTURE) ||
         (op != D3DTOP_SELECTARG1 && (t0[D3DTSS_COLORARG2] & D3DTA_SELECTMASK) == D3DTA_TEXTURE));
    if (readsTexture && !textured[0]) return false;  // the picture is missing: draw nothing
  }
  // Targets come before render states: a postponed depth clear carried out here opens the depth
  // mask, and ApplyRenderStates then sets the one this draw wants.
  BindTargets(state_.render[D3DRS_ZENABLE] != D3DZB_FALSE);
  ApplyRenderStates();
  if (effectProgram_) {
    UseProgram(effectProgram_);
  } else {
    if (programDirty_) {
      // Looked up only when something that shapes the program has changed, and the result is kept
      // in program_ for the draws that follow.
      program_ = programs_.Get(gd::MakeFixedFunctionKey(state_, textured));
      programDirty_ = false;
    }
    if (!program_) return false;
    UseProgram(program_->program);
    UploadFixedFunctionUniforms(*program_);
  }
  ApplySamplers();

  // The vertex array remembers the attribute layout, so it is described again only when buffer,
  // offset, stride or format differ. The start vertex is not part of the offset, which lets many
  // draws from one buffer share a single description.
  if (buffer != applied_.arrayBuffer || offset != applied_.vertexOffset || stride != applied_.stride ||
      state_.fvf != applied_.fvf) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const gd::VertexLayout l = gd::LayoutOf(state_.fvf);
    auto attribute = [&](GLuint location, GLint size, GLenum type, GLboolean normalised, UINT at) {
      glEnableVertexAttribArray(location);
      // GL ties an attribute to the array buffer bound at the time of this call, so the buffer is
      // bound before any attribute is described.
      glVertexAttribPointer(location, size, type, normalised, static_cast<GLsizei>(stride), At(offset + at));
    };
    attribute(gd::kAttribPosition, static_cast<GLint>(l.positionSize), GL_FLOAT, GL_FALSE, 0);
    if (l.normal != gd::VertexLayout::kAbsent) {
      attribute(gd::kAttribNormal, 3, GL_FLOAT, GL_FALSE, l.normal);
    } else {
      glDisableVertexAttribArray(gd::kAttribNormal);
      // An attribute missing from the vertices reads one constant value instead. The normal
      // becomes zero, the diffuse colour opaque white, so that multiplying by it changes nothing,
      // and the specular colour zero, so that adding it changes nothing.
      glVertexAttrib3f(gd::kAttribNormal, 0.0f, 0.0f, 0.0f);
    }
    // Colours are bytes B, G, R, A: GL's BGRA size reads them into r, g, b, a.
    if (l.diffuse != gd::VertexLayout::kAbsent) {
      attribute(gd::kAttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, l.diffuse);
    } else {
      glDisableVertexAttribArray(gd::kAttribDiffuse);
      glVertexAttrib4f(gd::kAttribDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (l.specular != gd::VertexLayout::kAbsent) {
      attribute(gd::kAttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, l.specular);
    } else {
      glDisableVertexAttribArray(gd::kAttribSpecular);
      glVertexAttrib4f(gd::kAttribSpecular, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    for (UINT i = 0; i < gd::kMaxTexCoords; ++i) {
      if (i < l.texCoordCount) {
        attribute(gd::kAttribTexCoord0 + i, static_cast<GLint>(l.texCoordSize[i]), GL_FLOAT, GL_FALSE, l.texCoord[i]);
      } else {
        glDisableVertexAttribArray(gd::kAttribTexCoord0 + i);
      }
    }
    applied_.arrayBuffer = buffer;
    applied_.vertexOffset = offset;
    applied_.stride = stride;
    applied_.fvf = state_.fvf;
  }
  GD_GL_CHECK("prepare draw");
  return true;
}

// Decides what becomes of one piece of drawing: done whole, cut to the damage rectangles, or
// skipped. Bounds and signature come as callables because working them out means going through the
// vertices, and without tracking neither is called. The probe pass records and always skips; the
// draw pass cuts or skips using what was planned from those records.
template <class Bounds, class Signature>
IDirect3DDevice9::Route IDirect3DDevice9::RouteDrawing(Bounds&& bounds, Signature&& signature, bool writesDepth) {
  if (!damage_.tracking) return Route::Draw;
  const Target target = CurrentTarget();
  switch (damage_.pass) {
    case Damage::Pass::None:
      // Drawing outside a tracked frame: the back buffer no longer shows
      // the last frame's list, and targets take their new content names.
      if (target == Target::BackBuffer) Selected().lastValid = false;
      if (target != Target::Window) NoteDrawnInto(signature(), writesDepth);
      return Route::Draw;
    case Damage::Pass::Probe: {
      // A frame that reads the back buffer while drawing it cannot be drawn
      // in pieces: what it reads would be the last frame's.
      for (const IDirect3DBaseTexture9* texture : textures_) Selected().rerun |= texture == backBufferTexture_;
      if (target == Target::Window) {
        damage_.currentWindow.push_back(gd::DrawRecord{signature(), bounds()});
        return Route::Skip;
      }
      const uint64_t drawn = signature();
      NoteDrawnInto(drawn, writesDepth);
      if (target == Target::BackBuffer) Selected().current.push_back(gd::DrawRecord{drawn, bounds()});
      return Route::Skip;
    }
    case Damage::Pass::Draw: {
      // On the window only where the copy to it wrote: elsewhere it keeps
      // what this drawing left there before.
      const bool cut = target == Target::Window
                           ? !damage_.windowCopied.empty()
                           : target == Target::BackBuffer && !Selected().rerun && !Selected().whole;
      // Drawing into other render targets is not cut, nor is a back buffer that has to be drawn
      // whole.
      if (!cut) return Route::Draw;
      // Kept for Clipped, which leaves out the damage rectangles this draw does not reach.
      damage_.drawBounds = bounds();
      for (const RECT& r : ClipRects()) {
        if (!gd::IsEmptyRect(gd::Intersection(damage_.drawBounds, r))) return Route::Clip;
      }
      // The draw touches no damage rectangle, so the pixels it would cover still hold the same
      // picture from before.
      return Route::Skip;
    }
  }
  return Route::Draw;
}

// Repeats a draw once for each damage rectangle it reaches, with the scissor box narrowed to it.
// PrepareDraw must have run first, as the box it set is the outer limit. With a box of 640 by 480,
// a damage rectangle from 500, 400 to 700, 500 is cut to end at 640, 480. The rectangles must not
// overlap, or a blended draw would be blended twice where they do.
template <class Draw>
void IDirect3DDevice9::Clipped(Draw&& draw) {
  // Only the rectangles the draw can reach: each is another draw call.
  const auto& box = applied_.scissor;  // as BindTargets set it
  const RECT boxRect =
      gd::Intersection(RECT{box[0], box[1], box[0] + box[2], box[1] + box[3]}, damage_.drawBounds);
  for (const RECT& r : ClipRects()) {
    const RECT c = gd::Intersection(boxRect, r);
    if (gd::IsEmptyRect(c)) continue;
    Scissor(c.left, c.top, c.right - c.left, c.bottom - c.top);
    draw();
  }
  // The loop leaves a narrowed box in GL, so the next draw has to set its own again.
  applied_.scissor = {-1, -1, -1, -1};
}

// Tells damage tracking whether a draw changes the depth surface's content: a surface must be
// bound, the test on and writing allowed.
bool IDirect3DDevice9::WritesDepth() const {
  const auto& r = state_.render;
  return depthStencil_ && r[D3DRS_ZENABLE] != D3DZB_FALSE && r[D3DRS_ZWRITEENABLE];
}

HRESULT IDirect3DDevice9::DrawArrays(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  glDrawArrays(PrimitiveMode(type), static_cast<GLint>(startVertex),
               static_cast<GLsizei>(VertexCount(type, primitiveCount)));
  GD_GL_CHECK("draw");
  return S_OK;
}

// Draws from the bound vertex buffer. No primitives or no buffer is a quiet success, while a range
// past the end of the buffer is an error.
HRESULT IDirect3DDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  if (primitiveCount == 0) return S_OK;
  if (!stream_) return S_OK;
  D3DVERTEXBUFFER_DESC desc;
  stream_->GetDesc(&desc);
  const UINT vertexCount = VertexCount(type, primitiveCount);
  // Worked out in 64 bits so that large arguments cannot wrap round and pass the test. Two listed
  // triangles from vertex 4 with stride 24 end at (4 + 6) * 24 = 240 bytes past the stream offset.
  const uint64_t end = streamOffset_ + (uint64_t{startVertex} + vertexCount) * streamStride_;
  if (end > desc.Size) return D3DERR_INVALIDCALL;
  // Bounds and signature are worked out from the buffer's contents in memory, so nothing has to be
  // read back from GL.
  const uint8_t* vertices = stream_->Contents() + streamOffset_ + size_t{startVertex} * streamStride_;
  const Route route = RouteDrawing([&] { return VertexBounds(type, vertices, vertexCount, streamStride_); },
                                   [&] {
                                     return DrawSignature(type, vertices, size_t{vertexCount} * streamStride_, nullptr,
                                                          0, gd::SignatureHash().Value(streamStride_).Result());
                                   },
                                   WritesDepth());
  // A skipped draw returns before PrepareDraw, so the probe pass changes no GL state here.
  if (route == Route::Skip) return S_OK;
  if (!PrepareDraw(stream_->GlName(), streamOffset_, streamStride_)) return S_OK;
  if (route == Route::Clip) {
    Clipped([&] { DrawArrays(type, startVertex, primitiveCount); });
    return S_OK;
  }
  return DrawArrays(type, startVertex, primitiveCount);
}

// Draws indexed vertices from the bound buffers. The index range is checked first, then the vertex
// range the caller declares. Routing goes by the vertices the indices really name, taken from the
// index buffer's summary of this range.
HRESULT IDirect3DDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                               UINT vertexCount, UINT startIndex, UINT primitiveCount) {
  if (primitiveCount == 0) return S_OK;
  if (!stream_ || !indices_) return S_OK;
  D3DINDEXBUFFER_DESC indexDesc;
  indices_->GetDesc(&indexDesc);
  const UINT indexSize = indices_->Format() == D3DFMT_INDEX32 ? 4 : 2;
  const UINT count = VertexCount(type, primitiveCount);
  // Twelve 16-bit indices from index 6 need (6 + 12) * 2 = 36 bytes of index buffer. A negative
  // base vertex is refused, which lets the sums below work in unsigned numbers.
  if ((uint64_t{startIndex} + count) * indexSize > indexDesc.Size || baseVertex < 0) return D3DERR_INVALIDCALL;
  D3DVERTEXBUFFER_DESC vertexDesc;
  stream_->GetDesc(&vertexDesc);
  const uint64_t end = streamOffset_ + (uint64_t(baseVertex) + minIndex + vertexCount) * streamStride_;
  if (end > vertexDesc.Size) return D3DERR_INVALIDCALL;
  // The vertices the indices name (those, not the range the caller gives,
  // decide where the draw lands); all of the buffer when some lie past it.
  const IDirect3DIndexBuffer9::IndexSummary& summary = indices_->Summary(startIndex, count);
  const uint64_t bufferVertices = (vertexDesc.Size - streamOffset_) / streamStride_;
  // With a base vertex of 100 and indices running from 3 to 10, the first vertex is 103 and 8 are
  // named. Hashing only those keeps changes elsewhere in a shared buffer from making this draw
  // look different.
  uint64_t first = uint64_t(baseVertex) + summary.lowest, named = uint64_t{summary.highest} - summary.lowest + 1;
  if (uint64_t(baseVertex) + summary.highest >= bufferVertices) first = 0, named = bufferVertices;
  const uint8_t* vertices = stream_->Contents() + streamOffset_ + first * streamStride_;
  const Route route = RouteDrawing(
      [&] { return VertexBounds(type, vertices, named, streamStride_); },
      [&] {
        return DrawSignature(type, vertices, named * streamStride_, nullptr, 0,
                             gd::SignatureHash().Value(streamStride_).Value(first).Value(indexSize).Value(count).Value(summary.hash).Result());
      },
      WritesDepth());
  if (route == Route::Skip) return S_OK;
  if (!PrepareDraw(stream_->GlName(), streamOffset_, streamStride_)) return S_OK;
  // The index buffer binding belongs to the vertex array, which the device keeps bound. It is not
  // tracked in applied_ and is therefore set for each indexed draw.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->GlName());
  auto draw = [&] {
    // GL adds the base vertex to each index itself, so the attribute layout need not change with
    // it. The start index is given as a byte offset: index 6 of 16-bit indices lies at byte 12.
    glDrawElementsBaseVertex(PrimitiveMode(type), static_cast<GLsizei>(count),
                             indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, At(size_t{startIndex} * indexSize),
                             baseVertex);
  };
  if (route == Route::Clip) {
    Clipped(draw);
  } else {
    draw();
  }
  GD_GL_CHECK("draw indexed");
  return S_OK;
}

// Draws vertices straight from the caller's memory by way of upBuffer_. The stream source is
// dropped even when the route then skips the draw, so the probe and the draw pass leave the same
// bindings behind.
HRESULT IDirect3DDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                          UINT stride) {
  if (!vertices || stride == 0) return D3DERR_INVALIDCALL;
  if (primitiveCount == 0) return S_OK;
  const UINT vertexCount = VertexCount(type, primitiveCount);
  const size_t bytes = size_t{vertexCount} * stride;
  // The stream source is reset, as Direct3D does after a draw from user memory.
  Replace<IDirect3DVertexBuffer9>(stream_, nullptr);
  const auto* bytesIn = static_cast<const uint8_t*>(vertices);
  const Route route = RouteDrawing(
      [&] { return VertexBounds(type, bytesIn, vertexCount, stride); },
      [&] { return DrawSignature(type, bytesIn, bytes, nullptr, 0, gd::SignatureHash().Value(stride).Result()); },
      WritesDepth());
  if (route == Route::Skip) return S_OK;
  // Uploading waits until the route is known, which spares skipped draws the transfer.
  // glBufferData gives the buffer new storage each time, so draws still under way keep the data
  // they were given.
  glBindBuffer(GL_ARRAY_BUFFER, upBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_STREAM_DRAW);
  applied_.arrayBuffer = ~0u;  // the data changed under the same buffer name
  if (!PrepareDraw(upBuffer_, 0, stride)) return S_OK;
  if (route == Route::Clip) {
    Clipped([&] { DrawArrays(type, 0, primitiveCount); });
    return S_OK;
  }
  return DrawArrays(type, 0, primitiveCount);
}
