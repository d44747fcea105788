/*
 * Keeps the resource tables of a document and turns links, each a path with a number, into
 * textures, effects and meshes. A getter looks in its cache first, then in the document's own
 * records, and for links those do not answer in the resource library the path names. Records found
 * or added while running are kept beside the stored ones, so a released picture or effect can be
 * built again. Effects and meshes need a current device; without one the getters return nothing
 * and a later call tries again. ReleaseUnused drops what only the caches still hold.
 */
#include "document/ResourceManager.h"

#include <algorithm>
#include <cstring>

#include "document/ArchiveReader.h"
#include "document/PeResources.h"
#include "platform/renderer/CurrentDevice.h"
#include "platform/renderer/D3DXMesh.h"

namespace gd {
namespace {

template <class F>
void KeyFields(F& f, FileKey& key) {
  f.String("path", key.path);
  f.Int64("key", key.key);
}

template <class F>
void FileSection(F& f, std::string_view name, DS_DocResManager::FileMap& files) {
  f.Map(name, files, [](F& f, FileKey& key, std::vector<EmbeddedFile>& records) {
    KeyFields(f, key);
    f.List("records", records, [](F& f, EmbeddedFile& record) { f.FileRecord("record", record); });
  });
}

}  // namespace

template <class F>
void DS_DocResManager::Fields(F& f) {
  FileSection(f, "pictures", pictures_);
  f.Map("frameTimes", frameTimes_, [](F& f, FileKey& key, std::vector<float>& times) {
    KeyFields(f, key);
    f.List("times", times, [](F& f, float& time) { f.Float("time", time); });
  });
  // Each version adds a section at the end: version 1 stops after the frame times, version 2 after
  // the other files, and any other version goes on to the guid files. An early return leaves the
  // later maps untouched.
  if (f.Version() == 1) return;
  FileSection(f, "otherFiles", otherFiles_);
  if (f.Version() == 2) return;
  f.Map("guidFiles", guidFiles_, [](F& f, GuidKey& key, EmbeddedFile& file) {
    f.Guid("guid", key.guid);
    f.String("name", key.name);
    f.Bool("flag", key.flag);
    f.Blob("data", file);
  });
}

GD_STORED_FIELDS(DS_DocResManager);

}  // namespace gd

// ---------------------------------------------------------------------------
// Resolving links

