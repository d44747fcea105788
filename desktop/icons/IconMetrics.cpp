/*
 * Multiplies a base set of icon view sizes by the display's scale, and finds that scale in the
 * environment or the X resources. Both ways in accept nothing outside 0.5 to 8, so no size can
 * round down to zero.
 */
#include "desktop/icons/IconMetrics.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace gd {
namespace {

struct BaseSizes {
  int icon, cellWidth, cellHeight, fontPixels;
};
// At scale 1; medium is the view's long-standing size.
constexpr BaseSizes kSmall{32, 80, 80, 12};
constexpr BaseSizes kMedium{48, 96, 100, 13};
constexpr BaseSizes kLarge{64, 112, 120, 14};
constexpr int kMargin = 8;

int Scaled(int pixels, double scale) {
  return static_cast<int>(std::lround(pixels * scale));
}

// Gives 0 for a variable that is unset, empty, out of range or followed by other text, such as
// "2x", so that DisplayScale tries its next source.
double ScaleFrom(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value || !*value) return 0;
  char* end = nullptr;
  const double scale = std::strtod(value, &end);
  return end && *end == '\0' && scale >= 0.5 && scale <= 8 ? scale : 0;
}

}  // namespace

IconMetrics IconMetrics::For(IconSizeChoice size, double scale) {
  // Written as a negated range so that NaN, which fails both comparisons, also becomes 1.
  if (!(scale >= 0.5 && scale <= 8)) scale = 1;
  const BaseSizes base = size == IconSizeChoice::Small   ? kSmall
                         : size == IconSizeChoice::Large ? kLarge
                                                         : kMedium;
  return IconMetrics{Scaled(base.icon, scale), Scaled(base.cellWidth, scale),
                     Scaled(base.cellHeight, scale), Scaled(kMargin, scale),
                     Scaled(base.fontPixels, scale)};
}

double DisplayScale(double xftDpi) {
  for (const char* variable : {"QT_SCALE_FACTOR", "GDK_SCALE"}) {
    if (const double scale = ScaleFrom(variable); scale > 0) return scale;
  }
  if (xftDpi >= 48 && xftDpi <= 768) return xftDpi / 96.0;
  return 1;
}

}  // namespace gd
