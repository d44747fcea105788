#include "host/DocumentSource.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "document/DocumentError.h"
#include "document/PeResources.h"

// The default scene, linked into the player by EmbeddedDocument.S.
extern "C" const uint8_t gd_embedded_document[];
extern "C" const uint8_t gd_embedded_document_end[];

namespace gd {
namespace {

// A packed player ends with the document, its length (8 bytes, little-endian)
// and this mark.
constexpr char kTrailerMark[8] = {'G', 'D', 'S', 'C', 'E', 'N', 'E', '1'};
constexpr size_t kTrailerSize = 16;
constexpr uint32_t kDocumentResource = 107;

// The whole file, read in one piece of its own size.
std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

// The length a packed player's trailer gives, when `trailer` is one and the
// document fits in front of it in a file of `fileSize` bytes.
std::optional<uint64_t> TrailerLength(const uint8_t* trailer, uint64_t fileSize) {
  if (fileSize < kTrailerSize || std::memcmp(trailer + 8, kTrailerMark, sizeof kTrailerMark) != 0)
    return std::nullopt;
  uint64_t length = 0;
  for (int i = 7; i >= 0; --i) length = (length << 8) | trailer[i];
  if (length > fileSize - kTrailerSize) return std::nullopt;
  return length;
}

// The appended document of a packed player, if it has one.
std::optional<std::span<const uint8_t>> AppendedDocument(std::span<const uint8_t> player) {
  if (player.size() < kTrailerSize) return std::nullopt;
  const auto length = TrailerLength(player.data() + player.size() - kTrailerSize, player.size());
  if (!length) return std::nullopt;
  return player.subspan(player.size() - kTrailerSize - *length, *length);
}

// The appended document of a packed player file, read from the file's end:
// the trailer, then the document alone. The player itself (many megabytes,
// with its debugging information) is never read into memory for it.
std::optional<std::vector<uint8_t>> ReadAppendedDocument(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < static_cast<std::streamoff>(kTrailerSize)) return std::nullopt;
  uint8_t trailer[kTrailerSize];
  in.seekg(size - static_cast<std::streamoff>(kTrailerSize));
  if (!in.read(reinterpret_cast<char*>(trailer), kTrailerSize)) return std::nullopt;
  const auto length = TrailerLength(trailer, static_cast<uint64_t>(size));
  if (!length) return std::nullopt;
  std::vector<uint8_t> document(static_cast<size_t>(*length));
  in.seekg(size - static_cast<std::streamoff>(kTrailerSize + *length));
  if (!in.read(reinterpret_cast<char*>(document.data()), static_cast<std::streamsize>(*length)))
    return std::nullopt;
  return document;
}

bool IsPeImage(std::span<const uint8_t> bytes) { return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z'; }

}  // namespace

std::vector<uint8_t> CarriedDocument() {
  if (auto appended = ReadAppendedDocument("/proc/self/exe")) return std::move(*appended);
  return {gd_embedded_document, gd_embedded_document_end};
}

std::vector<uint8_t> ReadPlayerDocument(const std::filesystem::path& file) {
  if (auto appended = ReadAppendedDocument(file)) return std::move(*appended);  // a packed player
  auto bytes = ReadFile(file);
  if (!bytes) throw DocumentFormatError("cannot read " + file.string());
  if (!IsPeImage(*bytes)) return std::move(*bytes);
  std::string error;
  auto resources = PeResources::Parse(*bytes, &error);
  if (!resources) throw DocumentFormatError(file.string() + ": " + error);
  auto document = resources->Find(u"DDS", kDocumentResource);
  if (!document) throw DocumentFormatError(file.string() + " carries no scene document");
  return {document->begin(), document->end()};
}

SceneDocument LoadPlayerDocument(const std::optional<std::filesystem::path>& file) {
  const std::vector<uint8_t> bytes = file ? ReadPlayerDocument(*file) : CarriedDocument();
  return LoadDocument(bytes);
}

bool PackPlayer(const std::filesystem::path& player, std::span<const uint8_t> document,
                const std::filesystem::path& output, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  auto bytes = ReadFile(player);
  if (!bytes) return fail("cannot read " + player.string());
  // A player that already carries a document gives up that one.
  if (auto appended = AppendedDocument(*bytes)) bytes->resize(bytes->size() - kTrailerSize - appended->size());
  bytes->insert(bytes->end(), document.begin(), document.end());
  uint64_t length = document.size();
  for (int i = 0; i < 8; ++i, length >>= 8) bytes->push_back(static_cast<uint8_t>(length));
  bytes->insert(bytes->end(), std::begin(kTrailerMark), std::end(kTrailerMark));

  const std::filesystem::path temporary = output.string() + ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    if (!out) {
      std::filesystem::remove(temporary);
      return fail("cannot write " + output.string());
    }
  }
  ::chmod(temporary.c_str(), 0755);
  std::error_code ec;
  std::filesystem::rename(temporary, output, ec);
  if (ec) {
    std::filesystem::remove(temporary);
    return fail("cannot write " + output.string() + ": " + ec.message());
  }
  return true;
}

}  // namespace gd
