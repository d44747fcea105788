/*
 * Keeps a plain pointer, null until set; no reference is added or released.
 */
#include "platform/renderer/CurrentDevice.h"

namespace gd {
namespace {
IDirect3DDevice9* gDevice = nullptr;
}

IDirect3DDevice9* CurrentDevice() { return gDevice; }
void SetCurrentDevice(IDirect3DDevice9* device) { gDevice = device; }

}  // namespace gd
