#include "host/RenderCommand.h"

#include <cmath>
#include <cstdio>

#include "document/DocumentError.h"
#include "host/DocumentSource.h"
#include "host/SceneClasses.h"
#include "platform/renderer/ImageCodec.h"

namespace gd {
namespace {

// Seconds between two scene steps: the player's pace at its default setting
// (a frame every 30 ms).
constexpr double kSceneStep = 0.030;
// A hundred years of uptime: beyond it a double no longer counts the scene
// steps exactly.
constexpr double kLatestStart = 100.0 * 365 * 24 * 3600;

}  // namespace

bool PlayHeadless(SceneDocument document, const HeadlessPlay& play,
                  const std::function<bool(long index, double seconds, const IconBitmap& frame)>& onFrame,
                  std::string* error) {
  // Frames see exactly start + frame / fps seconds, however long each takes to draw.
  double now = play.start;
  DXUTSetTimeSource([&now] { return now; });
  struct RestoreClock {
    ~RestoreClock() { DXUTSetTimeSource(nullptr); }
  } restoreClock;
  WallpaperPlayer player;
  player.SetIconMode(false);
  if (!player.CreateDevice(DeviceTarget{nullptr, 0, play.width, play.height}, error)) return false;
  player.SetDocument(std::move(document));
  player.BuildScene();
  player.ApplyPicturePosition(static_cast<PicturePosition>(play.picturePosition));

  double shown = 0;  // the time of the frame handed over last, from the start
  for (long i = 0; i < play.frames; ++i) {
    const double frameTime = static_cast<double>(i) / play.fps;
    // Between handed frames the scene plays frame by frame at the player's
    // pace, so it runs at its own speed whatever the frame rate asked for: a
    // sprite clock step is capped, and some layers move on with every frame
    // they draw.
    for (long step = 1; shown + static_cast<double>(step) * kSceneStep < frameTime - kSceneStep / 2; ++step) {
      now = play.start + shown + static_cast<double>(step) * kSceneStep;
      DXUTRender3DEnvironment();
    }
    shown = frameTime;
    now = play.start + frameTime;
    DXUTRender3DEnvironment();
    if (!onFrame(i, shown, player.LastFrame())) break;
  }
  return true;
}

int RunRender(const RenderOptions& options, std::ostream& out, std::ostream& err) {
  RegisterSceneClasses();
  if (options.width == 0 || options.height == 0 || options.width > 16384 || options.height > 16384 ||
      !(options.fps > 0) || !(options.seconds >= 0)) {
    err << "glimmerdeck render: the size, frame rate and duration must be positive\n";
    return 1;
  }
  if (!(options.start >= 0 && options.start <= kLatestStart)) {
    err << "glimmerdeck render: --start must be between 0 and " << kLatestStart << " seconds\n";
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(options.outputDirectory, ec);
  if (ec) {
    err << "glimmerdeck render: cannot create " << options.outputDirectory << ": " << ec.message() << '\n';
    return 1;
  }
  SceneDocument document;
  try {
    document = LoadPlayerDocument(options.document);
  } catch (const DocumentFormatError& e) {
    err << kWrongFormatMessage << '\n' << e.what() << '\n';
    return 1;
  }

  HeadlessPlay play;
  play.width = options.width;
  play.height = options.height;
  play.frames = static_cast<long>(std::floor(options.seconds * options.fps)) + 1;
  play.fps = options.fps;
  play.picturePosition = options.picturePosition;
  play.start = options.start;
  bool written = true;
  std::string error;
  const bool played = PlayHeadless(
      std::move(document), play,
      [&](long i, double seconds, const IconBitmap& frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05ld.png", i);
        const auto path = options.outputDirectory / name;
        if (!WritePng(path, static_cast<UINT>(frame.width), static_cast<UINT>(frame.height), frame.pixels.data(),
                      static_cast<size_t>(frame.width) * 4)) {
          err << "\nglimmerdeck render: cannot write " << path << '\n';
          return written = false;
        }
        out << "\rRendering frame " << (i + 1) << " of " << play.frames << " (" << seconds << " s)" << std::flush;
        return true;
      },
      &error);
  if (!played) {
    err << "glimmerdeck render: no graphics device: " << error << '\n';
    return 1;
  }
  if (!written) return 1;
  out << "\nWrote " << play.frames << " frames of " << options.width << " x " << options.height << " to "
      << options.outputDirectory.string() << '\n';
  return 0;
}

}  // namespace gd
