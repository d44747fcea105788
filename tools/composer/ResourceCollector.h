#pragma once
// The files a scene description names, read and gathered into the document:
// pictures and animated pictures go to the resource manager's pictures
// section, meshes and effects to its other files, under fresh keys 1, 2, 3…,
// each file once however often it is named; other files (sound tracks) are handed back to be embedded where
// they are named. Relative paths start at the scene description's directory;
// absolute paths are used as they are.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/Archive.h"
#include "document/FileLink.h"
#include "document/ResourceManager.h"

namespace gd {

class ResourceCollector {
 public:
  // `sceneText` is the scene description the files are named in, the seed
  // of the GUIDs made for GUID textures it leaves out.
  ResourceCollector(std::filesystem::path baseDirectory, DS_DocResManager& manager, std::string_view sceneText);

  // The file's bytes, named by the path as written. Throws ComposeError
  // naming the path when the file is missing or unreadable.
  EmbeddedFile ReadFile(const std::string& written) const;

  // The link to a picture file embedded as one record.
  FileKey Picture(const std::string& written);

  // The link to a mesh or effect file embedded as one record in the other
  // files' section.
  FileKey OtherFile(const std::string& written);

  // The link to an animated picture: one record per frame, and the seconds
  // each frame shows in the frame-times section. The link's path is the
  // first frame's. `times` has one entry per frame.
  FileKey AnimatedPicture(const std::vector<std::string>& frames, const std::vector<float>& times);

  // The key of a picture file embedded as a GUID texture. Without a GUID of
  // its own the key gets one made from the file's bytes, so composing the
  // same scene twice writes the same document. The same file under the same
  // GUID, name and flag is embedded once.
  GuidKey GuidTexture(const std::string& written, std::optional<GUID> guid, ds_string name, bool flag);

  // The GUID for a GUID texture the scene leaves out at `place` (its path
  // in the scene), where the object would otherwise take a random one: made
  // from the scene's text and the place, so that composing the same scene
  // twice writes the same document, and two places get two GUIDs.
  GUID GuidOfPlace(const std::string& place) const;

 private:
  // Where the file is, normalised so that two spellings of one path compare equal.
  std::filesystem::path Resolve(const std::string& written) const;
  FileKey NextKey(const std::string& written);

  std::filesystem::path baseDirectory_;
  DS_DocResManager& manager_;
  GUID sceneGuid_;  // made from the scene's text
  int64_t nextKey_ = 1;
  std::map<std::filesystem::path, FileKey> pictures_;
  std::map<std::filesystem::path, FileKey> otherFiles_;
  std::map<std::pair<std::vector<std::filesystem::path>, std::vector<float>>, FileKey> animations_;
  std::map<std::pair<std::filesystem::path, GuidKey>, GuidKey> guidTextures_;  // by file and asked key
};

}  // namespace gd
