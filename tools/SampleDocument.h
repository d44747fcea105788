#pragma once
// A small scene document built in code through the classes' own write
// routines: two slides, one sound track, and a resource manager with a
// picture, an animated picture, a library effect and a GUID picture. The
// build writes it as sample.kvr; tests and the fuzzer's seed corpus use it.

#include <cstdint>
#include <vector>

#include "runtime/SceneDocument.h"

namespace gd {

SceneDocument MakeSampleDocument();

// Small real files to embed: an uncompressed 24-bit BMP filled with one
// colour, and a mono 16-bit PCM WAV of a quiet sine tone.
std::vector<uint8_t> MakeBmp(int width, int height, uint32_t rgb);
std::vector<uint8_t> MakeWav(int sampleRate, int samples, double frequency);

}  // namespace gd
