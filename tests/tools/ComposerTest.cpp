// The scene composer: JSON scenes become documents that write, load back and
// carry the named files; defaults, typos, wrong types, unknown classes and
// missing files are handled as described in tools/composer/JsonFieldReader.h.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "document/Tracer.h"
#include "runtime/SceneDocument.h"
#include "tools/composer/ComposeCommand.h"
#include "tools/composer/Composer.h"

namespace gd {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Bytes = std::vector<uint8_t>;

// A layer variant that stores one field of every kind a visitor supplies,
// then the plain layer as its base-class section.
class FoggyLayer : public DS_2D_Light {
 public:
  // Scenes ask for this layer by this name in "class", and SetUp registers it under the same one.
  static constexpr std::u16string_view kClassName = u"FoggyLayer";
  static constexpr uint32_t kVersion = 1;

  void Read(DS_IOF_Virtual& ar, uint32_t version) { ReadItem(*this, ar, version); }
  bool Write(DS_IOF_Virtual& ar) const override { return WriteItem(*this, ar); }
  // One field list for whatever visitor is passed in. The strings are the keys a scene uses, so
  // renaming one changes which scenes compose.
  template <class F>
  void Fields(F& f) {
    f.Param("tint", tint);
    f.Param("opacity", opacity);
    f.Param("drift", drift);
    f.Rect("area", area);
    f.Guid("pattern", pattern);
    f.Bool("mirrored", mirrored);
    f.Char("alpha", alpha);
    f.Float("density", density);
    f.Int64("seed", seed);
    // The lambda describes one element. Its field name lets a scene write an element either bare,
    // as 0.5, or as an object, as {"step": 1.5}.
    f.List("steps", steps, [](auto& f, float& step) { f.Float("step", step); });
    // A map is written in JSON as a list of objects, each with the key and the value as named
    // fields, because JSON object keys could not be integers.
    f.Map("labels", labels, [](auto& f, int32_t& at, ds_string& text) {
      f.Int("at", at);
      f.String("text", text);
    });
    f.FileRecord("mask", mask);
    // The base layer's fields, such as "picture" and "camera", sit in the same JSON object as the
    // ones above. The word template is needed because the type of f depends on the template
    // parameter.
    f.template Section<DS_2D_Light>(*this);
  }

