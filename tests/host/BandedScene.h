#pragma once
// Still scenes whose pictures tell apart which scene a monitor shows, and
// how near a screen comes to a headless render of one.

#include <filesystem>
#include <string>

#include "tests/support/XScreen.h"

namespace gd::test {

// A still scene of one picture in bands across and down (`turned` swaps
// the bands' colours), so that a monitor showing another scene's picture,
// or its own placed wrongly, differs from its headless render. Writes the
// picture and the scene's description `file`.json into `folder`; returns
// `folder`/`file`.kvr, for `compose` to make.
std::filesystem::path BandedScene(const std::filesystem::path& folder, const std::string& file, bool turned);

// The pixels of a PNG file (a frame `render` wrote); empty, with a test
// failure, when it does not read.
ScreenPixels PngPixels(const std::filesystem::path& png);

// The mean difference per channel between two pictures of one size (255
// when their sizes differ).
double MeanDifference(const ScreenPixels& a, const ScreenPixels& b);

}  // namespace gd::test
