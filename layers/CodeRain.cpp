/*
 * Simulates falling glyphs on a grid of packed cells, with one small state per column driving the
 * writes. StepColumns lets the drops write through PlaceGlyph, SpawnDrops restarts idle columns,
 * and NextGlyph reads lit cells out while ageing them. A scan starts with ResetScan and has to run
 * until NextGlyph answers false, since cells it does not reach keep their counters for that frame.
 */
#include "layers/CodeRain.h"

#include <algorithm>

#include "runtime/RenderContext.h"

namespace gd {
namespace {

// rand() mod n, with nothing to choose from answering 0.
int RandBelow(int n) { return n > 0 ? Rand() % n : 0; }

}  // namespace

// The first step whose limit lies above the density wins: 20 is not below 20 but is below 25,
// giving 25. From 90 on the divisor is 1, a drop in every idle column.
int DensityDivisor(uint32_t density) {
  struct Step {
    uint32_t below;
    int divisor;
  };
  static constexpr Step kSteps[] = {{10, 85}, {15, 60}, {20, 45}, {25, 25}, {30, 20}, {35, 15},
                                    {45, 10}, {50, 8},  {55, 7},  {65, 5},  {80, 3},  {90, 2}};
  for (const Step& step : kSteps) {
    if (density < step.below) return step.divisor;
  }
  return 1;
}

// Mode 0 always scrolls, mode 1 always starts at a random row, and other modes toss a coin per
// drop. Cell size and glyph count are raised to at least 1 because both are divided by.
CodeRain::CodeRain(const RainSettings& settings, int32_t width, int32_t height)
    : settings_(settings), randomRow_(settings.dropMode != 0), randomChoice_(settings.dropMode != 1) {
  const auto cell = static_cast<int32_t>(std::max<uint32_t>(settings_.cell, 1));
  settings_.cell = static_cast<uint32_t>(cell);
  settings_.glyphCount = std::max<uint32_t>(settings_.glyphCount, 1);
  // The extra cell covers a partial one at the edge: 1920 pixels at 16 give 121 columns.
  columns_ = std::max(width, 0) / cell + 1;
  rows_ = std::max(height, 0) / cell + 1;
  grid_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0);
  states_.assign(static_cast<size_t>(columns_), ColumnState{});
  PickGlitches();
}

void CodeRain::PickGlitches() {
  for (uint32_t& cell : grid_) cell &= ~kGlitch;
  // One fewer than asked: a count of 0 or 1 marks no cell.
  for (uint32_t i = 1; i < settings_.glitches; ++i) {
    // Draws may hit the same cell twice, so fewer cells can end up marked.
    const int c = RandBelow(columns_);
    const int r = RandBelow(rows_);
    Cell(c, r) |= kGlitch;
  }
}

void CodeRain::PlaceGlyph(uint32_t g, int c, int r) {
  // Drops run on past the bottom; their writes end here.
  if (r >= rows_) return;
  uint32_t* target = nullptr;
  if (r < 0) {
    // The column scrolls down one row: the glyph at the tail of a run starts
    // fading, the rest move with their counters.
    for (int k = rows_ - 1; k >= 1; --k) {
      // Working upwards from the bottom reads the row above before it is overwritten. Glitch bits
      // stay where they are; glyph and counter move.
      uint32_t& cell = Cell(c, k);
      const uint32_t above = Cell(c, k - 1);
      if (Glyph(cell) != 0 && Glyph(above) == 0) {
        cell = WithCounter(cell, -1);
      } else {
        cell = WithCounter(WithGlyph(cell, Glyph(above)), Counter(above));
      }
      cell |= kDirty;
    }
    target = &Cell(c, 0);
  } else {
    target = &Cell(c, r);
  }
  uint32_t cell = WithGlyph(*target, g) | kDirty;
  // A glyph written at a fixed row is highlighted for one or two frames, one scrolled in at the
  // top is not.
  if (g != 0) cell = WithCounter(cell, r < 0 ? 0 : Rand() % 2 + 1);
  *target = cell;
}

