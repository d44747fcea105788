#pragma once
// The sizes the icon view draws with: the icon, its cell, the margin from
// the edges and the label's font, for the chosen icon size and the display's
// scale. Everything is in device pixels, so text and pictures are drawn at
// the resolution they are shown at.

namespace gd {

// The icon size the user chooses on the Icons tab.
enum class IconSizeChoice { Small = 0, Medium = 1, Large = 2 };

struct IconMetrics {
  int iconSize = 48;
  int cellWidth = 96;
  int cellHeight = 100;
  int margin = 8;  // from a usable area's top left to its first cell
  int fontPixels = 13;

  // `scale` is the display's scale (1 for 96 dpi, 2 for a doubled display).
  static IconMetrics For(IconSizeChoice size, double scale);
};

// The display's scale: QT_SCALE_FACTOR or GDK_SCALE when set (the first one
// that is a number from 0.5 to 8), else Xft.dpi / 96 from the X resources
// (`xftDpi`, 0 when unset), else 1.
double DisplayScale(double xftDpi);

}  // namespace gd
