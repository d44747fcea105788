#pragma once
// IDirect3DDevice9 on OpenGL 3.3 core.
//
// The device keeps the caller's state as Direct3D describes it (DeviceState)
// and turns it into GL only when it draws: the fixed-function stages become a
// generated program chosen by a small key (FixedFunction.h), render states
// become GL calls made only where the GL state differs.
//
// Direct3D conventions kept exactly:
//  - rows of every render target and texture run top to bottom (clip control
//    with an upper-left origin); the window sees the back buffer flipped once,
//    at Present;
//  - pixel centres sit at integer coordinates, for pre-transformed and
//    transformed vertices alike;
//  - depth runs from 0 to 1;
//  - colours are D3DCOLOR (0xAARRGGBB), vertex colours are bytes B, G, R, A;
//  - cull modes name the winding as seen on screen with y growing downwards.
//
// A draw that has nothing to draw with (no vertex buffer, a missing index
// buffer, stage 0 reading a texture that is not set) is skipped and answers
// D3D_OK, as drawing with a resource that failed to load must be harmless.

#include <epoxy/gl.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/renderer/DeviceState.h"
#include "platform/renderer/FixedFunction.h"
#include "platform/renderer/FrameDamage.h"
#include "platform/renderer/GlContext.h"
#include "platform/renderer/PresentCopies.h"
#include "platform/renderer/Resources.h"

class IDirect3D9;

