// The desktop icons' image over the scene: drawn from a texture that holds
// only the part of the image with icons in it, it shows exactly as the whole
// image would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/renderer/CurrentDevice.h"
#include "tests/runtime/PlaybackFixture.h"

namespace gd {
namespace {

constexpr int kFrameWidth = 200;
constexpr int kFrameHeight = 120;

class IconOverlayTest : public PlaybackTest {
 protected:
  void SetUp() override {
    CreatePlayer(kFrameWidth, kFrameHeight, true);
    SceneDocument doc = EmptyDocument();
    doc.root->Slides().push_back(Slide(doc, 0x2E6FB0, 64, 48, 0, 100, 0));
    Play(std::move(doc));
    now_ = 5;
  }

  // A transparent image of the frame's size with a patch of random colours
  // and alphas (fully clear and fully opaque among them) over `patch`, as
  // the icon view paints it.
  static IconBitmap PatchImage(const IconArea& patch) {
    IconBitmap image{kFrameWidth, kFrameHeight, {}};
    image.pixels.assign(static_cast<size_t>(kFrameWidth) * kFrameHeight * 4, 1);
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 0;
    std::mt19937 random(7);
    for (int y = patch.top; y <= patch.bottom; ++y) {
      for (int x = patch.left; x <= patch.right; ++x) {
        uint8_t* p = &image.pixels[(static_cast<size_t>(y) * kFrameWidth + static_cast<size_t>(x)) * 4];
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(random());
        const uint32_t kind = random() % 4;
        p[3] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(1 + random() % 254);
        if (p[3] == 0) std::memset(p, 1, 3);  // a clear pixel has the background colour
      }
    }
    return image;
  }

  std::vector<uint8_t> FrameWith(IconBitmap image, int32_t filter) {
    player_->SetIconFilter(filter);
    player_->UpdateIcons(image, IconArea{0, 0, kFrameWidth - 1, kFrameHeight - 1});
    DXUTRender3DEnvironment();
    return player_->LastFrame().pixels;
  }

  static size_t At(int x, int y) { return (static_cast<size_t>(y) * kFrameWidth + static_cast<size_t>(x)) * 4; }
};

// Patches in the middle and against each corner of the image.
const IconArea kPatches[] = {{37, 21, 90, 70}, {0, 0, 30, 25}, {150, 80, kFrameWidth - 1, kFrameHeight - 1}};

TEST_F(IconOverlayTest, WithoutSmoothingEachPixelShowsItsOwnTexelOverTheScene) {
  const std::vector<uint8_t> plain = FrameWith(IconBitmap{}, 1);
  for (const IconArea& patch : kPatches) {
    SCOPED_TRACE(testing::Message() << patch.left << "," << patch.top);
    const IconBitmap image = PatchImage(patch);
    const std::vector<uint8_t> frame = FrameWith(image, 1);
    int wrong = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
      for (int x = 0; x < kFrameWidth; ++x) {
        const uint8_t* texel = &image.pixels[At(x, y)];
        for (size_t c = 0; c < 3; ++c) {
          const int scene = plain[At(x, y) + c];
          const int expected = (texel[c] * texel[3] + scene * (255 - texel[3]) + 127) / 255;
          wrong += std::abs(frame[At(x, y) + c] - expected) > 1;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// With smoothing, the image drawn from a texture of its visible part shows
// as when the texture holds the whole image (marks in two far corners make
// it do so), within 2 levels: the software rasteriser filters in 8 bits
// and rounds the weights of texels of textures of other sizes differently.
TEST_F(IconOverlayTest, WithSmoothingAPartShowsAsTheWholeImageDoes) {
  for (const IconArea& patch : kPatches) {
    SCOPED_TRACE(testing::Message() << patch.left << "," << patch.top);
    const std::vector<uint8_t> part = FrameWith(PatchImage(patch), 2);
    IconBitmap whole = PatchImage(patch);
    const bool markTopLeft = patch.left > 10;
    for (const auto& [x, y] : {markTopLeft ? std::pair{0, 0} : std::pair{kFrameWidth - 1, 0},
                               std::pair{markTopLeft ? kFrameWidth - 1 : 0, kFrameHeight - 1}}) {
      std::memset(&whole.pixels[At(x, y)], 255, 4);
    }
    const std::vector<uint8_t> reference = FrameWith(whole, 2);
    int wrong = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
      for (int x = 0; x < kFrameWidth; ++x) {
        const bool nearMark = (x < 3 || x >= kFrameWidth - 3) && (y < 3 || y >= kFrameHeight - 3);
        for (size_t c = 0; c < 3 && !nearMark; ++c) wrong += std::abs(part[At(x, y) + c] - reference[At(x, y) + c]) > 2;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The texture holds only the icons' part of the image, and no icons hold none.
TEST_F(IconOverlayTest, TheTextureFollowsTheIconsAndGoesWithThem) {
  IDirect3DDevice9* device = CurrentDevice();
  const auto before = device->LiveTextures();
  FrameWith(PatchImage(kPatches[0]), 1);
  const auto shown = device->LiveTextures();
  EXPECT_EQ(shown.textures, before.textures + 1);
  EXPECT_LT(shown.bytes - before.bytes, size_t{kFrameWidth} * kFrameHeight * 4 / 2);
  FrameWith(PatchImage(IconArea{}), 1);
  EXPECT_EQ(device->LiveTextures().textures, before.textures);
}

}  // namespace
}  // namespace gd
