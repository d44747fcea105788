#include "host/Thumbnail.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QCryptographicHash>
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
  const HeadlessPlay play{kThumbnailWidth, kThumbnailHeight, 2, 1.0 / kThumbnailSeconds, 2};
  const bool played = PlayHeadless(
      std::move(document), play,
      [&](long index, double, const IconBitmap& frame) {
        if (index == 0) return true;
        // The frame is BGRA, as QImage's 32-bit formats lie in memory here.
        QImage image(frame.pixels.data(), frame.width, frame.height, frame.width * 4, QImage::Format_RGB32);
        preview = image.copy();
        return false;
      },
      error);
  if (!played) return std::nullopt;
  return preview;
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
  const QRectF frame(110, 45, 100, 90);
  painter.drawPolyline(QPolygonF{QPointF(150, 45), frame.topLeft(), frame.bottomLeft(), QPointF(140, 135)});
  painter.drawPolyline(QPolygonF{QPointF(165, 45), frame.topRight(), frame.bottomRight(), QPointF(155, 135)});
  painter.drawPolyline(QPolygonF{QPointF(150, 45), QPointF(160, 75), QPointF(145, 100), QPointF(150, 135)});
  return image;
}

bool WriteThumbnail(const std::filesystem::path& scene, const std::filesystem::path& out, std::string* error) {
  RegisterSceneClasses();
  QImage picture;
  try {
    std::optional<QImage> preview =
        PlayedPreview(LoadPlayerDocument(scene.empty() ? std::nullopt : std::optional(scene)), error);
    if (!preview) return false;
    picture = std::move(*preview);
  } catch (const DocumentFormatError&) {
    picture = PlaceholderThumbnail();
  }

  std::error_code ec;
  if (!scene.empty()) {
    const auto absolute = std::filesystem::absolute(scene, ec);
    picture.setText(QStringLiteral("Thumb::URI"),
                    QString::fromUtf8(QUrl::fromLocalFile(QString::fromStdString(absolute.string())).toEncoded()));
    struct stat status {};
    if (stat(scene.c_str(), &status) == 0) {
      picture.setText(QStringLiteral("Thumb::MTime"), QString::number(static_cast<qint64>(status.st_mtime)));
    }
  }
  picture.setText(QStringLiteral("Software"), QStringLiteral("glimmerdeck"));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "PNG")) {
    if (error) *error = "cannot encode the preview";
    return false;
  }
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
