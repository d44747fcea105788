// The lake-reflection layer: its stored part in both versions, the split of
// the picture into land and lake, the tint and band with their opacities,
// the turning bump matrix, and the mirrored band drawn below the horizon.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "layers/FakeLake2D.h"
#include "platform/renderer/CurrentDevice.h"
#include "tests/layers/LayerTestSupport.h"
#include "tools/composer/Composer.h"

namespace gd {
namespace {

using testing_layers::Bytes;
using testing_layers::ReadLayerAs;
using testing_layers::WriteLayer;

// In the stored text the first two of the eight bytes form the group 0102 and the other six the
// last group, 030405060708.
const GUID kGuid{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

// Version 1 holds only the bump key and the base section; version 2 puts ten values in front of
// them.
TEST(LakeLayout, BothVersionsReadAndTheCurrentOneWritesBackByteForByte) {
  for (uint32_t version : {1u, 2u}) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    WriteHeader(w, u"FakeLake2D", version);
    if (version >= 2) {
      // In order: bump tiling, speed, horizon, generator scale, tint strength and tint fade. Each
      // has its own conversion: 200 becomes 2.0, but a speed of 25 becomes 0.5 and a strength of
      // 50 becomes 0.4.
      for (uint32_t v : {200u, 25u, 10u, 150u, 50u, 100u}) w.WriteUInt(v);
      w.WriteUInt(40);  // bump amplitude
      w.WriteUInt(12);  // band height
      w.WriteInt(2);    // reflection size
      w.WriteSize(0x00102030);
    }
    w.WriteString(u"{12345678-9ABC-DEF0-0102-030405060708}");
    w.WriteString(u"ripples");
    // A new lake has this flag set, so reading false shows that the stored value was taken.
    w.WriteBool(false);
    testing_layers::WriteBaseSection(w);
    const Bytes stored = w.TakeBytes();
    auto layer = ReadLayerAs<FakeLake2D>(stored);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->BumpKey(), (GuidKey{kGuid, u"ripples", false}));
    EXPECT_EQ(layer->Picture().Key(), (FileKey{u"hills.jpg", 7}));
    if (version == 1) {
      // Version 1 has no such fields, so the defaults must remain after reading.
      EXPECT_FLOAT_EQ(layer->Horizon().Converted(), 0.375f);
      EXPECT_EQ(layer->WaterColour().Value(), 0x408000u);
    } else {
      EXPECT_FLOAT_EQ(layer->BumpTiling().Converted(), 2.0f);
      EXPECT_FLOAT_EQ(layer->Speed().Converted(), 0.5f);
      // The converted horizon is the lake's share of the height, which shrinks as the stored value
      // grows: 0 gives 0.5, 10 gives 0.45 and 100 gives 0.
      EXPECT_FLOAT_EQ(layer->Horizon().Converted(), 0.45f);
      EXPECT_FLOAT_EQ(layer->GeneratorScale().Converted(), 1.5f);
      EXPECT_FLOAT_EQ(layer->TintStrength().Converted(), 0.4f);
      EXPECT_FLOAT_EQ(layer->TintFade().Converted(), 1.0f);
      EXPECT_EQ(layer->BumpAmplitude().Value(), 40u);
      EXPECT_EQ(layer->BandHeight().Value(), 12u);
      EXPECT_EQ(layer->ReflectionSize().Value(), 2);
      EXPECT_EQ(layer->WaterColour().Value(), 0x00102030u);
      // Only version 2 can come back byte for byte, because a layer read from version 1 is written
      // in the current version.
      EXPECT_EQ(WriteLayer(*layer), stored);
    }
  }
}

TEST(LakeLayout, EveryNewLakeNamesItsBumpMapWithAGuidOfItsOwn) {
  FakeLake2D a, b;
  EXPECT_NE(a.BumpKey().guid, b.BumpKey().guid);
  // The top four bits of data3 hold the version of a GUID, and 4 marks a random one.
  EXPECT_EQ(a.BumpKey().guid.data3 >> 12, 4) << "a random GUID";
  EXPECT_TRUE(a.BumpKey().flag);
  EXPECT_TRUE(a.BumpKey().name.empty());
}

TEST(Lake, SplitReflectionMirrorsTheBandAboveTheCut) {
  // The cut takes a quarter of 80 rows, so the lake covers y 60 to 80. Its v runs from 0.75 at the
  // top down to 0.5 at the bottom, which shows rows 60 to 40 upside down.
  const QuadCorners q = SplitReflection(0.25f, RectangleQuad(100, 80));
  // Bottom-left, top-left, bottom-right, top-right.
  EXPECT_FLOAT_EQ(q.corner[0].y, 80);
  EXPECT_FLOAT_EQ(q.corner[1].y, 60);
  EXPECT_FLOAT_EQ(q.corner[3].y, 60);
  EXPECT_FLOAT_EQ(q.corner[1].v, 0.75f);
  EXPECT_FLOAT_EQ(q.corner[0].v, 0.5f);
  EXPECT_FLOAT_EQ(q.corner[2].x, 100);
  // The horizontal coordinate is not mirrored: the right edge still shows the right edge of the
  // picture.
  EXPECT_FLOAT_EQ(q.corner[2].u, 1);
}

// --- On a device

// A 24-bit BMP of horizontal bands: each entry the row the band ends before
// and its colour 0xRRGGBB, from the top.
std::vector<uint8_t> BandsBmp(int width, int height, std::vector<std::pair<int, uint32_t>> bands) {
  // The first band whose end lies below the row wins, so the entries must be sorted by their end
  // row. Rows after the last band are black.
  return testing_layers::PatternBmp(width, height, [&](int, int y) {
    for (const auto& [end, rgb] : bands) {
      if (y < end) return rgb;
    }
    // Written as 0u because both returns of the lambda must deduce the same unsigned type.
    return 0u;
  });
}

class LakeDrawTest : public testing_layers::LayerPlaybackTest {
 protected:
  // Makes a lake with default settings over the given picture. Tests change it before Start().
  std::shared_ptr<FakeLake2D> Lake(std::vector<uint8_t> picture) {
    auto layer = std::make_shared<FakeLake2D>();
    layer->Picture().Store(AddPicture(std::move(picture)));
    return layer;
  }
};

TEST_F(LakeDrawTest, DefaultsOnA1024By768Picture) {
  auto& lake = Start(Lake(MakeBmp(1024, 768, 0x808080)));
  const auto v = lake.LakeVertices();
  ASSERT_EQ(v.size(), 6u);
  // Top-left, bottom-left, bottom-right, top-left, bottom-right, top-right.
  EXPECT_FLOAT_EQ(v[0].y, 480);
  EXPECT_FLOAT_EQ(v[1].y, 768);
  EXPECT_FLOAT_EQ(v[5].x, 1024);
  // The horizon lies at 480 of 768 rows, which is 0.625. The lake is 0.375 high, so its bottom
  // edge shows the row at 0.625 - 0.375 = 0.25.
  EXPECT_FLOAT_EQ(v[0].v, 0.625f);
  EXPECT_FLOAT_EQ(v[1].v, 0.25f);
  EXPECT_FLOAT_EQ(v[2].bumpU, 1.0f);
  EXPECT_FLOAT_EQ(v[0].bumpU, 0.01f);

  const auto tint = lake.TintVertices();
  ASSERT_EQ(tint.size(), 4u);
  // The default water colour 0x408000 is a COLORREF with blue on top, so red and blue change
  // places in the vertex colour. The alpha is 0.248 × 255 = 63.2, cut to 63.
  EXPECT_EQ(tint[0].colour, 0x3F008040u) << "bottom: alpha 63, red 0x00, green 0x80, blue 0x40";
  EXPECT_EQ(tint[1].colour >> 24, 26u) << "horizon: 0.248 × 0.42";
  EXPECT_FLOAT_EQ(tint[1].y, 480);

  const auto band = lake.BandVertices();
  ASSERT_EQ(band.size(), 4u);
  EXPECT_FLOAT_EQ(band[0].y, 473) << "7 pixels above the horizon";
  EXPECT_FLOAT_EQ(band[1].y, 480);
  EXPECT_EQ(band[0].colour >> 24, 0u);
  // The band ends with the same alpha that the tint has at the horizon, so the two meet without a
  // visible step.
  EXPECT_EQ(band[1].colour >> 24, 26u);

  ASSERT_NE(lake.Reflection(), nullptr);
  D3DSURFACE_DESC desc;
  lake.Reflection()->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 256u);
  EXPECT_EQ(desc.Height, 256u);
  // From 256 down to 1 by halving: 256, 128, 64, 32, 16, 8, 4, 2, 1.
  EXPECT_EQ(lake.Reflection()->GetLevelCount(), 9u) << "a full chain of levels";
  EXPECT_EQ(lake.BumpMap(), nullptr) << "the document holds no ripples for this lake";
}

