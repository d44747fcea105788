// The water-ring layer: its stored part in both versions, the refraction
// table, damping, the grid's size and limit, the spiral strip, rings
// spreading from a drop, and the water drawn over the picture or over the
// finished slide, through a lost device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string_view>

#include "effects/Waves.h"
#include "layers/WaterRingLight.h"
#include "objects3d/Butterfly.h"
#include "objects3d/LeafFall.h"
#include "platform/renderer/CurrentDevice.h"
#include "platform/renderer/ImageCodec.h"
#include "tests/layers/LayerTestSupport.h"
#include "tests/sprites/SpriteTestSupport.h"

namespace gd {
namespace {

using testing_layers::Bytes;
using testing_layers::ReadLayerAs;
using testing_layers::WriteLayer;

// Tests the water on its own and then as a layer in a headless player. InitGrid sizes a
// WaterSurface, a velocity set in a cell or a call to Drop disturbs it, Step moves it on, and
// WriteVertices turns it into what is drawn. The drawing tests flatten the water after Start, so
// that calm frames can be compared with the picture before a disturbance is added. The layout test
// here covers the stored form of both versions.
TEST(WaterRingLayout, BothVersionsReadAndTheCurrentOneWritesBackByteForByte) {
  for (uint32_t version : {1u, 2u}) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    WriteHeader(w, u"DS_WaterRingLight", version);
    if (version >= 2) {
      for (uint32_t v : {10u, 20u, 30u, 40u, 100u, 60u}) w.WriteUInt(v);
      for (uint32_t v : {120u, 50u, 25u}) w.WriteUInt(v);  // drop rate, specular, shininess
    }
    // The overlay flag is the one field of its own that version 1 stores; in version 2 it comes
    // after the nine new values.
    w.WriteInt(1);  // overlay
    testing_layers::WriteBaseSection(w);
    const Bytes stored = w.TakeBytes();
    auto layer = ReadLayerAs<DS_WaterRingLight>(stored);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Overlay().Value(), 1);
    EXPECT_EQ(layer->Picture().Key(), (FileKey{u"hills.jpg", 7}));
    if (version == 1) {
      // Version 1 carries none of these values, so the layer must show its defaults.
      EXPECT_EQ(layer->DropStrength().Value(), 50u);
      EXPECT_FLOAT_EQ(layer->DropRate().Converted(), 0.5f);
    } else {
      EXPECT_EQ(layer->WaveSpeed().Value(), 10u);
      EXPECT_EQ(layer->DampingValue().Value(), 100u);
      EXPECT_EQ(layer->Depth().Value(), 60u);
      // The stored rate counts drops per minute and the converted one drops per second: 120 / 60 =
      // 2.
      EXPECT_FLOAT_EQ(layer->DropRate().Converted(), 2.0f);
      EXPECT_FLOAT_EQ(layer->Specular().Converted(), 0.5f);
      EXPECT_FLOAT_EQ(layer->Shininess().Converted(), 20.0f);
      EXPECT_EQ(WriteLayer(*layer), stored);
    }
  }
}

TEST(WaterRing, Damping) {
  // Below 50 the damping rises by 0.0018 a step, from 50 on by 0.00018.
  const std::pair<uint32_t, float> cases[] = {{0, 0.9f},   {25, 0.945f},  {49, 0.9882f},
                                              {50, 0.99f}, {75, 0.9945f}, {100, 0.999f}};
  for (const auto& [value, damping] : cases) EXPECT_NEAR(Damping(value), damping, 1e-6f) << value;
}

TEST(WaterRing, RefractionTable) {
  const auto& table = RefractionTable();
  // Straight down (cosine 0 at i = 0 means grazing): sin = 1, into water 1 ÷ 1.333.
  const float c = 1 / 1.333f;
  EXPECT_NEAR(table[0].scale, -c, 1e-6);
  EXPECT_NEAR(table[0].bend, 1.333f * std::sqrt(1 - c * c), 1e-4);
  EXPECT_EQ(table[0].colour, 0xFD000000u) << "255³ = 0xFD02FF: its upper two bytes become alpha";
  EXPECT_EQ(table[255].colour, 0u);
  EXPECT_EQ(table[128].colour, 0x1F000000u) << "127³ = 0x1F417F";
  EXPECT_EQ(table[192].colour, 0x03000000u) << "63³ = 0x03D0BF";
}

