#pragma once
// File links: parameters that name a picture, mesh or effect by path and a
// 64-bit key. The bytes behind a link travel in the document's resource
// manager, or come from a resource of a library (path "brindle.dll", key =
// resource id). Stored as a string (path) then a 64-bit integer (key).

#include <compare>
#include <cstdint>

#include "params/MediaParam.h"
#include "params/ParamTypes.h"

namespace gd {

struct FileKey {
  ds_string path;
  int64_t key = 0;
  friend auto operator<=>(const FileKey&, const FileKey&) = default;
};

class DS_FileLink3 : public MediaParam {
 public:
  DS_FileLink3() = default;
  DS_FileLink3(ds_string path, int64_t key) : link_{std::move(path), key} {}
  // Copies path and key only; the copy keeps its own (empty) control list.
  DS_FileLink3(const DS_FileLink3& other) : MediaParam(), link_(other.link_) {}
  DS_FileLink3& operator=(const DS_FileLink3& other) {
    link_ = other.link_;
    return *this;
  }

  const FileKey& Key() const { return link_; }
  const ds_string& Path() const { return link_.path; }
  int64_t Number() const { return link_.key; }

  // Points the link elsewhere and tells its controls when that is a change.
  void Set(const FileKey& key) {
    if (key == link_) return;
    link_ = key;
    Notify(nullptr);
  }
  // Points the link elsewhere without telling anyone (used while reading).
  void Store(const FileKey& key) { link_ = key; }

 private:
  FileKey link_;
};

// A link to a picture or an animated picture.
class DS_ImageFileLink : public DS_FileLink3 {
 public:
  using DS_FileLink3::DS_FileLink3;
};

// A link to a mesh in the .x format.
class DS_MeshFile : public DS_FileLink3 {
 public:
  using DS_FileLink3::DS_FileLink3;
};

// A link to a compiled effect.
class DS_HLSLEffectFile : public DS_FileLink3 {
 public:
  using DS_FileLink3::DS_FileLink3;
};

}  // namespace gd