TEST_F(LakeDrawTest, HorizonAtEitherEnd) {
  struct Case {
    uint32_t horizon;
    float top, topV;
    float band;
  } cases[] = {{0, 384, 0.5f, 7}, {100, 768, 1.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.horizon);
    // Each case gets a new document before Lake() adds its picture, so the slide of the previous
    // case is gone.
    doc_ = EmptyDocument();
    auto lake = Lake(MakeBmp(1024, 768, 0x808080));
    lake->Horizon().Set(c.horizon);
    Start(lake);
    const auto v = lake->LakeVertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[0].y, c.top, 1e-3);
    EXPECT_NEAR(v[0].v, c.topV, 1e-6);
    // The lower half spans 0.5 of the height, so the mirrored v runs from 0.5 down to 0.
    if (c.horizon == 0) {
      EXPECT_NEAR(v[1].v, 0.0f, 1e-6) << "the whole upper half is mirrored";
    }
    const auto band = lake->BandVertices();
    EXPECT_NEAR(band[1].y - band[0].y, c.band, 1e-3);
  }
}

TEST_F(LakeDrawTest, TheBumpMapIsTheDocumentsGuidTextureUnderTheBumpKey) {
  auto lake = Lake(MakeBmp(64, 48, 0x808080));
  lake->BumpKey() = GuidKey{kGuid, u"ripples", true};
  EmbeddedFile ripples;
  ripples.name = u"ripples.bmp";
  ripples.data = MakeBmp(4, 4, 0x808080);
  doc_.manager->GuidFiles()[GuidKey{kGuid, u"ripples", true}] = ripples;
  // A second texture under the same GUID, so that the GUID alone would not decide which one is
  // meant.
  doc_.manager->GuidFiles()[GuidKey{kGuid, u"other", true}] = ripples;
  Start(lake);
  EXPECT_NE(lake->BumpMap(), nullptr);
  // The key must match in full: the same GUID under another name is not it.
  doc_ = EmptyDocument();
  auto other = Lake(MakeBmp(64, 48, 0x808080));
  // Here GUID and name agree with the stored entry and only the flag differs, which is already
  // enough for no match.
  other->BumpKey() = GuidKey{kGuid, u"ripples", false};
  doc_.manager->GuidFiles()[GuidKey{kGuid, u"ripples", true}] = ripples;
  Start(other);
  EXPECT_EQ(other->BumpMap(), nullptr);
}