TEST(WaterRing, GridOfAFourByThreePictureAndTheVertexLimit) {
  WaterSurface water;
  water.InitGrid(30 / 0.75f, 30, 1, 1);
  EXPECT_FLOAT_EQ(water.Width(), 40);
  EXPECT_FLOAT_EQ(water.Depth(), 30);
  // 128 × 96 keeps the cells square: 40 / 128 and 30 / 96 are both 0.3125.
  EXPECT_EQ(water.Columns(), 128);
  EXPECT_EQ(water.Rows(), 96);
  EXPECT_EQ(water.VertexCount(), 12288u);

  // A tall picture with three times the columns: 384 × 1536 is cut to fit.
  water.InitGrid(30 / 4.0f, 30, 1, 3);
  EXPECT_EQ(water.Rows(), 1536);
  // The rows stay and the columns give way. 42 × 1536 = 64512 vertices, while 43 columns would
  // make 66048, more than a 16-bit index can reach.
  EXPECT_EQ(water.Columns(), 42);
  EXPECT_LE(water.VertexCount(), WaterSurface::kMaxVertices);
  // The second InitGrid on the same surface must also resize the cells.
  EXPECT_EQ(water.Cells().size(), water.VertexCount());
}

TEST(WaterRing, TheSpiralStripVisitsEveryVertexWithTwiceAsManyIndices) {
  for (auto [columns, rows] : {std::pair{4, 4}, {6, 4}, {4, 8}, {128, 96}}) {
    SCOPED_TRACE(testing::Message() << columns << " x " << rows);
    const auto strip = WaterSurface::SpiralStrip(columns, rows);
    const int n = columns * rows;
    ASSERT_EQ(strip.size(), 2u * static_cast<size_t>(n));
    EXPECT_LT(*std::max_element(strip.begin(), strip.end()), n);
    // With n distinct indices, all below n, no vertex can be missing from the strip.
    EXPECT_EQ(std::set<uint16_t>(strip.begin(), strip.end()).size(), static_cast<size_t>(n));
  }
}

// How far from (cx, cy) the surface is noticeably disturbed: the largest
// distance of a cell whose height departs from the surface's median by more
// than a fifth of the largest departure.
float RingRadius(WaterSurface& water, int cx, int cy) {
  std::vector<float> heights;
  for (auto& cell : water.Cells()) heights.push_back(cell.height);
  // Works on a copy of the heights, because nth_element reorders its input and the grid must keep
  // its order. The median gives the resting level even when the whole surface has shifted a
  // little.
  std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
  const float level = heights[heights.size() / 2];
  float largest = 0;
  for (auto& cell : water.Cells()) largest = std::max(largest, std::fabs(cell.height - level));
  float radius = 0;
  for (int r = 1; r < water.Rows() - 1; ++r) {
    for (int c = 1; c < water.Columns(); ++c) {
      // The threshold follows the largest departure, so a ring that grows weaker can still be
      // found. On a flat surface nothing is above it and the radius stays 0.
      if (std::fabs(water.At(c, r).height - level) > 0.2f * largest) {
        radius = std::max(radius, static_cast<float>(std::hypot(c - cx, r - cy)));
      }
    }
  }
  return radius;
}

TEST(WaterRing, ADropsRingSpreadsOutwards) {
  WaterSurface water;
  water.InitGrid(40, 30, 1, 1);
  // Cell (64, 48) is the middle of the 128 × 96 grid, which leaves the ring room on all sides
  // during the four steps.
  water.At(64, 48).velocity = -1;
  std::vector<float> radius;
  for (int frame = 0; frame < 4; ++frame) {
    water.Step();
    radius.push_back(RingRadius(water, 64, 48));
  }
  EXPECT_TRUE(std::is_sorted(radius.begin(), radius.end()))
      << radius[0] << " " << radius[1] << " " << radius[2] << " " << radius[3];
  EXPECT_GT(radius.back(), radius.front() + 3);
}

TEST(WaterRing, EdgesStayFlatAndTheMeanLevelStaysZero) {
  WaterSurface water;
  water.InitGrid(40, 30, 1, 1);
  for (int i = 0; i < 20; ++i) {
    water.Drop();
    water.Step();
  }
  double sum = 0;
  for (auto& cell : water.Cells()) sum += cell.height;
  // Twenty drops disturb the surface, yet the average over its 12288 cells must stay within 0.001
  // of zero.
  EXPECT_NEAR(sum / water.VertexCount(), 0, 1e-3);
  for (int c = 0; c < water.Columns(); ++c) EXPECT_EQ(water.At(c, 0).velocity, 0);
}

