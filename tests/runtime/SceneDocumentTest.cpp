// Whole documents: the top-level layout, dispatch through the registries, and
// the writer producing exactly what the reader consumes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/ArchiveWriter.h"
#include "document/DocumentError.h"
#include "document/Tracer.h"
#include "runtime/SceneDocument.h"
#include "tools/SampleDocument.h"

namespace gd {
namespace {

using Bytes = std::vector<uint8_t>;

// Puts documents through LoadDocument and WriteDocument and compares fields, bytes or the error
// thrown. The input is either the sample document, written by WriteDocument itself, or bytes that
// HandDocument assembles one value at a time, so the reader is also held to a layout the writer
// had no part in. SetUp registers the classes before every test, because loading looks class names
// up in registries. Those registries outlive a single test, so registering repeatedly has to be
// harmless.
class SceneDocumentTest : public testing::Test {
 protected:
  void SetUp() override { RegisterRuntimeClasses(); }
};

// A document of one slide whose layer and object list are written by hand, so
// that tests can put any class name and version in any position.
struct HandDocument {
  ds_string header = u"KVR v 4.0.0";
  ds_string slideClass = u"DS_SlideContainer";
  ds_string slideName = u"Slide 0";
  ds_string layerClass = u"DS_2D_Light";
  uint32_t layerVersion = 3;
  // Each name is written as a bare header with no fields after it, so this list suits names at
  // which the load is meant to stop.
  std::vector<ds_string> objectClasses;
  Bytes trailing;

