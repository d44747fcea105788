/*
 * Owns the process's one Direct3D device and runs it: creation, loss and reset, the frame, and a
 * clock that can be paused. The state sits in a single object that the DXUT functions share
 * without locking. DXUTCreateDevice comes first, then DXUTRender3DEnvironment is called for each
 * frame. A change of window, size or scale isn't applied in place: the device is marked lost and
 * Recover resets it with new parameters, telling the callbacks before and after.
 */
#include "runtime/Framework.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/renderer/CurrentDevice.h"
#include "platform/renderer/Direct3D9.h"
#include "runtime/DeviceAcceptance.h"
#include "runtime/RenderingScale.h"

namespace gd {
namespace {

struct Framework {
  FrameworkCallbacks callbacks;
  ComPtr<IDirect3D9> d3d;
  ComPtr<IDirect3DDevice9> device;
  D3DPRESENT_PARAMETERS parameters{};
  bool lostReported = false;
  int scalePercent = 100;
  UINT fixedWidth = 0, fixedHeight = 0;  // the back buffer's size; 0: the window's
  // Pauses are counted, so nested ones each need their own release; 0 means running.
  int timePauses = 0;
  int renderPauses = 0;
  std::function<double()> now;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  double pausedAt = 0;
  double pausedTotal = 0;
};

Framework& State() {
  static Framework framework;
  return framework;
}

double WallClock() {
  const auto elapsed = std::chrono::steady_clock::now() - State().started;
  return std::chrono::duration<double>(elapsed).count();
}

// The back buffer's size for the device's window at the rendering scale.
std::pair<UINT, UINT> WantedBackBuffer(const Framework& f) {
  if (f.fixedWidth > 0) return ScaledSize(f.fixedWidth, f.fixedHeight, f.scalePercent);
  const auto [width, height] = f.device->WindowSize();
  return ScaledSize(static_cast<UINT>(std::max(width, 1)), static_cast<UINT>(std::max(height, 1)), f.scalePercent);
}

// Tries to bring a lost device back; true when it is usable.
bool Recover(Framework& f) {
  // Reset may fail for many frames in a row; the flag keeps deviceLost to one call per loss,
  // before the first attempt.
  if (!f.lostReported) {
    if (f.callbacks.deviceLost) f.callbacks.deviceLost();
    f.lostReported = true;
  }
  // Worked on as a copy, so a failed reset leaves the stored sizes as they were; on success the
  // copy, with the sizes the reset filled in, is what later frames compare against.
  D3DPRESENT_PARAMETERS pp = f.parameters;
  if (pp.hDeviceWindow) {
    // The window's own size (0 asks the reset for it), or the chosen size,
    // or either's share at a smaller scale. (A device moved to another
    // window learns its size with the reset; a scaled back buffer follows at
    // the next frame.)
    pp.BackBufferWidth = pp.BackBufferHeight = 0;
    if (f.fixedWidth > 0 || f.scalePercent < 100) {
      std::tie(pp.BackBufferWidth, pp.BackBufferHeight) = WantedBackBuffer(f);
    }
  }
  if (FAILED(f.device->Reset(&pp))) return false;
  f.parameters = pp;
  f.lostReported = false;
  if (f.callbacks.deviceReset) f.callbacks.deviceReset();
  return true;
}

}  // namespace

void DXUTSetCallbacks(FrameworkCallbacks callbacks) { State().callbacks = std::move(callbacks); }

bool DXUTCreateDevice(const DeviceTarget& target, std::string* error) {
  Framework& f = State();
  f.d3d = ComPtr<IDirect3D9>(target.makeContext ? Direct3DCreate9WithContext(D3D_SDK_VERSION, target.makeContext)
                                                : Direct3DCreate9(D3D_SDK_VERSION, target.x11Display));
  f.parameters = D3DPRESENT_PARAMETERS{};
  f.parameters.BackBufferWidth = target.width;
  f.parameters.BackBufferHeight = target.height;
  f.parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  f.parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  f.parameters.hDeviceWindow = target.window;
  f.parameters.Windowed = TRUE;
  f.parameters.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  if (FAILED(f.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, target.window,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &f.parameters, f.device.Put()))) {
    if (error) *error = f.d3d->LastError();
    return false;
  }
  // The effects the scene uses need bump-environment mapping and signed textures.
  if (std::string missing =
          DeviceShortcomings(*f.d3d, D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8);
      !missing.empty()) {
    if (error) *error = std::move(missing);
    f.device.Reset();
    return false;
  }
  // GD_DAMAGE=0 draws every frame whole, to compare with.
  if (const char* damage = std::getenv("GD_DAMAGE"); damage && std::string_view(damage) == "0") {
    f.device->SetDamageTracking(false);
  }
  SetCurrentDevice(f.device.Get());
  // The wall clock starts again from 0 here; a source set with DXUTSetTimeSource keeps its own
  // zero.
  f.started = std::chrono::steady_clock::now();
  f.pausedTotal = 0;
  if (f.callbacks.deviceCreated) f.callbacks.deviceCreated(f.device.Get());
  if (f.callbacks.deviceReset) f.callbacks.deviceReset();
  return true;
}

IDirect3DDevice9* DXUTGetD3D9Device() { return State().device.Get(); }

