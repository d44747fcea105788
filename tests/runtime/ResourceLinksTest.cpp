// Links resolving to pictures: embedded files, library resources with and
// without the library, animated pictures, and links that name nothing.

#include <filesystem>

#include "document/PeResources.h"
#include "platform/renderer/CurrentDevice.h"
#include "tests/runtime/PlaybackFixture.h"

namespace gd {
namespace {

class ResourceLinksTest : public PlaybackTest {
 protected:
  DS_DocResManager manager_;
};

TEST_F(ResourceLinksTest, EmbeddedPicturesResolveToTexturesOfTheirSize) {
  const FileKey key{u"sunset.bmp", 8};
  EmbeddedFile file;
  file.name = key.path;
  file.data = MakeBmp(6, 3, 0x336699);
  manager_.Pictures()[key].push_back(file);
  const ImageEntry& entry = manager_.GetImage(key);
  ASSERT_EQ(entry.frames.size(), 1u);
  EXPECT_TRUE(entry.frames[0].texture);
  EXPECT_EQ(entry.width, 6u);
  EXPECT_EQ(entry.height, 3u);
  EXPECT_FLOAT_EQ(entry.aspect, 0.5f);
  EXPECT_TRUE(entry.frameTimes.empty());
  EXPECT_EQ(&manager_.GetImage(key), &entry);  // resolved once, then shared
}

TEST_F(ResourceLinksTest, AnimatedPicturesKeepTheirFrameTimesAndStillOnesDoNot) {
  const FileKey animated{u"candle.bmp", 1}, still{u"still.bmp", 2};
  for (int i = 0; i < 3; ++i) {
    EmbeddedFile frame;
    frame.name = animated.path;
    frame.data = MakeBmp(2, 2, 0x100000u * static_cast<uint32_t>(i + 1));
    manager_.Pictures()[animated].push_back(frame);
  }
  EmbeddedFile one;
  one.name = still.path;
  one.data = MakeBmp(2, 2, 0xFFFFFF);
  manager_.Pictures()[still].push_back(one);
  manager_.FrameTimes()[animated] = {0.1f, 0.2f, 0.3f};
  manager_.FrameTimes()[still] = {0.5f};  // ignored for a single frame
  EXPECT_EQ(manager_.GetImage(animated).frames.size(), 3u);
  EXPECT_EQ(manager_.GetImage(animated).frameTimes, (std::vector<float>{0.1f, 0.2f, 0.3f}));
  EXPECT_TRUE(manager_.GetImage(still).frameTimes.empty());
}

TEST_F(ResourceLinksTest, LibraryPicturesComeFromTheLibraryWhateverTheCaseOfItsExtension) {
  // brindle.dll is built beside the player; the tests find it there too.
  ASSERT_TRUE(LoadLibraryNamed(u"brindle.dll", nullptr)) << "brindle.dll is not beside the test";
  for (const char16_t* name : {u"brindle.dll", u"BRINDLE.DLL"}) {
    const ImageEntry& entry = manager_.GetImage(FileKey{name, 5});
    ASSERT_EQ(entry.frames.size(), 1u);
    EXPECT_TRUE(entry.frames[0].texture);
    EXPECT_EQ(entry.width, 1024u);
    EXPECT_EQ(entry.height, 768u);
  }
}

TEST_F(ResourceLinksTest, ALibraryNamedInAnyLetterCaseLoadsOnceAndSharesItsTextures) {
  ASSERT_TRUE(LoadLibraryNamed(u"brindle.dll", nullptr)) << "brindle.dll is not beside the test";
  const auto& lower = manager_.GetImage(FileKey{u"brindle.dll", 5});
  const auto& upper = manager_.GetImage(FileKey{u"BRINDLE.DLL", 5});
  const auto& mixed = manager_.GetImage(FileKey{u"Brindle.Dll", 5});
  ASSERT_EQ(lower.frames.size(), 1u);
  ASSERT_EQ(upper.frames.size(), 1u);
  ASSERT_EQ(mixed.frames.size(), 1u);
  ASSERT_TRUE(lower.frames[0].texture);
  EXPECT_EQ(upper.frames[0].texture.Get(), lower.frames[0].texture.Get())
      << "the same picture made twice";
  EXPECT_EQ(mixed.frames[0].texture.Get(), lower.frames[0].texture.Get());

  // The same holds for the stand-ins of a library that is missing.
  EmbeddedFile copy;
  copy.resourceId = 17;
  copy.library = u"missing-library.dll";
  copy.data = MakeBmp(4, 8, 0xFFFFFF);
  const TextureRef first = manager_.TextureFor(copy);
  copy.library = u"MISSING-LIBRARY.DLL";
  EXPECT_EQ(manager_.TextureFor(copy).texture.Get(), first.texture.Get());
}

TEST_F(ResourceLinksTest, EffectsAndMeshesOfTheOtherFilesAreNeverPictures) {
  // Decodable picture bytes filed among the other files still make no picture.
  const FileKey effect{u"waves.fxo", 9}, mesh{u"leaf.x", 10};
  for (const FileKey& key : {effect, mesh}) {
    EmbeddedFile file;
    file.name = key.path;
    file.data = MakeBmp(4, 4, 0xFFFFFF);
    manager_.OtherFiles()[key].push_back(file);
    SCOPED_TRACE(key.key);
    EXPECT_TRUE(manager_.GetImage(key).frames.empty());
  }
  // Nor does a record kept for a mesh the document asked for by name.
  manager_.GetMesh(FileKey{u"tree.x", 11}, 32);
  EXPECT_TRUE(manager_.GetImage(FileKey{u"tree.x", 11}).frames.empty());
}

TEST_F(ResourceLinksTest, WithoutTheLibraryEmbeddedCopiesStandIn) {
  // A record naming a library that is not there falls back to its own bytes;
  // with no bytes either, the picture is empty but sized 800 × 600.
  EmbeddedFile copy;
  copy.resourceId = 17;
  copy.library = u"missing-library.dll";
  copy.data = MakeBmp(4, 8, 0xFFFFFF);
  const TextureRef fromCopy = manager_.TextureFor(copy);
  EXPECT_TRUE(fromCopy.texture);
  EXPECT_EQ(fromCopy.width, 4u);
  copy.resourceId = 18;
  copy.data.clear();
  const TextureRef nothing = manager_.TextureFor(copy);
  EXPECT_FALSE(nothing.texture);
  EXPECT_EQ(nothing.width, 800u);
  EXPECT_EQ(nothing.height, 600u);
  EXPECT_FLOAT_EQ(nothing.aspect, 1.0f) << "the preset size leaves the aspect of an unset texture";
}

TEST_F(ResourceLinksTest, LinksThatNameNothingResolveToEmptyEntries) {
  EXPECT_TRUE(manager_.GetImage(FileKey{u"not-embedded.jpg", 3}).frames.empty());
  EXPECT_TRUE(manager_.GetImage(FileKey{u"missing-library.dll", 5}).frames.size() == 1u);
  EXPECT_FALSE(manager_.GetImage(FileKey{u"missing-library.dll", 5}).frames[0].texture);
  EXPECT_FALSE(manager_.GetEffect(FileKey{u"missing-library.dll", 63}));
  EXPECT_FALSE(manager_.GetMesh(FileKey{u"missing-library.dll", 70}, 32).vertices);
}

TEST(IconAlpha, RepairMakesDrawnPixelsOpaqueInsideTheIconAreaOnly) {
  // Pixels as blue, green, red, alpha.
  IconBitmap bitmap{3, 2, {1, 1, 1, 0,  2, 1, 1, 0,  0, 0, 0, 128,  //
                           9, 9, 9, 0,  9, 9, 9, 0,  9, 9, 9, 0}};
  RepairIconAlpha(bitmap, IconArea{0, 0, 1, 0});  // row 0, columns 0..1
  EXPECT_EQ(bitmap.pixels[3], 0);     // the background colour stays clear
  EXPECT_EQ(bitmap.pixels[7], 255);   // a drawn pixel becomes opaque
  EXPECT_EQ(bitmap.pixels[11], 128);  // outside the area's columns, and already has alpha
  for (size_t i = 15; i < 24; i += 4) EXPECT_EQ(bitmap.pixels[i], 0);  // outside its rows
}

}  // namespace
}  // namespace gd
