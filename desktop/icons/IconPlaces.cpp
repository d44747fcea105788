/*
 * Keeps a map from icon label to position and carries it to and from a JSON file. Load and Save
 * both go through IconPlace::Fields, one with a reader and one with a writer, so they agree on the
 * field names.
 */
#include "desktop/icons/IconPlaces.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/files/AtomicFile.h"
#include "platform/files/UserDirectories.h"

namespace gd {
namespace {

// A missing, mistyped or out of range field clears ok and leaves its value alone; a later good
// field does not set ok again.
struct JsonReader {
  const nlohmann::json& object;
  bool ok = true;
  void operator()(const char* name, int32_t& v) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer()) {
      ok = false;
      return;
    }
    // Read as 64 bits first, so that 3000000000 is seen to be out of range instead of wrapping to
    // a negative number.
    const auto number = it->get<int64_t>();
    if (number < INT32_MIN || number > INT32_MAX) {
      ok = false;
      return;
    }
    v = static_cast<int32_t>(number);
  }
};

struct JsonWriter {
  nlohmann::json& object;
  void operator()(const char* name, int32_t& v) { object[name] = v; }
};

}  // namespace

IconPlaces::IconPlaces(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path IconPlaces::UserFile() {
  return PlayerConfigDirectory(UserConfigHome()) / "icon-places.json";
}

void IconPlaces::Load() {
  places_.clear();
  damaged_ = false;
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_);
  // With exceptions turned off, bad JSON comes back as a discarded value.
  const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("places") || !root["places"].is_object()) {
    damaged_ = true;
    return;
  }
  for (const auto& [label, value] : root["places"].items()) {
    if (!value.is_object()) continue;
    IconPlace place;
    JsonReader reader{value};
    place.Fields(reader);
    if (reader.ok) places_[label] = place;
  }
}

bool IconPlaces::Save() const {
  nlohmann::json places = nlohmann::json::object();
  // Copied because Fields takes its members by non-const reference.
  for (auto [label, place] : places_) {
    nlohmann::json value = nlohmann::json::object();
    JsonWriter writer{value};
    place.Fields(writer);
    places[label] = value;
  }
  if (damaged_) {
    // Keep the file that could not be read for whoever wants to look at it.
    std::error_code ec;
    // Must come before the write, which would replace the damaged file at this path.
    std::filesystem::rename(file_, file_.string() + ".damaged", ec);
    damaged_ = false;
  }
  // Labels are file names, which need not be valid UTF-8: such bytes are
  // stored as replacement characters rather than failing the whole write.
  return WriteUserFile(file_, nlohmann::json{{"places", places}}.dump(2, ' ', false,
                                                                        nlohmann::json::error_handler_t::replace) +
                                    "\n");
}

const IconPlace* IconPlaces::Find(const std::string& label) const {
  const auto it = places_.find(label);
  return it == places_.end() ? nullptr : &it->second;
}

void IconPlaces::Set(const std::string& label, int32_t x, int32_t y) {
  IconPlace& place = places_[label];
  place.x = x;
  place.y = y;
}

}  // namespace gd
