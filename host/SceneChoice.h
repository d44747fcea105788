#pragma once
// The user's choice of wallpaper. `glimmerdeck set FILE`, the settings
// dialog's "Choose…" and a preview's "Use as wallpaper" check the file, keep
// a copy of its scene document in $XDG_DATA_HOME/glimmerdeck/scenes/ (a
// wallpaper executable gives up its carried document; the executable itself
// is not copied) and make the "Scene" setting name the copy. The player plays
// that document, or the scene it carries while the setting is empty or names
// a file that cannot be played.

#include <filesystem>
#include <optional>
#include <string>

#include "runtime/SceneDocument.h"

namespace gd {

class Settings;

// $XDG_DATA_HOME/glimmerdeck/scenes (~/.local/share when it is unset).
std::filesystem::path UserScenesDirectory();

struct ChosenScene {
  std::filesystem::path copy;  // what "Scene" now names
  std::string name;            // as the settings dialog shows it
  bool alreadyKept = false;    // `scenes` held a copy with the same bytes already
};

// Checks that `file` holds a whole scene document and keeps a copy of the
// document in `scenes` (a copy with the same bytes there, whatever its name,
// is used as it is; a different scene of the same name keeps its file and the new copy gets a
// name of its own). None, with the reason in `error`, when the file is
// missing or damaged or the copy cannot be written: then nothing has changed.
std::optional<ChosenScene> KeepSceneCopy(const std::filesystem::path& file, const std::filesystem::path& scenes,
                                         std::string* error);

// Keeps a copy as KeepSceneCopy does and makes monitor `monitor` show it
// (its entry in "Monitor scenes"), or with no monitor named every monitor
// (SetSceneForAll). None, with the reason in `error`, when that fails or the
// setting cannot be written: then nothing has changed.
std::optional<ChosenScene> ChooseScene(const std::filesystem::path& file, Settings& settings,
                                       const std::filesystem::path& scenes, std::string* error,
                                       const std::string& monitor = {});

// The scene to play for a "Scene" setting: its document, or the carried one
// when the setting is empty or its file cannot be played (why, in `problem`).
// Throws DocumentFormatError only when the carried scene cannot be read.
struct PlayedScene {
  SceneDocument document;
  std::string name;
  std::string problem;  // empty when the setting's own scene (or the carried one, as chosen) plays
};
PlayedScene LoadChosenScene(const std::string& setting);

// A scene's name: its first slide's name, else the file's name without its
// extension (`file` empty: the carried scene's, "Glimmerdeck").
std::string SceneName(const SceneDocument& document, const std::filesystem::path& file);

}  // namespace gd
