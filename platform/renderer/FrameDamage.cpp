/*
 * Reduces what changed between two frames to a short list of rectangles. SignatureHash condenses a
 * draw's inputs to 64 bits; UnmatchedBounds compares two lists of such records and collects the
 * rectangles of the leftovers. ChangesSince adds the lists of earlier frames for an older back
 * buffer, and MergedRects clips a list and joins it into few rectangles. The functions share no
 * state. Right and bottom edges are exclusive throughout, so rectangles that merely touch do not
 * overlap.
 */
#include "platform/renderer/FrameDamage.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace gd {

SignatureHash& SignatureHash::Bytes(const void* data, size_t size) {
  // Eight bytes at a time, each word mixed in with a multiply and rotate.
  const auto* p = static_cast<const uint8_t*>(data);
  // Each step is reversible (odd multipliers, a rotate, an add), so from one state two different
  // words never lead to the same next state.
  auto mix = [this](uint64_t word) {
    state_ ^= word * 0xBF58476D1CE4E5B9ull;
    state_ = ((state_ << 27) | (state_ >> 37)) * 0x94D049BB133111EBull + 0x632BE59BD9B4E019ull;
  };
  for (; size >= 8; p += 8, size -= 8) {
    uint64_t word;
    // Copied because `data` may have any alignment.
    std::memcpy(&word, p, 8);
    mix(word);
  }
  if (size > 0) {
    uint64_t word = size;  // the tail's length keeps "ab" apart from "ab\0"
    // At most seven bytes are left here, so behind the length in byte 0 (little-endian) they fit
    // exactly.
    std::memcpy(reinterpret_cast<uint8_t*>(&word) + 1, p, size);
    mix(word);
  }
  return *this;
}

uint64_t SignatureHash::Result() const {
  // Scrambles a copy, so more bytes can still be added afterwards.
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

RECT Intersection(const RECT& a, const RECT& b) {
  // Rectangles that lie apart give an inverted one: spans 0..10 and 20..30 give 20..10, which
  // IsEmptyRect catches.
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

RECT BoundingBox(const RECT& a, const RECT& b) {
  // An empty rectangle still has coordinates, which would stretch the box towards them.
  if (IsEmptyRect(a)) return b;
  if (IsEmptyRect(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT SnappedToGrid(const RECT& rect, LONG cell) {
  if (IsEmptyRect(rect) || cell <= 1) return rect;
  // In 64 bits, rounded towards minus infinity (left of the grid's corner
  // too), and kept within what a LONG holds.
  const int64_t c = cell;
  // Division truncates towards zero, so negatives are shifted first: with c = 16, -1 becomes -16 /
  // 16 * 16 = -16, not 0.
  auto down = [c](int64_t v) { return (v >= 0 ? v : v - (c - 1)) / c * c; };
  auto fit = [](int64_t v) {
    return static_cast<LONG>(
        std::clamp<int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
  };
  // Adding c - 1 first rounds the far edges up: for cells of 16, 17 becomes 32 and 16 stays 16.
  return RECT{fit(down(rect.left)), fit(down(rect.top)), fit(down(int64_t{rect.right} + c - 1)),
              fit(down(int64_t{rect.bottom} + c - 1))};
}

std::vector<RECT> UnmatchedBounds(std::span<const DrawRecord> before, std::span<const DrawRecord> after,
                                  const RECT& whole, size_t maxCells) {
  // The common start and end match at once; only the middles need the table.
  size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  size_t tail = 0;
  // Leaving out the head keeps a record from matching twice: [A] against [A, A] has head 1 and
  // tail 0, where a tail of 1 would wrap the sizes below.
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  const auto a = before.subspan(head, before.size() - head - tail);
  const auto b = after.subspan(head, after.size() - head - tail);
  std::vector<RECT> out;
  if (a.empty() || b.empty()) {
    for (const DrawRecord& d : a) out.push_back(d.bounds);
    for (const DrawRecord& d : b) out.push_back(d.bounds);
    return out;
  }
  const size_t n = a.size(), m = b.size();
  // Dividing avoids overflow in n * m; m is not 0 after the return above.
  if (n > maxCells / m) return {whole};
  // Longest common subsequence, lengths from the ends: cell (i, j) is the
  // longest matching of a[i..] with b[j..].
  std::vector<uint32_t> length((n + 1) * (m + 1), 0);
  auto at = [&](size_t i, size_t j) -> uint32_t& { return length[i * (m + 1) + j]; };
  // Backwards, as each cell needs the ones below and to the right; the extra last row and column
  // stay 0.
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m; j-- > 0;) {
      at(i, j) = a[i] == b[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  size_t i = 0, j = 0;
  while (i < n && j < m) {
    if (a[i] == b[j]) {
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      out.push_back(a[i++].bounds);
    } else {
      out.push_back(b[j++].bounds);
    }
  }
  for (; i < n; ++i) out.push_back(a[i].bounds);
  for (; j < m; ++j) out.push_back(b[j].bounds);
  return out;
}

std::vector<RECT> MergedRects(std::vector<RECT> rects, const RECT& clip, size_t maxCount) {
  std::vector<RECT> out;
  for (const RECT& r : rects) {
    const RECT c = Intersection(r, clip);
    if (!IsEmptyRect(c)) out.push_back(c);
  }
  auto overlap = [](const RECT& a, const RECT& b) { return !IsEmptyRect(Intersection(a, b)); };
  // Joining two may make their box overlap a third: repeat until none do.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < out.size(); ++i) {
      for (size_t j = i + 1; j < out.size();) {
        if (overlap(out[i], out[j])) {
          out[i] = BoundingBox(out[i], out[j]);
          out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
        } else {
          ++j;
        }
      }
    }
    // Only a pass without joins goes on to the count limit, so the rectangles measured there do
    // not overlap.
    if (joined) continue;
    if (out.size() > std::max<size_t>(maxCount, 1)) {
      size_t bestI = 0, bestJ = 1;
      int64_t bestGrowth = std::numeric_limits<int64_t>::max();
      for (size_t i = 0; i < out.size(); ++i) {
        for (size_t j = i + 1; j < out.size(); ++j) {
          // Two 10 × 10 squares side by side, 5 apart, grow by 250 - 100 - 100 = 50.
          const int64_t growth = RectArea(BoundingBox(out[i], out[j])) - RectArea(out[i]) - RectArea(out[j]);
          if (growth < bestGrowth) bestGrowth = growth, bestI = i, bestJ = j;
        }
      }
      out[bestI] = BoundingBox(out[bestI], out[bestJ]);
      // bestJ is always above bestI, so erasing it does not move the joined box.
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(bestJ));
      joined = true;
    }
  }
  return out;
}

int64_t TotalArea(std::span<const RECT> rects) {
  int64_t total = 0;
  for (const RECT& r : rects) total += RectArea(r);
  return total;
}

std::vector<RECT> ChangesSince(std::span<const RECT> changes, std::span<const std::vector<RECT>> before, int age) {
  // Empty `changes` also mean the whole frame, so adding older lists to them would wrongly narrow
  // the damage.
  if (age < 1 || changes.empty() || static_cast<size_t>(age - 1) > before.size()) return {};
  std::vector<RECT> out(changes.begin(), changes.end());
  // Age 1 adds nothing; age 3 adds before[0] and before[1].
  for (const std::vector<RECT>& frame : before.first(static_cast<size_t>(age - 1))) {
    if (frame.empty()) return {};
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

}  // namespace gd
