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

class PeResources {
 public:
  // Reads the resource table of `image`. The returned object points into
  // `image`, which must outlive it. On failure returns nothing and, when
  // `error` is given, says why.
  static std::optional<PeResources> Parse(std::span<const uint8_t> image, std::string* error);

  // The bytes of resource `id` of a named type (e.g. u"DDS"), in its first
  // language. Type names compare case-insensitively for ASCII letters, as
  // Windows treats resource type names.
  std::optional<std::span<const uint8_t>> Find(std::u16string_view typeName, uint32_t id) const;
  // The same for a numeric type such as kResourceTypeRawData.
  std::optional<std::span<const uint8_t>> Find(uint32_t typeId, uint32_t id) const;

  // How many resources with a numeric id the image holds (one per type and id).
  size_t Count() const { return count_; }

 private:
  // A type is either a number or an upper-cased name.
  using TypeKey = std::variant<uint32_t, std::u16string>;

  std::optional<std::span<const uint8_t>> FindOfType(const TypeKey& type, uint32_t id) const;

  // Resources by type, then id: each type's key is held once.
  std::map<TypeKey, std::map<uint32_t, std::span<const uint8_t>>> index_;
  size_t count_ = 0;

  friend class PeResourceWalker;
};

// A resource library read from a file; keeps the file's bytes alive for as
// long as the spans it hands out are used.
class PeLibrary {
 public:
  static std::unique_ptr<PeLibrary> Open(const std::filesystem::path& path, std::string* error);

  PeLibrary(const PeLibrary&) = delete;
  PeLibrary& operator=(const PeLibrary&) = delete;

  std::optional<std::span<const uint8_t>> Find(std::u16string_view typeName, uint32_t id) const {
    return resources_.Find(typeName, id);
  }
  std::optional<std::span<const uint8_t>> Find(uint32_t typeId, uint32_t id) const {
    return resources_.Find(typeId, id);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  PeLibrary(std::filesystem::path path, std::vector<uint8_t> bytes);

  std::filesystem::path path_;
  std::vector<uint8_t> bytes_;
  PeResources resources_;
};

// Where a library named in a document is looked for, in order: beside the
// running executable, then in the installed data directory. The name comes
// from a document, so only a bare file name is accepted: a name holding a
// path separator ('/' or '\\'), "..", or a NUL gives no paths at all.
std::vector<std::filesystem::path> LibrarySearchPaths(std::u16string_view libraryName);

// Opens the first library found along LibrarySearchPaths. A file that exists
// but is not a readable PE image is skipped in favour of the next location;
// when none loads, returns nothing and says what was tried.
std::unique_ptr<PeLibrary> LoadLibraryNamed(std::u16string_view libraryName, std::string* error);

}  // namespace gd
