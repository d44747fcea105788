/*
 * Turns a file the user picks into a kept scene document, and a setting back into a scene to play.
 * KeepSceneCopy reads and parses the file before it writes anything, then reuses a copy with equal
 * bytes or writes one under a free name. ChooseScene stores that copy's path in the settings and
 * takes a newly written copy away again when this fails. LoadChosenScene goes the other way, from
 * the setting to a document, with the carried scene to fall back on.
 */
#include "host/SceneChoice.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "document/DocumentError.h"
#include "document/Utf.h"
#include "host/DocumentSource.h"
#include "host/MonitorScenes.h"
#include "host/Settings.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/UserDirectories.h"

namespace gd {
namespace {

// Copies with the same name get a number: rain.kvr, rain-2.kvr, rain-3.kvr …
constexpr int kMaxCopiesOfOneName = 1000;

// The size is compared first, so a file of another length is not opened. A missing path gives
// false, which lets KeepSceneCopy ask about names not yet taken.
bool HoldsBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) != bytes.size()) return false;
  std::ifstream in(file, std::ios::binary);
  return std::equal(bytes.begin(), bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(),
                    [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
}

// dump() throws on text that is not valid UTF-8, so serialising the string is the test and its
// result is dropped.
bool IsUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace

std::filesystem::path UserScenesDirectory() { return UserDataHome() / "glimmerdeck" / "scenes"; }

std::optional<ChosenScene> KeepSceneCopy(const std::filesystem::path& file, const std::filesystem::path& scenes,
                                         std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
  };
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    return fail(std::filesystem::exists(file, ec) ? file.string() + " is not a file"
                                                  : file.string() + ": no such file");
  }
  std::vector<uint8_t> bytes;
  SceneDocument document;
  try {
    bytes = ReadPlayerDocument(file);
    document = LoadDocument(bytes);
  } catch (const DocumentFormatError& e) {
    return fail(std::string(kWrongFormatMessage) + "\n" + file.string() + ": " + e.what());
  }

  // The copy's name is the file's, unless that is no UTF-8 text the
  // settings file could hold.
  std::string stem = file.stem().string();
  if (stem.empty() || !IsUtf8(stem)) stem = "scene";
  std::filesystem::path copy;
  // Stays false when a copy already there is used, which tells ChooseScene not to delete it if the
  // settings cannot be written.
  bool written = false;
  // The same scene under another name is kept once.
  for (const auto& entry : std::filesystem::directory_iterator(scenes, ec)) {
    if (entry.path().extension() == ".kvr" && HoldsBytes(entry.path(), bytes)) {
      copy = entry.path();
      break;
    }
  }
  // Skipped when the search above found a copy. A name held by a different scene moves on to the
  // next number: with rain.kvr and rain-2.kvr taken, n reaches 3 and rain-3.kvr is written.
  for (int n = 1; n <= kMaxCopiesOfOneName && copy.empty(); ++n) {
    const std::filesystem::path candidate = scenes / (n == 1 ? stem + ".kvr" : stem + "-" + std::to_string(n) + ".kvr");
    if (HoldsBytes(candidate, bytes)) {
      copy = candidate;
    } else if (!std::filesystem::exists(candidate, ec)) {
      try {
        std::filesystem::create_directories(scenes);
        WriteFileAtomically(candidate, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      } catch (const std::exception& e) {
        return fail(std::string("cannot keep a copy of the scene: ") + e.what());
      }
      copy = candidate;
      written = true;
    }
  }
  if (copy.empty()) return fail("cannot keep a copy of the scene: " + scenes.string() + " holds too many of that name");
  // The path goes into a setting, so it must not depend on the working directory of the process
  // that reads it.
  copy = std::filesystem::absolute(copy, ec);
  return ChosenScene{copy, SceneName(document, file), !written};
}

std::optional<ChosenScene> ChooseScene(const std::filesystem::path& file, Settings& settings,
                                       const std::filesystem::path& scenes, std::string* error,
                                       const std::string& monitor) {
  auto kept = KeepSceneCopy(file, scenes, error);
  if (!kept) return std::nullopt;
  const std::string copy = kept->copy.string();
  if (!(monitor.empty() ? SetSceneForAll(settings, copy) : SetMonitorScene(settings, monitor, copy))) {
    std::error_code ec;
    if (!kept->alreadyKept) std::filesystem::remove(kept->copy, ec);  // nothing changed, nothing left
    if (error) *error = "cannot write the settings file " + settings.File().string();
    return std::nullopt;
  }
  return kept;
}

PlayedScene LoadChosenScene(const std::string& setting) {
  PlayedScene scene;
  if (!setting.empty()) {
    const std::filesystem::path file(setting);
    try {
      scene.document = LoadPlayerDocument(file);
      scene.name = SceneName(scene.document, file);
      return scene;
    } catch (const DocumentFormatError& e) {
      scene.problem = "the chosen scene " + setting + " cannot be played (" + e.what() + ")";
    }
  }
  // Reached with an empty setting or after a failed load, whose reason stays in problem. This load
  // is outside the try because nothing is left to fall back on.
  scene.document = LoadPlayerDocument(std::nullopt);
  scene.name = SceneName(scene.document, {});
  return scene;
}

std::string SceneName(const SceneDocument& document, const std::filesystem::path& file) {
  if (document.root) {
    for (const auto& slide : document.root->Slides()) {
      // Null slides are passed over, but the first real one decides: if its name is empty, later
      // slides are not asked and the fallback below applies.
      if (!slide) continue;
      const std::string name = ToUtf8(slide->Name().Value());
      if (!name.empty()) return name;
      break;  // the first slide names the scene
    }
  }
  return file.empty() ? std::string("Glimmerdeck") : file.stem().string();
}

}  // namespace gd