  MediaColor tint{0x00FFFFFF};
  // Keeps the number it was given and a converted one of a single byte, so the two differ above
  // 255.
  UINTSclaleTo<unsigned char> opacity;
  MediaParamTB<POINT> drift;
  MediaRectangle area;
  GUID pattern;
  bool mirrored = false;
  uint8_t alpha = 255;
  float density = 0.5f;
  int64_t seed = 0;
  std::vector<float> steps;
  std::map<int32_t, ds_string> labels;
  EmbeddedFile mask;
};

// Gives each test a folder of its own, named after the test, with five small files to embed. Their
// contents differ in bytes and length, so a check on the data tells which file was picked up.
class Composer : public testing::Test {
 protected:
  void SetUp() override {
    // Classes are looked up by name while a scene composes, so both registrations come before the
    // test body. They are repeated for each test in the process.
    RegisterRuntimeClasses();
    Register(LayerRegistry(), u"FoggyLayer", FactoryFor<FoggyLayer, DS_2D_Light>());
    dir_ = fs::path(testing::TempDir()) /
           (std::string("composer-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before its TearDown may have left behind.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Put("pictures/night.png", {1, 2, 3});
    Put("pictures/day.png", {4, 5});
    Put("frames/a.png", {10});
    Put("frames/b.png", {11, 12});
    Put("sounds/rain.ogg", {'O', 'g', 'g', 'S'});
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Put(const std::string& name, const Bytes& bytes) {
    // Makes the parent folders first, since opening a file for writing does not create them. An
    // existing file of that name is replaced.
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Relative file names in the scene are resolved against dir_. A scene that is not valid JSON
  // throws from the parser here, before the composer is reached.
  SceneDocument ComposeText(const std::string& text) { return Compose(json::parse(text), dir_); }

  // Composes, writes and reads back, so that every check sees what a
  // document actually carries.
  SceneDocument RoundTrip(const std::string& text) {
    const SceneDocument composed = ComposeText(text);
    const Bytes bytes = WriteDocument(composed);
    return LoadDocument(bytes);
  }

  // Returns a reference into the document, so the document has to be kept in a variable while the
  // layer is used. A slide index that does not exist throws instead of reading past the end.
  static DS_2D_Light& LayerOf(const SceneDocument& doc, std::size_t slide) {
    return *doc.root->Slides().at(slide)->Layer();
  }

  fs::path dir_;
};

// The three slides use the three kinds of picture link: a resource in a library, one embedded
// file, and a list of frames with their times. The checks run on the document read back from its
// bytes.
TEST_F(Composer, SceneWithLinksAnimationAndTrackWritesAndLoadsBack) {
  const SceneDocument doc = RoundTrip(R"({
    "slides": [
      {"name": "Meadow", "fadeIn": 2, "show": 15, "fadeOut": 3,
       "layer": {"class": "DS_2D_Light", "picture": {"library": "brindle.dll", "id": 7},
                 "camera": {"enabled": 1, "zoom": 150, "speed": 100}}},
      {"name": "Night", "layer": {"picture": {"file": "pictures/night.png"}}, "objects": []},
      {"name": "Candle", "layer": {"picture": {"frames": ["frames/a.png", "frames/b.png"],
                                               "times": [0.1, 0.25]}}}
    ],
    "tracks": [{"name": "Rain", "file": "sounds/rain.ogg"}]
  })");

  const auto& slides = doc.root->Slides();
  // ASSERT rather than EXPECT, as the lines below index the slides and must not run with fewer
  // than three.
  ASSERT_EQ(slides.size(), 3u);
  EXPECT_EQ(slides[0]->Name().Value(), u"Meadow");
  EXPECT_EQ(slides[0]->FadeIn().Value(), 2u);
  EXPECT_EQ(slides[0]->Show().Value(), 15u);
  EXPECT_EQ(slides[0]->FadeOut().Value(), 3u);
  EXPECT_EQ(LayerOf(doc, 0).Picture().Key(), (FileKey{u"brindle.dll", 7}));
  EXPECT_EQ(LayerOf(doc, 0).Camera().Enabled().Value(), 1);
  EXPECT_EQ(LayerOf(doc, 0).Camera().Zoom().Value(), 150u);
  // The stored number and the converted one are separate: a zoom of 150 converts to 1.5, and a
  // speed of 100 to 2.0.
  EXPECT_FLOAT_EQ(LayerOf(doc, 0).Camera().Zoom().Converted(), 1.5f);
  EXPECT_FLOAT_EQ(LayerOf(doc, 0).Camera().Speed().Converted(), 2.0f);

  // An embedded picture's key is the name of its first file and a number counted from 1 in order
  // of appearance: night gets 1 and the animation 2. The library link keeps the id 7 from the
  // scene and uses up no number.
  const FileKey night{u"pictures/night.png", 1};
  const FileKey candle{u"frames/a.png", 2};
  EXPECT_EQ(LayerOf(doc, 1).Picture().Key(), night);
  EXPECT_EQ(LayerOf(doc, 2).Picture().Key(), candle);

  const auto& pictures = doc.manager->Pictures();
  // Two entries for three slides, because a library link embeds nothing.
  ASSERT_EQ(pictures.size(), 2u);
  ASSERT_EQ(pictures.at(night).size(), 1u);
  EXPECT_EQ(pictures.at(night)[0].name, u"pictures/night.png");
  EXPECT_EQ(pictures.at(night)[0].data, (Bytes{1, 2, 3}));
  ASSERT_EQ(pictures.at(candle).size(), 2u);
  EXPECT_EQ(pictures.at(candle)[0].data, (Bytes{10}));
  EXPECT_EQ(pictures.at(candle)[1].name, u"frames/b.png");
  EXPECT_EQ(pictures.at(candle)[1].data, (Bytes{11, 12}));
  // Frame times are kept apart from the pictures but under the same key. The single picture has no
  // entry here.
  ASSERT_EQ(doc.manager->FrameTimes().size(), 1u);
  // An exact comparison works: the scene's 0.1 and 0.25 become the same floats as these literals.
  EXPECT_EQ(doc.manager->FrameTimes().at(candle), (std::vector<float>{0.1f, 0.25f}));

  ASSERT_EQ(doc.root->Tracks().size(), 1u);
  EXPECT_EQ(doc.root->Tracks()[0]->Name(), u"Rain");
  EXPECT_EQ(doc.root->Tracks()[0]->File().name, u"sounds/rain.ogg");
  EXPECT_EQ(doc.root->Tracks()[0]->File().data, (Bytes{'O', 'g', 'g', 'S'}));
}

TEST_F(Composer, MissingKeysKeepTheConstructorDefaults) {
  // A slide with only a layer, and a slide with nothing: it gets the plain
  // layer, since a document cannot hold a slide without one.
  const SceneDocument doc = RoundTrip(R"({"slides": [{"layer": {"camera": {"speed": 25}}}, {}]})");
  // Both slides go through the same checks in the loop: the one that names a camera speed and the
  // one that names nothing must agree on whatever neither sets.
  ASSERT_EQ(doc.root->Slides().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    auto& slide = *doc.root->Slides()[i];
    EXPECT_EQ(slide.FadeIn().Value(), 1u);
    EXPECT_EQ(slide.Show().Value(), 10u);
    EXPECT_EQ(slide.FadeOut().Value(), 1u);
    EXPECT_EQ(slide.Name().Value(), u"");
    // The default picture is a library link, which is why the document ends up with no embedded
    // pictures at all.
    EXPECT_EQ(LayerOf(doc, i).Picture().Key(), (FileKey{u"brindle.dll", 5}));
    EXPECT_EQ(LayerOf(doc, i).Camera().Zoom().Value(), 120u);
    EXPECT_EQ(LayerOf(doc, i).Camera().Enabled().Value(), 0);
  }
  // Giving "speed" alone leaves the camera's other fields as constructed: the first slide has 25
  // here and still the default zoom of 120.
  EXPECT_EQ(LayerOf(doc, 0).Camera().Speed().Value(), 25u);
  EXPECT_EQ(LayerOf(doc, 1).Camera().Speed().Value(), 50u);
  EXPECT_TRUE(doc.root->Tracks().empty());
  EXPECT_TRUE(doc.manager->Pictures().empty());
}

// One object fills the fields of the derived layer and of its base. The document is checked twice,
// once as composed and once after writing and loading, since a load may store values in another
// way than the composer sets them.
TEST_F(Composer, EveryFieldKindAndBaseSectionComposeFromOneObject) {
  const SceneDocument composed = ComposeText(R"({"slides": [{"layer": {
    "class": "FoggyLayer",
    "tint": "#102030", "opacity": 300, "drift": [-4, 9],
    "area": {"left": 1, "right": 2, "top": 3, "bottom": 4, "centreX": 5, "centreY": 6},
    "pattern": "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}",
    "mirrored": true, "alpha": 128, "density": 0.75, "seed": -9000000000,
    "steps": [0.5, {"step": 1.5}],
    "labels": [{"at": 3, "text": "three"}, {"at": 1, "text": "one"}],
    "mask": {"library": "brindle.dll", "id": 63},
    "picture": {"file": "pictures/day.png"}, "camera": {"zoom": 200}
  }}]})");
  // Parameters are set, not stored, even where a load stores them: the
  // converted value follows (300 keeps its low byte).
  auto* fresh = dynamic_cast<FoggyLayer*>(&LayerOf(composed, 0));
  // A null pointer would mean that "class" was passed over and a plain layer was made.
  ASSERT_NE(fresh, nullptr);
  // 300 is 256 + 44, so 44 is left in one byte.
  EXPECT_EQ(fresh->opacity.Converted(), 44);

