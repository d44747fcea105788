/*
 * Decides which scene each monitor shows and edits the setting behind it. Lookups work on a plain
 * table and go through OwnSceneOf, falling back to the default scene. The editing functions read
 * the table from the settings, change their copy and store it whole.
 */
#include "host/MonitorScenes.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace gd {

const std::string* OwnSceneOf(const TextTable& table, const MonitorId& monitor) {
  for (const std::string* key : {&monitor.name, &monitor.description}) {
    // An empty name or description identifies no monitor, so it must not match an entry with an
    // empty key.
    if (key->empty()) continue;
    if (const auto entry = table.find(*key); entry != table.end()) return &entry->second;
  }
  return nullptr;
}

std::string EntryNameOf(const TextTable& table, const MonitorId& monitor) {
  // The name wins when both have entries, the same order as in OwnSceneOf, so an edit reaches the
  // entry that is in effect.
  const bool byDescription =
      !table.contains(monitor.name) && !monitor.description.empty() && table.contains(monitor.description);
  return byDescription ? monitor.description : monitor.name;
}

std::string SceneOfMonitor(const TextTable& table, const std::string& defaultScene, const MonitorId& monitor) {
  const std::string* own = OwnSceneOf(table, monitor);
  return own ? *own : defaultScene;
}

ShownScenes ScenesShown(const TextTable& table, const std::string& defaultScene, std::span<const MonitorId> monitors) {
  ShownScenes shown;
  for (const MonitorId& monitor : monitors) {
    const std::string scene = SceneOfMonitor(table, defaultScene, monitor);
    const auto found = std::find(shown.scenes.begin(), shown.scenes.end(), scene);
    // Taken before the push_back, which may invalidate the iterator. For a new scene, end minus
    // begin is the index it is about to get: monitors showing a, b, a give scenes {a, b} and
    // indexes 0, 1, 0.
    shown.sceneOfMonitor.push_back(static_cast<size_t>(found - shown.scenes.begin()));
    if (found == shown.scenes.end()) shown.scenes.push_back(scene);
  }
  return shown;
}

bool SetMonitorScene(Settings& settings, const std::string& name, const std::string& scene) {
  TextTable table = settings.Get(kMonitorScenes);
  table[name] = scene;
  return settings.Set(kMonitorScenes, table);
}

bool SetSceneForAll(Settings& settings, const std::string& scene) {
  const TextTable table = settings.Get(kMonitorScenes);
  // Entries override the default scene, so they have to go for it to reach every monitor. If
  // storing the scene then fails, the table read above is written back.
  if (!table.empty() && !settings.Set(kMonitorScenes, TextTable{})) return false;
  if (settings.Set(kScene, scene)) return true;
  if (!table.empty()) settings.Set(kMonitorScenes, table);  // nothing changed
  return false;
}

bool IsConnected(std::span<const MonitorId> connected, const std::string& name) {
  return std::any_of(connected.begin(), connected.end(),
                     [&](const MonitorId& monitor) { return monitor.name == name || monitor.description == name; });
}

std::vector<std::string> EntriesNotConnected(const TextTable& table, std::span<const MonitorId> connected) {
  std::vector<std::string> names;
  for (const auto& entry : table) {
    if (!IsConnected(connected, entry.first)) names.push_back(entry.first);
  }
  return names;
}

bool ForgetMonitorScene(Settings& settings, const std::string& name) {
  TextTable table = settings.Get(kMonitorScenes);
  // A missing entry counts as success and saves a write.
  return table.erase(name) == 0 || settings.Set(kMonitorScenes, table);
}

bool ForgetMonitorScenesOf(Settings& settings, const std::string& file) {
  TextTable table = settings.Get(kMonitorScenes);
  const size_t dropped = std::erase_if(table, [&](const auto& entry) {
    std::error_code ec;
    // Compares the files themselves, so another spelling of the path or a symlink to it matches
    // too. Empty entries mean the carried scene and stay.
    return !entry.second.empty() && std::filesystem::equivalent(entry.second, file, ec);
  });
  return dropped == 0 || settings.Set(kMonitorScenes, table);
}

}  // namespace gd
