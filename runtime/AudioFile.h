#pragma once
// DS_AudioFile: one sound track of the slideshow: a name and the sound
// file's bytes, named after the path the sound had when the document was made.

#include <cstdint>
#include <string>

#include "document/Item.h"

namespace gd {

class DS_AudioFile : public Stored<DS_AudioFile, DS_IOF_Item> {
 public:
  static constexpr std::u16string_view kClassName = u"DS_AudioFile";
  static constexpr uint32_t kVersion = 1;

  template <class F>
  void Fields(F& f) {
    f.String("name", name_);
    f.Blob("file", file_);
  }

  ds_string& Name() { return name_; }
  EmbeddedFile& File() { return file_; }
  const EmbeddedFile& File() const { return file_; }

  // Where the track is played from once prepared (not stored): the stored
  // path, or the file its bytes were written to; empty when it has none.
  const std::string& PlayPath() const { return playPath_; }
  void SetPlayPath(std::string path) { playPath_ = std::move(path); }

 private:
  ds_string name_;
  EmbeddedFile file_;
  std::string playPath_;
};

}  // namespace gd