class IDirect3DDevice9 : public IUnknown {
 public:
  // --- Device lifetime
  HRESULT TestCooperativeLevel() const;
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters);
  // Lets go of what the driver keeps for drawing: every generated
  // fixed-function program. The next draws build the ones they need again.
  HRESULT EvictManagedResources();
  HRESULT Present(const RECT* source, const RECT* destination, HWND window, const void* dirtyRegion);
  // The final copy of a frame: the back buffer onto the window, scaled to the
  // window's size (filtered only when the sizes differ). From then until
  // Present, drawing goes onto the window itself at its full size, over the
  // copied frame, and Present only shows it; without this call Present makes
  // the copy. A headless device has no window: drawing stays on the back buffer.
  HRESULT CopyToWindow();
  // For a frame of several scenes: the back buffer copied onto the window
  // with the present copies in force, as CopyToWindow does, after which
  // drawing goes on into the back buffer for the next scene, which Present
  // copies unless CopyToWindow does. On a context of several surfaces the
  // copies go onto the surfaces that take this frame, which Present then
  // shows.
  HRESULT CopyToWindowAndGoOn();
  // For a frame of several scenes: the back buffer drawing goes to from now
  // on, 0 the device's own. Each scene draws into one of its own, which
  // keeps the frame it drew last, so that damage tracking compares each
  // scene's frame with its own frame before. Another is made at its first
  // selection, at the back buffer's size and format with its own depth
  // buffer, and made again at the first selection after a reset. A render
  // target or depth surface in force that is the back buffer's follows it;
  // GetBackBuffer, CopyToWindow and DamageRects answer for it.
  void SelectBackBuffer(size_t index);
  size_t SelectedBackBuffer() const { return selected_; }
  // Lets go of back buffer `index` (not 0); the device's own is selected if it was.
  void DropBackBuffer(size_t index);
  HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface);
  HRESULT BeginScene();
  HRESULT EndScene();
  HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);

  // --- Resources
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, void* sharedHandle);
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                             void* sharedHandle);
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer, void* sharedHandle);
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    DWORD quality, BOOL discard, IDirect3DSurface9** surface, void* sharedHandle);
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9** surface, void* sharedHandle);

  // --- Render targets
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface);
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface);
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface);
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface);
  // Copies a render target into a system-memory surface of the same size and format.
  HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination);
  // Copies between render-target surfaces, scaling with the filter.
  HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                      const RECT* destinationRect, D3DTEXTUREFILTERTYPE filter);

  // --- State
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport);
  HRESULT GetViewport(D3DVIEWPORT9* viewport) const;
  HRESULT SetScissorRect(const RECT* rect);
  HRESULT GetScissorRect(RECT* rect) const;
  HRESULT SetMaterial(const D3DMATERIAL9* material);
  HRESULT GetMaterial(D3DMATERIAL9* material) const;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light);
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) const;
  HRESULT LightEnable(DWORD index, BOOL enable);
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture);
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture);

  // --- Input and drawing
  HRESULT SetFVF(DWORD fvf);
  HRESULT GetFVF(DWORD* fvf) const;
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader);
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader);
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride);
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer);
  HRESULT GetIndices(IDirect3DIndexBuffer9** buffer);
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                               UINT startIndex, UINT primitiveCount);
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride);

  // --- For the renderer's own parts (effects, D3DX, the frame framework)

  // Marks the device lost, as when its window changed size: Present answers
  // D3DERR_DEVICELOST and TestCooperativeLevel D3DERR_DEVICENOTRESET until a
  // Reset succeeds.
  void MarkLost() { lost_ = true; }
  // The window surface's current size, or (0, 0) for a headless device.
  std::pair<int, int> WindowSize() const { return context_->WindowSize(); }
  // While an effect pass is active its program (0: none) replaces the
  // fixed-function one; the effect sets its textures and sampler states
  // through SetTexture and SetSamplerState like any caller.
  void SetEffectProgram(GLuint program) {
    effectProgram_ = program;
    programDirty_ = true;
  }
  // Makes `program` current, keeping the device's record of GL state true.
  void UseProgram(GLuint program);
  // Objects outside the resource classes that hold device memory the way
  // default-pool resources do (effects) count themselves here; Reset
  // answers D3DERR_INVALIDCALL while any is held.
  void CountDefaultPoolResource(int delta) { defaultPoolResources_ += delta; }
  // The GL renderer's name (GL_RENDERER), e.g. to tell a software rasteriser.
  std::string RendererName() const;
  // Where the copy to the window puts the back buffer: each copy scales a
  // part of the back buffer into a rectangle of the window, its source
  // measured on a back buffer of `sourceWidth` × `sourceHeight` (the back
  // buffer at full rendering scale); with none the whole back buffer fills
  // the window. `clear` blacks the window out first, for copies that leave
  // parts of it uncovered. Kept across resets.
  void SetPresentCopies(std::vector<gd::PresentCopy> copies, bool clear, UINT sourceWidth, UINT sourceHeight);
  // Counts of the work done, for tests and benchmarks.
  size_t FixedFunctionProgramCount() const { return programs_.Size(); }
  // The textures alive now, for tests and benchmarks: how many, how many of
  // them are render targets, and the bytes of all their levels. The back
  // buffer is the device's own and not counted.
  struct TextureTally {
    size_t textures = 0, renderTargets = 0, bytes = 0;
  };
  TextureTally LiveTextures() const;

  // --- Drawing only what changed
  //
  // A frame with damage tracking is drawn twice. Between BeginDamageProbe
  // and EndDamageProbe its drawing (draws, clears, copies) is only noted,
  // not carried out; from EndDamageProbe to Present the same frame is drawn
  // again, and reaches the back buffer only inside the rectangles where it
  // can differ from the frame before (all of it when they cover most of it).
  // Drawing into other render targets is carried out whole. When the
  // window's back buffer still holds the frames before (GlContext::
  // BufferAge), the copy to the window and drawing on it are cut to the
  // window's rectangles that changed since. The frame's drawing must be the
  // same both times.
  //
  // On by default; off, every frame is drawn whole as it comes.
  void SetDamageTracking(bool on);
  bool DamageTracking() const { return damage_.tracking; }
  void BeginDamageProbe();
  void EndDamageProbe();
  // The share of the back buffer's pixels the last frame drew (1: all).
  double LastDamageShare() const { return damage_.share; }
  // The rectangles of the selected back buffer the frame being drawn draws.
  const std::vector<RECT>& DamageRects() const { return backBuffers_[selected_].damage.rects; }
  // The rectangles of the window (its pixels, y down) the frame copied to
  // it last changes, told to the window system when it is shown; empty: all
  // of it.
  const std::vector<RECT>& WindowDamage() const { return damage_.windowRects; }
  // Where the frame's copies to the window wrote, and drawing on the window
  // goes (y down); empty: all of the window.
  const std::vector<RECT>& WindowCopied() const { return damage_.windowCopied; }
  // The next frame is drawn and shown whole, as when the window lost what
  // it showed.
  void InvalidateDamage();
  // A number no texture content was named by before (see ContentId).
  uint64_t NewContentId() { return ++damage_.contentIds; }
  // An effect pass's uniform values as last given to `program`.
  void NoteEffectUniforms(GLuint program, const gd::EffectUniforms& uniforms) {
    damage_.effectUniforms[program] = uniforms;
  }

 private:
  friend class IDirect3D9;
  friend class IDirect3DResource9;
  friend class IDirect3DTexture9;
  friend class IDirect3DSurface9;
  IDirect3DDevice9(IDirect3D9* owner, std::unique_ptr<gd::GlContext> context, const D3DPRESENT_PARAMETERS& parameters);
  ~IDirect3DDevice9() override;

  HRESULT CreateBackBuffer();
  // Makes back buffer `index`'s texture and depth buffer.
  void MakeBackBuffer(size_t index);
  // Drawing goes back to the bound render target after drawing on the window.
  void LeaveWindow();
  // Present for a context with several surfaces: the frame copied onto each
  // surface that takes one now, each showing its part of the window, and
  // every such surface shown.
  HRESULT PresentOnSurfaces();
  // CopyToWindowAndGoOn on a context of several surfaces: the back buffer,
  // with the present copies in force, onto each surface of the frame they
  // reach; nothing is shown yet.
  HRESULT CopyOntoSurfaces();
  // Copies the back buffer onto `surface` with the present copies that
  // reach it, blacking out what they leave when nothing of this frame is on
  // it yet; `whole`, the frame's last copy, blacks out a surface that none
  // reached. True when it drew (the surface is current then).
  bool CopyOntoSurface(const gd::GlContext::Surface& surface, bool whole);
  // Back to drawing with the device's own state after copies onto surfaces.
  void AfterSurfaceCopies();
  // After GL state was changed behind the device's back: every draw state
  // it caches counts as unknown, so the next draw applies its own again.
  void ForgetAppliedDrawState();
  // A scissor box given with rows from the top, on the framebuffer drawn to.
  void Scissor(GLint x, GLint y, GLsizei width, GLsizei height);
  void ReleaseBackBuffer();
  // Makes the bound render target the GL draw framebuffer, with the depth
  // surface attached only when `withDepth`: drawing that neither tests nor
  // writes depth goes to a framebuffer without one, which a software
  // rasteriser fills by much faster paths.
  void BindTargets(bool withDepth);
  GLuint FramebufferFor(IDirect3DSurface9* color, IDirect3DSurface9* depth);
  void ForgetFramebuffersOf(GLuint texture, GLuint renderbuffer);
  // The driver keeps what its recent drawing used (the target drawn to, the
  // texture read) alive until it draws again, however long ago they were
  // deleted. One pixel cleared and drawn in a scratch target, and waited for,
  // makes it let go, so that a reset frees the old back buffer before it
  // makes the new one rather than holding both. Leaves the GL state for the
  // reset to set again.
  void LetGoOfDrawnTargets();
  // Clears every one of `levels` levels of `texture` to `color`.
  void ClearTextureLevels(GLuint texture, UINT levels, D3DCOLOR color);
  // Carries out the depth surface's pending clear on the bound framebuffer.
  void ApplyPendingDepthClear();
  // Whether the bound render target is of a format without alpha, whose
  // alpha of 255 drawing must leave alone.
  bool TargetKeepsAlpha() const;
  // Prepares GL for a draw of `fvf` vertices from `buffer` at `offset`; false skips the draw.
  bool PrepareDraw(GLuint buffer, size_t offset, UINT stride);
  void ApplyRenderStates();
  void ApplySamplers();
  void UploadFixedFunctionUniforms(gd::FixedFunctionProgram& program);
  HRESULT DrawArrays(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);

  // Damage tracking. Where drawing goes now.
  enum class Target { BackBuffer, Window, Offscreen };
  Target CurrentTarget() const;
  // What becomes of a drawing operation: drawn as it is, skipped, or drawn
  // once per damage rectangle it meets.
  enum class Route { Draw, Skip, Clip };
  // Routes a draw into the current target, given how to work out the
  // pixels it can touch and its signature (each only when needed).
  template <class Bounds, class Signature>
  Route RouteDrawing(Bounds&& bounds, Signature&& signature, bool writesDepth);
  // Whether drawing now writes the depth surface.
  bool WritesDepth() const;
  // The viewport narrowed to the scissor rectangle while its test is on.
  RECT DrawBox() const;
  // The pixels `count` vertices of the current format from `vertices` can
  // touch, inside DrawBox.
  RECT VertexBounds(D3DPRIMITIVETYPE type, const uint8_t* vertices, size_t count, UINT stride) const;
  // A hash of the state a draw's pixels depend on, besides its vertices.
  uint64_t StateSignature() const;
  uint64_t DrawSignature(D3DPRIMITIVETYPE type, const uint8_t* vertices, size_t vertexBytes, const uint8_t* indices,
                         size_t indexBytes, uint64_t call) const;
  // Notes that the bound render target (and the depth surface, when drawn
  // with depth) now holds what `signature` drew over what it held.
  void NoteDrawnInto(uint64_t signature, bool writesDepth);
  // Where the back buffer's damage lands on a window of `windowWidth` ×
  // `windowHeight`, through the present copies; empty when it cannot be told
  // (the window changes whole).
  std::vector<RECT> WindowDamageOf(const std::vector<RECT>& backBufferDamage, int windowWidth,
                                   int windowHeight) const;
  // Runs `draw` once for each damage rectangle the draw routed last can
  // reach, the scissor box narrowed to it.
  template <class Draw>
  void Clipped(Draw&& draw);
  // Names what a copy between surfaces leaves in the destination; false
  // when the copy is not to be carried out now.
  bool RouteCopy(IDirect3DSurface9* source, const RECT& sourceRect, IDirect3DSurface9* destination,
                 const RECT& destinationRect, D3DTEXTUREFILTERTYPE filter);
  // The rectangles a draw routed to be clipped is cut to: on the window
  // where the copy to it wrote, else the back buffer's damage.
  const std::vector<RECT>& ClipRects() const {
    return onWindow_ ? damage_.windowCopied : backBuffers_[selected_].damage.rects;
  }
  // Before a copy to a window of that size: where it writes, kept in
  // windowCopied (an empty list: all of the window), with what it changes
  // added to windowRects.
  void PlanWindowCopy(int windowWidth, int windowHeight);
  // After the frame is shown: its changes kept for the frames after.
  void NoteWindowShown();
  // Routes a clear as a draw, and names what it leaves in the targets.
  Route RouteClear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil,
                   bool wholeDepth);

  IDirect3D9* owner_;
  std::unique_ptr<gd::GlContext> context_;
  D3DPRESENT_PARAMETERS parameters_;
  bool lost_ = false;
  // Between CopyToWindow and Present: the frame is on the window (copied),
  // and drawing goes there (onWindow_) until a render target is set.
  bool copied_ = false;
  bool onWindow_ = false;
  D3DVIEWPORT9 backBufferViewport_{};  // the viewport in force before drawing on the window
  int defaultPoolResources_ = 0;
  std::unordered_set<IDirect3DResource9*> resources_;  // every live resource

  gd::DeviceState state_;
  uint64_t stateVersion_ = 1;  // bumped whenever state that feeds a uniform changes
  // The fixed-function program for the current state; found again only
  // after state that feeds its key changed.
  gd::FixedFunctionProgram* program_ = nullptr;
  bool programDirty_ = true;

  // Bound objects (references held).
  std::array<IDirect3DBaseTexture9*, gd::kStageCount> textures_{};
  IDirect3DVertexBuffer9* stream_ = nullptr;
  UINT streamOffset_ = 0;
  UINT streamStride_ = 0;
  IDirect3DIndexBuffer9* indices_ = nullptr;
  IDirect3DSurface9* renderTarget_ = nullptr;
  IDirect3DSurface9* depthStencil_ = nullptr;

  // What damage tracking keeps of one back buffer.
  struct BufferDamage {
    bool lastValid = false;  // `last` is what the back buffer holds
    bool whole = true;       // the frame being drawn draws all of it
    bool rerun = false;      // the frame reads the back buffer: it is drawn whole
    bool drawn = false;      // the frame being drawn draws into it
    std::vector<gd::DrawRecord> last, current;
    std::vector<RECT> rects;  // what the frame being drawn draws of it
    // The copies onto the window it went by in the frame being drawn (set:
    // it went onto the window) and in the frame it holds.
    std::optional<std::vector<gd::PresentCopy>> copies, lastCopies;
    // Its copy changes the window only where its damage lands: it holds the
    // last frame, is not drawn whole, and goes by the same copies.
    bool windowInParts = false;
  };
  // A back buffer and its automatic depth buffer, owned by the device.
  struct BackBuffer {
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* depth = nullptr;
    BufferDamage damage;
  };
  std::vector<BackBuffer> backBuffers_ = std::vector<BackBuffer>(1);  // [0] the device's own
  size_t selected_ = 0;
  // The selected one's.
  IDirect3DTexture9* backBufferTexture_ = nullptr;
  IDirect3DSurface9* backBuffer_ = nullptr;
  IDirect3DSurface9* autoDepth_ = nullptr;
  BufferDamage& Selected() { return backBuffers_[selected_].damage; }

  gd::FixedFunctionCache programs_;
  std::unique_ptr<gd::PresentCopier> copier_;  // made at the first copy to the window
  std::vector<gd::PresentCopy> presentCopies_;
  bool presentClear_ = false;
  UINT presentSourceWidth_ = 0, presentSourceHeight_ = 0;
  // The frame under way on a context of several surfaces: the surfaces that
  // take it, asked at its first copy so that every scene of the frame goes
  // onto the same ones, and those that hold a copy of it already.
  struct SurfaceFrame {
    std::optional<std::vector<gd::GlContext::Surface>> ready;
    std::vector<int> drawn;
  } surfaceFrame_;
  GLuint effectProgram_ = 0;
  GLuint vertexArray_ = 0;
  GLuint upBuffer_ = 0;  // streaming buffer for DrawPrimitiveUP
  std::array<GLuint, gd::kStageCount> samplers_{};
  std::map<std::pair<GLuint, GLuint>, GLuint> framebuffers_;  // (color texture, depth renderbuffer)

  struct Damage {
    bool tracking = true;
    enum class Pass { None, Probe, Draw } pass = Pass::None;
    RECT drawBounds{};  // what the draw being cut to the damage can touch
    // Drawing on the window after the copy as the last frame and this one
    // drew it, and what the frame changes of the window (empty: all of it).
    std::vector<gd::DrawRecord> lastWindow, currentWindow;
    bool lastWindowValid = false;
    std::vector<RECT> windowRects;
    // Whether the frame may change the window in parts: it shows the last
    // frame at the same size (each back buffer copied onto it says besides
    // whether it does through the same copies). Then `windowDrawn` is what
    // drawing on the window changes, and `windowAge` the age of the
    // window's back buffer (GlContext::BufferAge).
    bool windowInParts = false;
    std::vector<RECT> windowDrawn;
    int windowAge = 0;
    // Where the frame's copies to the window wrote, and drawing on the
    // window goes (not overlapping; empty: all of the window): the frame's
    // changes and the changes of the frames the window's back buffer missed.
    std::vector<RECT> windowCopied;
    int windowCopies = 0;           // copies to the window made in the frame so far
    bool windowAllChanged = false;  // the frame changes all of the window
    bool windowAllCopied = false;   // one of its copies wrote all of the window
    // What the frames shown before changed of the window, the last first
    // (an empty list: all of it), as far back as a back buffer's age is used.
    std::vector<std::vector<RECT>> windowHistory;
    // The window's size as the last frame had it.
    std::pair<int, int> lastWindowSize{-1, -1};
    double share = 1.0;
    std::unordered_map<GLuint, gd::EffectUniforms> effectUniforms;
    uint64_t contentIds = 0;
  } damage_;

  // GL state as last applied, so only differences reach GL.
  struct Applied {
    GLuint program = ~0u, framebuffer = ~0u, arrayBuffer = ~0u;
    int depthTest = -1, depthMask = -1, blend = -1, cull = -1, dither = -1;
    GLenum depthFunc = 0, blendSource = 0, blendDestination = 0, blendEquation = 0, cullFace = 0;
    GLenum polygonMode = 0;
    GLenum clipOrigin = GL_UPPER_LEFT;
    DWORD colorMask = ~0u;
    D3DVIEWPORT9 viewport{~0u, ~0u, ~0u, ~0u, -1.0f, -1.0f};
    std::array<GLint, 4> scissor{-1, -1, -1, -1};  // x, y, width, height
    DWORD fvf = ~0u;
    size_t vertexOffset = ~size_t{0};
    UINT stride = ~0u;
    std::array<std::array<DWORD, gd::kSamplerStateCount>, gd::kStageCount> sampler{};
    std::array<GLuint, gd::kStageCount> texture{};
  } applied_;
};
