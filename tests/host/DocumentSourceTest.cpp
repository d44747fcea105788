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
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

class DocumentSourceTest : public testing::Test {
 protected:
  void SetUp() override { RegisterSceneClasses(); }
};

TEST_F(DocumentSourceTest, ThePlayerCarriesItsDefaultScene) {
  const SceneDocument carried = LoadPlayerDocument(std::nullopt);
  EXPECT_FALSE(carried.root->Slides().empty());
}

TEST_F(DocumentSourceTest, PackedPlayersCarryTheirSceneAndRepackingReplacesIt) {
  const auto player = Write("pack-player", std::vector<uint8_t>(1000, 0x90));
  SceneDocument scene = MakeSampleDocument();
  scene.root->Slides().resize(1);
  const auto oneSlide = WriteDocument(scene);
  const auto packed = std::filesystem::path(testing::TempDir()) / "pack-packed";
  std::string error;
  ASSERT_TRUE(PackPlayer(player, oneSlide, packed, &error)) << error;
  EXPECT_EQ(LoadPlayerDocument(packed).root->Slides().size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(packed), 1000 + oneSlide.size() + 16);

  const auto twoSlides = WriteDocument(MakeSampleDocument());
  const auto repacked = std::filesystem::path(testing::TempDir()) / "pack-repacked";
  ASSERT_TRUE(PackPlayer(packed, twoSlides, repacked, &error)) << error;
  EXPECT_EQ(LoadPlayerDocument(repacked).root->Slides().size(), 2u);
  EXPECT_EQ(std::filesystem::file_size(repacked), 1000 + twoSlides.size() + 16);
}

TEST_F(DocumentSourceTest, UnreadableSourcesFailAndWriteNothing) {
  EXPECT_THROW(LoadPlayerDocument(std::filesystem::path("/nonexistent/scene.kvr")), DocumentFormatError);
  EXPECT_THROW(LoadPlayerDocument(Write("source-damaged", {'M', 'Z', 1, 2, 3})), DocumentFormatError);
  std::string error;
  const auto output = std::filesystem::path(testing::TempDir()) / "pack-none";
  EXPECT_FALSE(PackPlayer("/nonexistent/player", {}, output, &error));
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_FALSE(PackPlayer(Write("pack-player2", {1, 2, 3}), {}, "/nonexistent/dir/player", &error));
}

}  // namespace
}  // namespace gd
