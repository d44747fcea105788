#include "document/PeResources.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "document/Utf.h"

namespace gd {
namespace {

// Layout of the headers and tables read here; all values little-endian.
constexpr size_t kDosNewHeaderOffset = 0x3C;  // file offset of the PE signature
constexpr size_t kCoffHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr size_t kResourceDirectoryIndex = 2;
constexpr size_t kMaxSections = 96;  // the most sections Windows loads

constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kDataEntrySize = 16;
constexpr uint32_t kHighBit = 0x80000000u;

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// True when [offset, offset + length) lies inside a block of `size` bytes.
bool Fits(uint64_t size, uint64_t offset, uint64_t length) {
  return offset <= size && length <= size - offset;
}

uint16_t U16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

char16_t FoldAscii(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

std::u16string FoldName(std::u16string_view name) {
  std::u16string folded(name);
  for (auto& c : folded) c = FoldAscii(c);
  return folded;
}

std::optional<PeResourceIndex> Reject(std::string* error, std::string message) {
  Fail(error, std::move(message));
  return std::nullopt;
}

std::unique_ptr<PeLibrary> Refuse(std::string* error, std::string message) {
  Fail(error, std::move(message));
  return nullptr;
}

struct Section {
  uint32_t virtualAddress;
  uint32_t mappedSize;  // bytes of the section that come from the file
  uint32_t rawOffset;
};

}  // namespace

// Walks one image's resource tree into a PeResourceIndex. Every read goes
// through a check against `view_`, the bytes from the tree's root to the end
// of the section holding it.
class PeResourceWalker {
 public:
  PeResourceWalker(std::span<const uint8_t> image, std::vector<Section> sections,
                   std::string* error)
      : image_(image), sections_(std::move(sections)), error_(error) {}

  bool Walk(uint32_t rootRva, PeResourceIndex& out) {
    uint64_t rootOffset = 0, rootRoom = 0;
    if (!MapRva(rootRva, 0, rootOffset, rootRoom))
      return Fail(error_, "resource table lies outside every section");
    view_ = image_.subspan(static_cast<size_t>(rootOffset), static_cast<size_t>(rootRoom));
    // Directories in a well-formed tree never share bytes, so together they
    // fit in the table; more than that means entries overlap or repeat, and
    // stopping there bounds the work a crafted image can cause.
    budget_ = view_.size();

    std::vector<Entry> types;
    if (!ReadDirectory(0, types)) return false;
    for (const Entry& type : types) {
      PeResourceIndex::TypeKey typeKey;
      if (type.nameIsString) {
        std::u16string name;
        if (!ReadName(type.name, name)) return false;
        typeKey = FoldName(name);
      } else {
        typeKey = type.name;
      }
      if (!type.isDirectory) return Fail(error_, "resource type entry holds data, not a directory");

      std::vector<Entry> ids;
      if (!ReadDirectory(type.target, ids)) return false;
      // The type's key is kept once, however many resources it has.
      auto& ofType = out.index_[std::move(typeKey)];
      for (const Entry& id : ids) {
        // Resources named by a string are not addressable through this reader.
        if (id.nameIsString) continue;
        if (!id.isDirectory) return Fail(error_, "resource id entry holds data, not a directory");

        std::vector<Entry> languages;
        if (!ReadDirectory(id.target, languages)) return false;
        if (languages.empty()) continue;
        const Entry& first = languages.front();
        if (first.isDirectory) return Fail(error_, "resource language entry is a directory");
        PeRange data;
        if (!ReadData(first.target, data)) return false;
        if (ofType.emplace(id.name, data).second) ++out.count_;
      }
    }
    return true;
  }

 private:
  struct Entry {
    bool nameIsString;
    uint32_t name;  // a number, or the offset of a string when nameIsString
    bool isDirectory;
    uint32_t target;  // offset of a subdirectory or of a data entry
  };

  // Maps `size` bytes at `rva` to a file offset; `room` is how many bytes the
  // file holds from there to the end of the section's data. The first section
  // whose file-backed part holds `rva` decides.
  bool MapRva(uint32_t rva, uint32_t size, uint64_t& offset, uint64_t& room) const {
    for (const Section& s : sections_) {
      if (rva < s.virtualAddress) continue;
      const uint64_t into = uint64_t{rva} - s.virtualAddress;
      if (into >= s.mappedSize) continue;
      const uint64_t start = uint64_t{s.rawOffset} + into;
      const uint64_t end = std::min<uint64_t>(uint64_t{s.rawOffset} + s.mappedSize, image_.size());
      if (start > end || size > end - start) return false;
      offset = start;
      room = end - start;
      return true;
    }
    return false;
  }

