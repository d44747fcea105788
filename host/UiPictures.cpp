/*
 * Exposes pictures linked into the program as byte spans and decodes them anew on each call.
 */
#include "host/UiPictures.h"

#include <QPixmap>

extern "C" {
// An end symbol marks the byte after its picture, making the pair a half-open range.
extern const uint8_t gd_banner_picture[];
extern const uint8_t gd_banner_picture_end[];
extern const uint8_t gd_tray_icon_picture[];
extern const uint8_t gd_tray_icon_picture_end[];
}

namespace gd {
namespace {

QImage Decode(std::span<const uint8_t> bytes, const char* format) {
  return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), format);
}

}  // namespace

std::span<const uint8_t> BannerJpeg() {
  return {gd_banner_picture, gd_banner_picture_end};
}

std::span<const uint8_t> TrayIconPng() {
  return {gd_tray_icon_picture, gd_tray_icon_picture_end};
}

QImage BannerImage() {
  return Decode(BannerJpeg(), "JPG");
}

QIcon TrayIcon() {
  // QPixmap needs a running QGuiApplication.
  return QIcon(QPixmap::fromImage(Decode(TrayIconPng(), "PNG")));
}

}  // namespace gd
