#pragma once
// The player's device on a plain window of a test's X server, and the
// one-picture slide shows the tests play on it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/WallpaperPlayer.h"

struct _XDisplay;

namespace gd::test {

// A window of `width` × `height` at the root's top left, mapped.
unsigned long MapPlainWindow(_XDisplay* display, int width, int height);

// A player in icon mode with its device on `window`; null, with `error`
// told, when the device cannot be made.
std::unique_ptr<WallpaperPlayer> PlayerOnWindow(_XDisplay* display, unsigned long window, int width,
                                                int height, std::string* error);

// How long each slide fades in, shows and fades out, in seconds.
struct SlideTimes {
  int fadeIn = 0, show = 0, fadeOut = 0;
};

// Plays `slides` slides of the one picture `bmp` (a BMP file's bytes),
// placed as `position`.
void PlayPictureSlides(WallpaperPlayer& player, std::vector<uint8_t> bmp, SlideTimes times,
                       PicturePosition position, int slides = 1);

}  // namespace gd::test