TEST(WaterRing, VerticesOfAFlatSurfaceShowThePictureNearlyUnmoved) {
  WaterSurface water;
  water.InitGrid(40, 30, 1, 1);
  // WriteVertices gets a bare pointer, so the array must already hold VertexCount entries.
  std::vector<WaterVertex> v(water.VertexCount());
  water.WriteVertices(D3DXVECTOR3(0, 120, 0), v.data());
  // Vertices are stored row by row, so row 48 and column 64 is index 48 × 128 + 64.
  const WaterVertex& centre = v[48 * 128 + 64];
  EXPECT_NEAR(centre.normal.y, 1, 1e-6);
  // x is measured from the middle of the water. At the left edge, x = -20, this gives 0.5 - 0.495
  // = 0.005, which is why the corner below is close to 0.
  EXPECT_NEAR(centre.u, 0.5 + 0.99 * centre.position.x / 40, 0.01);
  const WaterVertex& corner = v[0];
  EXPECT_NEAR(corner.u, 0, 0.02);
  EXPECT_NEAR(corner.v, 0, 0.02);
  for (const auto& vertex : v) {
    EXPECT_TRUE(std::isfinite(vertex.u) && std::isfinite(vertex.v));
  }
}

// --- On a device

class WaterRingDrawTest : public testing_layers::LayerPlaybackTest {
 protected:
  static constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

  std::shared_ptr<DS_WaterRingLight> Layer() {
    auto layer = std::make_shared<DS_WaterRingLight>();
    layer->Picture().Store(AddPicture(testing_layers::HalvesBmp(64, 48, kRed, kBlue)));
    layer->DropRate().Set(0);  // no drops but the ones a test makes
    return layer;
  }
  // Resets height and velocity in each cell, so that movement left from the start or earlier
  // frames cannot blur a comparison.
  static void Flatten(DS_WaterRingLight& layer) {
    for (auto& cell : layer.Water().Cells()) cell = {};
  }
};

TEST_F(WaterRingDrawTest, DefaultsOnAFourByThreePicture) {
  auto& layer = Start(Layer());
  EXPECT_EQ(layer.Water().Columns(), 128);
  EXPECT_EQ(layer.Water().Rows(), 96);
  EXPECT_FLOAT_EQ(layer.Water().damping, 0.99f);
  EXPECT_FLOAT_EQ(layer.Water().dropSize, 0.45f);
  EXPECT_TRUE(layer.Water().HasBuffers());
  // Layer() sets the drop rate to 0, so the default has to be read from an untouched layer.
  DS_WaterRingLight defaults;
  EXPECT_FLOAT_EQ(defaults.DropRate().Converted(), 0.5f) << "one drop every 2 seconds";
}

TEST_F(WaterRingDrawTest, CalmWaterShowsThePictureAndADropDisturbsItFromTheMiddleOutwards) {
  auto& layer = Start(Layer());
  Flatten(layer);
  const auto calm = Frame(0.05);
  // Columns 12 and 52 lie well away from the colour border at 32, so a slight shift of the picture
  // does not change the result. The tolerance of 12 leaves room for shading.
  EXPECT_TRUE(testing_layers::IsRgb(At(calm, 12, 24), kRed, 12));
  EXPECT_TRUE(testing_layers::IsRgb(At(calm, 52, 24), kBlue, 12));

  // Over fine stripes a dent in the middle of the water shows as a ring of
  // moved stripes that reaches further frame by frame.
  doc_ = EmptyDocument();
  // The first Start moved the document away, so this layer's pictures go into the new one.
  auto striped = Layer();
  striped->Picture().Store(AddPicture(
      testing_layers::PatternBmp(64, 48, [](int x, int y) { return (x / 2 + y / 2) % 2 ? kRed : kBlue; })));
  Start(striped);
  Flatten(*striped);
  const auto still = Frame(0.05);
  // The middle cell of the grid lies over pixel (32, 24), the point from which reach measures.
  striped->Water().At(64, 48).velocity = -3;
  auto reach = [&](const std::vector<D3DCOLOR>& pixels) {
    // Stays -1 when no pixel changed, so a result of 0 or more proves that the drop shows.
    float far = -1;
    for (UINT y = 0; y < kHeight; ++y) {
      for (UINT x = 0; x < kWidth; ++x) {
        if (!testing_layers::IsRgb(At(pixels, x, y), At(still, x, y) & 0xFFFFFF, 60)) {
          far = std::max(far, std::hypot(float(x) - 32, float(y) - 24));
        }
      }
    }
    return far;
  };
  const float early = reach(Frame(0.1));
  // The frames in between let the water move on before the late one is measured.
  for (int i = 0; i < 4; ++i) Frame(0.15 + 0.05 * i);
  const float late = reach(Frame(0.4));
  EXPECT_GE(early, 0) << "the drop shows";
  EXPECT_GT(late, early + 2) << "the ring spread";
}

