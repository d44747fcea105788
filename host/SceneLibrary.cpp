/*
 * Lists, finds and deletes the scene documents in a directory, with an empty path standing for the
 * carried scene throughout. ListLibrary describes what LibraryFiles finds, and a document that
 * fails to load stays in the list with its problem. RemoveLibraryScene changes the settings before
 * it deletes the file and puts the old values back when a step fails.
 */
#include "host/SceneLibrary.h"

#include <algorithm>
#include <system_error>

#include "document/DocumentError.h"
#include "host/DocumentSource.h"
#include "host/MonitorScenes.h"
#include "host/SceneChoice.h"
#include "host/Settings.h"

namespace gd {
namespace {

// What one document holds; a document that cannot be read keeps its file's
// name and says why.
LibraryScene Describe(const std::filesystem::path& file) {
  LibraryScene scene;
  scene.file = file;
  std::error_code ec;
  if (!file.empty()) scene.bytes = std::filesystem::file_size(file, ec);
  try {
    const SceneDocument document =
        file.empty() ? LoadPlayerDocument(std::nullopt) : LoadPlayerDocument(std::optional(file));
    scene.name = SceneName(document, file);
    if (document.root) scene.slides = document.root->Slides().size();
    // The carried scene has no file to measure, so its size comes from the bytes themselves.
    if (file.empty()) scene.bytes = CarriedDocument().size();
  } catch (const DocumentFormatError& e) {
    scene.name = file.stem().string();
    scene.problem = e.what();
  }
  return scene;
}

bool IsSceneDocument(const std::filesystem::directory_entry& entry) {
  std::error_code ec;
  return entry.is_regular_file(ec) && entry.path().extension() == ".kvr";
}

}  // namespace

std::vector<LibraryScene> ListLibrary(const std::filesystem::path& scenes) {
  std::vector<LibraryScene> library;
  for (const auto& file : LibraryFiles(scenes)) library.push_back(Describe(file));
  return library;
}

std::vector<std::filesystem::path> LibraryFiles(const std::filesystem::path& scenes) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(scenes, ec)) {
    if (IsSceneDocument(entry)) files.push_back(std::filesystem::absolute(entry.path(), ec));
  }
  std::sort(files.begin(), files.end());
  // The carried scene must be at index 0: the rotation takes that index for an empty setting or a
  // scene outside the library.
  files.insert(files.begin(), std::filesystem::path());
  return files;
}

std::filesystem::path FindLibraryScene(const std::string& name, const std::filesystem::path& scenes) {
  // A name with a slash, or one that is a dot or two, could lead out of the directory, so it finds
  // nothing.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
  std::error_code ec;
  // For "rain", a file of just that name fails the extension test and rain.kvr is tried next;
  // "rain.kvr" matches at once.
  for (const std::string& candidate : {name, name + ".kvr"}) {
    const std::filesystem::directory_entry entry(scenes / candidate, ec);
    if (IsSceneDocument(entry)) return std::filesystem::absolute(entry.path(), ec);
  }
  return {};
}

bool RemoveLibraryScene(const std::filesystem::path& file, Settings& settings, bool* fellBack,
                        std::vector<std::string>* monitorsFellBack, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (file.empty()) return fail("the carried scene cannot be removed");
  std::error_code ec;
  // Asked while the file still exists, as equivalent() needs it there; it also recognises the file
  // under another spelling of its path. An empty setting names no file and gives false.
  const bool chosen = std::filesystem::equivalent(std::filesystem::path(settings.Get(kScene)), file, ec);
  // The settings first: a player never points at a file that is gone.
  const TextTable monitors = settings.Get(kMonitorScenes);
  if (!ForgetMonitorScenesOf(settings, file.string()) || (chosen && !settings.Set(kScene, std::string()))) {
    settings.Set(kMonitorScenes, monitors);
    return fail("cannot write the settings file " + settings.File().string());
  }
  if (!std::filesystem::remove(file, ec)) {
    settings.Set(kMonitorScenes, monitors);  // nothing changed
    if (chosen) settings.Set(kScene, file.string());
    return fail("cannot remove " + file.string() + (ec ? ": " + ec.message() : std::string(": no such file")));
  }
  if (fellBack) *fellBack = chosen;
  if (monitorsFellBack) {
    monitorsFellBack->clear();
    const TextTable left = settings.Get(kMonitorScenes);
    // A monitor in the table saved before the change but not in the present one has lost its entry
    // and fell back to the default scene.
    for (const auto& [monitor, scene] : monitors) {
      if (!left.contains(monitor)) monitorsFellBack->push_back(monitor);
    }
  }
  return true;
}

}  // namespace gd