  const SceneDocument doc = LoadDocument(WriteDocument(composed));
  auto* layer = dynamic_cast<FoggyLayer*>(&LayerOf(doc, 0));
  ASSERT_NE(layer, nullptr);
  // "#102030" is red 0x10, green 0x20 and blue 0x30, which reversed into the number gives
  // 0x302010.
  EXPECT_EQ(layer->tint.Value(), 0x00302010u);  // red in the lowest byte
  // The full 300 is what the document carries, not the converted 44.
  EXPECT_EQ(layer->opacity.Value(), 300u);
  EXPECT_EQ(layer->drift.Value(), (POINT{-4, 9}));
  EXPECT_EQ(layer->area.Left().Value(), 1);
  EXPECT_EQ(layer->area.Bottom().Value(), 4);
  EXPECT_EQ(layer->area.CentreY().Value(), 6);
  EXPECT_EQ(FormatGuid(layer->pattern), u"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");
  EXPECT_TRUE(layer->mirrored);
  EXPECT_EQ(layer->alpha, 128);
  EXPECT_FLOAT_EQ(layer->density, 0.75f);
  // -9000000000 lies below the smallest 32-bit integer, about -2.1 billion, so a field cut to 32
  // bits on the way would show.
  EXPECT_EQ(layer->seed, -9000000000);
  // The bare element and the one written as an object come out alike, in the scene's order.
  EXPECT_EQ(layer->steps, (std::vector<float>{0.5f, 1.5f}));
  // The scene lists 3 before 1; the map sorts by key.
  EXPECT_EQ(layer->labels, (std::map<int32_t, ds_string>{{1, u"one"}, {3, u"three"}}));
  EXPECT_EQ(layer->mask.resourceId, 63);
  EXPECT_EQ(layer->mask.library, u"brindle.dll");
  // These two come from the base section and show that the fields before it were read back at
  // their full length.
  EXPECT_EQ(layer->Picture().Key(), (FileKey{u"pictures/day.png", 1}));
  EXPECT_EQ(layer->Camera().Zoom().Value(), 200u);
}