// A DDS file of 4 × 4 signed (du, dv) texels, as the ripple generator writes.
std::vector<uint8_t> RippleDds() {
  // 128 bytes of signature and header, then 16 texels of two bytes. Header fields not written
  // below stay 0.
  std::vector<uint8_t> out(128 + 4 * 4 * 2, 0);
  // Writes a 32-bit value with its lowest byte first, as DDS stores its header, whatever the byte
  // order of the machine.
  auto put = [&out](size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::memcpy(out.data(), "DDS ", 4);
  put(4, 124);
  put(8, 0x100F);
  put(12, 4);
  put(16, 4);
  // The length of one row in bytes: 4 texels of 2 bytes.
  put(20, 8);
  put(76, 32);
  put(80, 0x80000);  // bump du/dv
  put(88, 16);
  // The masks put du in the low byte and dv in the high byte of each 16-bit texel.
  put(92, 0x00FF);
  put(96, 0xFF00);
  put(108, 0x1000);
  // Read as signed bytes these are +64 and -64, so a format that took them as unsigned would give
  // different offsets.
  for (size_t i = 128; i < out.size(); i += 2) out[i] = 0x40, out[i + 1] = 0xC0;
  return out;
}

TEST_F(LakeDrawTest, AComposedLakeEmbedsItsRippleFileAsItsBumpMap) {
  // The process id keeps test runs that go on at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("lake-compose-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto ripples = RippleDds();
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before Compose() reads it.
  std::ofstream(dir / "ripples.dds", std::ios::binary)
      .write(reinterpret_cast<const char*>(ripples.data()), static_cast<std::streamsize>(ripples.size()));
  SceneDocument doc = Compose(nlohmann::json::parse(R"({"slides": [{"show": 100, "fadeIn": 0, "layer":
      {"class": "FakeLake2D", "horizon": 40, "bump": {"file": "ripples.dds"}}}]})"),
                              dir);
  // Deleted before anything is played: the bump map below can then only come from the bytes
  // embedded in the document.
  std::filesystem::remove_all(dir);
  ASSERT_EQ(doc.manager->GuidFiles().size(), 1u);
  // The document is moved into Play() below, but the layer itself stays where it is, so this
  // pointer remains usable afterwards.
  auto* lake = dynamic_cast<FakeLake2D*>(doc.root->Slides().at(0)->Layer().get());
  ASSERT_NE(lake, nullptr);
  EXPECT_EQ(lake->BumpKey(), doc.manager->GuidFiles().begin()->first);
  Play(std::move(doc));
  ASSERT_NE(lake->BumpMap(), nullptr);
  D3DSURFACE_DESC desc;
  lake->BumpMap()->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_V8U8) << "signed offsets, as the bump stage reads them";
}

