#pragma once
// A headless player of a small size and scene documents built in code.

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/Registries.h"
#include "runtime/WallpaperPlayer.h"
#include "tools/SampleDocument.h"

namespace gd {

class PlaybackTest : public testing::Test {
 public:
  static constexpr UINT kWidth = 64;
  static constexpr UINT kHeight = 48;

 protected:
  void SetUp() override { CreatePlayer(kWidth, kHeight, false); }
  // A player drawing into a headless device of `width` × `height`, with the
  // desktop icons' image drawn over its frames when `iconMode`.
  void CreatePlayer(UINT width, UINT height, bool iconMode) {
    RegisterRuntimeClasses();
    DXUTSetTimeSource([this] { return now_; });
    player_ = std::make_unique<WallpaperPlayer>();
    player_->SetIconMode(iconMode);
    std::string error;
    ASSERT_TRUE(player_->CreateDevice(DeviceTarget{nullptr, 0, width, height}, &error)) << error;
  }
  void TearDown() override {
    player_.reset();
    DXUTSetTimeSource(nullptr);
  }

  // A slide whose layer shows an embedded picture of one colour.
  static Counted<DS_SlideContainer> Slide(SceneDocument& doc, uint32_t rgb, uint32_t width, uint32_t height,
                                          uint32_t fadeIn, uint32_t show, uint32_t fadeOut) {
    const FileKey key{u"picture.bmp", static_cast<int64_t>(doc.manager->Pictures().size() + 1)};
    EmbeddedFile file;
    file.name = key.path;
    file.data = MakeBmp(static_cast<int>(width), static_cast<int>(height), rgb);
    doc.manager->Pictures()[key].push_back(file);
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->FadeIn().Set(fadeIn);
    slide->Show().Set(show);
    slide->FadeOut().Set(fadeOut);
    slide->Layer() = std::make_shared<DS_2D_Light>();
    slide->Layer()->Picture().Store(key);
    return slide;
  }

  static SceneDocument EmptyDocument() {
    SceneDocument doc;
    doc.root = std::make_unique<DS_SlideShow_Light>();
    doc.manager = std::make_unique<DS_DocResManager>();
    return doc;
  }

  void Play(SceneDocument doc, PicturePosition position = Stretch) {
    player_->SetDocument(std::move(doc));
    player_->BuildScene();
    player_->ApplyPicturePosition(position);
  }

  // Renders one frame at time t and answers its pixels (0xAARRGGBB).
  std::vector<D3DCOLOR> Frame(double t) {
    now_ = t;
    DXUTRender3DEnvironment();
    const IconBitmap frame = player_->LastFrame();
    std::vector<D3DCOLOR> pixels(frame.pixels.size() / 4);
    std::memcpy(pixels.data(), frame.pixels.data(), frame.pixels.size());
    return pixels;
  }
  static D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, UINT x, UINT y) { return pixels[size_t{y} * kWidth + x]; }

  double now_ = 0;
  std::unique_ptr<WallpaperPlayer> player_;
};

}  // namespace gd
