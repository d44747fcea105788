#pragma once
// IDirect3D9: the entry point that creates devices.
//
// A device presents to the X11 window named by hDeviceWindow, or, with
// hDeviceWindow 0, renders headless into a back buffer of BackBufferWidth ×
// BackBufferHeight that is only read back. `x11Display` is the Xlib
// connection the window belongs to (null: the device opens its own). A
// window system the renderer does not know itself (Wayland) makes the
// device's context through the given context maker instead; hDeviceWindow is
// then any nonzero number.

#include <functional>
#include <memory>
#include <string>

#include "platform/renderer/Com.h"
#include "platform/renderer/GlContext.h"

class IDirect3DDevice9;

class IDirect3D9 : public IUnknown {
 public:
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device);
  // The texture operations the fixed-function stages carry out.
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) const;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) const;
  // Why the last CreateDevice failed.
  const std::string& LastError() const { return lastError_; }

 private:
  using ContextMaker = std::function<std::unique_ptr<gd::GlContext>(std::string* error)>;
  friend IDirect3D9* Direct3DCreate9(UINT sdkVersion, void* x11Display);
  friend IDirect3D9* Direct3DCreate9WithContext(UINT sdkVersion, ContextMaker makeContext);
  IDirect3D9(void* x11Display, ContextMaker makeContext)
      : x11Display_(x11Display), makeContext_(std::move(makeContext)) {}

  void* x11Display_;
  ContextMaker makeContext_;
  std::string lastError_;
};

constexpr UINT D3D_SDK_VERSION = 32;
IDirect3D9* Direct3DCreate9(UINT sdkVersion, void* x11Display = nullptr);
// Windowed devices get the context `makeContext` makes (null, with the
// reason in its argument, when it cannot).
IDirect3D9* Direct3DCreate9WithContext(UINT sdkVersion,
                                       std::function<std::unique_ptr<gd::GlContext>(std::string* error)> makeContext);
