/*
 * Makes a scene's preview picture and the content hash that names it. WriteThumbnail loads the
 * document, plays it headless, keeps the second frame, encodes it as PNG in memory, adds text
 * chunks and writes the file in one step. A document that fails with a format error goes the same
 * way with a drawn placeholder, while a failed play ends with false and no file. Hashing stands
 * apart from that path: a caller hashes the content first and builds the file name from it.
 */
#include "host/Thumbnail.h"

#include <sys/stat.h>
#include <zlib.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QPainter>
#include <QPen>
#include <QUrl>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "document/DocumentError.h"
#include "host/DocumentSource.h"
#include "host/RenderCommand.h"
#include "host/SceneClasses.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/UserDirectories.h"

namespace gd {
namespace {

// An empty path stands for the carried document. An empty file gives an empty vector rather than
// nullopt, so it still has a hash.
std::optional<std::vector<uint8_t>> ReadBytes(const std::filesystem::path& file) {
  if (file.empty()) return CarriedDocument();
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The frame at kThumbnailSeconds; none when there is no graphics device.
std::optional<QImage> PlayedPreview(SceneDocument document, std::string* error) {
  std::optional<QImage> preview;
  // One frame every kThumbnailSeconds: index 0 falls at 0 s and index 1 at 3 s, which is the one
  // the callback keeps before it ends the play.
  const HeadlessPlay play{kThumbnailWidth, kThumbnailHeight, 2, 1.0 / kThumbnailSeconds, 2};
  const bool played = PlayHeadless(
      std::move(document), play,
      [&](long index, double, const IconBitmap& frame) {
        if (index == 0) return true;
        // The frame is BGRA, as QImage's 32-bit formats lie in memory here.
        QImage image(frame.pixels.data(), frame.width, frame.height, frame.width * 4, QImage::Format_RGB32);
        // The QImage above only borrows the frame's pixels, so a deep copy is needed for the
        // picture to outlive the callback.
        preview = image.copy();
        return false;
      },
      error);
  if (!played) return std::nullopt;
  return preview;
}

// The PNG with a tEXt chunk for each key and value, right after its header
// (Qt would write long texts as compressed zTXt chunks, which thumbnail
// readers need not know).
QByteArray WithTextChunks(const QByteArray& png, const std::vector<std::pair<std::string, std::string>>& texts) {
  // 33 bytes in all. The cut relies on IHDR being the first chunk, as the PNG format demands.
  constexpr qsizetype kHeaderEnd = 8 + 4 + 4 + 13 + 4;  // signature, then IHDR: length, type, data, CRC
  QByteArray out = png.left(kHeaderEnd);
  for (const auto& [key, value] : texts) {
    QByteArray chunk = QByteArray("tEXt") + QByteArray::fromStdString(key) + '\0' + QByteArray::fromStdString(value);
    // The length leaves out the four type bytes, while the CRC covers type and data. For
    // "Software" and "glimmerdeck" the data is 8 + 1 + 11 = 20 bytes, so the length is 20 and the
    // CRC runs over 24.
    const auto length = static_cast<uint32_t>(chunk.size() - 4);
    const auto crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), static_cast<uInt>(chunk.size())));
    const auto bigEndian = [&out](uint32_t word) {
      for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((word >> shift) & 0xff);
    };
    bigEndian(length);
    out += chunk;
    bigEndian(crc);
  }
  return out + png.mid(kHeaderEnd);
}

}  // namespace

std::filesystem::path ThumbnailDirectory() {
  return UserCacheHome() / "glimmerdeck" / "thumbnails";
}

std::string ContentHash(std::span<const uint8_t> bytes) {
  const QByteArray digest = QCryptographicHash::hash(
      QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
      QCryptographicHash::Sha256);
  return digest.toHex().toStdString();
}

// An unreadable file gives an empty string, which cannot be mistaken for a hash, as those have 64
// digits.
std::string ContentHash(const std::filesystem::path& file) {
  const auto bytes = ReadBytes(file);
  return bytes ? ContentHash(*bytes) : std::string();
}

std::filesystem::path ThumbnailFile(const std::filesystem::path& directory, const std::string& hash) {
  return directory / (hash + ".png");
}

QImage PlaceholderThumbnail() {
  QImage image(kThumbnailWidth, kThumbnailHeight, QImage::Format_RGB32);
  image.fill(QColor(0x30, 0x30, 0x34));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // A picture frame torn across: the scene is there, its picture is not.
  QPen pen(QColor(0xd0, 0x50, 0x40), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  // The frame is centred in the 320 × 180 picture. Its halves stop 15 pixels apart, at 150 and 165
  // on top and at 140 and 155 below.
  const QRectF frame(110, 45, 100, 90);
  painter.drawPolyline(QPolygonF{QPointF(150, 45), frame.topLeft(), frame.bottomLeft(), QPointF(140, 135)});
  painter.drawPolyline(QPolygonF{QPointF(165, 45), frame.topRight(), frame.bottomRight(), QPointF(155, 135)});
  painter.drawPolyline(QPolygonF{QPointF(150, 45), QPointF(160, 75), QPointF(145, 100), QPointF(150, 135)});
  return image;
}

bool WriteThumbnail(const std::filesystem::path& scene, const std::filesystem::path& out, std::string* error) {
  RegisterSceneClasses();
  QImage picture;
  // A format error still ends in a written file and true, so the cache then answers for that
  // content. Other exceptions from loading or playing are not caught here and reach the caller.
  try {
    std::optional<QImage> preview =
        PlayedPreview(LoadPlayerDocument(scene.empty() ? std::nullopt : std::optional(scene)), error);
    if (!preview) return false;
    picture = std::move(*preview);
  } catch (const DocumentFormatError&) {
    picture = PlaceholderThumbnail();
  }

  std::vector<std::pair<std::string, std::string>> texts{{"Software", "glimmerdeck"}};
  // The carried scene has no file, so its picture gets neither key.
  if (!scene.empty()) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(scene, ec);
    texts.emplace_back("Thumb::URI",
                       QUrl::fromLocalFile(QFile::decodeName(absolute.c_str())).toEncoded().toStdString());
    struct stat status {};
    if (stat(scene.c_str(), &status) == 0) texts.emplace_back("Thumb::MTime", std::to_string(status.st_mtime));
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "PNG")) {
    if (error) *error = "cannot encode the preview";
    return false;
  }
  png = WithTextChunks(png, texts);
  try {
    std::filesystem::create_directories(out.parent_path());
    WriteFileAtomically(out, std::string_view(png.constData(), static_cast<size_t>(png.size())));
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

}  // namespace gd
