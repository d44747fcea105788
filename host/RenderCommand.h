#pragma once
// `glimmerdeck render`: plays a scene document on a headless device through
// the same framework and frame callbacks as the player, and writes the frames
// as PNG files. The scenes' previews are played the same way.

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "runtime/SceneDocument.h"
#include "runtime/WallpaperPlayer.h"

namespace gd {

struct RenderOptions {
  std::optional<std::filesystem::path> document;  // none: the scene the player carries
  unsigned width = 1280, height = 720;
  double seconds = 5.0;
  // The scene clock at the first frame, in seconds: a scene as it plays
  // after that long an uptime.
  double start = 0.0;
  double fps = 10.0;
  std::filesystem::path outputDirectory = "frames";
  int picturePosition = 2;  // Fill, the player's default
};

// Returns the exit code: 0 when every frame was written, 1 otherwise.
int RunRender(const RenderOptions& options, std::ostream& out, std::ostream& err);

// Plays `document` headless at `width` × `height` and hands `onFrame` the
// frames at 0, 1 / fps, 2 / fps … seconds after `start` (`frames` of them,
// with those seconds); between them the scene plays at the player's own
// pace. `onFrame` returns false to stop. False, with the reason in `error`,
// when there is no graphics device.
struct HeadlessPlay {
  unsigned width = 1280, height = 720;
  long frames = 1;
  double fps = 10.0;
  int picturePosition = 2;
  double start = 0.0;  // the scene clock at the first frame
};
bool PlayHeadless(SceneDocument document, const HeadlessPlay& play,
                  const std::function<bool(long index, double seconds, const IconBitmap& frame)>& onFrame,
                  std::string* error);

}  // namespace gd
