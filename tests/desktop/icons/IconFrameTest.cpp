/*
 * Draws a scene of one plain colour, lays the desktop's icons over it and compares the rendered
 * frames pixel by pixel. The fixture starts the scene and builds the desktop without attaching it,
 * so a test can first take a frame that has no icons. After Attach, Sync hands the icon picture to
 * the player and Render reads the next frame back.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "desktop/icons/DS_Desktop.h"
#include "tests/desktop/icons/TempFolder.h"
#include "tests/runtime/PlaybackFixture.h"

namespace gd {
namespace {

// The icon picture drawn over a playing scene on a headless device.
class IconFrameTest : public PlaybackTest {
 protected:
  static constexpr int kFrameWidth = 320;
  static constexpr int kFrameHeight = 240;
  static constexpr uint32_t kPicture = 0x2E6FB0;  // a mid blue picture, 0xRRGGBB

  void SetUp() override {
    CreatePlayer(kFrameWidth, kFrameHeight, true);
    SceneDocument doc = EmptyDocument();
    doc.root->Slides().push_back(Slide(doc, kPicture, 64, 48, 0, 100, 0));
    Play(std::move(doc));

    folder_.Write("notes.txt", "some notes");
    folder_.Write("a long file name that wraps.pdf", "pdf");
    std::filesystem::create_directory(folder_.Desktop() / "Projects");
    desktop_ = std::make_unique<DS_Desktop>(folder_.Desktop(), folder_.Places());
  }
  void TearDown() override {
    // The desktop may hold the raw player pointer given to Attach, so it goes before the base
    // fixture is torn down.
    desktop_.reset();
    PlaybackTest::TearDown();
  }

  IconBitmap Render() {
    DXUTRender3DEnvironment();
    return player_->LastFrame();
  }
  // Bytes lie in the order blue, green, red, alpha. Alpha is forced to 255 so the result compares
  // directly with an opaque 0xFFRRGGBB colour.
  static D3DCOLOR Pixel(const IconBitmap& frame, int x, int y) {
    const uint8_t* p = &frame.pixels[(static_cast<size_t>(y) * static_cast<size_t>(frame.width) + x) * 4];
    return D3DCOLOR_ARGB(255, p[2], p[1], p[0]);
  }
  // The icon image's pixel at (x, y) as 0xAARRGGBB; clear beyond the image.
  D3DCOLOR Texel(int x, int y) const {
    const IconBitmap& bitmap = desktop_->Bitmap();
    if (x >= bitmap.width || y >= bitmap.height) return 0;
    const uint8_t* p = &bitmap.pixels[(static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) + x) * 4];
    return D3DCOLOR_ARGB(p[3], p[2], p[1], p[0]);
  }
  static void Save(const IconBitmap& frame, const char* file) {
    QImage(frame.pixels.data(), frame.width, frame.height, frame.width * 4, QImage::Format_ARGB32).save(file);
  }

  TempFolder folder_;
  std::unique_ptr<DS_Desktop> desktop_;
};

TEST_F(IconFrameTest, IconsAreDrawnOverThePictureAtTheirGridPlaces) {
  const IconBitmap plain = Render();
  ASSERT_EQ(plain.width, kFrameWidth);
  const D3DCOLOR picture = 0xFF000000 | kPicture;
  // The baseline: unless the scene shows this exact colour, the later comparisons with it mean
  // nothing.
  EXPECT_EQ(Pixel(plain, 60, 40), picture);

  ASSERT_TRUE(desktop_->Attach(player_.get(), kFrameWidth, kFrameHeight));
  ASSERT_TRUE(desktop_->Sync());
  const IconBitmap frame = Render();
  Save(frame, "icons-frame.png");

  int changed = 0, white = 0, whiteTexels = 0;
  for (const auto& item : desktop_->View().Items()) {
    const QRect icon = desktop_->View().IconRect(item.position);
    EXPECT_NE(Pixel(frame, icon.center().x(), icon.center().y()), picture) << item.entry.label;
    const QRect label = desktop_->View().LabelRect(item, item.position);
    for (int y = label.top(); y <= label.bottom(); ++y) {
      for (int x = label.left(); x <= label.right(); ++x) {
        // The scene is blue, so pure white here comes from label text. Counting the same places in
        // the frame and in the icon image exposes a column drawn twice or skipped.
        white += Pixel(frame, x, y) == 0xFFFFFFFF;
        whiteTexels += Texel(x, y) == 0xFFFFFFFF;
      }
    }
  }
  // Outside the icons the scene shows unchanged.
  for (int y = 0; y < kFrameHeight; y += 7) {
    for (int x = 0; x < kFrameWidth; x += 7) {
      // Half-transparent edges blend with the scene, so just the fully clear texels must leave it
      // untouched.
      if (Texel(x, y) >> 24 == 0) {
        changed += Pixel(frame, x, y) != picture;
      }
    }
  }
  // The labels' white text shows pixel for pixel: no column of it twice or lost.
  EXPECT_GT(whiteTexels, 40);
  EXPECT_EQ(white, whiteTexels);
  EXPECT_EQ(changed, 0);
  // Name order ignores case: notes.txt comes second, between "a long file name..." and "Projects",
  // and so takes the second cell of the first column.
  EXPECT_EQ(desktop_->View().Find("notes.txt")->position, QPoint(IconMetrics{}.margin,
                                                                 IconMetrics{}.margin + IconMetrics{}.cellHeight));
}

TEST_F(IconFrameTest, TogglingTwiceRestoresTheIconsInTheFrame) {
  desktop_->Attach(player_.get(), kFrameWidth, kFrameHeight);
  desktop_->Sync();
  const IconBitmap plain = [&] {
    desktop_->ToggleIcons();
    return Render();
  }();
  desktop_->ToggleIcons();
  const IconBitmap shown = Render();
  // Without this difference the equalities below would also hold if toggling did nothing.
  EXPECT_NE(shown.pixels, plain.pixels);
  desktop_->ToggleIcons();
  EXPECT_EQ(Render().pixels, plain.pixels);
  desktop_->ToggleIcons();
  EXPECT_EQ(Render().pixels, shown.pixels);
}

TEST_F(IconFrameTest, AfterADeviceResetTheIconsAreHandedOverAgain) {
  desktop_->Attach(player_.get(), kFrameWidth, kFrameHeight);
  desktop_->Sync();
  const IconBitmap shown = Render();
  player_->OnLost();
  player_->OnReset();
  // The reset itself asks the view for its picture: the next tick hands it
  // over, though nothing changed in the view, and the icons show again.
  EXPECT_TRUE(desktop_->Sync());
  // The handover after a reset happens once; the following tick has nothing to do.
  EXPECT_FALSE(desktop_->Sync());
  EXPECT_EQ(Render().pixels, shown.pixels);
}

}  // namespace
}  // namespace gd
