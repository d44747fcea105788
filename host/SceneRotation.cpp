#include "host/SceneRotation.h"

#include <algorithm>

namespace gd {

std::vector<size_t> RotationCandidates(size_t count, size_t current, RotationOrder order, std::mt19937& random) {
  std::vector<size_t> candidates;
  if (current >= count) return candidates;
  for (size_t step = 1; step < count; ++step) candidates.push_back((current + step) % count);
  if (order == RotationOrder::Shuffle) std::shuffle(candidates.begin(), candidates.end(), random);
  return candidates;
}

}  // namespace gd