  bool ReadDirectory(uint32_t offset, std::vector<Entry>& entries) {
    if (!Fits(view_.size(), offset, kDirectoryHeaderSize))
      return Fail(error_, "resource directory lies outside the resource table");
    const uint32_t count = uint32_t{U16(view_, offset + 12)} + U16(view_, offset + 14);
    const uint64_t bytes = kDirectoryHeaderSize + uint64_t{count} * kDirectoryEntrySize;
    if (!Fits(view_.size(), offset, bytes))
      return Fail(error_, "resource directory entries run past the resource table");
    if (bytes > budget_) return Fail(error_, "resource directories overlap or repeat");
    budget_ -= bytes;

    entries.clear();
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      const size_t at = offset + kDirectoryHeaderSize + size_t{i} * kDirectoryEntrySize;
      const uint32_t name = U32(view_, at);
      const uint32_t target = U32(view_, at + 4);
      entries.push_back(Entry{(name & kHighBit) != 0, name & ~kHighBit, (target & kHighBit) != 0,
                              target & ~kHighBit});
    }
    return true;
  }

  // Names count against the same budget as directories: a name shared by
  // many entries is read many times, and stops the walk like repeated
  // directories do.
  bool ReadName(uint32_t offset, std::u16string& name) {
    if (!Fits(view_.size(), offset, 2)) return Fail(error_, "resource name lies outside the table");
    const uint16_t length = U16(view_, offset);
    if (!Fits(view_.size(), uint64_t{offset} + 2, uint64_t{length} * 2))
      return Fail(error_, "resource name runs past the resource table");
    const uint64_t bytes = 2 + uint64_t{length} * 2;
    if (bytes > budget_) return Fail(error_, "resource names overlap or repeat");
    budget_ -= bytes;
    name.resize(length);
    for (uint16_t i = 0; i < length; ++i)
      name[i] = static_cast<char16_t>(U16(view_, offset + 2 + size_t{i} * 2));
    return true;
  }

  bool ReadData(uint32_t offset, PeRange& data) const {
    if (!Fits(view_.size(), offset, kDataEntrySize))
      return Fail(error_, "resource data entry lies outside the resource table");
    const uint32_t rva = U32(view_, offset);
    const uint32_t size = U32(view_, offset + 4);
    uint64_t fileOffset = 0, room = 0;
    if (!MapRva(rva, size, fileOffset, room))
      return Fail(error_, "resource data lies outside the image");
    data = PeRange{static_cast<size_t>(fileOffset), size};
    return true;
  }

  std::span<const uint8_t> image_;
  std::vector<Section> sections_;
  std::string* error_;
  std::span<const uint8_t> view_;
  uint64_t budget_ = 0;
};

std::optional<PeResourceIndex> PeResourceIndex::Parse(std::span<const uint8_t> image, std::string* error) {
  if (image.size() < 2 || image[0] != 'M' || image[1] != 'Z')
    return Reject(error, "not a PE image: no MZ header");
  if (!Fits(image.size(), kDosNewHeaderOffset, 4))
    return Reject(error, "PE image ends inside the DOS header");
  const uint32_t peOffset = U32(image, kDosNewHeaderOffset);
  if (!Fits(image.size(), peOffset, 4 + kCoffHeaderSize))
    return Reject(error, "PE header lies outside the file");
  if (image[peOffset] != 'P' || image[peOffset + 1] != 'E' || image[peOffset + 2] != 0 ||
      image[peOffset + 3] != 0)
    return Reject(error, "not a PE image: no PE signature");

  const size_t coff = peOffset + 4;
  const uint16_t sectionCount = U16(image, coff + 2);
  const uint16_t optionalSize = U16(image, coff + 16);
  const size_t optional = coff + kCoffHeaderSize;
  if (sectionCount > kMaxSections) return Reject(error, "PE image has too many sections");
  if (!Fits(image.size(), optional, optionalSize) || optionalSize < 2)
    return Reject(error, "PE optional header lies outside the file");

  size_t countField = 0;
  switch (U16(image, optional)) {
    case kMagicPe32:
      countField = 92;
      break;
    case kMagicPe32Plus:
      countField = 108;
      break;
    default:
      return Reject(error, "PE optional header has an unknown magic");
  }
  const size_t directories = countField + 4;
  const size_t resourceEntry = directories + kResourceDirectoryIndex * 8;
  if (optionalSize < resourceEntry + 8 ||
      U32(image, optional + countField) <= kResourceDirectoryIndex)
    return PeResourceIndex{};  // no resource table: a valid image holding nothing
  const uint32_t resourceRva = U32(image, optional + resourceEntry);
  const uint32_t resourceSize = U32(image, optional + resourceEntry + 4);

  const size_t table = optional + optionalSize;
  if (!Fits(image.size(), table, uint64_t{sectionCount} * kSectionHeaderSize))
    return Reject(error, "PE section table lies outside the file");
  std::vector<Section> sections;
  sections.reserve(sectionCount);
  for (size_t i = 0; i < sectionCount; ++i) {
    const size_t at = table + i * kSectionHeaderSize;
    const uint32_t virtualSize = U32(image, at + 8);
    const uint32_t rawSize = U32(image, at + 16);
    // Bytes past the raw data are zero-filled when loaded, and bytes past the
    // virtual size are not loaded at all: only the overlap holds file data.
    const uint32_t mapped = virtualSize == 0 ? rawSize : std::min(virtualSize, rawSize);
    sections.push_back(Section{U32(image, at + 12), mapped, U32(image, at + 20)});
  }

  PeResourceIndex index;
  if (resourceRva == 0 || resourceSize == 0) return index;
  PeResourceWalker walker(image, std::move(sections), error);
  if (!walker.Walk(resourceRva, index)) return std::nullopt;
  return index;
}

std::optional<PeRange> PeResourceIndex::LocateOfType(const TypeKey& type, uint32_t id) const {
  const auto ofType = index_.find(type);
  if (ofType == index_.end()) return std::nullopt;
  const auto it = ofType->second.find(id);
  if (it == ofType->second.end()) return std::nullopt;
  return it->second;
}

std::optional<PeRange> PeResourceIndex::Locate(std::u16string_view typeName, uint32_t id) const {
  return LocateOfType(TypeKey{FoldName(typeName)}, id);
}

std::optional<PeRange> PeResourceIndex::Locate(uint32_t typeId, uint32_t id) const {
  return LocateOfType(TypeKey{typeId}, id);
}

std::optional<PeResources> PeResources::Parse(std::span<const uint8_t> image, std::string* error) {
  auto index = PeResourceIndex::Parse(image, error);
  if (!index) return std::nullopt;
  PeResources resources;
  resources.index_ = std::move(*index);
  resources.image_ = image;
  return resources;
}

PeLibrary::PeLibrary(std::filesystem::path path, int fd, PeResourceIndex index)
    : path_(std::move(path)), fd_(fd), index_(std::move(index)) {}

PeLibrary::~PeLibrary() {
  close(fd_);
}

std::unique_ptr<PeLibrary> PeLibrary::Open(const std::filesystem::path& path, std::string* error) {
  // Far larger than any resource library; refuses to read arbitrary big files.
  constexpr uintmax_t kMaxLibrarySize = uintmax_t{1} << 30;
  const std::string where = path.string() + ": ";
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return Refuse(error, where + ec.message());
  if (size > kMaxLibrarySize) return Refuse(error, where + "file is too large");
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Refuse(error, where + "cannot open: " + std::strerror(errno));
  // Owned from here on, so every refusal below closes it.
  std::unique_ptr<PeLibrary> library(new PeLibrary(path, fd, {}));

  // The whole image is read once to find the resources, then let go of.
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!library->ReadAt(0, bytes)) return Refuse(error, where + "cannot read");
  std::string reason;
  auto index = PeResourceIndex::Parse(bytes, &reason);
  if (!index) return Refuse(error, where + reason);
  library->index_ = std::move(*index);
  return library;
}

