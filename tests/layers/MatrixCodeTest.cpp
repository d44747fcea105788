// The falling-code layer: its stored part in both versions, the code rain's
// grid, drops, fading and glitches, the glyph batch's chunks, the colour of
// glyphs by colour mode, and falling columns on screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "layers/CodeRain.h"
#include "layers/MatrixCodeLight.h"
#include "platform/renderer/CurrentDevice.h"
#include "platform/renderer/ImageResample.h"
#include "tests/layers/LayerTestSupport.h"
#include "tests/sprites/SpriteTestSupport.h"

namespace gd {
namespace {

using testing_layers::Bytes;
using testing_layers::PatternBmp;
using testing_layers::ReadLayerAs;
using testing_layers::WriteLayer;

// Checks the falling-code layer at three depths. The layout tests build stored bytes by hand and
// read them through the layer registry. The CodeRain tests work on the grid alone, without a
// device: drops are spawned or set in columns, stepped into cells, and then read out by a scan
// that ResetScan must start again for each frame. The drawing tests put the layer on a slide in a
// headless player and look at the batch, the luminance map or the pixels. This writer covers just
// the layer's own section, so the caller has to append the base section.
void WriteOwnPart(ArchiveWriter& w, uint32_t version) {
  WriteHeader(w, u"DS_MatrixCodeLight", version);
  w.WriteUInt(12);  // cell size
  w.WriteUInt(70);  // density
  w.WriteUInt(5);   // glitch count
  w.WriteInt(1);    // flicker
  w.WriteInt(1);    // colour mode
  w.WriteInt(0);    // drop mode
  w.WriteSize(0x0000FF00);  // body colour
  w.WriteSize(0x00FFFFFF);  // head colour
  w.WriteUInt(25);          // transparency
  if (version >= 2) {
    w.WriteString(u"glyphs.png");
    w.WriteInt64(3);
  }
}

TEST(MatrixCodeLayout, BothVersionsReadAndTheCurrentOneWritesBackByteForByte) {
  for (uint32_t version : {1u, 2u}) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    WriteOwnPart(w, version);
    // Reading must consume the whole input, so the stored bytes need the base section that follows
    // the layer's own fields.
    testing_layers::WriteBaseSection(w);
    const Bytes stored = w.TakeBytes();
    auto layer = ReadLayerAs<DS_MatrixCodeLight>(stored);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->CellSize().Value(), 12u);
    EXPECT_EQ(layer->Density().Value(), 70u);
    EXPECT_EQ(layer->GlitchCount().Value(), 5u);
    EXPECT_EQ(layer->ColourMode().Value(), 1);
    EXPECT_EQ(layer->DropMode().Value(), 0);
    EXPECT_EQ(layer->BodyColour().Value(), 0x0000FF00u);
    // The stored number is transparency in percent, the converted one opacity: 1 - 25 / 100 =
    // 0.75.
    EXPECT_FLOAT_EQ(layer->Transparency().Converted(), 0.75f);
    EXPECT_EQ(layer->Picture().Key(), (FileKey{u"hills.jpg", 7}));
    EXPECT_EQ(layer->Camera().Zoom().Value(), 130u);
    // Version 1 stores no glyph sheet, so the layer keeps its default key, the one the Defaults
    // test expects.
    const FileKey sheet = version >= 2 ? FileKey{u"glyphs.png", 3} : FileKey{u"brindle.dll", 40};
    EXPECT_EQ(layer->GlyphSheet().Key(), sheet);
    // Writing uses the current version. Version 1 input would come back with another header and a
    // sheet key added, so just version 2 can match byte for byte.
    if (version == 2) {
      EXPECT_EQ(WriteLayer(*layer), stored);
    }
  }
}

TEST(MatrixCodeLayout, Defaults) {
  DS_MatrixCodeLight layer;
  EXPECT_EQ(layer.CellSize().Value(), 16u);
  EXPECT_EQ(layer.Density().Value(), 20u);
  EXPECT_EQ(layer.GlitchCount().Value(), 50u);
  EXPECT_EQ(layer.DropMode().Value(), 2);
  EXPECT_FLOAT_EQ(layer.Transparency().Converted(), 1.0f);
  EXPECT_EQ(layer.GlyphSheet().Key(), (FileKey{u"brindle.dll", 40}));
}

