#include "host/SceneRotation.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "document/DocumentError.h"
#include "host/DocumentSource.h"
#include "host/SceneLibrary.h"
#include "host/Settings.h"

namespace gd {
namespace {

// The index in `library` (LibraryFiles) of `scene`, a setting's path: the
// carried scene's, 0, for an empty one or one outside the library.
size_t LibraryIndexOf(const std::vector<std::filesystem::path>& library, const std::filesystem::path& scene) {
  std::error_code ec;
  for (size_t i = 1; i < library.size() && !scene.empty(); ++i) {
    if (std::filesystem::equivalent(library[i], scene, ec)) return i;
  }
  return 0;
}

// The document of a library scene; none, said on `err`, when it cannot be played.
std::optional<SceneDocument> LoadLibraryScene(const std::filesystem::path& file, std::ostream& err) {
  try {
    return file.empty() ? LoadPlayerDocument(std::nullopt) : LoadPlayerDocument(std::optional(file));
  } catch (const DocumentFormatError& e) {
    err << "glimmerdeck: the library scene " << file.string() << " cannot be played (" << e.what()
        << "); the rotation passes it by.\n"
        << std::flush;
    return std::nullopt;
  }
}

RotationOrder OrderSetting(Settings& settings) {
  return settings.Get(kRotationOrder) == 1 ? RotationOrder::Shuffle : RotationOrder::InTurn;
}

// Gives each monitor, in turn, one of its candidates not given to a monitor
// before it, trying the others where a later monitor would be left with
// none; false when there is no such choice within `budget` tries.
bool ChooseDistinct(const std::vector<std::vector<size_t>>& candidates, size_t monitor, std::vector<bool>& taken,
                    std::vector<size_t>& next, int& budget) {
  if (monitor == candidates.size()) return true;
  if (candidates[monitor].empty()) return ChooseDistinct(candidates, monitor + 1, taken, next, budget);
  for (const size_t scene : candidates[monitor]) {
    if (taken[scene] || --budget < 0) continue;
    taken[scene] = true;
    next[monitor] = scene;
    if (ChooseDistinct(candidates, monitor + 1, taken, next, budget)) return true;
    taken[scene] = false;
  }
  return false;
}

}  // namespace

std::vector<size_t> RotationCandidates(size_t count, size_t current, RotationOrder order, std::mt19937& random) {
  std::vector<size_t> candidates;
  if (current >= count) return candidates;
  for (size_t step = 1; step < count; ++step) candidates.push_back((current + step) % count);
  if (order == RotationOrder::Shuffle) std::shuffle(candidates.begin(), candidates.end(), random);
  return candidates;
}

std::vector<size_t> NextScenesPerMonitor(size_t count, std::span<const size_t> current, RotationOrder order,
                                         std::mt19937& random, const std::set<size_t>& passedBy) {
  std::vector<size_t> next(current.begin(), current.end());
  std::vector<std::vector<size_t>> candidates;
  std::vector<bool> taken(count, false);
  for (const size_t scene : current) {
    std::vector<size_t> own = RotationCandidates(count, scene, order, random);
    std::erase_if(own, [&](size_t candidate) { return passedBy.contains(candidate); });
    // A monitor whose scene cannot change keeps it, and no other takes it.
    if (own.empty() && scene < count) taken[scene] = true;
    candidates.push_back(std::move(own));
  }
  // Each changing monitor's choice is one search step at least: a budget
  // of many times that ends a search of a layout with no distinct choice.
  int budget = 10'000;
  std::vector<bool> distinct = taken;
  if (ChooseDistinct(candidates, 0, distinct, next, budget)) return next;
  for (size_t monitor = 0; monitor < candidates.size(); ++monitor) {
    const auto& own = candidates[monitor];
    if (own.empty()) continue;
    const auto free = std::find_if(own.begin(), own.end(), [&](size_t scene) { return !taken[scene]; });
    next[monitor] = free != own.end() ? *free : own.front();
    taken[next[monitor]] = true;
  }
  return next;
}

std::optional<RotatedScene> TakeNextScene(Settings& settings, const std::filesystem::path& scenes, std::mt19937& random,
                                          std::ostream& err) {
  settings.Forget(kScene);
  const std::vector<std::filesystem::path> library = LibraryFiles(scenes);
  const size_t current = LibraryIndexOf(library, settings.Get(kScene));
  for (const size_t candidate : RotationCandidates(library.size(), current, OrderSetting(settings), random)) {
    const std::filesystem::path& file = library[candidate];
    std::optional<SceneDocument> document = LoadLibraryScene(file, err);
    if (!document) continue;
    // For all monitors, every monitor changes together, those with a scene
    // of their own too; per monitor, their own scenes are theirs to keep.
    const bool perMonitor = settings.Get(kRotationPerMonitor) == 1;
    if (!(perMonitor ? settings.Set(kScene, file.string()) : SetSceneForAll(settings, file.string()))) {
      err << "glimmerdeck: cannot write the settings file " << settings.File().string() << "; the scene shown stays.\n"
          << std::flush;
      return std::nullopt;
    }
    return RotatedScene{file, std::move(*document)};
  }
  return std::nullopt;
}

std::optional<RotatedMonitors> TakeNextMonitorScenes(Settings& settings, const std::filesystem::path& scenes,
                                                     std::span<const MonitorId> monitors, std::mt19937& random,
                                                     std::ostream& err) {
  settings.Forget(kScene);
  const std::string defaultScene = settings.Get(kScene);
  TextTable table = settings.Get(kMonitorScenes);
  const std::vector<std::filesystem::path> library = LibraryFiles(scenes);
  std::vector<size_t> current;
  for (const MonitorId& monitor : monitors) {
    current.push_back(LibraryIndexOf(library, SceneOfMonitor(table, defaultScene, monitor)));
  }
  // Choose, read what was chosen, and choose again without a scene that
  // cannot be played, until every scene chosen is read.
  std::set<size_t> passedBy;
  std::map<size_t, SceneDocument> loaded;
  std::vector<size_t> next;
  for (bool read = false; !read;) {
    next = NextScenesPerMonitor(library.size(), current, OrderSetting(settings), random, passedBy);
    read = true;
    for (size_t monitor = 0; monitor < next.size() && read; ++monitor) {
      const size_t scene = next[monitor];
      if (scene == current[monitor] || loaded.contains(scene)) continue;
      if (std::optional<SceneDocument> document = LoadLibraryScene(library[scene], err)) {
        loaded.emplace(scene, std::move(*document));
      } else {
        passedBy.insert(scene);
        read = false;
      }
    }
  }
  if (next == current) return std::nullopt;

  RotatedMonitors rotated;
  std::vector<size_t> given;  // the library index of each of rotated.scenes
  for (size_t monitor = 0; monitor < monitors.size(); ++monitor) {
    const size_t scene = next[monitor];
    if (scene == current[monitor]) {
      rotated.sceneOfMonitor.push_back(kKeepsItsScene);
      continue;
    }
    table[EntryNameOf(table, monitors[monitor])] = library[scene].string();
    const auto found = std::find(given.begin(), given.end(), scene);
    rotated.sceneOfMonitor.push_back(static_cast<size_t>(found - given.begin()));
    if (found != given.end()) continue;
    given.push_back(scene);
    rotated.scenes.push_back(RotatedScene{library[scene], std::move(loaded.at(scene))});
  }
  if (!settings.Set(kMonitorScenes, table)) {
    err << "glimmerdeck: cannot write the settings file " << settings.File().string() << "; the scenes shown stay.\n"
        << std::flush;
    return std::nullopt;
  }
  return rotated;
}

}  // namespace gd
