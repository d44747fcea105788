#pragma once
// A scene per monitor: the "Monitor scenes" setting names the scene of single
// monitors; every monitor without an entry shows the default scene, "Scene".
//
// A monitor is known by its name. On X11 that is the RandR monitor's name,
// for a whole output the output's own ("HDMI-1", "Virtual-1": what
// `xrandr --listmonitors` prints). On Wayland it is the output's name (the
// connector, "HDMI-A-1") or, failing an entry for that, the output's
// description: the description carries the maker and model, so an entry for
// it keeps following that monitor to another connector.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "host/Settings.h"

namespace gd {

struct MonitorId {
  std::string name;
  std::string description;  // Wayland only; empty on X11
};

// The entry of `monitor` in `table` (the "Monitor scenes" setting): the one
// for its name, else the one for its description; null when it has none.
const std::string* OwnSceneOf(const TextTable& table, const MonitorId& monitor);
// The name of `monitor`'s entry in `table`: its description where the
// entry is by that, else its name (whether or not it has an entry yet).
std::string EntryNameOf(const TextTable& table, const MonitorId& monitor);
// The scene `monitor` shows under `table` (the "Monitor scenes" setting):
// its own entry, else `defaultScene`. An empty text is the carried scene.
std::string SceneOfMonitor(const TextTable& table, const std::string& defaultScene, const MonitorId& monitor);

// The scenes that `monitors` show, each once, in the order of the first
// monitor that shows it, and for each monitor the index of its scene there:
// what the player loads and draws once per frame, and where it copies it.
struct ShownScenes {
  std::vector<std::string> scenes;
  std::vector<size_t> sceneOfMonitor;  // one per monitor, into `scenes`
};
ShownScenes ScenesShown(const TextTable& table, const std::string& defaultScene, std::span<const MonitorId> monitors);

// Makes monitor `name` show `scene` (a path; empty: the carried scene),
// whether or not such a monitor is connected now. False when the settings
// file cannot be written.
bool SetMonitorScene(Settings& settings, const std::string& name, const std::string& scene);
// Makes every monitor show `scene`: "Scene" names it and the entries of
// single monitors go. False, with nothing changed, when the file cannot be written.
bool SetSceneForAll(Settings& settings, const std::string& scene);
// Whether one of `connected` goes by `name` (its name or description).
bool IsConnected(std::span<const MonitorId> connected, const std::string& name);
// The names of `table`'s entries that none of `connected` goes by (its
// name or description): monitors not plugged in now, in the table's order.
std::vector<std::string> EntriesNotConnected(const TextTable& table, std::span<const MonitorId> connected);
// Drops monitor `name`'s entry, so that it shows the default. False when
// the settings cannot be written.
bool ForgetMonitorScene(Settings& settings, const std::string& name);
// Drops the entries that name `file` (a scene taken out of the library), so
// that their monitors show the default. False when the file cannot be written.
bool ForgetMonitorScenesOf(Settings& settings, const std::string& file);

}  // namespace gd
