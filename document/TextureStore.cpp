#include "document/TextureStore.h"

#include "document/PeResources.h"
#include "platform/renderer/CurrentDevice.h"
#include "platform/renderer/D3DXTexture.h"

namespace gd {

TextureStore::TextureStore() = default;
TextureStore::~TextureStore() = default;

namespace {

// Pictures keep their own size: the device takes textures of any size, and
// every user addresses a picture by texture coordinates from 0 to 1 and by
// the source size kept beside it, so rounding up to powers of two would only
// resample the picture into more memory.
constexpr UINT kPictureSide = D3DX_DEFAULT_NONPOW2;

TextureRef FromInfo(ComPtr<IDirect3DTexture9> texture, const D3DXIMAGE_INFO& info) {
  TextureRef ref;
  ref.texture = std::move(texture);
  ref.width = info.Width;
  ref.height = info.Height;
  ref.aspect = info.Width ? static_cast<float>(info.Height) / static_cast<float>(info.Width) : 1.0f;
  return ref;
}

// Library names as the system that made the documents compares file names:
// without regard to the case of ASCII letters, so "brindle.dll" and
// "BRINDLE.DLL" are one library, loaded once.
ds_string FoldedName(const ds_string& name) {
  ds_string folded = name;
  for (auto& c : folded) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return folded;
}

}  // namespace

TextureRef TextureFromBytes(std::span<const uint8_t> bytes) {
  IDirect3DDevice9* device = CurrentDevice();
  if (!device || bytes.empty()) return {};
  ComPtr<IDirect3DTexture9> texture;
  D3DXIMAGE_INFO info{};
  if (FAILED(D3DXCreateTextureFromFileInMemoryEx(
          device, bytes.data(), static_cast<UINT>(bytes.size()), kPictureSide, kPictureSide, 1, 0,
          D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_FILTER_NONE, 0, &info,
          nullptr, texture.Put()))) {
    return {};
  }
  return FromInfo(std::move(texture), info);
}

const PeLibrary* TextureStore::Library(const ds_string& name) {
  const ds_string folded = FoldedName(name);
  auto found = libraries_.find(folded);
  if (found != libraries_.end()) return found->second.get();
  auto library = LoadLibraryNamed(name, nullptr);
  if (!library) return nullptr;  // only successful loads are kept
  return libraries_.emplace(folded, std::move(library)).first->second.get();
}

// A record with a file name: its embedded bytes, or else the file of that
// name (cached by name). A record without one names a library resource: the
// resource when the library loads (cached by library and id; the record's own
// bytes if the resource will not decode), the record's bytes otherwise
// (cached by library name and id, sized 800 × 600 if even that fails).
// Library names are compared without regard to letter case.
TextureRef TextureStore::TextureFor(const EmbeddedFile& record) {
  if (!record.name.empty()) {
    if (!record.data.empty()) return TextureFromBytes(record.data);
    auto cached = byFile_.find(record.name);
    if (cached != byFile_.end()) return cached->second;
    TextureRef ref;
    if (IDirect3DDevice9* device = CurrentDevice()) {
      ComPtr<IDirect3DTexture9> texture;
      D3DXIMAGE_INFO info{};
      if (SUCCEEDED(D3DXCreateTextureFromFileExW(
              device, record.name.c_str(), kPictureSide, kPictureSide, 1, 0, D3DFMT_UNKNOWN,
              D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_FILTER_NONE, 0, &info, nullptr,
              texture.Put()))) {
        ref = FromInfo(std::move(texture), info);
      }
    }
    return byFile_.emplace(record.name, ref).first->second;
  }
  if (const PeLibrary* library = Library(record.library)) {
    const auto key = std::make_pair(library, record.resourceId);
    auto cached = byModule_.find(key);
    if (cached != byModule_.end()) return cached->second;
    TextureRef ref;
    if (auto bytes = library->Find(u"DDS", static_cast<uint32_t>(record.resourceId))) ref = TextureFromBytes(*bytes);
    if (!ref.texture) ref = TextureFromBytes(record.data);
    return byModule_.emplace(key, ref).first->second;
  }
  const auto key = std::make_pair(FoldedName(record.library), record.resourceId);
  auto cached = byLibraryName_.find(key);
  if (cached != byLibraryName_.end()) return cached->second;
  TextureRef ref = TextureFromBytes(record.data);
  if (!ref.texture)
    ref.width = 800, ref.height = 600;  // the aspect stays 1 as for any unset texture
  return byLibraryName_.emplace(key, ref).first->second;
}

void TextureStore::ForgetUnused(const std::function<bool(const TextureRef&)>& unused) {
  const auto drop = [&unused](auto& cache) {
    std::erase_if(cache, [&unused](const auto& item) { return unused(item.second); });
  };
  drop(byFile_);
  drop(byModule_);
  drop(byLibraryName_);
}

void TextureStore::ForEachCached(const std::function<void(const TextureRef&)>& each) const {
  for (const auto& [name, ref] : byFile_) each(ref);
  for (const auto& [key, ref] : byModule_) each(ref);
  for (const auto& [key, ref] : byLibraryName_) each(ref);
}

}  // namespace gd