// Six slides need just four entries. What counts as the same is the path after
// "pictures/../pictures" is folded and, for animations, the list of frames together with their
// times.
TEST_F(Composer, TheSameFileIsEmbeddedOnce) {
  const SceneDocument doc = ComposeText(R"({"slides": [
    {"layer": {"picture": {"file": "pictures/night.png"}}},
    {"layer": {"picture": {"file": "pictures/../pictures/night.png"}}},
    {"layer": {"picture": {"file": "pictures/day.png"}}},
    {"layer": {"picture": {"frames": ["frames/a.png", "frames/b.png"], "times": [0.1, 0.1]}}},
    {"layer": {"picture": {"frames": ["frames/a.png", "frames/b.png"], "times": [0.1, 0.1]}}},
    {"layer": {"picture": {"frames": ["frames/a.png", "frames/b.png"], "times": [0.1, 0.2]}}}
  ]})");
  const FileKey night{u"pictures/night.png", 1};
  EXPECT_EQ(LayerOf(doc, 0).Picture().Key(), night);
  EXPECT_EQ(LayerOf(doc, 1).Picture().Key(), night);
  // The next new file takes the next number: the repeated night.png did not use up 2.
  EXPECT_EQ(LayerOf(doc, 2).Picture().Key(), (FileKey{u"pictures/day.png", 2}));
  EXPECT_EQ(LayerOf(doc, 3).Picture().Key(), (FileKey{u"frames/a.png", 3}));
  EXPECT_EQ(LayerOf(doc, 4).Picture().Key(), (FileKey{u"frames/a.png", 3}));
  // The same frames as slides 3 and 4, but the second time is 0.2 instead of 0.1, so this is
  // another animation with the number 4.
  EXPECT_EQ(LayerOf(doc, 5).Picture().Key(), (FileKey{u"frames/a.png", 4}));
  // Night, day and two animations; the two animations account for the two entries of frame times.
  EXPECT_EQ(doc.manager->Pictures().size(), 4u);
  EXPECT_EQ(doc.manager->FrameTimes().size(), 2u);
}

