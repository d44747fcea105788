/*
 * Builds a scene document in one pass: the root object's own field list pulls its values out of
 * the JSON, and a collector bound to the document's resource manager reads the files named there.
 * ComposeFile loads and parses the text, passes it to Compose and puts the file's path in front of
 * the message of any ComposeError that comes back.
 */
#include "tools/composer/Composer.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "host/SceneClasses.h"
#include "runtime/Registries.h"
#include "tools/composer/JsonFieldReader.h"
#include "tools/composer/ResourceCollector.h"
#include "tools/composer/SceneJson.h"

namespace gd {

SceneDocument Compose(const nlohmann::json& scene, const std::filesystem::path& baseDirectory) {
  RegisterSceneClasses();
  SceneDocument document;
  document.root = std::make_unique<DS_SlideShow_Light>();
  document.manager = std::make_unique<DS_DocResManager>();
  ResourceCollector files(baseDirectory, *document.manager, scene.dump());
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
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw ComposeError(name + ": cannot read: " + std::strerror(errno));
  try {
    // Parsing sits inside the try as well, so its errors gain the path too; the read errors above
    // add it themselves.
    return Compose(ParseSceneJson(text), json.parent_path());
  } catch (const ComposeError& error) {
    throw ComposeError(name + ": " + error.what());
  }
}

}  // namespace gd
