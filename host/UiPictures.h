#pragma once
// The pictures the player carries for its interface, painted by our asset
// generator at build time: the settings dialog's banner (resource "DDS" 110,
// a 375 × 57 JPEG) and the tray icon (icon 101, a PNG with alpha).

#include <QIcon>
#include <QImage>
#include <cstdint>
#include <span>

namespace gd {

inline constexpr int kBannerResourceId = 110;
inline constexpr int kTrayIconResourceId = 101;

// The encoded bytes, as carried.
std::span<const uint8_t> BannerJpeg();
std::span<const uint8_t> TrayIconPng();

// Decoded; a null image when the bytes cannot be decoded.
QImage BannerImage();
QIcon TrayIcon();

}  // namespace gd
