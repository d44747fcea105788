#pragma once
// DS_DocResManager: the document's store of embedded files, stored after the
// slideshow. Its four sections, in stream order:
//   A  pictures:     per link key, one file record per frame
//   B  frame times:  per link key, one float per frame of an animated picture
//   C  other files:  per link key, file records of effects and meshes (version 2 on)
//   D  GUID files:   pictures stored under a GUID, with a name and a flag (version 3 on)

#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "document/Archive.h"
#include "document/FileLink.h"
#include "document/Guid.h"
#include "document/Item.h"
#include "document/TextureStore.h"
#include "platform/renderer/D3DXEffect.h"

namespace gd {

// What a picture link resolves to: one texture per frame, and for animated
// pictures the seconds each frame shows.
struct ImageEntry {
  std::vector<TextureRef> frames;
  std::vector<float> frameTimes;
  uint32_t width = 0, height = 0;
  float aspect = 1.0f;
};

// What a mesh link resolves to: managed buffers of 16-bit indexed triangles
// and the bounding sphere.
struct MeshEntry {
  ComPtr<IDirect3DVertexBuffer9> vertices;
  ComPtr<IDirect3DIndexBuffer9> indices;
  uint32_t vertexCount = 0, faceCount = 0;
  float radius = 0;
  float centre[3] = {0, 0, 0};
};

// Builds a mesh entry from .x data with the current device: the mesh cloned
// to position, normal and one texture coordinate, given normals, optimised,
// its vertices copied `vertexStride` bytes apart. Damaged data, or no device,
// gives an empty entry.
MeshEntry MeshFromBytes(std::span<const uint8_t> bytes, uint32_t vertexStride);

class DS_DocResManager : public Stored<DS_DocResManager, DS_IOF_Item> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_DocResManager";
  static constexpr uint32_t kVersion = 3;

  using FileMap = std::map<FileKey, std::vector<EmbeddedFile>>;

  DS_DocResManager() = default;
  // A manager that goes stops being the current one.
  ~DS_DocResManager() override;

  template <class F>
  void Fields(F& f);

  FileMap& Pictures() { return pictures_; }
  std::map<FileKey, std::vector<float>>& FrameTimes() { return frameTimes_; }
  FileMap& OtherFiles() { return otherFiles_; }
  std::map<GuidKey, EmbeddedFile>& GuidFiles() { return guidFiles_; }
  const FileMap& Pictures() const { return pictures_; }
  const std::map<FileKey, std::vector<float>>& FrameTimes() const { return frameTimes_; }
  const FileMap& OtherFiles() const { return otherFiles_; }
  const std::map<GuidKey, EmbeddedFile>& GuidFiles() const { return guidFiles_; }

  // --- Resolving links (with the current device). Entries stay valid until
  // ReleaseUnused (callers keep copies, not references); failures
  // resolve to empty entries.
  const ImageEntry& GetImage(const FileKey& link);
  // An animated picture stored, archive-encoded, as a library resource.
  const ImageEntry& GetLibraryImage(const FileKey& link);
  // The effect (a reference for the caller), or null. An embedded effect
  // that cannot be created gives way to the library's effect of the same
  // number when the link names a library; an effect that cannot be made at
  // all is remembered and not tried again.
  ComPtr<ID3DXEffect> GetEffect(const FileKey& link);
  const MeshEntry& GetMesh(const FileKey& link, uint32_t vertexStride);
  TextureRef GetGuidTexture(const GuidKey& key);
  // Links for records an object carries itself.
  FileKey AddImage(const EmbeddedFile& record);
  FileKey AddAnimatedImage(const std::vector<EmbeddedFile>& records, const std::vector<float>& frameTimes);
  TextureRef TextureFor(const EmbeddedFile& record) { return store_.TextureFor(record); }
  void OnDeviceLost();
  void OnDeviceReset();
  // Lets go of the pictures, GUID textures and effects that only the caches
  // hold (the slides that used them were released); they are made again from
  // the document's bytes when asked for. Pictures added at run time stay, as
  // only their entry could give them again.
  void ReleaseUnused();

  // The manager of the scene being moved or drawn (null: none), set with
  // the scene (runtime/SceneState.h).
  static DS_DocResManager* Current();
  static void SetCurrent(DS_DocResManager* manager);

 private:
  // The records under `key`, in whichever section or runtime list holds them.
  std::vector<EmbeddedFile>* FilesFor(const FileKey& key);
  // The first record under `link`; when the document has none, the library
  // resource `find` picks (by the link's path and key), kept as a record.
  template <class FindResource>
  const EmbeddedFile& FirstRecord(const FileKey& link, FindResource find);
  FileKey LinkFor(const EmbeddedFile& record);

  TextureStore store_;
  std::map<FileKey, ImageEntry> images_;
  std::map<FileKey, MeshEntry> meshes_;
  std::map<FileKey, ComPtr<ID3DXEffect>> effects_;
  std::set<FileKey> failedEffects_;
  std::map<FileKey, std::vector<EmbeddedFile>> runtimeFiles_;  // records added after loading
  std::map<GuidKey, TextureRef> guidTextures_;
  std::set<FileKey> addedImages_;  // entries made by AddImage and AddAnimatedImage

  FileMap pictures_;
  std::map<FileKey, std::vector<float>> frameTimes_;
  FileMap otherFiles_;
  std::map<GuidKey, EmbeddedFile> guidFiles_;
};

}  // namespace gd