void CodeRain::StepColumns(bool batchFull) {
  for (int c = 0; c < columns_; ++c) {
    ColumnState& s = Column(c);
    if (s.delay > 0) {
      --s.delay;
    } else {
      if (s.remaining <= 0) {
        // A finished drop goes on writing empty cells, which scrolls its run out or erases
        // downwards.
        PlaceGlyph(0, c, s.row);
      } else {
        const uint32_t g = batchFull ? 0 : static_cast<uint32_t>(Rand()) % settings_.glyphCount + 1;
        PlaceGlyph(g, c, s.row);
        --s.remaining;
      }
      if (s.row >= 0) ++s.row;
    }
    if (Rand() % 10 == 0) s.delay = Rand() % 5 + Rand() % 5;
  }
}

void CodeRain::SpawnDrops() {
  if (settings_.flicker != 0) {
    // With 41 columns k is 0 to 19, so at most 18 cells are tried.
    const int k = RandBelow((columns_ / 2) * 10) / 10;
    for (int i = 1; i < k; ++i) {
      const int c = RandBelow(columns_);
      const int r = RandBelow(rows_);
      uint32_t& cell = Cell(c, r);
      if (Glyph(cell) != 0 && Counter(cell) == 0) cell = WithCounter(cell, Rand() % 20) | kDirty;
    }
  }
  const int d = DensityDivisor(std::clamp<uint32_t>(settings_.density, 1, 100));
  for (int c = 0; c < columns_; ++c) {
    ColumnState& s = Column(c);
    // Erasing columns count as idle and can be restarted midway.
    if (s.remaining > 0 || Rand() % d != 0) continue;
    s.remaining = RandBelow(rows_) + 3;
    s.delay = Rand() % 5 + Rand() % 5;
    if (Rand() % 4 != 0) s.remaining = 0;  // three drops in four erase
    const bool atRandomRow = randomChoice_ && randomRow_ ? (Rand() & 1) != 0 : randomRow_;
    s.row = atRandomRow ? RandBelow(rows_ / 2) : -1;
  }
  if (Rand() % 500 == 0) PickGlitches();
}

bool CodeRain::NextGlyph(GlyphOut& out, float hx, float hy, float left, float top) {
  while (scanIndex_ < grid_.size()) {
    const size_t index = scanIndex_++;
    uint32_t& cell = grid_[index];
    const uint32_t g = Glyph(cell);
    const int counter = Counter(cell);
    const bool lit = g != 0;
    if (lit) {
      ++drawn_;
      out.column = static_cast<int>(index % static_cast<size_t>(columns_));
      out.row = static_cast<int>(index / static_cast<size_t>(columns_));
      out.x = static_cast<float>(out.column) * 2 * hx + (hx + left);
      out.y = static_cast<float>(out.row) * 2 * hy + (hy + top);
      out.z = 0;
      out.state = counter > 0 || (cell & kGlitch) != 0 ? 2 : counter == 0 ? 1 : 0;
      out.u0 = 0, out.u1 = 1;
      const auto count = static_cast<float>(settings_.glyphCount);
      out.vTop = static_cast<float>(g - 1) / count;
      out.vBottom = static_cast<float>(g) / count;
      out.colourMask = 0xFFFFFFFFu;
    }
    if ((cell & kDirty) != 0) {
      // Output was taken from the old counter, so a cell at -1 is still drawn fading once before
      // its glyph is cleared here. The bit stays set until a scan finds the counter at 0.
      cell &= ~kDirty;
      if (counter > 0) {
        cell = WithCounter(cell, counter - 1) | kDirty;
      } else if (counter < 0) {
        cell = WithCounter(cell, counter + 1) | kDirty;
        if (counter + 1 == 0) cell = WithGlyph(cell, 0);
      }
    }
    if ((cell & kGlitch) != 0 && Glyph(cell) != 0) {
      cell = WithGlyph(cell, static_cast<uint32_t>(Rand()) % settings_.glyphCount) | kDirty;
    }
    if (lit) return true;
  }
  out.colourMask = 0x00FFFFFFu;
  return false;
}

}  // namespace gd