bool DXUTSetDeviceWindow(unsigned long window) {
  Framework& f = State();
  if (!f.device || !f.parameters.hDeviceWindow || window == 0) return false;
  if (window == f.parameters.hDeviceWindow) return true;
  f.parameters.hDeviceWindow = window;
  f.device->MarkLost();
  return Recover(f);
}

// True only when a frame was presented. False also covers paused rendering, a device not yet
// recovered, and frameChanged reporting nothing new, by which time frameMove has already run.
bool DXUTRender3DEnvironment() {
  Framework& f = State();
  if (!f.device || f.renderPauses > 0) return false;
  // A window whose size no longer matches the back buffer loses the device.
  if (f.parameters.hDeviceWindow) {
    const auto [width, height] = f.device->WindowSize();
    // A window without area keeps the old back buffer until it has a size again.
    if (width > 0 && height > 0 &&
        WantedBackBuffer(f) != std::pair{f.parameters.BackBufferWidth, f.parameters.BackBufferHeight}) {
      f.device->MarkLost();
    }
  }
  if (f.device->TestCooperativeLevel() != S_OK && !Recover(f)) return false;
  if (f.callbacks.frameMove) f.callbacks.frameMove(DXUTGetTime());
  if (f.callbacks.frameChanged && !f.callbacks.frameChanged()) return false;
  auto drawFrame = [&f] {
    if (f.callbacks.frameRender) f.callbacks.frameRender();
    if (f.callbacks.frameOverlay) {
      f.device->CopyToWindow();
      f.callbacks.frameOverlay();
    }
  };
  // With damage tracking the frame is drawn twice: first to learn what
  // changed, then only where it did.
  if (f.device->DamageTracking()) {
    // The render and overlay callbacks run twice here but frameMove once, so anything that
    // advances the scene belongs in frameMove.
    f.device->BeginDamageProbe();
    drawFrame();
    f.device->EndDamageProbe();
  }
  drawFrame();
  if (f.device->Present(nullptr, nullptr, 0, nullptr) == D3DERR_DEVICELOST) {
    f.device->MarkLost();
    return false;
  }
  return true;
}

bool DXUTSetRenderingScale(int percent) {
  Framework& f = State();
  f.scalePercent = std::clamp(percent, 1, 100);
  // Without a device on a window the percentage is just kept; a window device made later picks it
  // up when a frame compares the sizes.
  if (!f.device || !f.parameters.hDeviceWindow) return true;
  if (WantedBackBuffer(f) == std::pair{f.parameters.BackBufferWidth, f.parameters.BackBufferHeight}) return true;
  f.device->MarkLost();
  return Recover(f);
}

int DXUTGetRenderingScale() { return State().scalePercent; }

void DXUTSetBackBufferSize(UINT width, UINT height) {
  Framework& f = State();
  // One zero dimension clears both: 1920 × 0 means the window's own size.
  if (width == 0 || height == 0) width = height = 0;
  if (width == f.fixedWidth && height == f.fixedHeight) return;
  f.fixedWidth = width, f.fixedHeight = height;
  if (!f.device || !f.parameters.hDeviceWindow) return;
  if (WantedBackBuffer(f) == std::pair{f.parameters.BackBufferWidth, f.parameters.BackBufferHeight}) return;
  f.device->MarkLost();
  // The result can be dropped: the next frame finds the device still lost and tries again.
  Recover(f);
}

// Both counters move in each call: DXUTPause(true, false) adds a time pause and takes away a
// render pause, stopping at 0.
void DXUTPause(bool pauseTime, bool pauseRendering) {
  Framework& f = State();
  DXUTPauseTime(pauseTime);
  f.renderPauses = pauseRendering ? f.renderPauses + 1 : std::max(f.renderPauses - 1, 0);
}

void DXUTPauseTime(bool pause) {
  Framework& f = State();
  const bool wasTimePaused = f.timePauses > 0;
  f.timePauses = pause ? f.timePauses + 1 : std::max(f.timePauses - 1, 0);
  const double clock = f.now ? f.now() : WallClock();
  // Only the first pause and the last release touch the clock: paused at 10 and released at 14
  // adds 4 to pausedTotal, however many pauses were nested between.
  if (!wasTimePaused && f.timePauses > 0) f.pausedAt = clock;
  if (wasTimePaused && f.timePauses == 0) f.pausedTotal += clock - f.pausedAt;
}

bool DXUTIsRenderingPaused() { return State().renderPauses > 0; }
bool DXUTIsTimePaused() { return State().timePauses > 0; }

double DXUTGetTime() {
  Framework& f = State();
  const double clock = f.now ? f.now() : WallClock();
  // During a pause the time stands still at its beginning; after one from 10 to 14, clock 15 gives
  // 11.
  return (f.timePauses > 0 ? f.pausedAt : clock) - f.pausedTotal;
}

void DXUTSetTimeSource(std::function<double()> now) { State().now = std::move(now); }

void DXUTShutdown() {
  Framework& f = State();
  // Cleared first, so none of these callbacks can run while the device goes. The time source stays
  // set.
  f.callbacks = FrameworkCallbacks{};
  SetCurrentDevice(nullptr);
  f.device.Reset();
  f.d3d.Reset();
  f.timePauses = f.renderPauses = 0;
  f.lostReported = false;
  f.scalePercent = 100;
  f.fixedWidth = f.fixedHeight = 0;
}

}  // namespace gd