TEST_F(WaterRingDrawTest, OverlayModeRefractsTheFinishedSlide) {
  auto layer = Layer();
  // Set before Start, so the layer is already in overlay mode when the player sets it up.
  layer->Overlay().Set(1);
  Start(layer);
  EXPECT_TRUE(layer->HasOwnPass());
  Flatten(*layer);
  const auto pixels = Frame(0.05);
  EXPECT_TRUE(testing_layers::IsRgb(At(pixels, 12, 24), kRed, 12));
  EXPECT_TRUE(testing_layers::IsRgb(At(pixels, 52, 24), kBlue, 12));
}

// Outside the overlay mode the water's first pass into the targets (for a
// screen effect) leaves the picture position at Fill for the rest of the
// slide; in the overlay mode, or without a target pass, the user's stays.
TEST_F(WaterRingDrawTest, AScreenEffectLeavesThePicturePositionAtFillOutsideTheOverlayMode) {
  struct Case {
    int32_t overlay;
    bool effect;
    PicturePosition after;
  } cases[] = {{0, true, Fill}, {1, true, Fit}, {0, false, Fit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "overlay " << c.overlay << (c.effect ? ", an effect" : ", no effect"));
    doc_ = EmptyDocument();
    auto layer = Layer();
    layer->Overlay().Set(c.overlay);
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->Show().Set(1000);
    slide->Layer() = layer;
    if (c.effect) {
      auto waves = std::make_unique<DS_WavesFX>();
      waves->OwnPass().Set(1);  // it reads the image drawn before it
      slide->Descriptions().push_back(std::move(waves));
    }
    doc_.root->Slides().push_back(slide);
    Play(std::move(doc_), Fit);
    EXPECT_EQ(Context().Mode(), Fit);
    Frame(0.05);
    ASSERT_EQ(slide->TargetsNeeded(), (c.effect ? 1 : 0) + c.overlay);
    EXPECT_EQ(Context().Mode(), c.after);
    Frame(0.1);
    EXPECT_EQ(Context().Mode(), c.after) << "and stays so";
  }
}

TEST_F(WaterRingDrawTest, ALostDeviceReleasesTheWaterBuffersAndTheResetRebuildsThem) {
  auto& layer = Start(Layer());
  Frame(0.05);
  // The two calls are made by hand first, to see the buffers go and come back; after that the
  // player goes through a real loss.
  layer.LoseDeviceObjects();
  EXPECT_FALSE(layer.Water().HasBuffers());
  layer.ResetDeviceObjects();
  EXPECT_TRUE(layer.Water().HasBuffers());

  CurrentDevice()->MarkLost();
  Frame(0.1);  // loses and resets the device: default-pool buffers must be gone for that
  EXPECT_EQ(CurrentDevice()->TestCooperativeLevel(), S_OK);
  // The water may still be moving after the reset, so it is flattened before the colour is
  // compared.
  Flatten(layer);
  const auto pixels = Frame(0.15);
  EXPECT_TRUE(testing_layers::IsRgb(At(pixels, 12, 24), kRed, 12));
}

// --- 3D objects on the water

// A leaf: a square 100 units across in the x-z plane.
constexpr std::string_view kLeafMesh = R"(xof 0303txt 0032
Mesh Leaf {
  4;
  -50.0; 0.0; 50.0;,
  50.0; 0.0; 50.0;,
  50.0; 0.0; -50.0;,
  -50.0; 0.0; -50.0;;
  2;
  3; 0, 1, 2;,
  3; 0, 2, 3;;
  MeshNormals { 1; 0.0; 1.0; 0.0;; 2; 3; 0, 0, 0;, 3; 0, 0, 0;; }
  MeshTextureCoords { 4; 0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;, 0.0; 1.0;; }
}
)";

