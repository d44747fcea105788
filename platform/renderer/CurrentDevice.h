#pragma once
// The one device the player draws with. The frame framework sets it when it
// creates the device and clears it when the device goes; every part that
// draws or creates device objects reaches it here.

class IDirect3DDevice9;

namespace gd {

IDirect3DDevice9* CurrentDevice();
void SetCurrentDevice(IDirect3DDevice9* device);

}  // namespace gd