namespace gd {
namespace {

DS_DocResManager* gCurrent = nullptr;
// Shared by all managers and only ever counted up, so two records with the same name still get
// different links.
int64_t gNextKey = 1;  // keys for records that name no library resource

// Only the text after the last dot counts, with ASCII letters folded: "Brindle.DLL" is a library,
// "brindle.dll.bak" and a name without a dot are not. Whether the file exists is not checked.
bool IsLibraryPath(const ds_string& path) {
  const auto dot = path.rfind(u'.');
  if (dot == ds_string::npos) return false;
  ds_string extension = path.substr(dot + 1);
  for (auto& c : extension) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  return extension == u"dll";
}

// Called after each frame is added, so an animated entry ends up with the size of its last frame.
void TakeSize(ImageEntry& entry, const TextureRef& frame) {
  entry.width = frame.width;
  entry.height = frame.height;
  entry.aspect = frame.aspect;
}

}  // namespace

DS_DocResManager::~DS_DocResManager() {
  // Another manager may have been made current before this one is destroyed; that one must stay.
  if (gCurrent == this) gCurrent = nullptr;
}

DS_DocResManager* DS_DocResManager::Current() { return gCurrent; }
void DS_DocResManager::SetCurrent(DS_DocResManager* manager) {
  gCurrent = manager;
}

// The document's sections come before the records kept at run time. A key whose list is empty
// counts as absent and the search goes on, so callers may take front() of any result that is not
// null.
std::vector<EmbeddedFile>* DS_DocResManager::FilesFor(const FileKey& key) {
  for (FileMap* map : {&pictures_, &otherFiles_, &runtimeFiles_}) {
    auto found = map->find(key);
    if (found != map->end() && !found->second.empty()) return &found->second;
  }
  return nullptr;
}

const ImageEntry& DS_DocResManager::GetImage(const FileKey& link) {
  // The lookup creates the entry, so a link that resolves to nothing leaves an empty one behind.
  // Having no frames means not loaded, and the next call tries again.
  ImageEntry& entry = images_[link];
  if (!entry.frames.empty()) return entry;
  // Pictures are the records of section A; the effects and meshes of
  // section C, and records kept for them, never become pictures.
  auto pictures = pictures_.find(link);
  if (pictures != pictures_.end() && !pictures->second.empty()) {
    const auto& records = pictures->second;
    for (const auto& record : records) {
      entry.frames.push_back(store_.TextureFor(record));
      TakeSize(entry, entry.frames.back());
    }
    // Times matter only for an animation; those stored for a single picture are left out.
    if (records.size() > 1) {
      auto times = frameTimes_.find(link);
      if (times != frameTimes_.end()) entry.frameTimes = times->second;
    }
  } else if (IsLibraryPath(link.path)) {
    EmbeddedFile record;
    // A link's key has 64 bits and a resource id 32, so only the low half is kept: 4294967301
    // becomes 5.
    record.resourceId = static_cast<int32_t>(link.key);
    record.library = link.path;
    auto& files = runtimeFiles_[link];
    if (files.empty()) files.push_back(record);  // the picture may be asked for again once released
    entry.frames.push_back(store_.TextureFor(record));
    TakeSize(entry, entry.frames.back());
  }
  return entry;
}

// Shares its cache with GetImage: whichever of the two fills a link first decides what both return
// for it.
const ImageEntry& DS_DocResManager::GetLibraryImage(const FileKey& link) {
  ImageEntry& entry = images_[link];
  if (!entry.frames.empty()) return entry;
  const PeLibrary* library = store_.Library(link.path);
  auto bytes = library ? library->Find(u"DDS", static_cast<uint32_t>(link.key)) : std::nullopt;
  if (!bytes) return entry;
  // The resource is archive-encoded: frame times, then one record per frame.
  try {
    ResourceBuffer buffer;
    // The buffer only points into the bytes, which must stay alive until the last record is read.
    buffer.Attach(*bytes);
    DS_IOF_R<ResourceBuffer> reader(&buffer);
    std::vector<float> times(ReadCount(reader));
    for (auto& time : times) reader.ReadFloat(time);
    std::vector<EmbeddedFile> records(ReadCount(reader));
    for (auto& record : records) reader.ReadFileRecord(record);
    entry.frameTimes = std::move(times);
    for (const auto& record : records) {
      entry.frames.push_back(store_.TextureFor(record));
      TakeSize(entry, entry.frames.back());
    }
    // Done last, since the loop above still needs the records, and so that a resource that fails
    // to decode leaves no records behind.
    runtimeFiles_[link] = std::move(records);
  } catch (const DocumentFormatError&) {
    entry = ImageEntry{};  // a damaged resource resolves to nothing
  }
  return entry;
}

// The caller's find chooses the resource type: raw data for effects, "DDS" for meshes.
template <class FindResource>
const EmbeddedFile& DS_DocResManager::FirstRecord(const FileKey& link, FindResource find) {
  if (auto* records = FilesFor(link)) return records->front();
  // Not in the document: the library resource the link names, read once.
  EmbeddedFile record;
  record.resourceId = static_cast<int32_t>(link.key);
  record.library = link.path;
  if (const PeLibrary* library = store_.Library(link.path)) {
    if (auto bytes = find(*library, static_cast<uint32_t>(link.key))) record.data.assign(bytes->begin(), bytes->end());
  }
  // Stored even when the library or the resource was not found. The record then has no data, and
  // the next call gets it from FilesFor without asking the library again.
  return (runtimeFiles_[link] = {record}).front();
}

ComPtr<ID3DXEffect> DS_DocResManager::GetEffect(const FileKey& link) {
  auto& effect = effects_[link];
  // For a link that failed before, the cached pointer is null, and that is what the caller gets.
  if (effect || failedEffects_.count(link) != 0) return effect;
  IDirect3DDevice9* device = CurrentDevice();
  // Not remembered as a failure, so the effect is tried again once there is a device.
  if (!device) return {};
  const auto create = [device, &effect](const std::vector<uint8_t>& data) {
    if (data.empty()) return false;
    return SUCCEEDED(D3DXCreateEffect(device, data.data(), static_cast<UINT>(data.size()), nullptr, nullptr, 0,
                                      nullptr, effect.Put(), nullptr));
  };
  const EmbeddedFile& first = FirstRecord(link, [](const PeLibrary& library, uint32_t id) {
    return library.Find(kResourceTypeRawData, id);
  });
  if (create(first.data)) return effect;
  // An effect the document embeds may be in a form we cannot read (compiled
  // for another renderer); the library's effect of the same number stands in.
  if (IsLibraryPath(link.path)) {
    const PeLibrary* library = store_.Library(link.path);
    const auto bytes = library ? library->Find(kResourceTypeRawData, static_cast<uint32_t>(link.key)) : std::nullopt;
    if (bytes && create(std::vector<uint8_t>(bytes->begin(), bytes->end()))) return effect;
  }
  // Remembered, so a broken effect is not parsed again on every frame.
  failedEffects_.insert(link);
  return {};
}

// The cache goes by link alone: once a mesh is built, later calls get the same buffers whatever
// stride they pass. Use one stride per link.
const MeshEntry& DS_DocResManager::GetMesh(const FileKey& link, uint32_t vertexStride) {
  MeshEntry& entry = meshes_[link];
  if (entry.vertices || !CurrentDevice()) return entry;
  const EmbeddedFile& first = FirstRecord(link, [](const PeLibrary& library, uint32_t id) {
    return library.Find(u"DDS", id);
  });
  entry = MeshFromBytes(first.data, vertexStride);
  return entry;
}

MeshEntry MeshFromBytes(std::span<const uint8_t> bytes, uint32_t vertexStride) {
  MeshEntry entry;
  IDirect3DDevice9* device = CurrentDevice();
  // A vertex starts with its position, three floats of 4 bytes, so a stride below 12 could not
  // hold it.
  if (!device || bytes.empty() || vertexStride < 12) return entry;
  ComPtr<ID3DXMesh> loaded, mesh;
  ComPtr<ID3DXBuffer> adjacency;
  if (FAILED(D3DXLoadMeshFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()), D3DXMESH_MANAGED, device,
                                       adjacency.Put(), nullptr, nullptr, nullptr, loaded.Put())) ||
      FAILED(loaded->CloneMeshFVF(D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, device, mesh.Put()))) {
    return entry;
  }
  // The clone has room for normals whether or not the file had them; they are computed from the
  // faces and replace any that were loaded.
  D3DXComputeNormals(mesh.Get(), nullptr);
  mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                        adjacency ? static_cast<const DWORD*>(adjacency->GetBufferPointer()) : nullptr, nullptr,
                        nullptr, nullptr);
  // Read after optimizing, because compacting can remove unused vertices and faces.
  const uint32_t vertexCount = mesh->GetNumVertices(), faceCount = mesh->GetNumFaces();
  const uint32_t stride = mesh->GetNumBytesPerVertex();
  ComPtr<IDirect3DVertexBuffer9> vertices;
  ComPtr<IDirect3DIndexBuffer9> indices;
  // An index buffer takes 6 bytes per face, three 16-bit indices; the mesh is loaded and cloned
  // without the 32-bit option, so its own indices have that size too.
  if (FAILED(device->CreateVertexBuffer(vertexCount * vertexStride, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                        vertices.Put(), nullptr)) ||
      FAILED(device->CreateIndexBuffer(faceCount * 6, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                       indices.Put(), nullptr))) {
    return entry;
  }
  // A buffer that cannot be locked leaves the entry empty rather than half filled.
  void* source = nullptr;
  void* target = nullptr;
  if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &source)) || !source) return entry;
  if (FAILED(vertices->Lock(0, 0, &target, 0)) || !target) {
    mesh->UnlockVertexBuffer();
    return entry;
  }
  // The source vertex has 32 bytes: position 12, normal 12, texture coordinates 8. A target stride
  // of 24 drops the texture coordinates; with 40, the last 8 bytes of each vertex are not written
  // here.
  for (uint32_t v = 0; v < vertexCount; ++v) {
    std::memcpy(static_cast<uint8_t*>(target) + size_t{v} * vertexStride,
                static_cast<const uint8_t*>(source) + size_t{v} * stride, std::min(stride, vertexStride));
  }
  D3DXVECTOR3 centre;
  // Needs the source still locked. The radius goes straight into the entry, so test vertices, not
  // radius, to see whether a mesh was built.
  D3DXComputeBoundingSphere(static_cast<const D3DXVECTOR3*>(source), vertexCount, stride, &centre, &entry.radius);
  vertices->Unlock();
  mesh->UnlockVertexBuffer();
  // Cleared so that the null checks below judge the index locks, not pointers left from the vertex
  // buffers.
  source = target = nullptr;
  if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &source)) || !source) return entry;
  if (FAILED(indices->Lock(0, 0, &target, 0)) || !target) {
    mesh->UnlockIndexBuffer();
    return entry;
  }
  std::memcpy(target, source, size_t{faceCount} * 6);
  indices->Unlock();
  mesh->UnlockIndexBuffer();
  // Handed over only after both copies are done; GetMesh takes a set vertices pointer as proof of
  // a complete mesh.
  entry.vertices = std::move(vertices);
  entry.indices = std::move(indices);
  entry.vertexCount = vertexCount;
  entry.faceCount = faceCount;
  entry.centre[0] = centre.x, entry.centre[1] = centre.y, entry.centre[2] = centre.z;
  return entry;
}