TEST_F(Composer, AbsolutePathsAreUsedAsTheyAre) {
  const std::string absolute = (dir_ / "pictures/night.png").string();
  json scene;
  // Indexing a null JSON value creates the object or list it needs, so this one line builds the
  // whole nested scene.
  scene["slides"][0]["layer"]["picture"]["file"] = absolute;
  // The base folder does not exist, so the file can be found just when the absolute path is not
  // joined to it.
  const SceneDocument doc = Compose(scene, "/nonexistent");
  EXPECT_EQ(doc.manager->Pictures().begin()->second.at(0).data, (Bytes{1, 2, 3}));
}

// Used by the tables of scenes that must not compose. The message is matched from its start and
// may stop in mid-sentence where the rest is of no interest, such as a list of known classes.
struct FailureCase {
  const char* scene;
  const char* message;  // the start of the error, naming the culprit
};

TEST_F(Composer, FailuresNameTheCulprit) {
  // An expected message opens with the place in the scene, written as a path with list indexes
  // from 0, so that somebody editing a long scene can find it. The limits follow the field's type:
  // "alpha" is one byte and refuses 256, while "opacity" in the test above takes 300.
  const FailureCase cases[] = {
      // unknown keys
      {R"({"slides": [{}], "track": []})", R"(top level: unknown key "track")"},
      {R"({"slides": [{"layer": {"camera": {"zom": 120}}}]})",
       R"(slides[0].layer.camera: unknown key "zom" (expected one of: enabled, zoom, speed))"},
      {R"({"slides": [{"layer": {"class": "FoggyLayer", "fogg": 1}}]})",
       R"(slides[0].layer: unknown key "fogg")"},
      {R"({"slides": [{"layer": {"picture": {"file": "pictures/night.png", "tims": []}}}]})",
       R"(slides[0].layer.picture: unknown key "tims")"},
      // wrong types and ranges
      {R"({"slides": [{"show": "ten"}]})",
       R"(slides[0].show: expected an unsigned integer, got string "ten")"},
      {R"({"slides": [{"fadeIn": -1}]})", "slides[0].fadeIn: -1 is out of range (0 to 4294967295)"},
      {R"({"slides": [{"show": 1.5}]})", "slides[0].show: expected an unsigned integer, got number"},
      {R"({"slides": [{"name": 7}]})", "slides[0].name: expected a string, got number 7"},
      {R"({"slides": {}})", "slides: expected a list, got object"},
      {R"({"slides": [3]})", "slides[0]: expected an object, got number 3"},
      {R"({"slides": [{"layer": {"camera": []}}]})",
       "slides[0].layer.camera: expected an object, got array"},
      {R"({"slides": [{"layer": {"picture": "night.png"}}]})",
       R"(slides[0].layer.picture: expected a link)"},
      {R"({"slides": [{"layer": {"class": "FoggyLayer", "alpha": 256}}]})",
       "slides[0].layer.alpha: 256 is out of range (0 to 255)"},
      {R"({"slides": [{"layer": {"class": "FoggyLayer", "tint": "#12345"}}]})",
       R"(slides[0].layer.tint: "#12345" is not a colour)"},
      {R"({"slides": [{"layer": {"class": "FoggyLayer", "steps": [0.5, "x"]}}]})",
       R"(slides[0].layer.steps[1]: expected a number, got string "x")"},
      {R"({"tracks": [{"file": 5}], "slides": [{}]})",
       "tracks[0].file: expected a file path, got number 5"},
      // classes
      {R"({"slides": [{"layer": {"class": "DS_3D_Heavy"}}]})",
       R"(slides[0].layer: unknown layer class "DS_3D_Heavy" (known: DS_2D_Light, )"},
      {R"({"slides": [{"class": "DS_2D_Light"}]})", R"(slides[0]: unknown slide class "DS_2D_Light")"},
      {R"({"slides": [{"objects": [{"name": "rain"}]}]})",
       R"(slides[0].objects[0]: this object needs a "class")"},
      // links
      {R"({"slides": [{"layer": {"picture": {}}}]})", R"(slides[0].layer.picture: a link needs)"},
      {R"({"slides": [{"layer": {"picture": {"library": "brindle.dll", "file": "x.png"}}}]})",
       "slides[0].layer.picture: a link takes only one of"},
      {R"({"slides": [{"layer": {"picture": {"library": "brindle.dll"}}}]})",
       R"(slides[0].layer.picture: a library link needs "id")"},
      {R"({"slides": [{"layer": {"picture": {"frames": ["frames/a.png", "frames/b.png"],
                                             "times": [0.1]}}}]})",
       R"(slides[0].layer.picture: 2 frames need as many "times", not 1)"},
      // missing files
      {R"({"slides": [{"layer": {"picture": {"file": "pictures/none.png"}}}]})",
       R"(slides[0].layer.picture.file: cannot read "pictures/none.png")"},
      {R"({"slides": [{"layer": {"picture": {"file": "pictures"}}}]})",
       R"(slides[0].layer.picture.file: cannot read "pictures" ()"},
      {R"({"slides": [{"layer": {"picture": {"frames": ["frames/a.png", "frames/c.png"],
                                             "times": [0.1, 0.1]}}}]})",
       R"(slides[0].layer.picture.frames: cannot read "frames/c.png")"},
      {R"({"slides": [{}], "tracks": [{"name": "Rain", "file": "sounds/none.ogg"}]})",
       R"(tracks[0].file: cannot read "sounds/none.ogg")"},
      // a scene that would play nothing
      {R"({"tracks": []})", "slides: a scene needs at least one slide"},
      {R"([])", "a scene must be a JSON object"},
  };
  for (const auto& c : cases) {
    try {
      ComposeText(c.scene);
      // Reached when the scene composed although it should not have. ADD_FAILURE records that and
      // lets the loop go on to the next case.
      ADD_FAILURE() << "composed: " << c.scene;
    } catch (const ComposeError& e) {
      // With a start position of 0, rfind can match at the very beginning only, so this is a
      // "starts with" check. An error with the right words but a wrong path in front fails.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u)
          << "scene: " << c.scene << "\n  error: " << e.what() << "\n  expected: " << c.message;
    }
  }
}