// Falling leaves (drawn two-sided), butterflies (a mesh array with a
// two-sided item) and, drawn before them, a sprite, over a grey picture, on
// a given layer. The random numbers
// both layers draw are lined up, so the objects fly the same way on both.
class ObjectsOnWaterTest : public testing_layers::LayerPlaybackTest {
 protected:
  static constexpr uint32_t kGrey = 0x404040;

  // Frames 1 to `count` of the slide; `water` puts the objects on a water-ring layer.
  std::vector<std::vector<D3DCOLOR>> Frames(bool water, int count) {
    doc_ = EmptyDocument();
    Counted<DS_2D_Light> layer;
    if (water) {
      auto rings = std::make_shared<DS_WaterRingLight>();
      rings->DropRate().Set(0);
      layer = rings;
    } else {
      layer = std::make_shared<DS_2D_Light>();
    }
    layer->Picture().Store(AddPicture(MakeBmp(64, 48, kGrey)));
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->Show().Set(1000);
    slide->Layer() = layer;
    auto leaves = std::make_unique<DS_3D_in_2D_array_Constructor>();
    leaves->MeshFile().name = u"leaf.x";
    leaves->MeshFile().data = std::vector<uint8_t>(kLeafMesh.begin(), kLeafMesh.end());
    leaves->TextureFile().name = u"leaf.bmp";
    leaves->TextureFile().data =
        testing_layers::PatternBmp(8, 8, [](int x, int y) { return (x / 4 + y / 4) % 2 ? 0xC06000u : 0x30A020u; });
    leaves->Count().Set(20);
    leaves->Size().Set(16);
    slide->Descriptions().push_back(std::move(leaves));
    auto butterflies = std::make_unique<DS_ButterflyConstructor>();
    butterflies->Count().Set(3);
    butterflies->Size().Set(40);
    slide->Descriptions().push_back(std::move(butterflies));
    auto sprite = std::make_unique<testing_sprites::PlacedSprites>();
    sprite->x = 8, sprite->y = 8;
    sprite->Size().Set(8);
    sprite->Picture().Store(AddPicture(MakeBmp(8, 8, 0xE0E0E0), u"sprite.bmp"));
    slide->Descriptions().push_back(std::move(sprite));
    doc_.root->Slides().push_back(slide);
    // Each drop of the water takes two random numbers: one as the layer is
    // made (before the objects), one as the slide starts (before they move).
    std::srand(11);
    if (!water) (void)Rand(), (void)Rand();
    Play(std::move(doc_), Stretch);
    if (!water) (void)Rand(), (void)Rand();
    std::vector<std::vector<D3DCOLOR>> frames;
    for (int i = 1; i <= count; ++i) frames.push_back(Frame(0.1 * i));
    if (const char* dir = std::getenv("GD_TEST_PNG_DIR")) {
      const auto& last = frames.back();
      WritePng(std::string(dir) + (water ? "/objects-on-water.png" : "/objects-on-plain-layer.png"), kWidth, kHeight,
               reinterpret_cast<const uint8_t*>(last.data()), kWidth * 4);
    }
    return frames;
  }
};

// The water's light, material and highlights are its own: leaves and
// butterflies over it look exactly as over a plain layer wherever they cover
// the picture.
TEST_F(ObjectsOnWaterTest, LeavesAndButterfliesLookAsOnAPlainLayer) {
  const auto plain = Frames(false, 8);
  const auto water = Frames(true, 8);
  int covered = 0;
  for (size_t f = 0; f < plain.size(); ++f) {
    SCOPED_TRACE(f + 1);
    int differing = 0;
    for (size_t i = 0; i < plain[f].size(); ++i) {
      const D3DCOLOR p = plain[f][i] & 0xFFFFFF;
      if (testing_layers::IsRgb(p, kGrey, 2)) continue;  // the picture: the water may move it
      ++covered;
      differing += !testing_layers::IsRgb(water[f][i], p, 3);
    }
    EXPECT_EQ(differing, 0);
  }
  EXPECT_GT(covered, 8 * 100) << "the objects show";
}

}  // namespace
}  // namespace gd
