// Frames on a context of several surfaces (one an output on Wayland): each
// scene of a frame is copied onto the surfaces its copies reach, and Present
// shows every surface that takes the frame.

#include <algorithm>
#include <utility>

#include "platform/renderer/Device.h"
#include "platform/renderer/GlCheck.h"

HRESULT IDirect3DDevice9::CopyOntoSurfaces() {
  if (lost_) return D3DERR_DEVICELOST;
  // The probe of damage tracking copies nothing.
  if (!context_->HasWindow() || damage_.pass == Damage::Pass::Probe) return S_OK;
  if (!surfaceFrame_.ready) surfaceFrame_.ready = context_->ReadySurfaces();
  bool copied = false;
  for (const gd::GlContext::Surface& surface : *surfaceFrame_.ready) copied = CopyOntoSurface(surface, false) || copied;
  if (copied) AfterSurfaceCopies();
  return S_OK;
}

HRESULT IDirect3DDevice9::PresentOnSurfaces() {
  if (!surfaceFrame_.ready) surfaceFrame_.ready = context_->ReadySurfaces();
  for (const gd::GlContext::Surface& surface : *surfaceFrame_.ready) {
    // The scene drawn last goes on too, and a surface nothing reached shows black.
    if (CopyOntoSurface(surface, true) || context_->SelectSurface(surface.id)) context_->SwapSurface(surface.id);
  }
  surfaceFrame_ = SurfaceFrame{};
  AfterSurfaceCopies();
  return S_OK;
}

bool IDirect3DDevice9::CopyOntoSurface(const gd::GlContext::Surface& surface, bool whole) {
  const auto [windowWidth, windowHeight] = context_->WindowSize();
  const UINT backWidth = parameters_.BackBufferWidth, backHeight = parameters_.BackBufferHeight;
  std::vector<gd::PresentCopy> copies = presentCopies_;
  UINT sourceWidth = presentSourceWidth_, sourceHeight = presentSourceHeight_;
  if (copies.empty()) {
    copies = {gd::PresentCopy{RECT{0, 0, static_cast<LONG>(backWidth), static_cast<LONG>(backHeight)},
                              RECT{0, 0, windowWidth, windowHeight}}};
    sourceWidth = backWidth, sourceHeight = backHeight;
  }
  // The copies moved into the surface's own pixels; those that miss it are left out.
  std::vector<gd::PresentCopy> onSurface;
  bool covered = false;
  for (const gd::PresentCopy& copy : copies) {
    const RECT d{copy.destination.left - surface.x, copy.destination.top - surface.y,
                 copy.destination.right - surface.x, copy.destination.bottom - surface.y};
    if (d.right <= 0 || d.bottom <= 0 || d.left >= surface.width || d.top >= surface.height) continue;
    covered = covered || (d.left <= 0 && d.top <= 0 && d.right >= surface.width && d.bottom >= surface.height);
    onSurface.push_back(gd::PresentCopy{copy.source, d});
  }
  std::vector<int>& drawn = surfaceFrame_.drawn;
  const bool first = std::find(drawn.begin(), drawn.end(), surface.id) == drawn.end();
  if (onSurface.empty() && !(whole && first)) return false;
  if (!context_->SelectSurface(surface.id)) return false;
  if (!copier_) copier_ = std::make_unique<gd::PresentCopier>();
  copier_->Copy(FramebufferFor(backBuffer_, nullptr), backBufferTexture_->GlName(), backWidth, backHeight, sourceWidth,
                sourceHeight, surface.width, surface.height, onSurface, first && !covered);
  if (first) drawn.push_back(surface.id);
  return true;
}

void IDirect3DDevice9::AfterSurfaceCopies() {
  context_->MakeCurrent();
  // The copier drew with state of its own: the next draw applies the device's again.
  glBindVertexArray(vertexArray_);
  ForgetAppliedDrawState();
  glEnable(GL_SCISSOR_TEST);
  GD_GL_CHECK("copy onto surfaces");
}