  Bytes Write() const {
    ArchiveWriter w;
    w.WriteString(header);
    WriteHeader(w, u"DS_SlideShow_Light", 1);
    w.WriteSize(1);
    w.WriteString(slideClass);
    w.WriteSize(1);
    for (uint32_t v : {2u, 3u, 20u}) w.WriteUInt(v);  // fade-in, fade-out, show
    w.WriteInt(-5);                                    // spare
    w.WriteString(slideName);
    w.WriteString(layerClass);
    w.WriteSize(layerVersion);
    if (layerVersion >= 2) {
      w.WriteString(u"sunset.jpg");
      w.WriteInt64(8);
    }
    if (layerVersion >= 3) {
      WriteHeader(w, u"DSM_Camera", 1);
      w.WriteInt(1);
      w.WriteUInt(150);
      w.WriteUInt(100);
    }
    w.WriteSize(static_cast<uint32_t>(objectClasses.size()));
    for (const auto& name : objectClasses) WriteHeader(w, name, 1);
    w.WriteSize(0);  // no sound tracks
    WriteHeader(w, u"DS_DocResManager", 3);
    for (int section = 0; section < 4; ++section) w.WriteSize(0);
    auto bytes = w.TakeBytes();
    bytes.insert(bytes.end(), trailing.begin(), trailing.end());
    return bytes;
  }
};

// Equal bytes alone would not reveal a reader and writer that swap two fields in the same way, so
// some values are also checked by name.
TEST_F(SceneDocumentTest, SampleRoundTripsByteForByte) {
  const Bytes first = WriteDocument(MakeSampleDocument());
  const SceneDocument read = LoadDocument(first);
  EXPECT_EQ(WriteDocument(read), first);

  ASSERT_EQ(read.root->Slides().size(), 2u);
  auto& night = *read.root->Slides()[1];
  EXPECT_EQ(night.Name().Value(), u"Night");
  EXPECT_EQ(night.Show().Value(), 15u);
  EXPECT_EQ(night.Layer()->Picture().Key(), (FileKey{u"pictures/night.bmp", 1}));
  ASSERT_EQ(read.root->Tracks().size(), 1u);
  EXPECT_EQ(read.root->Tracks()[0]->Name(), u"Breeze");
  EXPECT_EQ(read.manager->FrameTimes().size(), 1u);
}

TEST_F(SceneDocumentTest, HandWrittenDocumentReadsEveryField) {
  HandDocument hand;
  const SceneDocument doc = LoadDocument(hand.Write());
  auto& slide = *doc.root->Slides().at(0);
  EXPECT_EQ(slide.FadeIn().Value(), 2u);
  EXPECT_EQ(slide.FadeOut().Value(), 3u);
  EXPECT_EQ(slide.Show().Value(), 20u);
  EXPECT_EQ(slide.Name().Value(), u"Slide 0");
  auto& layer = *slide.Layer();
  EXPECT_EQ(layer.Picture().Key(), (FileKey{u"sunset.jpg", 8}));
  EXPECT_EQ(layer.Camera().Enabled().Value(), 1);
  EXPECT_FLOAT_EQ(layer.Camera().Zoom().Converted(), 1.5f);
  EXPECT_FLOAT_EQ(layer.Camera().Speed().Converted(), 2.0f);
  // Writing it again gives the same bytes.
  EXPECT_EQ(WriteDocument(doc), hand.Write());
}

TEST_F(SceneDocumentTest, ATextEndsAtItsFirstZeroUnitAndInspectShowsWhatWasStored) {
  // Lengths that count a terminator, and text stored after one.
  HandDocument hand;
  hand.slideClass = ds_string(u"DS_SlideContainer\0", 18);
  hand.layerClass = ds_string(u"DS_2D_Light\0\0\0", 14);
  hand.slideName = ds_string(u"A\0B\n", 4);
  std::ostringstream tree;
  TextTracer tracer(tree);
  const SceneDocument doc = LoadDocument(hand.Write(), &tracer);
  EXPECT_EQ(doc.root->Slides().at(0)->Name().Value(), u"A");
  ASSERT_NE(doc.root->Slides().at(0)->Layer(), nullptr);
  for (const char* line :
       {"DS_SlideContainer (version 1) (stored as \"DS_SlideContainer\\u0000\", cut at the first U+0000)\n",
        "name = \"A\" (stored as \"A\\u0000B\\n\", cut at the first U+0000)\n",
        "DS_2D_Light (version 3) (stored as \"DS_2D_Light\\u0000\\u0000\\u0000\", cut at the first U+0000)\n",
        "layer:\n",  // a line of its own: the note went to the class line that follows
        "header = \"KVR v 4.0.0\"\n"}) {
    EXPECT_NE(tree.str().find(line), std::string::npos) << line << " in\n" << tree.str();
  }
  // What was read writes and reads back unchanged.
  const Bytes written = WriteDocument(doc);
  EXPECT_EQ(WriteDocument(LoadDocument(written)), written);
}

// A version 1 layer carries no picture or camera, so these values come from the layer itself. They
// differ from what HandDocument writes for later versions, so a field read by mistake would show.
TEST_F(SceneDocumentTest, OlderLayerVersionsKeepTheirDefaults) {
  HandDocument hand;
  hand.layerVersion = 1;
  const SceneDocument doc = LoadDocument(hand.Write());
  auto& layer = *doc.root->Slides().at(0)->Layer();
  EXPECT_EQ(layer.Picture().Key(), (FileKey{u"brindle.dll", 5}));
  EXPECT_FLOAT_EQ(layer.Camera().Zoom().Converted(), 1.2f);
  EXPECT_EQ(layer.Camera().Enabled().Value(), 0);
}

TEST_F(SceneDocumentTest, NewerVersionsReadTheNewestFields) {
  HandDocument hand;
  hand.layerVersion = 9;
  const SceneDocument doc = LoadDocument(hand.Write());
  EXPECT_EQ(doc.root->Slides().at(0)->Layer()->Picture().Number(), 8);
}

TEST_F(SceneDocumentTest, AnyHeaderTextAndTrailingBytesAreAccepted) {
  HandDocument hand;
  hand.header = u"something else";
  hand.trailing = {1, 2, 3, 4, 5};
  EXPECT_NO_THROW(LoadDocument(hand.Write()));
}

TEST_F(SceneDocumentTest, UnknownOrMisplacedClassNamesEndTheLoad) {
  struct Case {
    const char* what;
    void (*damage)(HandDocument&);
  };
  // Each case spoils one name in a document that otherwise loads. The first three use names that
  // are valid elsewhere, so only their position is wrong.
  const Case cases[] = {
      {"layer name in the slide list", [](HandDocument& d) { d.slideClass = u"DS_2D_Light"; }},
      {"slide name in the layer slot", [](HandDocument& d) { d.layerClass = u"DS_SlideContainer"; }},
      {"layer name in the object list", [](HandDocument& d) { d.objectClasses = {u"DS_2D_Light"}; }},
      {"letter case differs", [](HandDocument& d) { d.layerClass = u"DS_2d_Light"; }},
      {"unknown object class", [](HandDocument& d) { d.objectClasses = {u"DS_TeapotConstructor"}; }},
  };
  for (const auto& c : cases) {
    HandDocument hand;
    c.damage(hand);
    EXPECT_THROW(LoadDocument(hand.Write()), DocumentFormatError) << c.what;
  }
}

// Lengths run from 0, an empty document, to one byte short of the whole. The reader must therefore
// need even the last byte of the sample.
TEST_F(SceneDocumentTest, EveryTruncationIsRejected) {
  const Bytes whole = WriteDocument(MakeSampleDocument());
  for (size_t length = 0; length < whole.size(); ++length) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_THROW(LoadDocument(cut), DocumentFormatError) << "length " << length;
  }
}

TEST_F(SceneDocumentTest, FileAndMemoryLoadsAgree) {
  const Bytes bytes = WriteDocument(MakeSampleDocument());
  const auto path = std::filesystem::path(testing::TempDir()) / "scene-document-test.kvr";
  {
    // The enclosing block closes the stream, which flushes it before the file is read back. Binary
    // mode keeps newline bytes from being translated.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  EXPECT_EQ(WriteDocument(LoadDocumentFile(path)), bytes);
  std::filesystem::remove(path);
  // With the file gone, a missing file must raise the same error type as a malformed one.
  EXPECT_THROW(LoadDocumentFile(path), DocumentFormatError);
}

TEST_F(SceneDocumentTest, RegisteringAgainKeepsTheFirstBinding) {
  const auto* before = LayerRegistry().factories.at(u"DS_2D_Light");
  RegisterRuntimeClasses();
  Register(LayerRegistry(), u"DS_2D_Light", FactoryFor<DS_2D_Light, DS_2D_Light>());
  EXPECT_EQ(LayerRegistry().factories.at(u"DS_2D_Light"), before);
  // A name bound in one registry must not appear in the others, or a layer name in the slide or
  // object list would be accepted.
  EXPECT_EQ(SlideRegistry().factories.count(u"DS_2D_Light"), 0u);
  EXPECT_EQ(ObjectRegistry().factories.count(u"DS_2D_Light"), 0u);
}

}  // namespace
}  // namespace gd
