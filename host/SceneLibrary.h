#pragma once
// The user's scene library: the carried scene and the scene documents kept
// in $XDG_DATA_HOME/glimmerdeck/scenes/ (where `glimmerdeck set` and
// `glimmerdeck add` copy them). `glimmerdeck list`, `glimmerdeck remove` and
// the settings dialog's "Scenes" tab read and change it through these.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace gd {

class Settings;

struct LibraryScene {
  std::filesystem::path file;  // empty: the carried scene
  std::string name;            // the first slide's name, else the file's
  size_t slides = 0;
  uintmax_t bytes = 0;  // the document's size
  std::string problem;  // why the document cannot be played; empty when it can
  bool Carried() const { return file.empty(); }
};

// The carried scene first, then the documents in `scenes` by file name.
std::vector<LibraryScene> ListLibrary(const std::filesystem::path& scenes);
// The same order without reading a document: an empty path for the carried
// scene, then the documents' absolute paths.
std::vector<std::filesystem::path> LibraryFiles(const std::filesystem::path& scenes);

// The document in `scenes` that `name` names: its file name, with or
// without ".kvr". Empty when there is none.
std::filesystem::path FindLibraryScene(const std::string& name, const std::filesystem::path& scenes);

// Deletes a kept document. When the "Scene" setting named it, the setting is
// emptied so that the carried scene plays (`fellBack` says so); the entries
// of monitors that showed it go, so that they show the default scene (their
// names in `monitorsFellBack`). False, with
// the reason in `error`, for the carried scene or a file that cannot be
// deleted: then nothing has changed.
bool RemoveLibraryScene(const std::filesystem::path& file, Settings& settings, bool* fellBack,
                        std::vector<std::string>* monitorsFellBack, std::string* error);

}  // namespace gd
