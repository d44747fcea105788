#pragma once
// DS_DocResManager: the document's store of embedded files, stored after the
// slideshow. Its four sections, in stream order:
//   A  pictures:     per link key, one file record per frame
//   B  frame times:  per link key, one float per frame of an animated picture
//   C  other files:  per link key, file records of effects and meshes (version 2 on)
//   D  GUID files:   pictures stored under a GUID, with a name and a flag (version 3 on)

#include <compare>
#include <cstdint>
#include <map>
#include <vector>

#include "document/Archive.h"
#include "document/FileLink.h"
#include "document/Guid.h"
#include "document/Item.h"

namespace gd {

struct GuidKey {
  GUID guid;
  ds_string name;
  bool flag = true;
  friend auto operator<=>(const GuidKey&, const GuidKey&) = default;
};

class DS_DocResManager : public DS_IOF_Item {
 public:
  static constexpr std::u16string_view kClassName = u"DS_DocResManager";
  static constexpr uint32_t kVersion = 3;

  using FileMap = std::map<FileKey, std::vector<EmbeddedFile>>;

  void Read(DS_IOF_Virtual& ar, uint32_t version) { ReadItem(*this, ar, version); }
  bool Write(DS_IOF_Virtual& ar) const override { return WriteItem(*this, ar); }
  template <class F>
  void Fields(F& f);

  FileMap& Pictures() { return pictures_; }
  std::map<FileKey, std::vector<float>>& FrameTimes() { return frameTimes_; }
  FileMap& OtherFiles() { return otherFiles_; }
  std::map<GuidKey, EmbeddedFile>& GuidFiles() { return guidFiles_; }
  const FileMap& Pictures() const { return pictures_; }
  const std::map<FileKey, std::vector<float>>& FrameTimes() const { return frameTimes_; }
  const FileMap& OtherFiles() const { return otherFiles_; }
  const std::map<GuidKey, EmbeddedFile>& GuidFiles() const { return guidFiles_; }

 private:
  FileMap pictures_;
  std::map<FileKey, std::vector<float>> frameTimes_;
  FileMap otherFiles_;
  std::map<GuidKey, EmbeddedFile> guidFiles_;
};

}  // namespace gd
