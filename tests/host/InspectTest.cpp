/*
 * Runs the document inspector on files in the temporary folder and checks its exit code and both
 * of its output streams. A sound sample must give 0, a tree on the first stream and nothing on the
 * second; a bad or absent file must give 1, an empty first stream and a message on the second.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/Inspect.h"
#include "host/SceneClasses.h"
#include "tools/SampleDocument.h"

namespace gd {
namespace {

std::filesystem::path WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const auto path = std::filesystem::path(testing::TempDir()) / name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST(Inspect, PrintsClassesVersionsValuesAndResources) {
  RegisterSceneClasses();
  const auto path = WriteFile("inspect-sample.kvr", WriteDocument(MakeSampleDocument()));
  std::ostringstream out, err;
  EXPECT_EQ(InspectDocument(path, out, err), 0);
  const std::string tree = out.str();
  // Each text is looked for anywhere in the tree, so order and indentation may change without
  // failing the test.
  for (const char* expected :
       {"DS_SlideShow_Light (version 1)", "DS_SlideContainer (version 1)", "name = \"Night\"",
        "DS_2D_Light (version 3)", "picture = \"brindle.dll\" #5", "zoom = 120",
        "DS_AudioFile (version 1)", "DS_DocResManager (version 3)", "time = 0.15",
        "resource 63 of \"brindle.dll\"", "guid = {3F2504E0-4F89-11D3-9A0C-0305E82C3301}"}) {
    EXPECT_NE(tree.find(expected), std::string::npos) << expected;
  }
  EXPECT_TRUE(err.str().empty());
}

TEST(Inspect, DamagedOrMissingDocumentsSayWrongFormatAndFail) {
  RegisterSceneClasses();
  auto bytes = WriteDocument(MakeSampleDocument());
  // Half a document begins well and breaks off later, so the empty output below also shows that no
  // partial tree is printed before the damage is found.
  bytes.resize(bytes.size() / 2);
  for (const auto& path : {WriteFile("inspect-damaged.kvr", bytes),
                           std::filesystem::path("/nonexistent/scene.kvr")}) {
    std::ostringstream out, err;
    EXPECT_EQ(InspectDocument(path, out, err), 1);
    EXPECT_TRUE(out.str().empty());
    // Finding the text at position 0 is a test of how the message starts; more detail may follow
    // it.
    EXPECT_EQ(err.str().rfind("Cannot open file: Wrong file format.\n", 0), 0u) << err.str();
  }
}

}  // namespace
}  // namespace gd
