// GUID textures in composed scenes: a picture file embedded under a GUID
// made from its bytes or under a key given in full, the same file embedded
// once, a key naming a texture embedded elsewhere, a key left out made from
// the scene and its place, and the errors; the demo scene composes to the
// same bytes as the build's.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "runtime/SceneDocument.h"
#include "tools/composer/Composer.h"

namespace gd {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A layer variant that names a bump map among the document's GUID textures.
class BumpyLayer : public DS_2D_Light {
 public:
  // Same text as the name registered in SetUp and as the "class" value in the JSON layers below.
  static constexpr std::u16string_view kClassName = u"BumpyLayer";
  static constexpr uint32_t kVersion = 1;

  void Read(DS_IOF_Virtual& ar, uint32_t version) { ReadItem(*this, ar, version); }
  bool Write(DS_IOF_Virtual& ar) const override { return WriteItem(*this, ar); }
  template <class F>
  void Fields(F& f) {
    // This string is the key the JSON layers use, and it shows up in error paths such as
    // slides[0].layer.bump.
    f.GuidTexture("bump", bump);
    f.template Section<DS_2D_Light>(*this);
  }

  // Each new layer starts with a fresh GUID of its own, so equal keys on two layers can't come
  // from this default.
  GuidKey bump{NewGuid(), {}, true};
};

class GuidTextureCompose : public testing::Test {
 protected:
  void SetUp() override {
    // Registration has to come before a test composes or loads a layer, and BumpyLayer is known
    // only through the line after this.
    RegisterRuntimeClasses();
    Register(LayerRegistry(), u"BumpyLayer", FactoryFor<BumpyLayer, DS_2D_Light>());
    dir_ = fs::path(testing::TempDir()) /
           (std::string("guid-compose-") +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before TearDown may have left under the same test name.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "maps");
    // The two files differ in their bytes, so keys made from the bytes can be told apart.
    Put("maps/ripple.png", {1, 2, 3});
    Put("maps/swell.png", {4, 5, 6});
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Put(const std::string& name, const Bytes& bytes) {
    // Binary mode keeps the bytes as given. The folder must exist already, since ofstream creates
    // none, and the file is closed on return, before anything is composed from it.
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // Composes the layers, writes the document and reads it back.
  SceneDocument RoundTrip(const std::string& layers) {
    // Wraps each element of the JSON array in a slide of its own: [A, B] becomes {"layer":
    // A},{"layer": B}. The position in the array is therefore the slide index that BumpOf takes.
    std::string slides;
    for (const auto& layer : nlohmann::json::parse(layers)) {
      slides += std::string(slides.empty() ? "" : ",") + R"({"layer": )" + layer.dump() + "}";
    }
    const SceneDocument composed =
        Compose(nlohmann::json::parse(R"({"slides": [)" + slides + "]}"), dir_);
    return LoadDocument(WriteDocument(composed));
  }
  // The reference points into the document, which must outlive it. The cast throws std::bad_cast
  // when the slide's layer is of another class.
  static const GuidKey& BumpOf(const SceneDocument& doc, size_t slide) {
    return dynamic_cast<const BumpyLayer&>(*doc.root->Slides().at(slide)->Layer()).bump;
  }

  fs::path dir_;
};

TEST_F(GuidTextureCompose, AFileIsEmbeddedUnderTheKeyTheObjectNames) {
  const SceneDocument doc = RoundTrip(R"([
    {"class": "BumpyLayer", "bump": {"file": "maps/ripple.png"}},
    {"class": "BumpyLayer", "bump": {"file": "maps/../maps/ripple.png"}},
    {"class": "BumpyLayer", "bump": {"file": "maps/swell.png"}},
    {"class": "BumpyLayer", "bump": {"file": "maps/swell.png", "name": "Swell", "flag": false,
                                     "guid": "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"}}
  ])");
  const auto& files = doc.manager->GuidFiles();
  // Four layers give three entries: slides 0 and 1 share one, slide 2 has one under a made key,
  // and slide 3 has the same bytes as slide 2 under the key it spells out.
  ASSERT_EQ(files.size(), 3u);
  for (size_t slide = 0; slide < 4; ++slide) {
    const auto found = files.find(BumpOf(doc, slide));
    ASSERT_NE(found, files.end()) << "slide " << slide;
  }
  // The two paths are spelled differently but lead to the same file, and so to the same key.
  EXPECT_EQ(BumpOf(doc, 0), BumpOf(doc, 1));
  EXPECT_EQ(files.at(BumpOf(doc, 0)).data, (Bytes{1, 2, 3}));
  EXPECT_EQ(files.at(BumpOf(doc, 2)).data, (Bytes{4, 5, 6}));
  EXPECT_NE(BumpOf(doc, 0).guid, BumpOf(doc, 2).guid);
  // The default flag is true, so false here can only have come from the JSON.
  EXPECT_EQ(BumpOf(doc, 3),
            (GuidKey{*ParseGuid(u"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"), u"Swell", false}));
  // Made from the bytes: composing again gives the same key.
  EXPECT_EQ(
      BumpOf(RoundTrip(R"([{"class": "BumpyLayer", "bump": {"file": "maps/ripple.png"}}])"), 0),
      BumpOf(doc, 0));
}

TEST_F(GuidTextureCompose, AKeyWithoutAFileNamesATextureEmbeddedElsewhere) {
  const SceneDocument doc = RoundTrip(R"([
    {"class": "BumpyLayer", "bump": {"file": "maps/ripple.png", "guid": "{00000000-0000-0000-0000-00000000002A}"}},
    {"class": "BumpyLayer", "bump": {"guid": "{00000000-0000-0000-0000-00000000002A}"}}
  ])");
  // The second layer gives just the GUID, and the single entry shows that it added no file of its
  // own.
  EXPECT_EQ(BumpOf(doc, 0), BumpOf(doc, 1));
  EXPECT_EQ(doc.manager->GuidFiles().size(), 1u);
}

// An object makes a random GUID for a GUID texture it is not given; composed,
// the GUID comes from the scene and the place instead, so the same scene
// gives the same document and every place a GUID of its own.
TEST_F(GuidTextureCompose, AKeyLeftOutTakesAGuidOfTheSceneAndThePlace) {
  const std::string layers = R"([{"class": "BumpyLayer"}, {"class": "BumpyLayer"}])";
  const SceneDocument once = RoundTrip(layers), again = RoundTrip(layers);
  EXPECT_TRUE(WriteDocument(once) == WriteDocument(again)) << "the same scene, another document";
  EXPECT_EQ(BumpOf(once, 0), BumpOf(again, 0));
  EXPECT_NE(BumpOf(once, 0).guid, BumpOf(once, 1).guid) << "two places";
  EXPECT_EQ(BumpOf(once, 0).name, ds_string()) << "the name and flag stay the object's";
  EXPECT_TRUE(BumpOf(once, 0).flag);
  const SceneDocument other =
      RoundTrip(R"([{"class": "BumpyLayer", "camera": {"enabled": 1}}, {"class": "BumpyLayer"}])");
  EXPECT_NE(BumpOf(other, 0).guid, BumpOf(once, 0).guid) << "another scene";
  // Made like a random one: version 4, the standard variant.
  EXPECT_EQ(BumpOf(once, 0).guid.data3 >> 12, 4);
  EXPECT_EQ(BumpOf(once, 0).guid.data4[0] >> 6, 2);
}

// The demo the build composes: composing its scene again writes the same bytes.
TEST(DemoDocument, ComposingTheDemoSceneAgainWritesTheSameBytes) {
  std::ifstream in(GD_DEMO_DOCUMENT, std::ios::binary);
  ASSERT_TRUE(in) << GD_DEMO_DOCUMENT;
  const Bytes built{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const Bytes again = WriteDocument(ComposeFile(GD_DEMO_SCENE));
  EXPECT_EQ(again.size(), built.size());
  EXPECT_TRUE(again == built) << "composing the demo scene again wrote other bytes";
}

TEST_F(GuidTextureCompose, ErrorsNameTheCulprit) {
  // Pairs a layer with the start of its error. The path stops at bump when the object as a whole
  // is wrong, and goes on to .file or .guid when one value is.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"class": "BumpyLayer", "bump": "maps/ripple.png"})",
       "slides[0].layer.bump: expected a GUID texture"},
      {R"({"class": "BumpyLayer", "bump": {}})",
       R"(slides[0].layer.bump: a GUID texture needs "file")"},
      {R"({"class": "BumpyLayer", "bump": {"file": "maps/none.png"}})",
       R"(slides[0].layer.bump.file: cannot read "maps/none.png")"},
      {R"({"class": "BumpyLayer", "bump": {"guid": "{1234}"}})",
       "slides[0].layer.bump.guid: \"{1234}\" is not a GUID"},
      {R"({"class": "BumpyLayer", "bump": {"file": "maps/ripple.png", "size": 4}})",
       R"(slides[0].layer.bump: unknown key "size")"},
  };
  for (const auto& [layer, message] : cases) {
    try {
      RoundTrip(std::string("[") + layer + "]");
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "composed: " << layer;
    } catch (const ComposeError& e) {
      // With a start position of 0, rfind can match only at the beginning: it returns 0 when the
      // error begins with the message and npos otherwise. More text may follow the message.
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u)
          << "error: " << e.what() << "\n  expected: " << message;
    }
  }
}

}  // namespace
}  // namespace gd
