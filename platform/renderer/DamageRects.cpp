#include "platform/renderer/DamageRects.h"

#include <algorithm>

namespace gd {
namespace {

using Rect = GlContext::Rect;

long long Area(const Rect& rect) {
  return static_cast<long long>(rect.width) * rect.height;
}

Rect BoundingBox(const Rect& a, const Rect& b) {
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

}  // namespace

std::vector<Rect> ClipDamage(std::span<const Rect> damage, int width, int height) {
  std::vector<Rect> clipped;
  for (const Rect& rect : damage) {
    // In 64 bits: a rectangle's far edge may lie beyond what an int holds.
    const long long left = std::max<long long>(rect.x, 0), top = std::max<long long>(rect.y, 0);
    const long long right = std::min<long long>(static_cast<long long>(rect.x) + rect.width, width);
    const long long bottom = std::min<long long>(static_cast<long long>(rect.y) + rect.height, height);
    if (right <= left || bottom <= top) continue;
    clipped.push_back({static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                       static_cast<int>(bottom - top)});
  }
  return clipped;
}

void JoinDamage(std::vector<Rect>& rects, long long pixelsPerCopy) {
  // Each join makes one rectangle of two, and a grown box may now be worth
  // joining with one passed over before: passes until none joins.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < rects.size(); ++i) {
      for (size_t j = i + 1; j < rects.size();) {
        const Rect box = BoundingBox(rects[i], rects[j]);
        if (Area(box) <= Area(rects[i]) + Area(rects[j]) + pixelsPerCopy) {
          rects[i] = box;
          rects.erase(rects.begin() + static_cast<long>(j));
          joined = true;
          j = i + 1;
        } else {
          ++j;
        }
      }
    }
  }
}

Rect FlipToGl(const Rect& rect, int height) {
  return {rect.x, height - rect.y - rect.height, rect.width, rect.height};
}

}  // namespace gd
