/*
 * Works out which part of one rendered frame goes to which rectangle of the window. LayoutScreens
 * clips the monitors to the window, drops empty and repeated ones, takes the frame size from the
 * largest and has CopyInto place the frame on each by the picture position. CopiesOnto then picks
 * from a finished layout the copies for one monitor. No state is kept between calls.
 */
#include "runtime/ScreenLayout.h"

#include <algorithm>
#include <cstdint>

namespace gd {
namespace {

int64_t Area(const RECT& r) {
  // The width is widened first, so the product is formed in 64 bits.
  return int64_t{r.right - r.left} * (r.bottom - r.top);
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// length × numerator ÷ denominator, rounded.
LONG Scaled(LONG length, int64_t numerator, int64_t denominator) {
  // Adding half the denominator before dividing rounds to the nearest pixel, for lengths that are
  // not negative.
  return static_cast<LONG>((int64_t{length} * numerator + denominator / 2) / denominator);
}

PresentCopy CopyInto(const RECT& monitor, UINT width, UINT height, PicturePosition mode) {
  const LONG w = monitor.right - monitor.left, h = monitor.bottom - monitor.top;
  const auto sw = static_cast<LONG>(width), sh = static_cast<LONG>(height);
  PresentCopy copy{RECT{0, 0, sw, sh}, monitor};
  // Cross-multiplying compares the two shapes exactly, without a division: 1920x1080 on a
  // 1280x1024 monitor gives 583680, so the frame is wider.
  const int64_t sourceWider =
      int64_t{sw} * h - int64_t{w} * sh;  // > 0: the frame is wider than the monitor
  if (sourceWider == 0 || mode == Stretch || mode == StretchNoCamera) return copy;
  if (mode == Fill) {
    // The frame cropped to the monitor's shape.
    if (sourceWider > 0) {
      // For 1920x1080 on 1280x1024, part is 1350 and the source runs from 285 to 1635.
      const LONG part = Scaled(sh, w, h);  // source width = sh * w / h
      copy.source.left = (sw - part) / 2, copy.source.right = copy.source.left + part;
    } else {
      const LONG part = Scaled(sw, h, w);  // source height = sw * h / w
      copy.source.top = (sh - part) / 2, copy.source.bottom = copy.source.top + part;
    }
  } else {
    // The whole frame, with bars on the monitor.
    if (sourceWider > 0) {
      // For the same sizes, part is 720, which leaves bars of 152 above and below.
      const LONG part = Scaled(w, sh, sw);  // destination height = w * sh / sw
      copy.destination.top = monitor.top + (h - part) / 2,
      copy.destination.bottom = copy.destination.top + part;
    } else {
      const LONG part = Scaled(h, sw, sh);  // destination width = h * sw / sh
      copy.destination.left = monitor.left + (w - part) / 2,
      copy.destination.right = copy.destination.left + part;
    }
  }
  return copy;
}

}  // namespace

ScreenLayout LayoutScreens(const std::vector<RECT>& monitors, int windowWidth, int windowHeight,
                           bool span, PicturePosition mode) {
  const RECT window{0, 0, windowWidth, windowHeight};
  std::vector<RECT> shown;
  for (const RECT& monitor : monitors) {
    const RECT clipped{std::max(monitor.left, window.left), std::max(monitor.top, window.top),
                       std::min(monitor.right, window.right),
                       std::min(monitor.bottom, window.bottom)};
    // A monitor wholly outside the window comes out of the clipping with its edges met or crossed.
    if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) continue;
    if (std::none_of(shown.begin(), shown.end(), [&](const RECT& r) { return Same(r, clipped); })) {
      shown.push_back(clipped);
    }
  }
  if (span || shown.empty() || (shown.size() == 1 && Same(shown.front(), window))) return {};

  // Of monitors with equal areas the first listed sets the frame size.
  const RECT& largest = *std::max_element(
      shown.begin(), shown.end(), [](const RECT& a, const RECT& b) { return Area(a) < Area(b); });
  ScreenLayout layout;
  layout.width = static_cast<UINT>(largest.right - largest.left);
  layout.height = static_cast<UINT>(largest.bottom - largest.top);
  int64_t covered = 0;
  for (const RECT& monitor : shown) {
    layout.copies.push_back(CopyInto(monitor, layout.width, layout.height, mode));
    // The destination is measured, not the monitor, so the bars of a fitted copy count as
    // uncovered.
    covered += Area(layout.copies.back().destination);
  }
  layout.clear = covered < Area(window);
  return layout;
}

std::vector<PresentCopy> CopiesOnto(const ScreenLayout& layout, const RECT& monitor) {
  std::vector<PresentCopy> onto;
  for (const PresentCopy& copy : layout.copies) {
    const LONG x = (copy.destination.left + copy.destination.right) / 2;
    const LONG y = (copy.destination.top + copy.destination.bottom) / 2;
    // The right and bottom edges are exclusive, so a centre on the border of two adjoining
    // monitors goes to one of them.
    if (x >= monitor.left && x < monitor.right && y >= monitor.top && y < monitor.bottom) onto.push_back(copy);
  }
  return onto;
}

}  // namespace gd
