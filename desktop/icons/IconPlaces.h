#pragma once
// Where each desktop icon sits, by label, kept in a state file of our own:
// $XDG_CONFIG_HOME/Quillmere/Glimmerdeck Maker/icon-places.json,
//   {"places": {"notes.txt": {"x": 8, "y": 108}, ...}}
// Writes go to a temporary file renamed over the old one. A file that cannot
// be read leaves no places; the next write moves it aside as .damaged.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace gd {

struct IconPlace {
  int32_t x = 0, y = 0;  // the item's top left in window coordinates

  template <class F>
  void Fields(F& f) {
    f("x", x);
    f("y", y);
  }
};

class IconPlaces {
 public:
  explicit IconPlaces(std::filesystem::path file);
  // The user's own file under $XDG_CONFIG_HOME (else ~/.config).
  static std::filesystem::path UserFile();

  // Reads the file; no places when it is missing or damaged.
  void Load();
  // Writes every place; false when the file could not be written.
  bool Save() const;

  const std::map<std::string, IconPlace>& All() const { return places_; }
  const IconPlace* Find(const std::string& label) const;
  void Set(const std::string& label, int32_t x, int32_t y);
  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
  std::map<std::string, IconPlace> places_;
  mutable bool damaged_ = false;  // the file on disk could not be read
};

}  // namespace gd
