#pragma once
// The scene rotation: every "Rotation minutes" of playing the player fades
// over to another scene of the library, in the library's order or at random.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "runtime/SceneDocument.h"

namespace gd {

class Settings;

// The "Rotation order" setting's values.
enum class RotationOrder { InTurn = 0, Shuffle = 1 };
// The longest period, a week: the timer counts in milliseconds of an int.
inline constexpr int32_t kMaxRotationMinutes = 7 * 24 * 60;

// The scenes to try next, by their index in a library of `count` scenes of
// which `current` plays, the first that plays best: in turn, the ones after
// `current`, wrapping; shuffled, the others in a random order. Never
// `current`; empty when the library holds no other scene or `current` is
// not below `count`.
std::vector<size_t> RotationCandidates(size_t count, size_t current, RotationOrder order, std::mt19937& random);

struct RotatedScene {
  std::filesystem::path file;  // what "Scene" is to name; empty: the carried scene
  SceneDocument document;
};
// The rotation period has passed: reads the scene that follows the one
// the "Scene" setting names (read again; a scene outside the library, or
// none, counts as the carried scene) in the library kept in `scenes`, one
// document at a time, and makes "Scene" name it, so that a restart plays on
// from there. Those that cannot be played are said on `err` and passed by.
// None when no other scene plays or the setting cannot be written (said).
std::optional<RotatedScene> TakeNextScene(Settings& settings, const std::filesystem::path& scenes, std::mt19937& random,
                                          std::ostream& err);

}  // namespace gd
