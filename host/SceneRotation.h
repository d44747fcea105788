#pragma once
// The scene rotation: every "Rotation minutes" of playing the player fades
// over to another scene of the library, in the library's order or at random,
// on every monitor at once or on each monitor on its own.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/MonitorScenes.h"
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

// Per monitor: the next scene of each monitor, by index as above, where
// monitor i shows `current[i]`: the first of its own candidates (in turn or
// shuffled, as RotationCandidates gives them) such that no two monitors get
// the same scene, wherever the library has scenes enough for that; where it
// has not, each monitor takes its first candidate not taken yet, else its
// first. A monitor whose scene cannot change (a library of one) keeps it.
// Scenes in `passedBy` (that cannot be played) are never taken.
std::vector<size_t> NextScenesPerMonitor(size_t count, std::span<const size_t> current, RotationOrder order,
                                         std::mt19937& random, const std::set<size_t>& passedBy = {});

struct RotatedScene {
  std::filesystem::path file;  // what "Scene" is to name; empty: the carried scene
  SceneDocument document;
};
// The rotation period has passed: reads the scene that follows the one
// the "Scene" setting names (read again; a scene outside the library, or
// none, counts as the carried scene) in the library kept in `scenes`, one
// document at a time, and makes "Scene" name it, so that a restart plays on
// from there; the entries of single monitors go, unless "Rotation per
// monitor" is on (a player that cannot tell its monitors apart). Those
// that cannot be played are said on `err` and passed by. None when no other
// scene plays or the setting cannot be written (said).
std::optional<RotatedScene> TakeNextScene(Settings& settings, const std::filesystem::path& scenes, std::mt19937& random,
                                          std::ostream& err);

// The rotation period has passed with "Rotation per monitor" on: reads the
// scene each of `monitors` shows now (the settings read again; as above a
// scene outside the library counts as the carried one), chooses each one's
// next with NextScenesPerMonitor, reads each scene chosen once (one that
// cannot be played is said on `err` and the choice is made again without
// it), and gives each monitor its entry in "Monitor scenes". The scenes
// loaded each once, and for each monitor the index of its scene there
// (kKeepsItsScene for one whose scene cannot change); none
// when no monitor's scene changes or the setting cannot be written (said).
inline constexpr size_t kKeepsItsScene = SIZE_MAX;
struct RotatedMonitors {
  std::vector<RotatedScene> scenes;
  std::vector<size_t> sceneOfMonitor;  // one per monitor, into `scenes`, or kKeepsItsScene
};
std::optional<RotatedMonitors> TakeNextMonitorScenes(Settings& settings, const std::filesystem::path& scenes,
                                                     std::span<const MonitorId> monitors, std::mt19937& random,
                                                     std::ostream& err);

}  // namespace gd
