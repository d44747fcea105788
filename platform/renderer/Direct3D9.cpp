/*
 * Makes the Direct3D object and, through it, devices, each built around a GL context picked by
 * whether there is a window and a context maker. Both factory functions return null when the SDK
 * version differs. The format and capability queries use no state of the object, so they can be
 * asked before a device exists.
 */
#include "platform/renderer/Direct3D9.h"

#include "platform/renderer/Device.h"
#include "platform/renderer/PixelFormat.h"

IDirect3D9* Direct3DCreate9(UINT sdkVersion, void* x11Display) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  return new IDirect3D9(x11Display, nullptr);
}

IDirect3D9* Direct3DCreate9WithContext(UINT sdkVersion,
                                       std::function<std::unique_ptr<gd::GlContext>(std::string* error)> makeContext) {
  if (sdkVersion != D3D_SDK_VERSION || !makeContext) return nullptr;
  return new IDirect3D9(nullptr, std::move(makeContext));
}

HRESULT IDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE, HWND focusWindow, DWORD,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) {
  if (!parameters || !device || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
  *device = nullptr;
  // The window in the parameters wins over the focus window, which only fills in when the former
  // is 0.
  const HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
  lastError_.clear();
  std::unique_ptr<gd::GlContext> context;
  // Having no window comes first: even with a context maker set, the device is then headless.
  if (!window) {
    context = gd::GlContext::CreateHeadless(&lastError_);
  } else if (makeContext_) {
    context = makeContext_(&lastError_);
  } else {
    context = gd::GlContext::CreateForWindow(x11Display_, window, &lastError_);
  }
  if (!context) return D3DERR_NOTAVAILABLE;
  // The device takes over the context, and the caller's parameters are overwritten with those it
  // holds.
  auto* created = new IDirect3DDevice9(this, std::move(context), *parameters);
  *parameters = created->parameters_;
  *device = created;
  return S_OK;
}

HRESULT IDirect3D9::CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                                      D3DFORMAT checkFormat) const {
  const auto format = gd::PixelFormatFor(checkFormat);
  if (!format) return D3DERR_NOTAVAILABLE;
  // Of the usage bits only the render target one adds a demand.
  if ((usage & D3DUSAGE_RENDERTARGET) && !format->renderable) return D3DERR_NOTAVAILABLE;
  return S_OK;
}

HRESULT IDirect3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) const {
  if (!caps || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
  *caps = D3DCAPS9{};
  caps->DeviceType = type;
  caps->AdapterOrdinal = adapter;
  // Every operation from disabling a stage to the dot product, but for
  // premodulation, which the stages do not carry out.
  for (DWORD op = D3DTOP_DISABLE; op <= D3DTOP_DOTPRODUCT3; ++op) {
    // Operation n sets bit n - 1: D3DTOP_DISABLE (1) sets bit 0, D3DTOP_DOTPRODUCT3 (24) bit 23.
    if (op != D3DTOP_PREMODULATE) caps->TextureOpCaps |= DWORD{1} << (op - 1);
  }
  return S_OK;
}
