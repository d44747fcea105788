#pragma once
// `glimmerdeck render`: plays a scene document on a headless device through
// the same framework and frame callbacks as the player, and writes the frames
// as PNG files.

#include <filesystem>
#include <optional>
#include <ostream>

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

}  // namespace gd