TEST_F(Composer, NamesWithControlCharactersReadBackAsWrittenAndShowEscaped) {
  const struct {
    // These are raw strings, so \t here is a backslash and a letter for the JSON parser to turn
    // into a tab. The name field below is an ordinary literal that holds the real character.
    const char* json;   // the name as the scene writes it
    ds_string name;     // as the slide holds it
    const char* shown;  // as `inspect` prints it
  } cases[] = {
      {R"(tab\there)", u"tab\there", R"("tab\there")"},
      {R"(line\nbreak\r)", u"line\nbreak\r", R"("line\nbreak\r")"},
      {R"(\u0001\u001f\u007f)", u"\u0001\u001f\u007f", R"("\u0001\u001F\u007F")"},
      {R"(\u0085 \"été\" \\ 😀)", u"\u0085 \"été\" \\ 😀", R"("\u0085 \"été\" \\ 😀")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Bytes written = WriteDocument(ComposeText(std::string(R"({"slides": [{"name": ")") + c.json + R"("}]})"));
    std::ostringstream tree;
    // The tracer is handed to the load and writes the tree as the document is read, so the text
    // reflects the bytes and not the composed objects.
    TextTracer tracer(tree);
    const SceneDocument read = LoadDocument(written, &tracer);
    EXPECT_EQ(read.root->Slides().at(0)->Name().Value(), c.name);
    // Writing what was read gives the same bytes again, so nothing was lost or changed on the way.
    EXPECT_EQ(WriteDocument(read), written);
    // The line break at the end of the wanted text makes sure that nothing follows the closing
    // quote.
    EXPECT_NE(tree.str().find(std::string("name = ") + c.shown + "\n"), std::string::npos) << tree.str();
  }
}

// In the track and picture cases the part before the zero names a file that exists. Cutting the
// path there would compose without complaint, so the refusal has to come from looking at the whole
// text.
TEST_F(Composer, TextsWithAZeroCharacterAreRefused) {
  // A document's text ends at its first zero code unit, so "A\u0000B" would
  // be written as three characters and read back as "A".
  const FailureCase cases[] = {
      {R"({"slides": [{"name": "A\u0000B"}]})",
       "slides[0].name: a text cannot hold U+0000 (a document's text ends there)"},
      {R"({"slides": [{"name": "\u0000"}]})", "slides[0].name: a text cannot hold U+0000"},
      {R"({"slides": [{}], "tracks": [{"name": "Rain", "file": "sounds/rain.ogg\u0000.txt"}]})",
       "tracks[0].file: a text cannot hold U+0000"},
      {R"({"slides": [{"layer": {"picture": {"file": "pictures/night.png\u0000"}}}]})",
       "slides[0].layer.picture.file: a text cannot hold U+0000"},
      {R"({"slides": [{"layer": {"picture": {"library": "brindle.dll\u0000", "id": 3}}}]})",
       "slides[0].layer.picture.library: a text cannot hold U+0000"},
  };
  // The first case spells out the reason in full; the others check that the same refusal is
  // reported with the right place for names, file paths and library names.
  for (const auto& c : cases) {
    try {
      ComposeText(c.scene);
      ADD_FAILURE() << "composed: " << c.scene;
    } catch (const ComposeError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u)
          << "scene: " << c.scene << "\n  error: " << e.what() << "\n  expected: " << c.message;
    }
  }
}