TEST(CodeRain, CellSize16On1024By768Gives65By49Cells) {
  RainSettings settings;
  settings.cell = 16;
  // Each side gets one cell more than the whole cells that fit: 1024 / 16 + 1 = 65 columns and 768
  // / 16 + 1 = 49 rows.
  const CodeRain rain(settings, 1024, 768);
  EXPECT_EQ(rain.Columns(), 65);
  EXPECT_EQ(rain.Rows(), 49);
  settings.cell = 0;  // treated as 1
  // With the cell size taken as 1, a width of 3 gives 3 / 1 + 1 = 4 columns.
  EXPECT_EQ(CodeRain(settings, 3, 2).Columns(), 4);
}

TEST(CodeRain, DensityTable) {
  // Pairs of a density and its divisor; a larger divisor makes new drops rarer. Several steps are
  // pinned at both ends: 9 still gives 85 while 10 gives 60, and 89 still gives 2 while 90 gives
  // 1.
  const std::pair<uint32_t, int> cases[] = {{1, 85},  {9, 85},  {10, 60}, {15, 45}, {20, 25}, {25, 20},
                                            {30, 15}, {35, 10}, {44, 10}, {45, 8},  {50, 7},  {55, 5},
                                            {64, 5},  {65, 3},  {80, 2},  {89, 2},  {90, 1},  {100, 1}};
  for (const auto& [density, divisor] : cases) EXPECT_EQ(DensityDivisor(density), divisor) << density;
}

// Share of idle columns that start a writing drop in one spawn.
double WritingDropShare(uint32_t density) {
  RainSettings settings;
  settings.cell = 1;
  settings.density = density;
  settings.glitches = 0;
  CodeRain rain(settings, 3999, 0);  // 4000 columns, one row
  rain.SpawnDrops();
  int writing = 0;
  // Just drops that write have cells remaining here, so columns that started an erasing drop are
  // not counted.
  for (int c = 0; c < rain.Columns(); ++c) writing += rain.Column(c).remaining > 0;
  return static_cast<double>(writing) / rain.Columns();
}

// Drops start by chance, so the limits leave room around the expected share. At density 100 it is
// 1 / 4, and over 4000 columns its standard deviation is about 0.007, far inside 0.04. At density
// 1 it is 1 / 85 / 4, about 0.003 or 12 columns, against a limit of 40.
TEST(CodeRain, Density100StartsADropInEveryIdleColumnAndDensity1Rarely) {
  // Every idle column starts a drop; one in four writes, the others erase.
  EXPECT_NEAR(WritingDropShare(100), 0.25, 0.04);
  // About once in 85 frames, again one in four writing.
  EXPECT_LT(WritingDropShare(1), 0.01);
}

TEST(CodeRain, AFullBatchMakesDropsWriteEmptyCells) {
  RainSettings settings;
  settings.cell = 10;
  settings.glyphCount = 5;
  settings.glitches = 0;
  for (bool full : {false, true}) {
    CodeRain rain(settings, 50, 50);
    // Each column gets a drop with four cells left and its head at row 0, so a single step has to
    // fill row 0.
    for (int c = 0; c < rain.Columns(); ++c) rain.Column(c) = {4, 0, 0};
    rain.StepColumns(full);
    for (int c = 0; c < rain.Columns(); ++c) {
      // Glyph numbers run from 1 to glyphCount; 0 stands for an empty cell.
      const uint32_t g = CodeRain::Glyph(rain.Cell(c, 0));
      if (full) {
        EXPECT_EQ(g, 0u);
      } else {
        EXPECT_GE(g, 1u);
        EXPECT_LE(g, 5u);
      }
      // Checked for both values of the flag: a full batch changes what is written, not how the
      // drop advances.
      EXPECT_EQ(rain.Column(c).remaining, 3);
      EXPECT_EQ(rain.Column(c).row, 1) << "the head moves down one row";
    }
  }
}

