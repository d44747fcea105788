/*
 * Exercises finding the scene a player shows and packing another into a player file. Sample
 * documents are turned into bytes, packed behind a player's own bytes and loaded back, and the
 * number of slides tells which scene was found. File sizes and hand-built trailers pin down the
 * packed layout: player, document, then 16 closing bytes. The files share one temporary folder, so
 * each test uses names of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/DocumentError.h"
#include "host/DocumentSource.h"
#include "host/SceneClasses.h"
#include "tools/SampleDocument.h"

namespace gd {
namespace {

std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  const auto path = std::filesystem::path(testing::TempDir()) / name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // The stream closes as the function returns, so the caller gets the path of a finished file.
  return path;
}

class DocumentSourceTest : public testing::Test {
 protected:
  // Runs before each test, so registering the classes again in the same process has to be
  // harmless.
  void SetUp() override { RegisterSceneClasses(); }
};

TEST_F(DocumentSourceTest, ThePlayerCarriesItsDefaultScene) {
  const SceneDocument carried = LoadPlayerDocument(std::nullopt);
  EXPECT_FALSE(carried.root->Slides().empty());
}

TEST_F(DocumentSourceTest, PackedPlayersCarryTheirSceneAndRepackingReplacesIt) {
  // The player is only copied, never run, so 1000 filler bytes will do.
  const auto player = Write("pack-player", std::vector<uint8_t>(1000, 0x90));
  SceneDocument scene = MakeSampleDocument();
  // The sample has two slides; cutting one lets the slide count tell this scene from the one
  // packed later.
  scene.root->Slides().resize(1);
  const auto oneSlide = WriteDocument(scene);
  const auto packed = std::filesystem::path(testing::TempDir()) / "pack-packed";
  std::string error;
  ASSERT_TRUE(PackPlayer(player, oneSlide, packed, &error)) << error;
  EXPECT_EQ(LoadPlayerDocument(packed).root->Slides().size(), 1u);
  // The 16 bytes are the document's length in 8 and the mark in 8.
  EXPECT_EQ(std::filesystem::file_size(packed), 1000 + oneSlide.size() + 16);

  const auto twoSlides = WriteDocument(MakeSampleDocument());
  const auto repacked = std::filesystem::path(testing::TempDir()) / "pack-repacked";
  ASSERT_TRUE(PackPlayer(packed, twoSlides, repacked, &error)) << error;
  EXPECT_EQ(LoadPlayerDocument(repacked).root->Slides().size(), 2u);
  // The size still starts from 1000, not from the packed file's size: the old scene and its
  // trailer are dropped before the new ones are added.
  EXPECT_EQ(std::filesystem::file_size(repacked), 1000 + twoSlides.size() + 16);
}

// A file ending in the packed player's mark is only taken as one when the
// length before the mark fits the file: the whole file may be the document;
// a length reaching past the file's start makes it no packed player at all.
TEST_F(DocumentSourceTest, APackedPlayersTrailerIsCheckedAgainstTheFile) {
  const auto document = WriteDocument(MakeSampleDocument());
  // Builds a packed file by hand so that the stated length can disagree with the real one. The
  // length is written lowest byte first, then the mark. Each call overwrites the same file, so it
  // must be loaded before the next call.
  const auto packed = [&](size_t playerSize, uint64_t length) {
    std::vector<uint8_t> bytes(playerSize, 0x90);
    bytes.insert(bytes.end(), document.begin(), document.end());
    for (int i = 0; i < 8; ++i, length >>= 8) bytes.push_back(static_cast<uint8_t>(length));
    for (char c : std::string("GDSCENE1")) bytes.push_back(static_cast<uint8_t>(c));
    return Write("trailer-packed", bytes);
  };
  EXPECT_EQ(LoadPlayerDocument(packed(0, document.size())).root->Slides().size(), 2u);
  EXPECT_EQ(LoadPlayerDocument(packed(1000, document.size())).root->Slides().size(), 2u);
  // With 1000 player bytes before the document, a length of its size plus 1001 reaches exactly one
  // byte before the file's start. The largest value would wrap to 15 if 16 were added to it in 64
  // bits, so a check by plain addition would miss it.
  for (const uint64_t length :
       {uint64_t{document.size() + 1001}, uint64_t{1} << 62, ~uint64_t{0}}) {
    EXPECT_THROW(LoadPlayerDocument(packed(1000, length)), DocumentFormatError) << length;
  }
}

TEST_F(DocumentSourceTest, UnreadableSourcesFailAndWriteNothing) {
  EXPECT_THROW(LoadPlayerDocument(std::filesystem::path("/nonexistent/scene.kvr")),
               DocumentFormatError);
  EXPECT_THROW(LoadPlayerDocument(Write("source-damaged", {'M', 'Z', 1, 2, 3})),
               DocumentFormatError);
  std::string error;
  const auto output = std::filesystem::path(testing::TempDir()) / "pack-none";
  EXPECT_FALSE(PackPlayer("/nonexistent/player", {}, output, &error));
  EXPECT_FALSE(std::filesystem::exists(output));
  // Here the player can be read, and it is the missing output folder that makes packing fail.
  EXPECT_FALSE(PackPlayer(Write("pack-player2", {1, 2, 3}), {}, "/nonexistent/dir/player", &error));
}

}  // namespace
}  // namespace gd
