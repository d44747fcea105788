#pragma once
// What the scene benchmarks share: a document of one slide with pictures
// embedded in it, and a headless player that has drawn its first frame, so
// the slide is current and its layer and objects are on the device.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "runtime/Framework.h"
#include "runtime/WallpaperPlayer.h"
#include "tools/SampleDocument.h"

namespace gd::bench {

// A document of one slide showing `layer`; the slide's objects are added by the caller.
struct OneSlide {
  explicit OneSlide(std::shared_ptr<DS_2D_Light> layer) : slide(std::make_shared<DS_SlideContainer>()) {
    doc.root = std::make_unique<DS_SlideShow_Light>();
    doc.manager = std::make_unique<DS_DocResManager>();
    slide->Layer() = std::move(layer);
    doc.root->Slides().push_back(slide);
  }

  // Embeds a plain picture of one colour under "bench.bmp" and `number`.
  FileKey AddPicture(int64_t number, int width, int height, uint32_t rgb) {
    const FileKey key{u"bench.bmp", number};
    EmbeddedFile file;
    file.name = key.path;
    file.data = MakeBmp(width, height, rgb);
    doc.manager->Pictures()[key].push_back(file);
    return key;
  }

  SceneDocument doc;
  std::shared_ptr<DS_SlideContainer> slide;
};

// Plays `scene` on a headless device of width × height with the picture
// position given and draws one frame at time 0. False, with the reason on
// stderr, when no device could be made.
inline bool PlayFirstFrame(WallpaperPlayer& player, UINT width, UINT height, OneSlide scene, PicturePosition position) {
  player.SetIconMode(false);
  std::string error;
  if (!player.CreateDevice(DeviceTarget{nullptr, 0, width, height}, &error)) {
    std::fprintf(stderr, "no device: %s\n", error.c_str());
    return false;
  }
  player.SetDocument(std::move(scene.doc));
  player.BuildScene();
  player.ApplyPicturePosition(position);
  DXUTSetTimeSource([] { return 0.0; });
  DXUTRender3DEnvironment();
  DXUTSetTimeSource(nullptr);
  return true;
}

}  // namespace gd::bench
