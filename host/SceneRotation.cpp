#include "host/SceneRotation.h"

#include <algorithm>
#include <system_error>

#include "document/DocumentError.h"
#include "host/DocumentSource.h"
#include "host/SceneLibrary.h"
#include "host/Settings.h"

namespace gd {

std::vector<size_t> RotationCandidates(size_t count, size_t current, RotationOrder order, std::mt19937& random) {
  std::vector<size_t> candidates;
  if (current >= count) return candidates;
  for (size_t step = 1; step < count; ++step) candidates.push_back((current + step) % count);
  if (order == RotationOrder::Shuffle) std::shuffle(candidates.begin(), candidates.end(), random);
  return candidates;
}

std::optional<RotatedScene> TakeNextScene(Settings& settings, const std::filesystem::path& scenes, std::mt19937& random,
                                          std::ostream& err) {
  settings.Forget(kScene);
  const std::filesystem::path playing(settings.Get(kScene));
  const auto order = settings.Get(kRotationOrder) == 1 ? RotationOrder::Shuffle : RotationOrder::InTurn;
  const std::vector<std::filesystem::path> library = LibraryFiles(scenes);
  size_t current = 0;
  std::error_code ec;
  for (size_t i = 1; i < library.size() && !playing.empty(); ++i) {
    if (std::filesystem::equivalent(library[i], playing, ec)) current = i;
  }
  for (const size_t candidate : RotationCandidates(library.size(), current, order, random)) {
    const std::filesystem::path& file = library[candidate];
    RotatedScene next{file, {}};
    try {
      next.document = file.empty() ? LoadPlayerDocument(std::nullopt) : LoadPlayerDocument(std::optional(file));
    } catch (const DocumentFormatError& e) {
      err << "glimmerdeck: the library scene " << file.string() << " cannot be played (" << e.what()
          << "); the rotation passes it by.\n"
          << std::flush;
      continue;
    }
    if (!settings.Set(kScene, file.string())) {
      err << "glimmerdeck: cannot write the settings file " << settings.File().string() << "; the scene shown stays.\n"
          << std::flush;
      return std::nullopt;
    }
    return next;
  }
  return std::nullopt;
}

}  // namespace gd
