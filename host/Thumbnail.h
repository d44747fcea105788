#pragma once
// A scene's preview: a frame a few seconds into its first slide, played
// headless at 320 × 180 as `glimmerdeck render` plays it, kept as a PNG file
// under $XDG_CACHE_HOME/glimmerdeck/thumbnails/ named by the SHA-256 of the
// document's bytes, so that a changed file gets a new picture and the same
// scene under two names one. The pictures carry the freedesktop thumbnail
// keys Thumb::URI and Thumb::MTime. A document that cannot be played gets a
// placeholder picture instead.
//
// Pictures are made by `glimmerdeck thumbnail`, a child process of the
// settings dialog (ThumbnailQueue), never on the player's frame thread: the
// headless device and the scene clock are the process's own.

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace gd {

inline constexpr int kThumbnailWidth = 320, kThumbnailHeight = 180;
// How far into the first slide the preview is taken.
inline constexpr double kThumbnailSeconds = 3.0;

// $XDG_CACHE_HOME/glimmerdeck/thumbnails (~/.cache when it is unset).
std::filesystem::path ThumbnailDirectory();

// The lower-case hex SHA-256 of the bytes; of a file's bytes (empty `file`:
// the carried document's), empty when the file cannot be read.
std::string ContentHash(std::span<const uint8_t> bytes);
std::string ContentHash(const std::filesystem::path& file);

// Where the preview of the content with `hash` is kept.
std::filesystem::path ThumbnailFile(const std::filesystem::path& directory, const std::string& hash);

// A dark picture with a broken frame: the preview of a scene that cannot be played.
QImage PlaceholderThumbnail();

// Plays the scene (empty `scene`: the carried one) and writes its preview,
// or the placeholder when it cannot be played, to `out` atomically. False,
// with the reason in `error`, when there is no graphics device or the file
// cannot be written.
bool WriteThumbnail(const std::filesystem::path& scene, const std::filesystem::path& out, std::string* error);

}  // namespace gd
