#include "effects/Noise.h"

#include <cmath>

namespace gd {

double Lattice(int32_t n) {
  // 32-bit wrapping arithmetic, done on unsigned values.
  auto u = static_cast<uint32_t>(n);
  u ^= u << 13;
  const uint32_t v = (u * (u * u * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
  return 1.0 - v / 1073741824.0;
}

double SmoothNoise(double x) {
  if (!std::isfinite(x)) return 0;
  const double whole = std::trunc(x);
  const double f = x - whole;
  // The lattice point as a wrapping 32-bit integer, so an effect clock that
  // has run for years still lands on a lattice point rather than overflowing.
  const auto i = static_cast<uint32_t>(static_cast<int64_t>(std::fmod(whole, 4294967296.0)));
  const double w = (1 - std::cos(f * 3.1415927)) * 0.5;
  return Lattice(static_cast<int32_t>(i)) * (1 - w) + Lattice(static_cast<int32_t>(i + 1u)) * w;
}

double FractalNoise(int octaves, double x, double period, double persistence) {
  double sum = 0, weight = 1, frequency = 1;
  for (int k = 0; k < octaves; ++k) {
    sum += weight * SmoothNoise(x * frequency / period);
    weight *= persistence;
    frequency *= 2;
  }
  return sum;
}

}  // namespace gd
