/*
 * Builds one slide with three object descriptions, which get their content in different ways. The
 * butterflies store keys to files held in the document's manager, the leaves hold their files
 * themselves, and the clock has just numbers. One mesh text serves as both the body and the leaf.
 */
#include "tools/Objects3dSample.h"

#include <string_view>

#include "objects3d/Butterfly.h"
#include "objects3d/Clock.h"
#include "objects3d/LeafFall.h"
#include "tools/SampleDocument.h"

namespace gd {
namespace {

// A square of two triangles, 20 units across, with texture coordinates.
constexpr std::string_view kSquareMesh = R"(xof 0303txt 0032
Mesh Square {
  4;
  -10.0; 0.0; 10.0;,
  10.0; 0.0; 10.0;,
  10.0; 0.0; -10.0;,
  -10.0; 0.0; -10.0;;
  2;
  3; 0, 1, 2;,
  3; 0, 2, 3;;
  MeshTextureCoords { 4; 0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;, 0.0; 1.0;; }
}
)";

EmbeddedFile File(ds_string name, std::vector<uint8_t> data) {
  EmbeddedFile file;
  file.name = std::move(name);
  file.data = std::move(data);
  return file;
}

std::vector<uint8_t> MeshBytes() {
  // Copies the characters without a closing zero, since a string_view's range ends before it.
  return {kSquareMesh.begin(), kSquareMesh.end()};
}

}  // namespace

SceneDocument MakeObjects3dDocument() {
  SceneDocument doc;
  doc.root = std::make_unique<DS_SlideShow_Light>();
  doc.manager = std::make_unique<DS_DocResManager>();

  const FileKey bodyMesh{u"models/body.x", 1};
  const FileKey bodyPicture{u"pictures/body.bmp", 2};
  // The mesh goes among the other files and the picture among the pictures. The butterflies below
  // store these same two keys, so a change to a path or number must go through these variables.
  doc.manager->OtherFiles()[bodyMesh].push_back(File(bodyMesh.path, MeshBytes()));
  doc.manager->Pictures()[bodyPicture].push_back(File(bodyPicture.path, MakeBmp(2, 4, 0x302010)));

  auto slide = std::make_shared<DS_SlideContainer>();
  slide->Name().Set(u"Garden");
  slide->Layer() = std::make_shared<DS_2D_Light>();

  auto butterflies = std::make_unique<DS_ButterflyConstructor>();
  butterflies->SetName(u"Butterflies");
  butterflies->Count().Set(3);
  butterflies->BodyMesh().Store(bodyMesh);
  butterflies->BodyPicture().Store(bodyPicture);
  // Unlike the two keys above, this one gets no entry in the manager.
  butterflies->Picture().Store({u"brindle.dll", 140});
  butterflies->WingScale() = 1.2f;
  // The pointer is empty after the move, so all settings come before it. The same holds for the
  // clock and the leaves.
  slide->Descriptions().push_back(std::move(butterflies));

  auto clock = std::make_unique<DS_ClockConstructor>();
  clock->SetName(u"Clock");
  clock->Placement().CentreX().Set(300);
  clock->Placement().CentreY().Set(200);
  clock->Size().Set(150);
  slide->Descriptions().push_back(std::move(clock));

  auto leaves = std::make_unique<DS_3D_in_2D_array_Constructor>();
  leaves->SetName(u"Leaves");
  leaves->LeadingName() = u"Leaves";
  leaves->Count().Set(10);
  leaves->Size().Set(30);
  leaves->SetDirection(270);
  // The file sits in the object itself, so no key and no manager entry are needed.
  leaves->MeshFile() = File(u"models/leaf.x", MeshBytes());
  leaves->TextureFile() = File(u"pictures/leaf.bmp", MakeBmp(4, 4, 0xC06020));
  slide->Descriptions().push_back(std::move(leaves));

  doc.root->Slides().push_back(slide);
  return doc;
}

}  // namespace gd
