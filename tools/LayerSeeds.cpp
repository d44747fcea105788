/*
 * Sets a few fields on one layer of each class, wraps it in a document and pairs that with a file
 * name. WithLayer gives every document the same picture and a single slide. The lake needs one
 * step more, because its bump map is kept among the manager's GUID files and not with the layer.
 */
#include "tools/LayerSeeds.h"

#include <memory>

#include "layers/FakeLake2D.h"
#include "layers/GlassBallLight.h"
#include "layers/MatrixCodeLight.h"
#include "layers/WaterRingLight.h"
#include "runtime/SlideShow.h"
#include "tools/SampleDocument.h"

namespace gd {
namespace {

// A document of one slide showing a small embedded picture through `layer`.
SceneDocument WithLayer(std::shared_ptr<DS_2D_Light> layer) {
  SceneDocument doc;
  doc.root = std::make_unique<DS_SlideShow_Light>();
  doc.manager = std::make_unique<DS_DocResManager>();
  const FileKey picture{u"pictures/field.bmp", 1};
  EmbeddedFile file;
  file.name = picture.path;
  file.data = MakeBmp(8, 6, 0x3080C0);
  // The layer stores the same key that the picture is filed under, which ties the two together.
  doc.manager->Pictures()[picture].push_back(file);
  layer->Picture().Store(picture);
  auto slide = std::make_shared<DS_SlideContainer>();
  slide->Layer() = std::move(layer);
  doc.root->Slides().push_back(slide);
  return doc;
}

}  // namespace

std::vector<std::pair<std::string, SceneDocument>> LayerSeedDocuments() {
  std::vector<std::pair<std::string, SceneDocument>> seeds;

  auto code = std::make_shared<DS_MatrixCodeLight>();
  code->CellSize().Set(4);
  code->ColourMode().Set(1);
  code->Flicker().Set(1);
  code->BodyColour().Set(0x0040FF40);
  seeds.emplace_back("matrix-code.kvr", WithLayer(code));

  auto water = std::make_shared<DS_WaterRingLight>();
  water->Overlay().Set(1);
  water->ColumnsExtra().Set(50);
  water->Depth().Set(60);
  seeds.emplace_back("water-rings.kvr", WithLayer(water));

  auto lake = std::make_shared<FakeLake2D>();
  lake->BumpKey() = GuidKey{GUID{0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}},
                            u"ripples", true};
  lake->Horizon().Set(40);
  // Held in a variable so that the ripples can be added before the document moves into the list.
  // The layer is shared with the slide, so its key can still be read here.
  SceneDocument lakeDoc = WithLayer(lake);
  EmbeddedFile ripples;
  ripples.name = u"pictures/ripples.bmp";
  ripples.data = MakeBmp(4, 4, 0x808080);
  // Taking the key from the layer keeps the entry and the reference to it equal.
  lakeDoc.manager->GuidFiles()[lake->BumpKey()] = ripples;
  seeds.emplace_back("lake.kvr", std::move(lakeDoc));

  auto ball = std::make_shared<DS_GlassBallLight>();
  ball->SpinMode().Set(1);
  ball->BackdropPictureOn().Set(1);
  ball->BallPosition().Set(POINT{30, -20});
  ball->GradientTop().Set(0x00402010);
  seeds.emplace_back("glass-ball.kvr", WithLayer(ball));
  return seeds;
}

}  // namespace gd
