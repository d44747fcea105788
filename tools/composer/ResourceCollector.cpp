/*
 * Turns the paths written in a scene into embedded records and the keys that link to them. Each
 * embedding method resolves the path, looks in its own map for an earlier request, and on a miss
 * reads the file, makes a key, stores the record in the manager and remembers the key. File keys
 * draw on one shared counter, while texture keys carry a GUID. A file is read before its key is
 * made, so a failed read throws with the manager, the maps and the counter unchanged.
 */
#include "tools/composer/ResourceCollector.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#include "document/Utf.h"
#include "tools/composer/ComposeError.h"

namespace gd {
namespace {

// A document stores each file's length in 32 bits.
constexpr uintmax_t kMaxEmbeddedFileSize = 0xFFFFFFFFu;

// A GUID made from bytes (64-bit FNV-1a, twice with different seeds), in
// the form of a random one: version 4, the standard variant.
GUID GuidOfBytes(const std::vector<uint8_t>& bytes) {
  auto hash = [&bytes](uint64_t h) {
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
    return h;
  };
  const uint64_t high = hash(0xCBF29CE484222325ull), low = hash(0x84222325CBF29CE4ull);
  GUID guid;
  guid.data1 = static_cast<uint32_t>(high >> 32);
  guid.data2 = static_cast<uint16_t>(high >> 16);
  // The low 12 bits of the hash stay and the top four become the version, so 0x0ABC gives 0x4ABC.
  guid.data3 = static_cast<uint16_t>((high & 0x0FFFu) | 0x4000u);
  // The most significant byte goes first, by shifts of 56 down to 0, so the result does not depend
  // on the machine's byte order.
  for (size_t i = 0; i < 8; ++i) guid.data4[i] = static_cast<uint8_t>(low >> (56 - 8 * i));
  guid.data4[0] = static_cast<uint8_t>((guid.data4[0] & 0x3Fu) | 0x80u);
  return guid;
}

}  // namespace

ResourceCollector::ResourceCollector(std::filesystem::path baseDirectory, DS_DocResManager& manager,
                                     std::string_view sceneText)
    : baseDirectory_(std::move(baseDirectory)),
      manager_(manager),
      sceneGuid_(GuidOfBytes(std::vector<uint8_t>(sceneText.begin(), sceneText.end()))) {}

// Normalising works on the text of the path alone: "a/../b.png" becomes "b.png" in the base
// directory, but links are not followed, so a link and its target count as two files. If no
// absolute path can be made, the joined path is used.
std::filesystem::path ResourceCollector::Resolve(const std::string& written) const {
  std::filesystem::path path(written);
  if (path.is_relative()) path = baseDirectory_ / path;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? path : absolute).lexically_normal();
}

EmbeddedFile ResourceCollector::ReadFile(const std::string& written) const {
  const std::filesystem::path path = Resolve(written);
  const auto fail = [&](const std::string& reason) -> ComposeError {
    return ComposeError("cannot read \"" + written + "\" (" + path.string() + "): " + reason);
  };
  if (written.empty()) throw ComposeError("a file path is empty");

  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // A status that could not be determined also counts as not existing, so the system's message is
  // preferred when there is one.
  if (!std::filesystem::exists(status)) throw fail(error ? error.message() : "no such file");
  if (std::filesystem::is_directory(status)) throw fail("it is a directory");
  // Only regular files have an end: a device or a pipe could be read forever
  // or block.
  if (!std::filesystem::is_regular_file(status)) throw fail("it is not a regular file");
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw fail(error.message());
  // A size of exactly 0xFFFFFFFF still passes; one byte more is refused.
  if (size > kMaxEmbeddedFileSize)
    throw fail("larger than the 4 GiB a document can carry per file");

  std::ifstream in(path, std::ios::binary);
  if (!in) throw fail(std::strerror(errno));
  EmbeddedFile file;
  file.name = FromUtf8(written);
  // The size taken above, and no more: a file that grows meanwhile is cut there.
  file.data.resize(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(file.data.data()), static_cast<std::streamsize>(size));
  // A file that shrank after its size was taken gives fewer bytes and fails here. An empty file
  // passes, with 0 bytes asked for and 0 read.
  if (in.bad() || static_cast<uintmax_t>(in.gcount()) != size) throw fail("read error");
  return file;
}

// The number advances with each call, whichever section the key is for: a picture, a mesh and an
// animation embedded in turn get 1, 2 and 3.
FileKey ResourceCollector::NextKey(const std::string& written) {
  return FileKey{FromUtf8(written), nextKey_++};
}

FileKey ResourceCollector::Picture(const std::string& written) {
  const std::filesystem::path path = Resolve(written);
  // A later request gets the first one's key, and with it the path as first written, even if it
  // spells the path differently.
  if (const auto found = pictures_.find(path); found != pictures_.end()) return found->second;
  EmbeddedFile file = ReadFile(written);
  const FileKey key = NextKey(written);
  manager_.Pictures()[key] = {std::move(file)};
  pictures_.emplace(path, key);
  return key;
}

FileKey ResourceCollector::OtherFile(const std::string& written) {
  const std::filesystem::path path = Resolve(written);
  if (const auto found = otherFiles_.find(path); found != otherFiles_.end()) return found->second;
  EmbeddedFile file = ReadFile(written);
  const FileKey key = NextKey(written);
  manager_.OtherFiles()[key] = {std::move(file)};
  otherFiles_.emplace(path, key);
  return key;
}

// Needs at least one frame, since the key is named after the first. The same frames in another
// order or with other times are a separate animation.
FileKey ResourceCollector::AnimatedPicture(const std::vector<std::string>& frames,
                                           const std::vector<float>& times) {
  std::pair<std::vector<std::filesystem::path>, std::vector<float>> identity;
  for (const auto& frame : frames) identity.first.push_back(Resolve(frame));
  identity.second = times;
  if (const auto found = animations_.find(identity); found != animations_.end()) {
    return found->second;
  }
  std::vector<EmbeddedFile> records;
  // A frame listed twice is read and stored twice, to keep one record for each entry in the times.
  for (const auto& frame : frames) records.push_back(ReadFile(frame));
  const FileKey key = NextKey(frames.front());
  manager_.Pictures()[key] = std::move(records);
  manager_.FrameTimes()[key] = times;
  animations_.emplace(std::move(identity), key);
  return key;
}

GuidKey ResourceCollector::GuidTexture(const std::string& written, std::optional<GUID> guid, ds_string name,
                                       bool flag) {
  const std::filesystem::path path = Resolve(written);
  // The lookup uses the key as asked for, because a GUID made from the bytes is not known until
  // the file is read.
  const GuidKey asked{guid.value_or(GUID{}), name, flag};
  if (const auto found = guidTextures_.find({path, asked}); found != guidTextures_.end()) return found->second;
  EmbeddedFile file = ReadFile(written);
  const GuidKey key{guid ? *guid : GuidOfBytes(file.data), std::move(name), flag};
  manager_.GuidFiles()[key] = std::move(file);
  guidTextures_.emplace(std::pair{path, asked}, key);
  return key;
}

GUID ResourceCollector::GuidOfPlace(const std::string& place) const {
  // The scene's GUID stands in for its text, so any edit to the scene is expected to change the
  // GUIDs of all its places.
  const std::string seed = ToUtf8(FormatGuid(sceneGuid_));
  std::vector<uint8_t> bytes(seed.begin(), seed.end());
  bytes.insert(bytes.end(), place.begin(), place.end());
  return GuidOfBytes(bytes);
}

}  // namespace gd