TEST_F(Composer, OnlyRegularFilesAreEmbedded) {
  // A device would be read until memory runs out and a pipe would block:
  // both are refused before anything is read.
  ASSERT_EQ(::mkfifo((dir_ / "sounds" / "pipe.ogg").c_str(), 0600), 0);
  // One absolute path and one relative to the test's folder. The pipe has no writer, so a plain
  // open for reading would hang the test here instead of failing it.
  for (const std::string path : {"/dev/zero", "sounds/pipe.ogg"}) {
    SCOPED_TRACE(path);
    try {
      ComposeText(R"({"slides": [{}], "tracks": [{"file": ")" + path + R"("}]})");
      ADD_FAILURE() << "composed";
    } catch (const ComposeError& e) {
      // The reason may stand anywhere in the message, since the path comes before it; the next
      // check fixes how the message begins.
      EXPECT_NE(std::string(e.what()).find("it is not a regular file"), std::string::npos)
          << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("tracks[0].file: cannot read", 0), 0u) << e.what();
    }
  }
}

// Runs the command around the composer in the same prepared folder. RunCompose takes the scene's
// path, the output's path and one stream each for its report and its errors, and returns 0 for
// success and 1 for failure.
class ComposeCommand : public Composer {
 protected:
  // Each call overwrites the same scene.json, so a returned path stands for the scene written
  // last.
  fs::path Scene(const std::string& text) {
    Put("scene.json", Bytes(text.begin(), text.end()));
    return dir_ / "scene.json";
  }
  // Sorted, because a directory is listed in no particular order. Comparing the whole listing also
  // reveals stray files beside the output.
  std::vector<fs::path> Listing(const fs::path& directory) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ComposeCommand, WritesTheDocumentAndSaysWhatItWrote) {
  const fs::path out = dir_ / "out" / "scene.kvr";
  fs::create_directories(out.parent_path());
  Put("out/scene.kvr", {9, 9, 9});  // replaced as a whole
  std::ostringstream said, err;
  // The two tracks name the same file, which still makes two tracks in the report below.
  ASSERT_EQ(RunCompose(Scene(R"({"slides": [{"layer": {"picture": {"file": "pictures/night.png"}}}],
                                 "tracks": [{"file": "sounds/rain.ogg"}, {"file": "sounds/rain.ogg"}]})"),
                       out, said, err),
            0)
      << err.str();
  EXPECT_EQ(err.str(), "");
  // The expected byte count comes from the file on disk, so the report has to agree with what was
  // really written.
  const auto size = fs::file_size(out);
  EXPECT_EQ(said.str(), "Wrote " + out.string() + ": 1 slide, 2 tracks, " + std::to_string(size) +
                            " bytes\n");
  // Nothing but the document may be left in the folder, such as a temporary file.
  EXPECT_EQ(Listing(out.parent_path()), (std::vector<fs::path>{"scene.kvr"}));
  // The old three bytes could not load as a document, so this also shows that the file was
  // replaced.
  const SceneDocument doc = LoadDocumentFile(out);
  EXPECT_EQ(doc.root->Slides().size(), 1u);
  EXPECT_EQ(doc.manager->Pictures().begin()->second.at(0).data, (Bytes{1, 2, 3}));
}

