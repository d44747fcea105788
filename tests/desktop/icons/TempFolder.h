#pragma once
// A desktop folder of real files in a fresh temporary directory, removed with
// everything in it when the test ends.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace gd {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gd-icons-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    std::filesystem::create_directories(Desktop());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::filesystem::path Root() const { return root_; }
  std::filesystem::path Desktop() const { return root_ / "Desktop"; }
  std::filesystem::path Places() const { return root_ / "config" / "icon-places.json"; }

  std::filesystem::path Write(const std::string& name, const std::string& text, bool executable = false) const {
    const auto path = Desktop() / name;
    std::ofstream(path) << text;
    if (executable) chmod(path.c_str(), 0755);
    return path;
  }

  // A stand-in opener: writes its arguments, one a line, to `output`.
  std::filesystem::path RecordingScript(const std::filesystem::path& output) const {
    const auto path = root_ / "opener.sh";
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << output.string() << ".part'\nmv '"
                        << output.string() << ".part' '" << output.string() << "'\n";
    chmod(path.c_str(), 0755);
    return path;
  }

  // The file's text once it exists (within a few seconds), else empty.
  static std::string WaitForFile(const std::filesystem::path& path) {
    for (int i = 0; i < 100 && !std::filesystem::exists(path); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path root_;
};

}  // namespace gd
