#pragma once
// Reads the resources stored in a Windows PE image (a .dll or .exe, 32- or
// 64-bit) so pictures and effects can come from a shared resource library
// such as brindle.dll. Only the resource table is read; no code in the image
// is ever looked at.
//
// Parse walks the headers and the whole three-level resource tree (type,
// resource id, language) once, checking every offset and size against the
// bytes it was given, and keeps an index of the resources it found. A damaged
// image is rejected with a reason; nothing outside the given bytes is read.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gd {

// Numeric resource type of raw application data.
inline constexpr uint32_t kResourceTypeRawData = 10;

// Where one resource's bytes lie in its image.
struct PeRange {
  size_t offset = 0;
  size_t size = 0;
};

// Where each resource of an image lies, by type and id.
class PeResourceIndex {
 public:
  // Reads the resource table of `image`. On failure returns nothing and, when
  // `error` is given, says why.
  static std::optional<PeResourceIndex> Parse(std::span<const uint8_t> image, std::string* error);

  // Resource `id` of a named type (e.g. u"DDS"), in its first language. Type
  // names compare case-insensitively for ASCII letters, as Windows treats
  // resource type names.
  std::optional<PeRange> Locate(std::u16string_view typeName, uint32_t id) const;
  // The same for a numeric type such as kResourceTypeRawData.
  std::optional<PeRange> Locate(uint32_t typeId, uint32_t id) const;

  // How many resources with a numeric id the image holds (one per type and id).
  size_t Count() const { return count_; }

 private:
  // A type is either a number or an upper-cased name.
  using TypeKey = std::variant<uint32_t, std::u16string>;

  std::optional<PeRange> LocateOfType(const TypeKey& type, uint32_t id) const;

  // Resources by type, then id: each type's key is held once.
  std::map<TypeKey, std::map<uint32_t, PeRange>> index_;
  size_t count_ = 0;

  friend class PeResourceWalker;
};

// The resources of an image held in memory.
class PeResources {
 public:
  // Reads the resource table of `image`. The returned object points into
  // `image`, which must outlive it. On failure returns nothing and, when
  // `error` is given, says why.
  static std::optional<PeResources> Parse(std::span<const uint8_t> image, std::string* error);

  // The bytes of a resource, found as PeResourceIndex::Locate finds it.
  std::optional<std::span<const uint8_t>> Find(std::u16string_view typeName, uint32_t id) const {
    return Bytes(index_.Locate(typeName, id));
  }
  std::optional<std::span<const uint8_t>> Find(uint32_t typeId, uint32_t id) const {
    return Bytes(index_.Locate(typeId, id));
  }

  size_t Count() const { return index_.Count(); }

 private:
  std::optional<std::span<const uint8_t>> Bytes(std::optional<PeRange> range) const {
    if (!range) return std::nullopt;
    return image_.subspan(range->offset, range->size);
  }

  PeResourceIndex index_;
  std::span<const uint8_t> image_;
};

// A resource library read from a file. Only the index stays in memory: each
// resource is read from the file when asked for, so a library of many
// pictures costs only what the scene on screen uses. The file stays open, so
// a library replaced on disk while the player runs is still read whole from
// the copy that was opened.
class PeLibrary {
 public:
  static std::unique_ptr<PeLibrary> Open(const std::filesystem::path& path, std::string* error);

  ~PeLibrary();
  PeLibrary(const PeLibrary&) = delete;
  PeLibrary& operator=(const PeLibrary&) = delete;

  // The bytes of a resource, as PeResourceIndex::Locate finds it; nothing
  // when there is no such resource or the file can no longer give its bytes.
  std::optional<std::vector<uint8_t>> Find(std::u16string_view typeName, uint32_t id) const {
    return Read(index_.Locate(typeName, id));
  }
  std::optional<std::vector<uint8_t>> Find(uint32_t typeId, uint32_t id) const {
    return Read(index_.Locate(typeId, id));
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  PeLibrary(std::filesystem::path path, int fd, PeResourceIndex index);
  // Fills `into` from the file at `offset`; false when the file cannot give it all.
  bool ReadAt(size_t offset, std::span<uint8_t> into) const;
  std::optional<std::vector<uint8_t>> Read(std::optional<PeRange> range) const;

  std::filesystem::path path_;
  int fd_;
  PeResourceIndex index_;
};

// Where a library named in a document is looked for, in order: beside the
// running executable (the build tree), then in the data directory of the
// installation the executable belongs to (bin/../share/glimmerdeck). The name comes
// from a document, so only a bare file name is accepted: a name holding a
// path separator ('/' or '\\'), "..", or a NUL gives no paths at all.
std::vector<std::filesystem::path> LibrarySearchPaths(std::u16string_view libraryName);

// Opens the first library found along LibrarySearchPaths. A file that exists
// but is not a readable PE image is skipped in favour of the next location;
// when none loads, returns nothing and says what was tried.
std::unique_ptr<PeLibrary> LoadLibraryNamed(std::u16string_view libraryName, std::string* error);

}  // namespace gd