TEST_F(ComposeCommand, FailureWritesNothingAndNamesTheSceneAndCulprit) {
  const fs::path out = dir_ / "out" / "scene.kvr";
  fs::create_directories(out.parent_path());
  // Known bytes in the place of an earlier document: after each failure they must still be there,
  // unchanged.
  Put("out/scene.kvr", {9, 9, 9});
  // Columns count from 1. The cut-off scene is 12 characters long, so its end is reported at
  // column 13. In the last case the number begins at the 12th character of the second line, and
  // 1e999 is beyond the range of a double.
  const struct {
    std::string scene;
    std::string message;
  } cases[] = {
      {R"({"slides": [{"layer": {"camera": {"zom": 1}}}]})", R"(slides[0].layer.camera: unknown key "zom")"},
      {R"({"slides": [)", "not valid JSON at line 1, column 13: the text ends before the scene is complete"},
      // a number no field can hold
      {"{\"slides\": [\n  {\"show\": 1e999}]}", "not valid JSON at line 2, column 12: number too large (1e999)"},
  };
  for (const auto& c : cases) {
    std::ostringstream said, err;
    EXPECT_EQ(RunCompose(Scene(c.scene), out, said, err), 1);
    // A failed run reports nothing on the first stream; the whole message goes to the second,
    // after the command's name and the scene's path.
    EXPECT_EQ(said.str(), "");
    EXPECT_EQ(err.str().rfind("glimmerdeck compose: " + (dir_ / "scene.json").string() + ": " +
                                  c.message,
                              0),
              0u)
        << err.str();
    // Still the one file, so a failure leaves no half-written document beside it.
    EXPECT_EQ(Listing(out.parent_path()), (std::vector<fs::path>{"scene.kvr"}));
    std::ifstream kept(out, std::ios::binary);
    // Reads the file to its end, so bytes added after the first three would be noticed too.
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
              (Bytes{9, 9, 9}));
  }

  // These streams serve both calls below and gather their output, so the checks look for a text
  // inside them and not at the start.
  std::ostringstream said, err;
  EXPECT_EQ(RunCompose(dir_ / "missing.json", out, said, err), 1);
  EXPECT_NE(err.str().find("missing.json: cannot read"), std::string::npos) << err.str();
  // The scene is fine here and the output's folder is missing: the command reports that instead of
  // creating the folder.
  EXPECT_EQ(RunCompose(Scene(R"({"slides": [{}]})"), dir_ / "no-such-dir" / "x.kvr", said, err), 1);
  EXPECT_NE(err.str().find("cannot create"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace gd