TEST_F(LakeDrawTest, TintFade100LeavesTheHorizonClear) {
  auto lake = Lake(MakeBmp(64, 48, 0x808080));
  lake->TintFade().Set(100);
  Start(lake);
  // Index 1 is the tint's edge at the horizon. The band's lower edge shares its alpha and so has
  // to vanish with it.
  EXPECT_EQ(lake->TintVertices()[1].colour >> 24, 0u);
  EXPECT_EQ(lake->BandVertices()[1].colour >> 24, 0u);
}

TEST_F(LakeDrawTest, TheBumpMatrixTurnsWithTheSpeedAndStandsStillAtSpeed0) {
  auto& lake = Start(Lake(MakeBmp(64, 48, 0x808080)));
  // The first frame sets the starting time; the angle checked below comes from the 0.1 seconds up
  // to the second frame.
  Frame(0.0);
  Frame(0.1);
  const auto turning = lake.BumpMatrix();
  // At speed 1.0 a tenth of a second turns the ripples by 0.45 radians.
  EXPECT_NEAR(turning[0], std::cos(0.45) * 0.04, 1e-4);
  // The matrix is a rotation scaled by 0.04. At 0.45 radians the entries are about 0.036 and
  // 0.0174, and entry 1 is the negative of entry 2.
  EXPECT_NEAR(turning[2], std::sin(0.45) * 0.04, 1e-4);
  EXPECT_FLOAT_EQ(turning[1], -turning[2]);

  lake.Speed().Set(0);
  // This frame takes up the speed of 0, so the matrix read after it is the one that must not
  // change any more.
  Frame(0.2);
  const auto frozen = lake.BumpMatrix();
  Frame(0.3);
  EXPECT_EQ(lake.BumpMatrix(), frozen) << "the ripples stand still, they do not vanish";
  EXPECT_NE(frozen[0], 0);
}

TEST_F(LakeDrawTest, TheLakeShowsTheBandAboveTheHorizonUpsideDown) {
  constexpr uint32_t kRed = 0xFF0000, kYellow = 0xFFFF00, kGreen = 0x00FF00, kBlue = 0x0000FF;
  // With the default horizon the line is at 0.625 × 48 = row 30, and the lake mirrors rows 30 to
  // 12. Red ends at row 12 and so stays out of the reflection.
  auto lake = Lake(BandsBmp(64, 48, {{12, kRed}, {20, kYellow}, {30, kGreen}, {48, kBlue}}));
  lake->TintStrength().Set(0);  // no water colour: the reflection alone
  Start(lake);
  auto pixels = Frame(0.05);
  // Land: the picture as it is. Horizon at row 30.
  EXPECT_TRUE(testing_layers::IsRgb(At(pixels, 32, 5), kRed, 12));
  EXPECT_TRUE(testing_layers::IsRgb(At(pixels, 32, 25), kGreen, 12));
  // Lake: just below the line the green nearest the line, at the bottom the yellow.
  EXPECT_TRUE(testing_layers::IsRgb(At(pixels, 32, 33), kGreen, 40));
  // Row 46 lies 16 rows below the line and shows about row 13, which is yellow. Row 33 shows about
  // row 26, which is green.
  EXPECT_TRUE(testing_layers::IsRgb(At(pixels, 32, 46), kYellow, 40));

  // Through a lost device: everything is managed and comes back as it was.
  CurrentDevice()->MarkLost();
  // The device is brought back while this frame is drawn, so the pixels are taken from the next
  // one.
  Frame(0.1);
  pixels = Frame(0.15);
  EXPECT_EQ(CurrentDevice()->TestCooperativeLevel(), S_OK);
  EXPECT_TRUE(testing_layers::IsRgb(At(pixels, 32, 46), kYellow, 40));
}

}  // namespace
}  // namespace gd
