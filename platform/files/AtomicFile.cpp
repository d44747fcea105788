#include "platform/files/AtomicFile.h"

#include <QFile>
#include <QSaveFile>
#include <string>
#include <system_error>

namespace gd {
namespace {

[[noreturn]] void Throw(const std::string& what, const QSaveFile& file) {
  throw std::system_error(std::make_error_code(std::errc::io_error),
                          what + ": " + file.errorString().toStdString());
}

}  // namespace

// QSaveFile writes into a new file beside the target, flushes it to disk and
// renames it over the target on commit; until then, and whenever anything
// fails, the target is untouched and the new file is removed.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  QSaveFile file(QFile::decodeName(path.c_str()));
  if (!file.open(QIODevice::WriteOnly)) Throw("cannot create " + path.string(), file);
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
      static_cast<qint64>(bytes.size())) {
    file.cancelWriting();
    Throw("cannot write " + path.string(), file);
  }
  if (!file.commit()) Throw("cannot replace " + path.string(), file);
}

bool WriteUserFile(const std::filesystem::path& path, std::string_view bytes) noexcept {
  try {
    std::filesystem::create_directories(path.parent_path());
    WriteFileAtomically(path, bytes);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace gd
