#pragma once
// Texture creation shared by everything that turns file records into
// textures, with its caches: loaded libraries by name (letter case ignored,
// so each library file loads once), textures made from files on disk by file
// name, from library resources by (library, id), and from embedded bytes
// standing in for a library that did not load.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <utility>

#include "document/Archive.h"
#include "platform/renderer/Com.h"
#include "platform/renderer/Resources.h"

namespace gd {

class PeLibrary;

// One texture and the size of the picture it was made from.
struct TextureRef {
  ComPtr<IDirect3DTexture9> texture;  // null when creation failed
  uint32_t width = 0;
  uint32_t height = 0;
  float aspect = 1.0f;  // height ÷ width of the source picture
};

class TextureStore {
 public:
  TextureStore();
  ~TextureStore();
  TextureStore(const TextureStore&) = delete;
  TextureStore& operator=(const TextureStore&) = delete;

  // The texture for one record (see the rules in TextureStore.cpp).
  TextureRef TextureFor(const EmbeddedFile& record);
  // The library of that name, loaded on first use; null when it cannot be.
  const PeLibrary* Library(const ds_string& name);
  // Every cached texture reference, and forgetting those `unused` picks; a
  // forgotten texture is made again at its next request.
  void ForEachCached(const std::function<void(const TextureRef&)>& each) const;
  void ForgetUnused(const std::function<bool(const TextureRef&)>& unused);

 private:
  std::map<ds_string, std::unique_ptr<PeLibrary>> libraries_;
  std::map<ds_string, TextureRef> byFile_;
  std::map<std::pair<const PeLibrary*, int32_t>, TextureRef> byModule_;
  std::map<std::pair<ds_string, int32_t>, TextureRef> byLibraryName_;
};

// Creates a texture from picture bytes with the player's parameters (the
// picture's own size, one level, format from the file, managed
// pool, triangle filter); the reference is empty when that fails.
TextureRef TextureFromBytes(std::span<const uint8_t> bytes);

}  // namespace gd