TextureRef DS_DocResManager::GetGuidTexture(const GuidKey& key) {
  auto cached = guidTextures_.find(key);
  if (cached != guidTextures_.end()) return cached->second;
  auto file = guidFiles_.find(key);
  if (file == guidFiles_.end()) return {};
  // The result is cached even if it holds no texture, so the same bytes are not decoded twice.
  return guidTextures_.emplace(key, TextureFromBytes(file->second.data)).first->second;
}

// A record with a resource id gives the same link every time. One without gets a fresh key on each
// call: adding the same record twice gives two links.
FileKey DS_DocResManager::LinkFor(const EmbeddedFile& record) {
  if (record.resourceId != 0) return FileKey{record.library, record.resourceId};
  return FileKey{record.name, gNextKey++};
}

FileKey DS_DocResManager::AddImage(const EmbeddedFile& record) {
  const FileKey link = LinkFor(record);
  // Marks the link so that ReleaseUnused never drops its entry.
  addedImages_.insert(link);
  auto& files = runtimeFiles_[link];
  if (files.empty()) files.push_back(record);
  ImageEntry& entry = images_[link];
  entry.frames = {store_.TextureFor(record)};
  TakeSize(entry, entry.frames.back());
  return link;
}

FileKey DS_DocResManager::AddAnimatedImage(const std::vector<EmbeddedFile>& records,
                                           const std::vector<float>& frameTimes) {
  if (records.empty()) return {};
  const FileKey link = LinkFor(records.front());
  addedImages_.insert(link);
  ImageEntry& entry = images_[link];
  // Frames already present are kept when the same link is added again; only the frame times are
  // replaced.
  if (entry.frames.empty()) {
    for (const auto& record : records) {
      entry.frames.push_back(store_.TextureFor(record));
      TakeSize(entry, entry.frames.back());
      runtimeFiles_[link].push_back(record);
    }
  }
  entry.frameTimes = frameTimes;
  return link;
}

