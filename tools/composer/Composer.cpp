/*
 * Builds a scene document by letting a JSON reader fill the root object's fields while a collector
 * puts the files they name into the document's manager. The file variant adds parsing and the path
 * in messages.
 */
#include "tools/composer/Composer.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "host/SceneClasses.h"
#include "runtime/Registries.h"
#include "tools/composer/JsonFieldReader.h"
#include "tools/composer/ResourceCollector.h"

namespace gd {

SceneDocument Compose(const nlohmann::json& scene, const std::filesystem::path& baseDirectory) {
  RegisterSceneClasses();
  SceneDocument document;
  document.root = std::make_unique<DS_SlideShow_Light>();
  document.manager = std::make_unique<DS_DocResManager>();
  // The collector works on this document's own manager, so the manager has to exist before any
  // field is read.
  ResourceCollector files(baseDirectory, *document.manager);
  JsonFieldReader reader(scene, files);
  reader.ReadInto(*document.root);
  // A document without slides would play nothing at all.
  if (document.root->Slides().empty()) throw ComposeError("slides: a scene needs at least one slide");
  return document;
}

SceneDocument ComposeFile(const std::filesystem::path& json) {
  const std::string name = json.string();
  std::ifstream in(json, std::ios::binary);
  if (!in) throw ComposeError(name + ": cannot read: " + std::strerror(errno));
  nlohmann::json scene;
  try {
    scene = nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& error) {
    // Syntax errors, and numbers too large for any field.
    throw ComposeError(name + ": not valid JSON: " + error.what());
  }
  try {
    return Compose(scene, json.parent_path());
  } catch (const ComposeError& error) {
    // Puts the path before the JSON position, as in "scene.json: slides: a scene needs at least
    // one slide".
    throw ComposeError(name + ": " + error.what());
  }
}

}  // namespace gd
