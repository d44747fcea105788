#pragma once
// One-dimensional value noise: the flicker of the light effect and the
// jitter of the move effect.

#include <cstdint>

namespace gd {

// A pseudo-random value in (−1, 1] for each integer.
double Lattice(int32_t n);
// Lattice values at the integers around x, blended along a cosine.
double SmoothNoise(double x);
// The sum over k < octaves of persistence^k × SmoothNoise(x × 2^k ÷ period).
double FractalNoise(int octaves, double x, double period, double persistence);

}  // namespace gd