bool PeLibrary::ReadAt(size_t offset, std::span<uint8_t> into) const {
  size_t done = 0;
  while (done < into.size()) {
    const ssize_t got = pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the file has become shorter
    done += static_cast<size_t>(got);
  }
  return true;
}

std::optional<std::vector<uint8_t>> PeLibrary::Read(std::optional<PeRange> range) const {
  if (!range) return std::nullopt;
  std::vector<uint8_t> bytes(range->size);
  if (!ReadAt(range->offset, bytes)) return std::nullopt;
  return bytes;
}

namespace {

// Documents made on systems whose file names ignore letter case may spell a
// library "Brindle.DLL": when no file has the exact name, one whose name
// differs only in the case of ASCII letters is taken.
std::filesystem::path InDirectory(const std::filesystem::path& directory, const std::filesystem::path& name) {
  std::filesystem::path exact = directory / name;
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  auto lower = [](std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  const std::string wanted = lower(name.string());
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    if (lower(entry.path().filename().string()) == wanted) return entry.path();
  }
  return exact;
}

}  // namespace

std::vector<std::filesystem::path> LibrarySearchPaths(std::u16string_view libraryName) {
  if (libraryName.empty() || libraryName == u"." ||
      libraryName.find_first_of(std::u16string_view(u"/\\\0", 3)) != std::u16string_view::npos ||
      libraryName.find(u"..") != std::u16string_view::npos)
    return {};
  const std::filesystem::path name(ToUtf8(libraryName));

  std::vector<std::filesystem::path> paths;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return paths;
  // The data directory is named relative to the executable's, so the files
  // of an installation are found wherever its prefix was moved or unpacked.
  const std::filesystem::path binDirectory = exe.parent_path();
  paths.push_back(InDirectory(binDirectory, name));
  paths.push_back(InDirectory((binDirectory / GD_DATA_DIR_FROM_BIN).lexically_normal(), name));
  return paths;
}

std::unique_ptr<PeLibrary> LoadLibraryNamed(std::u16string_view libraryName, std::string* error) {
  const auto paths = LibrarySearchPaths(libraryName);
  if (paths.empty()) {
    Fail(error, "resource library name \"" + ToUtf8(libraryName) + "\" is not a bare file name");
    return nullptr;
  }
  std::string tried;
  for (const auto& path : paths) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      tried += "\n  " + path.string() + ": not found";
      continue;
    }
    std::string reason;
    if (auto library = PeLibrary::Open(path, &reason)) return library;
    tried += "\n  " + reason;
  }
  Fail(error, "cannot load resource library \"" + ToUtf8(libraryName) + "\":" + tried);
  return nullptr;
}

}  // namespace gd
