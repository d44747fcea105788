#pragma once
// The player's device on a plain window of a test's X server, and the
// one-picture slide shows the tests play on it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/WallpaperPlayer.h"
#include "tests/support/XvfbServer.h"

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

// A test with a private X server of its own, a window of `width` × `height`
// on it and the player's device on that window; the player's clock reads
// `now_`, and `invalidations_` counts its requests for the icon picture.
class WindowPlayerTest : public testing::Test {
 protected:
  WindowPlayerTest(int width, int height) : width_(width), height_(height) {}

  // Skips the test when there is no Xvfb; a derived SetUp returns when
  // IsSkipped() or HasFatalFailure().
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<XvfbServer> server_;
  _XDisplay* display_ = nullptr;
  unsigned long window_ = 0;
  double now_ = 0;
  int invalidations_ = 0;
  std::unique_ptr<WallpaperPlayer> player_;

 private:
  int width_, height_;
};

}  // namespace gd::test