TEST(CodeRain, AScrollingColumnMovesDownAndItsTailFades) {
  RainSettings settings;
  settings.cell = 10;
  settings.glitches = 0;
  CodeRain rain(settings, 0, 30);  // one column, four rows
  // The arguments are glyph, column and row. A row of -1 scrolls the column: the new glyph enters
  // at row 0 and the earlier ones move down, so after 3 and then 4 the column reads 4, 3 from the
  // top.
  rain.PlaceGlyph(3, 0, -1);
  rain.PlaceGlyph(4, 0, -1);
  EXPECT_EQ(CodeRain::Glyph(rain.Cell(0, 0)), 4u);
  EXPECT_EQ(CodeRain::Glyph(rain.Cell(0, 1)), 3u);
  EXPECT_EQ(CodeRain::Counter(rain.Cell(0, 0)), 0) << "scrolled glyphs are not highlighted";
  rain.PlaceGlyph(0, 0, -1);  // an eraser follows
  rain.PlaceGlyph(0, 0, -1);
  // The run moves on to rows 2 and 3; the glyph at its tail stays behind in
  // row 1 and fades.
  EXPECT_EQ(CodeRain::Glyph(rain.Cell(0, 0)), 0u);
  EXPECT_EQ(CodeRain::Glyph(rain.Cell(0, 1)), 4u);
  // A counter of -1 marks a glyph that is fading, 0 a steady one, and a positive value a
  // highlighted one.
  EXPECT_EQ(CodeRain::Counter(rain.Cell(0, 1)), -1);
  EXPECT_EQ(CodeRain::Glyph(rain.Cell(0, 2)), 4u);
  EXPECT_EQ(CodeRain::Glyph(rain.Cell(0, 3)), 3u);

  // The scan shows the fading glyph once more, at half state, then clears it.
  GlyphOut out;
  // The scan starts at the top and skips empty cells, so its first result is row 1, not the erased
  // row 0.
  rain.ResetScan();
  ASSERT_TRUE(rain.NextGlyph(out, 5, 5, 0, 0));
  EXPECT_EQ(out.row, 1);
  EXPECT_EQ(out.state, 0);
  EXPECT_FLOAT_EQ(out.y, 10 + 5);
  // Scanning changes the grid: showing the fading glyph also uses it up, so a second scan of the
  // same frame would not find it again.
  EXPECT_EQ(CodeRain::Glyph(rain.Cell(0, 1)), 0u);
  ASSERT_TRUE(rain.NextGlyph(out, 5, 5, 0, 0));
  EXPECT_EQ(out.row, 2);
  ASSERT_TRUE(rain.NextGlyph(out, 5, 5, 0, 0));
  EXPECT_EQ(out.row, 3);
  // At the end of the grid NextGlyph returns false but still fills the output, with zero alpha.
  // Drawn does not count that quad.
  EXPECT_FALSE(rain.NextGlyph(out, 5, 5, 0, 0));
  EXPECT_EQ(out.colourMask >> 24, 0u) << "past the grid the quad is invisible";
  EXPECT_EQ(rain.Drawn(), 3);
}

TEST(CodeRain, AWrittenGlyphIsHighlightedThenSteadyAndShowsItsRowOfTheSheet) {
  RainSettings settings;
  settings.cell = 10;
  settings.glitches = 0;
  settings.glyphCount = 4;
  CodeRain rain(settings, 10, 10);
  rain.PlaceGlyph(3, 1, 1);
  // The highlight lasts one or two frames, so the test reads the counter first and loops that many
  // times instead of assuming a length.
  const int counter = CodeRain::Counter(rain.Cell(1, 1));
  ASSERT_TRUE(counter == 1 || counter == 2);
  GlyphOut out;
  // Each scan takes one off the counter. The state is 2 while the counter is above zero and 1
  // afterwards.
  for (int frame = 0; frame < counter; ++frame) {
    rain.ResetScan();
    ASSERT_TRUE(rain.NextGlyph(out, 5, 5, 100, 50));
    EXPECT_EQ(out.state, 2);
  }
  rain.ResetScan();
  ASSERT_TRUE(rain.NextGlyph(out, 5, 5, 100, 50));
  EXPECT_EQ(out.state, 1);
  EXPECT_FLOAT_EQ(out.x, 10 + 5 + 100);
  EXPECT_FLOAT_EQ(out.y, 10 + 5 + 50);
  // Glyph 3 of 4 covers the third quarter of the sheet's height: (3 - 1) / 4 = 0.5 to 3 / 4 =
  // 0.75.
  EXPECT_FLOAT_EQ(out.vTop, 0.5f);
  EXPECT_FLOAT_EQ(out.vBottom, 0.75f);
}

