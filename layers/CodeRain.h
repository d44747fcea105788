#pragma once
// CodeRain: the grid of glyph cells behind the falling-code layer. Drops run
// down the columns writing random glyphs (or, as erasers, empty cells), a
// newly written cell is highlighted for a frame or two, cells left behind a
// scrolling column fade out, glitch cells keep changing their glyph and, with
// flicker on, random cells light up briefly. The simulation steps once per
// drawn frame; the layer reads the lit cells back with NextGlyph.
//
// A cell packs: bits 0-7 the glyph (0 empty, else 1..glyph count), bits 8-15
// a signed counter (positive: highlight frames left, negative: fade frames
// left), bit 16 dirty (its counter or glyph still changes), bit 17 glitch.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gd {

// What the layer copies into a new rain when it rebuilds it.
struct RainSettings {
  uint32_t cell = 16;
  uint32_t density = 20;
  uint32_t glitches = 10;
  int32_t flicker = 0;
  int32_t dropMode = 0;
  uint32_t glyphCount = 1;
};

// One lit cell as NextGlyph hands it out.
struct GlyphOut {
  float x = 0, y = 0, z = 0;  // cell centre in back-buffer pixels
  int state = 0;              // 2 highlighted or glitch, 1 steady, 0 fading
  float u0 = 0, u1 = 1, vTop = 0, vBottom = 1;
  uint32_t colourMask = 0xFFFFFFFFu;
  int column = 0, row = 0;
};

// The one-in-d chance of a drop in an idle column, by density (1..100).
int DensityDivisor(uint32_t density);

class CodeRain {
 public:
  static constexpr uint32_t kGlyphMask = 0xFFu;
  static constexpr uint32_t kDirty = 1u << 16;
  static constexpr uint32_t kGlitch = 1u << 17;

  struct ColumnState {
    int32_t remaining = 0;  // glyphs still to write; ≤ 0: idle (or erasing)
    int32_t delay = 0;      // steps to wait before the next write
    int32_t row = 0;        // head row; -1 scrolls the whole column
  };

  // A fresh grid for a picture of width × height pixels: every cell empty,
  // every column idle, then the glitch cells picked.
  CodeRain(const RainSettings& settings, int32_t width, int32_t height);

  // --- The steps of one frame
  // Moves every column's drop on by one row; with `batchFull` the drops write
  // empty cells, since the batch could not show more glyphs.
  void StepColumns(bool batchFull);
  // Flicker, new drops in idle columns, and now and then new glitch cells.
  void SpawnDrops();
  // Starts a new scan of the grid for NextGlyph.
  void ResetScan() { scanIndex_ = 0, drawn_ = 0; }
  // The next lit cell from the scan position, advancing the counters of the
  // cells it passes; false at the end of the grid (`out` then invisible).
  // hx, hy are half a cell and left, top the fitted picture's corner, all in
  // back-buffer pixels.
  bool NextGlyph(GlyphOut& out, float hx, float hy, float left, float top);

  // --- Grid operations (also used by the steps above)
  void PickGlitches();
  // Writes glyph g into column c at row r; r < 0 scrolls the column down by
  // one row first and writes into row 0.
  void PlaceGlyph(uint32_t g, int c, int r);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  uint32_t GlyphCount() const { return settings_.glyphCount; }
  const RainSettings& Settings() const { return settings_; }
  uint32_t& Cell(int c, int r) { return grid_[static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c)]; }
  uint32_t Cell(int c, int r) const { return grid_[static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c)]; }
  ColumnState& Column(int c) { return states_[static_cast<size_t>(c)]; }
  int Drawn() const { return drawn_; }

  static uint32_t Glyph(uint32_t cell) { return cell & kGlyphMask; }
  static int Counter(uint32_t cell) { return static_cast<int8_t>((cell >> 8) & 0xFFu); }
  static uint32_t WithGlyph(uint32_t cell, uint32_t g) { return (cell & ~kGlyphMask) | (g & kGlyphMask); }
  static uint32_t WithCounter(uint32_t cell, int counter) {
    return (cell & ~0xFF00u) | ((static_cast<uint32_t>(counter) & 0xFFu) << 8);
  }

 private:
  RainSettings settings_;
  bool randomRow_ = false;     // drops may start at a random row
  bool randomChoice_ = false;  // and choose between that and scrolling
  int columns_ = 0, rows_ = 0;
  std::vector<uint32_t> grid_;
  std::vector<ColumnState> states_;
  size_t scanIndex_ = 0;
  int drawn_ = 0;
};

}  // namespace gd
