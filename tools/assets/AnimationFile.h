#pragma once
// An animated picture as the resource library carries it: the archive
// encoding the player's resource manager reads for a library animation —
// a count and that many frame times in seconds, then a count and that many
// file records, each frame a PNG file embedded under its own name.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assets/Assets.h"

namespace gd::assets {

// The encoded animation; frame i is named "<name>-<i>.png".
std::vector<uint8_t> EncodeAnimation(const Animation& animation, const std::string& name);

// All frames side by side in one picture, to look at.
Image FrameStrip(const Animation& animation);

}  // namespace gd::assets
