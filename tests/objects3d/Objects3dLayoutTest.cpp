// Stored parts of the butterfly, clock and leaf descriptions: their own
// fields first and then their bases' parts, read back through the object
// registry into the same class and bytes (the older butterfly version too),
// copies keep them, each class starts with its own defaults, and the
// composer builds them from JSON, embedding the leaves' files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "objects3d/Butterfly.h"
#include "objects3d/Clock.h"
#include "objects3d/LeafFall.h"
#include "runtime/SceneDocument.h"
#include "tests/sprites/SpriteTestSupport.h"
#include "tools/Objects3dSample.h"
#include "tools/composer/Composer.h"

namespace gd {
namespace {

using testing_sprites::Bytes;
using testing_sprites::ReadAs;
using testing_sprites::ReadObject;
using testing_sprites::WriteObject;

// A link is stored as its path string followed by its 64-bit key. Writing it by hand here keeps
// the expected bytes independent of the classes under test.
void WriteLink(ArchiveWriter& w, std::u16string_view path, int64_t key) {
  w.WriteString(ds_string(path));
  w.WriteInt64(key);
}

// The DS_3D_Obj_Ctrl part up to (not including) its area part.
void WriteObjCtrlPart(ArchiveWriter& w, int32_t count, int32_t size, std::u16string_view picture,
                      int64_t pictureKey, std::u16string_view mesh, int64_t meshKey) {
  WriteHeader(w, u"DS_3D_Obj_Ctrl", 1);
  w.WriteInt(count);
  w.WriteInt(size);
  WriteLink(w, picture, pictureKey);
  WriteLink(w, mesh, meshKey);
  // The base part's header ends the expected bytes, so that its name and version 2 are still
  // compared. Its fields are left to the round trip checks of the callers.
  WriteHeader(w, u"DS_ViewObjCtrl", 2);
}

// n must not exceed bytes.size(), or the range would run past the end. The callers assert that
// size first.
Bytes Prefix(const Bytes& bytes, size_t n) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

TEST(Objects3dLayoutTest, ButterflyStoresItsOwnFieldsThenTheObjectPart) {
  DS_ButterflyConstructor butterfly;
  butterfly.WingScale() = 1.5f;
  butterfly.ReservedSpeed1().Set(70);
  butterfly.Count().Set(12);
  // Store gives the picture a path and key directly. It needs a value here because a new butterfly
  // has no wing picture.
  butterfly.Picture().Store({u"brindle.dll", 140});
  const Bytes bytes = WriteObject(butterfly);

  ArchiveWriter expected;
  WriteHeader(expected, u"DS_ButterflyConstructor", 2);
  // These two links and the 50 further down were not set above, so they pin the constructor's
  // defaults. The set values, 70 and 1.5, stand between and after them and would show a swapped
  // field.
  WriteLink(expected, u"brindle.dll", 6);
  WriteLink(expected, u"brindle.dll", 68);
  expected.WriteInt(70);
  expected.WriteInt(50);
  expected.WriteFloat(1.5f);
  // Own values and defaults mix here too: count 12 and picture 140 were set, size 100 and mesh 69
  // come from the constructor.
  WriteObjCtrlPart(expected, 12, 100, u"brindle.dll", 140, u"brindle.dll", 69);
  // This has to stop the test, not just record a failure, because Prefix would otherwise read past
  // a shorter result.
  ASSERT_GE(bytes.size(), expected.Bytes().size());
  EXPECT_EQ(Prefix(bytes, expected.Bytes().size()), expected.Bytes());

  auto read = ReadAs<DS_ButterflyConstructor>(bytes);
  ASSERT_NE(read, nullptr);
  // The prefix comparison ends at the area part's header. Writing the read object again and
  // comparing the full length covers the fields behind it.
  EXPECT_EQ(WriteObject(*read), bytes);
  EXPECT_EQ(WriteObject(*read->Clone()), bytes) << "a copy stores the same";
}

TEST(Objects3dLayoutTest, AFirstVersionButterflyHasNoWingScaleAndIsWrittenAsTheCurrentVersion) {
  DS_ButterflyConstructor current;
  // The size lies in the object part, behind the butterfly's own fields. If the reader took a wing
  // scale from version 1 bytes, it would be four bytes off and would not find 80 here.
  current.Size().Set(80);
  const Bytes written = WriteObject(current);
  // Version 1 stores the same own fields without the wing scale; the object
  // part that follows is the same.
  ArchiveWriter old;
  WriteHeader(old, u"DS_ButterflyConstructor", 1);
  WriteLink(old, u"brindle.dll", 6);
  WriteLink(old, u"brindle.dll", 68);
  old.WriteInt(50);
  old.WriteInt(50);
  Bytes v1 = old.TakeBytes();
  // Both headers hold the same class name and differ in the version number, so the current
  // version's own part is longer by just the four bytes of the float. The object part therefore
  // starts at v1.size() + 4 in the written bytes.
  const size_t objectPart = v1.size() + 4;  // the current version stores the wing scale more
  v1.insert(v1.end(), written.begin() + static_cast<std::ptrdiff_t>(objectPart), written.end());

  auto read = ReadAs<DS_ButterflyConstructor>(v1);
  ASSERT_NE(read, nullptr);
  // With no stored wing scale the object keeps 1.0. The current butterfly was also written with
  // its default of 1.0, which is why the rewritten bytes can equal it exactly.
  EXPECT_EQ(read->WingScale(), 1.0f);
  EXPECT_EQ(read->Size().Value(), 80u);
  EXPECT_EQ(WriteObject(*read), written) << "written back as version 2";
}

TEST(Objects3dLayoutTest, ClockStoresItsPlacementAndHandsPictureThenTheObjectPart) {
  DS_ClockConstructor clock;
  MediaRectangle& placement = clock.Placement();
  placement.Left().Set(10);
  placement.Right().Set(20);
  placement.Top().Set(30);
  placement.Bottom().Set(40);
  placement.CentreX().Set(15);
  placement.CentreY().Set(35);
  clock.HandsPicture().Store({u"hands.png", 3});
  const Bytes bytes = WriteObject(clock);

  ArchiveWriter expected;
  WriteHeader(expected, u"DS_ClockConstructor", 1);
  // The stored order is left, right, top, bottom, then the centre, not left, top, right, bottom.
  // Six different values make any swap visible.
  for (int32_t v : {10, 20, 30, 40, 15, 35}) expected.WriteInt(v);
  WriteLink(expected, u"hands.png", 3);
  // None of these was set, so they are the clock's defaults. The picture comes before the mesh,
  // hence 71 before 70.
  WriteObjCtrlPart(expected, 1, 400, u"brindle.dll", 71, u"brindle.dll", 70);
  ASSERT_GE(bytes.size(), expected.Bytes().size());
  EXPECT_EQ(Prefix(bytes, expected.Bytes().size()), expected.Bytes());

  auto read = ReadAs<DS_ClockConstructor>(bytes);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(WriteObject(*read), bytes);
  EXPECT_EQ(WriteObject(*read->Clone()), bytes);
}

TEST(Objects3dLayoutTest, LeavesStoreTheirFilesAndDirectionThenTheNameAgain) {
  DS_3D_in_2D_array_Constructor leaves;
  // The name is stored twice, once at the head of the leaves' own part and once in the base part,
  // and each copy has its own setter. Both get the same text here.
  leaves.SetName(u"Leaves");
  leaves.LeadingName() = u"Leaves";
  leaves.Count().Set(30);
  leaves.MeshFile().name = u"leaf.x";
  // The two file records are filled in different ways, the mesh with bytes and the texture with a
  // resource id and library, so both kinds go through the record format.
  leaves.MeshFile().data = {'x', 'o', 'f'};
  leaves.TextureFile().resourceId = 142;
  leaves.TextureFile().library = u"brindle.dll";
  leaves.Size().Set(40);
  leaves.Sideways().Set(20);
  leaves.ChangeRate().Set(5);
  leaves.Spin().Set(90);
  leaves.SetDirection(270);
  const Bytes bytes = WriteObject(leaves);

  ArchiveWriter expected;
  WriteHeader(expected, u"DS_3D_in_2D_array_Constructor", 1);
  expected.WriteString(u"Leaves");
  expected.WriteInt(30);
  expected.WriteFileRecord(leaves.MeshFile());
  expected.WriteFileRecord(leaves.TextureFile());
  // In order these are size, speed, sideways, change rate, spin and direction. Speed was not set,
  // so its 50 is the default.
  for (int32_t v : {40, 50, 20, 5, 90, 270}) expected.WriteInt(v);
  WriteHeader(expected, u"DS_ABObj_Constructor", 1);
  expected.WriteString(u"Leaves");
  // The base part holds just the name, so the whole output is known and can be compared in full
  // instead of by prefix.
  EXPECT_EQ(bytes, expected.Bytes());

  auto read = ReadAs<DS_3D_in_2D_array_Constructor>(bytes);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(WriteObject(*read), bytes);
  // Only the angle is stored, so the vector must be worked out again. For 270 degrees the result
  // fits x = cos and y = -sin: cos 270 is 0 and -sin 270 is 1. Rounding in the trigonometry calls
  // for a tolerance.
  EXPECT_NEAR(read->Heading().x, 0.0f, 1e-6f);
  EXPECT_NEAR(read->Heading().y, 1.0f, 1e-6f) << "the direction's vectors are derived on reading";
  EXPECT_EQ(read->MeshFile().data, leaves.MeshFile().data);
}

TEST(Objects3dLayoutTest, EachClassStartsWithItsOwnDefaults) {
  const DS_ButterflyConstructor butterfly;
  EXPECT_EQ(butterfly.Size().Value(), 100u);
  EXPECT_EQ(butterfly.Count().Value(), 1u);
  EXPECT_TRUE(butterfly.AreaFlag());
  EXPECT_EQ(butterfly.Mesh().Key(), (FileKey{u"brindle.dll", 69}));
  EXPECT_TRUE(butterfly.Picture().Path().empty()) << "the wing picture has no default";
  EXPECT_EQ(butterfly.WingScale(), 1.0f);

  const DS_ClockConstructor clock;
  EXPECT_EQ(clock.Size().Value(), 400u);
  EXPECT_EQ(clock.Mesh().Key(), (FileKey{u"brindle.dll", 70}));
  EXPECT_EQ(clock.Picture().Key(), (FileKey{u"brindle.dll", 71}));
  EXPECT_TRUE(clock.IsOutlined());
  // Both classes share the outline query through their common object part, so the butterfly is
  // checked beside the clock to show that the answer differs by class.
  EXPECT_FALSE(butterfly.IsOutlined());

  const DS_3D_in_2D_array_Constructor leaves;
  EXPECT_EQ(leaves.Count().Value(), 0u);
  EXPECT_EQ(leaves.Speed().Value(), 50u);
  EXPECT_EQ(leaves.Spin().Value(), 100u);
  EXPECT_EQ(leaves.Heading().x, 1.0f);
  EXPECT_EQ(leaves.Across().y, -1.0f);
}

TEST(Objects3dLayoutTest, TheComposerBuildsThe3dClassesAndEmbedsTheLeavesFiles) {
  // Loading creates objects from their stored class names, so the classes must be registered
  // before LoadDocument runs.
  RegisterSceneClasses();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "objects3d-compose";
  // create_directories accepts a folder that already exists, and opening the streams below
  // truncates old files, so leftovers from an earlier run do no harm.
  std::filesystem::create_directories(dir);
  const std::string meshText =
      "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3; 0, 1, 2;; }\n";
  // Each stream is a temporary that is destroyed at the end of its statement. That flushes and
  // closes the file before Compose reads it.
  std::ofstream(dir / "leaf.x") << meshText;
  std::ofstream(dir / "leaf.png") << "png bytes";
  // The butterfly names its files inside link objects, while the leaves give plain file names. The
  // first kind ends up in the document's file maps, the second inside the object's own records.
  // Fields left out, such as the butterfly's size, are left to the defaults.
  const nlohmann::json scene = nlohmann::json::parse(R"({"slides": [{"objects": [
      {"class": "DS_ButterflyConstructor", "count": 6, "wingScale": 1.25, "picture": {"library": "brindle.dll", "id": 140},
       "bodyMesh": {"file": "leaf.x"}, "bodyPicture": {"file": "leaf.png"}},
      {"class": "DS_ClockConstructor", "size": 120, "placement": {"centreX": 300, "centreY": 200}},
      {"class": "DS_3D_in_2D_array_Constructor", "name": "Leaves", "count": 25, "size": 30, "direction": 270,
       "meshFile": "leaf.x", "textureFile": "leaf.png"}
  ]}]})");
  // The composed document is written and loaded again, so the checks below see what survives
  // storage, not what the composer holds in memory.
  const SceneDocument doc = LoadDocument(WriteDocument(Compose(scene, dir)));
  const auto& objects = doc.root->Slides()[0]->Descriptions();
  ASSERT_EQ(objects.size(), 3u);
  // A cast to a reference throws std::bad_cast for a wrong class, which fails the test at once.
  // The indices follow the order of the JSON list.
  const auto& butterfly = dynamic_cast<const DS_ButterflyConstructor&>(*objects[0]);
  EXPECT_EQ(butterfly.Count().Value(), 6u);
  EXPECT_EQ(butterfly.WingScale(), 1.25f);
  EXPECT_EQ(butterfly.Picture().Key(), (FileKey{u"brindle.dll", 140}));
  // A mesh file named by a link travels with the other files, a picture with the pictures.
  EXPECT_EQ(doc.manager->OtherFiles().count(butterfly.BodyMesh().Key()), 1u);
  EXPECT_EQ(doc.manager->Pictures().count(butterfly.BodyMesh().Key()), 0u);
  EXPECT_EQ(doc.manager->Pictures().count(butterfly.BodyPicture().Key()), 1u);
  const auto& clock = dynamic_cast<const DS_ClockConstructor&>(*objects[1]);
  EXPECT_EQ(clock.Size().Value(), 120u);
  EXPECT_EQ(clock.Placement().CentreX().Value(), 300);
  const auto& leaves = dynamic_cast<const DS_3D_in_2D_array_Constructor&>(*objects[2]);
  EXPECT_EQ(leaves.Name(), u"Leaves");
  EXPECT_EQ(leaves.Direction(), 270);
  // The leaves carry the file's bytes themselves, so no lookup in the manager is needed.
  EXPECT_EQ(std::string(leaves.MeshFile().data.begin(), leaves.MeshFile().data.end()), meshText);
  // "png bytes" is nine characters long, and the file was written without a line end.
  EXPECT_EQ(leaves.TextureFile().data.size(), 9u);
  std::filesystem::remove_all(dir);
}

TEST(Objects3dLayoutTest, TheSampleDocumentWithEvery3dClassReadsBackByteForByte) {
  RegisterSceneClasses();
  const auto bytes = WriteDocument(MakeObjects3dDocument());
  const SceneDocument doc = LoadDocument(bytes);
  ASSERT_EQ(doc.root->Slides().size(), 1u);
  // An empty sample would also read back byte for byte, so the counts make sure that there is
  // something to compare.
  EXPECT_EQ(doc.root->Slides()[0]->Descriptions().size(), 3u);
  EXPECT_EQ(WriteDocument(doc), bytes);
}

}  // namespace
}  // namespace gd