TEST(CodeRain, GlitchCountOneMarksNoCell) {
  RainSettings settings;
  settings.cell = 1;
  for (uint32_t glitches : {0u, 1u, 6u}) {
    settings.glitches = glitches;
    CodeRain rain(settings, 99, 99);
    int marked = 0;
    for (int r = 0; r < rain.Rows(); ++r) {
      for (int c = 0; c < rain.Columns(); ++c) marked += (rain.Cell(c, r) & CodeRain::kGlitch) != 0;
    }
    // A setting of n marks n - 1 cells: 6 gives 5, and both 1 and 0 give none. The count is exact,
    // so the marks must fall on distinct cells of the 100 × 100 grid.
    EXPECT_EQ(marked, glitches > 1 ? static_cast<int>(glitches) - 1 : 0) << glitches;
  }
}

// Grids of one cell, one row or one column leave nothing to choose from for
// a random row, a flickering cell or a glitch: the rain still runs, shows
// only cells of its grid and only glyphs of its sheet.
TEST(CodeRain, TinyGridsNeitherDivideByZeroNorOverrun) {
  struct Case {
    int32_t width, height;
    int columns, rows;
  } cases[] = {{10, 10, 1, 1}, {0, 0, 1, 1}, {10, 1000, 1, 11}, {1000, 10, 11, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    RainSettings settings;
    settings.cell = 100;
    settings.flicker = 1;
    settings.density = 100;
    settings.dropMode = 1;
    settings.glitches = 3;
    settings.glyphCount = 4;
    CodeRain rain(settings, c.width, c.height);
    ASSERT_EQ(rain.Columns(), c.columns);
    ASSERT_EQ(rain.Rows(), c.rows);
    int shown = 0;
    for (int i = 0; i < 200; ++i) {
      rain.StepColumns(false);
      rain.SpawnDrops();
      for (int column = 0; column < rain.Columns(); ++column) {
        EXPECT_GE(rain.Column(column).row, 0) << "drop mode 1 never scrolls a column";
      }
      rain.ResetScan();
      GlyphOut out;
      int scanned = 0;
      while (rain.NextGlyph(out, 1, 1, 0, 0)) {
        ++scanned;
        EXPECT_LT(out.column, rain.Columns());
        EXPECT_LT(out.row, rain.Rows());
        EXPECT_LE(out.vBottom, 1.0f);
      }
      EXPECT_LE(scanned, rain.Columns() * rain.Rows());
      EXPECT_EQ(out.colourMask >> 24, 0u);
      shown += scanned;
    }
    EXPECT_GT(shown, 0) << "the rain ran";
  }
}

// Where new drops start, by drop mode: 0 scrolls the whole column (head row
// -1), 1 starts at a random row of the upper half and writes downwards from
// there, 2 chooses between the two.
TEST(CodeRain, DropModesStartDropsScrollingOrAtARowInTheUpperHalf) {
  struct Case {
    int32_t mode;
    double scrollingShare;
  } cases[] = {{0, 1.0}, {1, 0.0}, {2, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    RainSettings settings;
    settings.cell = 1;
    settings.density = 100;  // a drop in every idle column
    settings.glitches = 0;
    settings.dropMode = c.mode;
    CodeRain rain(settings, 1999, 39);  // 2000 columns, 40 rows
    rain.SpawnDrops();
    int scrolling = 0;
    for (int column = 0; column < rain.Columns(); ++column) {
      const int row = rain.Column(column).row;
      if (row == -1) {
        ++scrolling;
      } else {
        EXPECT_GE(row, 0);
        EXPECT_LT(row, 20) << "the upper half";
      }
    }
    EXPECT_NEAR(static_cast<double>(scrolling) / rain.Columns(), c.scrollingShare, 0.05);
  }

  // A drop of mode 1 writes at its head row and moves down, leaving the rows
  // above it and the rest of the column as they were.
  RainSettings settings;
  settings.cell = 10;
  settings.glitches = 0;
  settings.dropMode = 1;
  settings.glyphCount = 3;
  CodeRain rain(settings, 0, 90);  // one column, ten rows
  rain.Column(0) = {3, 0, 4};
  for (int step = 0; step < 3; ++step) {
    rain.Column(0).delay = 0;
    rain.StepColumns(false);
  }
  for (int r = 0; r < rain.Rows(); ++r) {
    EXPECT_EQ(CodeRain::Glyph(rain.Cell(0, r)) != 0, r >= 4 && r <= 6) << r;
  }
  EXPECT_EQ(rain.Column(0).row, 7);
  EXPECT_EQ(rain.Column(0).remaining, 0);
}

// --- On a device

class MatrixCodeDrawTest : public testing_layers::LayerPlaybackTest {
 protected:
  static constexpr uint32_t kGreen = 0x00FF00;  // COLORREF and 0xRRGGBB alike

  // The plain white sheet lets a glyph fill its quad with the layer's colour, so one sampled pixel
  // can tell whether a cell is lit. No glitches and the lowest density keep chance glyphs rare
  // beside the drops a test sets. The pictures go into doc_, so call this after any reset of doc_
  // and before Start.
  std::shared_ptr<DS_MatrixCodeLight> Layer(uint32_t pictureRgb, int width, int height) {
    auto layer = std::make_shared<DS_MatrixCodeLight>();
    layer->Picture().Store(AddPicture(MakeBmp(width, height, pictureRgb)));
    layer->GlyphSheet().Store(AddPicture(MakeBmp(8, 8, 0xFFFFFF), u"sheet.bmp"));
    layer->BodyColour().Set(kGreen);
    layer->HeadColour().Set(kGreen);
    layer->GlitchCount().Set(0);
    layer->Density().Set(1);
    layer->DropMode().Set(0);
    return layer;
  }
};

TEST_F(MatrixCodeDrawTest, A1024By768PictureAtCell16Takes3185QuadsInOneChunk) {
  auto& layer = Start(Layer(0, 1024, 768));
  EXPECT_EQ(layer.Rain()->Columns(), 65);
  EXPECT_EQ(layer.Rain()->Rows(), 49);
  // The batch holds a quad for each cell, lit or not: 65 × 49 = 3185. The picture's size sets the
  // grid, not the 64 × 48 screen.
  EXPECT_EQ(layer.Batch().QuadCount(), 3185u);
  ASSERT_EQ(layer.Batch().Chunks().size(), 1u);
  EXPECT_EQ(layer.Batch().Chunks()[0].quads, 3185u);
  EXPECT_EQ(layer.Settings().glyphCount, 3u) << "an 8 × 8 sheet: one glyph + 2";
}

TEST_F(MatrixCodeDrawTest, ManyCellsSplitIntoChunksOf16383Quads) {
  auto layer = Layer(0, 300, 120);
  layer->CellSize().Set(1);  // 301 × 121 = 36421 quads
  Start(layer);
  const auto& chunks = layer->Batch().Chunks();
  ASSERT_EQ(chunks.size(), 3u);
  // 16383 quads have 4 × 16383 = 65532 corners, just within the reach of a 16-bit index. The last
  // chunk takes the remaining 36421 - 32766 = 3655.
  EXPECT_EQ(chunks[0].quads, 16383u);
  EXPECT_EQ(chunks[1].quads, 16383u);
  EXPECT_EQ(chunks[2].quads, 36421u - 2 * 16383u);
}

TEST_F(MatrixCodeDrawTest, ColourMode1TakesBodyGlyphAlphaFromThePictureAndKeepsHeads) {
  struct Case {
    uint32_t picture;
    uint32_t bodyAlpha;
  } cases[] = {{0x000000, 0}, {0xFFFFFF, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    // Start moves doc_ into the player, so each round needs a new document before Layer embeds its
    // pictures.
    doc_ = EmptyDocument();
    auto layer = Layer(c.picture, 64, 48);
    layer->ColourMode().Set(1);
    layer->HeadColour().Set(0x00FFFFFF);
    Start(layer);
    ASSERT_EQ(layer->LuminanceMap().size(), 256u * 256u);
    // The first argument is the glyph's state. Steady (1) and fading (0) glyphs take their alpha
    // from the picture's brightness, 0 on black and 255 on white, give or take one for rounding.
    EXPECT_NEAR(layer->GlyphColour(1, 3, 2) >> 24, c.bodyAlpha, 1u);
    EXPECT_NEAR(layer->GlyphColour(0, 3, 2) >> 24, c.bodyAlpha, 1u);
    EXPECT_EQ(layer->GlyphColour(2, 3, 2), 0xFFFFFFFFu) << "heads keep the head colour, fully opaque";
  }
}

// A large picture is halved on the device before it is filtered down to the
// luminance map; the map stays what filtering the whole picture gives, also
// where the picture has detail finer than a map cell (a sparse sample of a
// fine checker would be far off).
TEST_F(MatrixCodeDrawTest, LuminanceOfALargePictureMatchesFilteringItWhole) {
  auto detailed = [](int x, int y) {
    const auto red = static_cast<uint32_t>(x * 255 / 1920);
    // The green checker jumps between 0 and 220. With a weight of 0.587 a single sample may miss
    // the average by about 0.587 × 110 / 255 = 0.25, far over the limits below.
    const uint32_t green = ((x / 2 + y / 3) % 2) * 220;  // finer than a map cell
    const auto blue = static_cast<uint32_t>(128 + 100 * std::sin(x / 9.0) * std::cos(y / 13.0));
    return red << 16 | green << 8 | blue;
  };
  struct Case {
    int width, height;
  } cases[] = {{1920, 1080}, {2101, 1101}, {600, 2200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    doc_ = EmptyDocument();
    std::vector<uint8_t> bmp = PatternBmp(c.width, c.height, detailed);
    // The reference is decoded before the bytes are moved into the document further down.
    const auto picture = DecodeImage(bmp, nullptr);
    ASSERT_TRUE(picture);
    const DecodedImage whole = ResampleImage(*picture, 256, 256);
    // The 1 × 1 picture is a placeholder; the next line points the layer at the detailed one.
    auto layer = Layer(0, 1, 1);
    layer->Picture().Store(AddPicture(std::move(bmp)));
    layer->ColourMode().Set(1);
    Start(layer);
    const std::vector<float>& map = layer->LuminanceMap();
    ASSERT_EQ(map.size(), 256u * 256u);
    float worst = 0, total = 0;
    for (size_t i = 0; i < map.size(); ++i) {
      const uint8_t* texel = &whole.pixels[i * 4];
      // Pixels are stored blue first, so texel[2] is red and takes the weight 0.299.
      const float expected = 0.299f * (texel[2] / 255.0f) + 0.587f * (texel[1] / 255.0f) + 0.114f * (texel[0] / 255.0f);
      worst = std::max(worst, std::abs(map[i] - expected));
      total += std::abs(map[i] - expected);
    }
    // One cell may be off by about 5 steps of 255, but the average by no more than about one, so a
    // small error spread over the whole map fails as well.
    EXPECT_LT(worst, 0.02f);
    EXPECT_LT(total / static_cast<float>(map.size()), 0.004f);
  }
}

TEST_F(MatrixCodeDrawTest, ColourModesShowThePictureOrBlackUnderTheGlyphs) {
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    doc_ = EmptyDocument();
    auto layer = Layer(0x4060A0, 64, 48);
    layer->ColourMode().Set(mode);
    Start(layer);
    const auto pixels = Frame(0.1);
    const D3DCOLOR empty = At(pixels, 60, 44) & 0xFFFFFF;
    EXPECT_EQ(empty, mode == 0 ? 0x4060A0u : 0u);
  }
}

// Lowest row of column `c` (8-pixel cells) lit in green, or -1.
int LowestLitRow(const std::vector<D3DCOLOR>& pixels, int c) {
  int lowest = -1;
  for (int r = 0; r < 6; ++r) {
    const D3DCOLOR p = pixels[static_cast<size_t>(8 * r + 4) * PlaybackTest::kWidth + static_cast<size_t>(8 * c + 4)];
    if (((p >> 8) & 0xFF) > 0x80 && ((p >> 16) & 0xFF) < 0x40) lowest = r;
  }
  return lowest;
}

TEST_F(MatrixCodeDrawTest, ADropFallsDownItsColumnFrameByFrame) {
  auto layer = Layer(0, 64, 48);
  layer->CellSize().Set(8);  // 9 × 7 cells of 8 pixels on a 64 × 48 screen
  Start(layer);
  // The rain is reached after Start, once the player has set up the layer. With 100 cells left the
  // drop is much longer than the seven rows.
  layer->Rain()->Column(3) = {100, 0, 0};
  std::vector<int> lowest;
  for (int frame = 0; frame < 12; ++frame) lowest.push_back(LowestLitRow(Frame(0.1 * frame), 3));
  // Equal neighbours pass, so a drop may rest for a frame or stay at the bottom of the screen; the
  // last check demands real movement.
  EXPECT_TRUE(std::is_sorted(lowest.begin(), lowest.end())) << "the drop never climbs";
  EXPECT_GE(lowest.front(), 0);
  EXPECT_GT(lowest.back(), lowest.front()) << "the drop moved down";
}

// A sprite stream drawn after the glyphs must leave them the stage states
// they draw with: from the second frame on the glyphs keep their half
// transparency and the unused quads of the batch stay invisible, exactly as
// on a slide without sprites, everywhere away from the sprite.
TEST_F(MatrixCodeDrawTest, ASpriteStreamOnTheSlideChangesNoGlyphFromTheSecondFrameOn) {
  std::vector<std::vector<D3DCOLOR>> frames[2];
  for (bool withSprite : {false, true}) {
    doc_ = EmptyDocument();
    auto layer = Layer(0x4060A0, 64, 48);
    layer->CellSize().Set(8);
    layer->Density().Set(100);
    layer->Transparency().Set(50);  // glyphs half transparent, fading ones a quarter
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->Show().Set(1000);
    slide->Layer() = layer;
    if (withSprite) {
      auto sprites = std::make_unique<testing_sprites::PlacedSprites>();
      sprites->x = 58, sprites->y = 42;
      sprites->Size().Set(8);  // covers 54…62 × 38…46
      sprites->Picture().Store(AddPicture(MakeBmp(8, 8, 0xFF00FF), u"sprite.bmp"));
      slide->Descriptions().push_back(std::move(sprites));
    }
    doc_.root->Slides().push_back(slide);
    Play(std::move(doc_), Stretch);
    std::srand(7);  // the same rain on both slides
    for (int frame = 0; frame < 10; ++frame) frames[withSprite].push_back(Frame(0.1 * frame));
  }
  int glyphs = 0;
  for (size_t frame = 0; frame < frames[0].size(); ++frame) {
    SCOPED_TRACE(frame);
    int differing = 0;
    for (UINT y = 0; y < kHeight; ++y) {
      for (UINT x = 0; x < kWidth; ++x) {
        if (x >= 50 && y >= 34) continue;  // the sprite and a margin around it
        const D3DCOLOR alone = At(frames[0][frame], x, y) & 0xFFFFFF;
        glyphs += alone != 0x4060A0;
        differing += !testing_layers::IsRgb(At(frames[1][frame], x, y), alone, 2);
      }
    }
    EXPECT_EQ(differing, 0);
  }
  EXPECT_GT(glyphs, 100) << "the rain shows";
}

TEST_F(MatrixCodeDrawTest, KeepsDrawingAfterTheDeviceIsLostAndReset) {
  auto layer = Layer(0, 64, 48);
  layer->CellSize().Set(8);
  Start(layer);
  layer->Rain()->Column(2) = {100, 0, 0};
  EXPECT_GE(LowestLitRow(Frame(0), 2), 0);
  CurrentDevice()->MarkLost();
  Frame(0.1);  // loses and resets the device
  EXPECT_EQ(CurrentDevice()->TestCooperativeLevel(), S_OK);
  // A new drop is set, so the check does not depend on what the rain kept through the reset.
  layer->Rain()->Column(2) = {100, 0, 0};
  EXPECT_GE(LowestLitRow(Frame(0.2), 2), 0);
}

}  // namespace
}  // namespace gd