void DS_DocResManager::ReleaseUnused() {
  // A texture is unused when every reference to it is one of the caches'.
  const auto unusedTextures = [this] {
    std::map<const IDirect3DTexture9*, ULONG> cached;
    const auto count = [&cached](const TextureRef& ref) {
      if (ref.texture) ++cached[ref.texture.Get()];
    };
    for (const auto& [key, entry] : images_)
      std::for_each(entry.frames.begin(), entry.frames.end(), count);
    for (const auto& [key, ref] : guidTextures_) count(ref);
    store_.ForEachCached(count);
    std::set<const IDirect3DTexture9*> unused;
    for (const auto& [texture, references] : cached) {
      // A texture held by one image entry and the store is counted twice here; with 2 references
      // it is unused, while a slide holding it makes 3 and keeps it.
      if (texture->References() == references) unused.insert(texture);
    }
    return unused;
  };
  // The entries first; what they let go of may leave the store's caches as
  // the only holders.
  std::set<const IDirect3DTexture9*> unused = unusedTextures();
  const auto isUnused = [&unused](const TextureRef& ref) {
    return ref.texture && unused.count(ref.texture.Get()) != 0;
  };
  std::erase_if(images_, [&](const auto& item) {
    const auto& frames = item.second.frames;
    // One frame still in use, or one without a texture, keeps the whole animation.
    return addedImages_.count(item.first) == 0 && !frames.empty() &&
           std::all_of(frames.begin(), frames.end(), isUnused);
  });
  std::erase_if(guidTextures_, [&](const auto& item) { return isUnused(item.second); });
  // Counted afresh because the erased entries gave up references, and a texture they alone held is
  // gone. isUnused refers to this set, so it sees the new one.
  unused = unusedTextures();
  store_.ForgetUnused(isUnused);
  // An effect's programs are compiled anew when a slide needs it again.
  std::erase_if(effects_,
                [](const auto& item) { return item.second && item.second->References() == 1; });
}

// Effects must let go of their device resources before the device is reset, and OnDeviceReset must
// follow once it has been. The mesh buffers are in the managed pool and need neither call.
void DS_DocResManager::OnDeviceLost() {
  for (auto& [key, effect] : effects_) {
    if (effect) effect->OnLostDevice();
  }
}

void DS_DocResManager::OnDeviceReset() {
  for (auto& [key, effect] : effects_) {
    if (effect) effect->OnResetDevice();
  }
}

}  // namespace gd
