#include "document/ResourceManager.h"

namespace gd {
namespace {

template <class F>
void KeyFields(F& f, FileKey& key) {
  f.String("path", key.path);
  f.Int64("key", key.key);
}

template <class F>
void FileSection(F& f, std::string_view name, DS_DocResManager::FileMap& files) {
  f.Map(name, files, [](F& f, FileKey& key, std::vector<EmbeddedFile>& records) {
    KeyFields(f, key);
    f.List("records", records, [](F& f, EmbeddedFile& record) { f.FileRecord("record", record); });
  });
}

}  // namespace

template <class F>
void DS_DocResManager::Fields(F& f) {
  FileSection(f, "pictures", pictures_);
  f.Map("frameTimes", frameTimes_, [](F& f, FileKey& key, std::vector<float>& times) {
    KeyFields(f, key);
    f.List("times", times, [](F& f, float& time) { f.Float("time", time); });
  });
  if (f.Version() == 1) return;
  FileSection(f, "otherFiles", otherFiles_);
  if (f.Version() == 2) return;
  f.Map("guidFiles", guidFiles_, [](F& f, GuidKey& key, EmbeddedFile& file) {
    f.Guid("guid", key.guid);
    f.String("name", key.name);
    f.Bool("flag", key.flag);
    f.Blob("data", file);
  });
}

GD_STORED_FIELDS(DS_DocResManager);

}  // namespace gd
