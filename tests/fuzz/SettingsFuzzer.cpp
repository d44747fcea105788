// Fuzzes the settings reader: any settings file leaves each value either
// read or at its default, and the pace taken from it stays within a minute.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path home = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("glimmerdeck-settings-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  gd::Settings settings(home);
  std::filesystem::create_directories(settings.File().parent_path());
  std::ofstream(settings.File(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  for (const auto& value : {gd::kPicPos, gd::kIconSmoothing, gd::kSleepTime, gd::kLanguage,
                            gd::kSoundVolume, gd::kMute, gd::kShowDialog}) {
    settings.Get(value);
  }
  const int period = gd::Settings::TimerPeriod(settings.Get(gd::kSleepTime));
  if (period < 1 || period > 60'000) std::abort();
  return 0;
}
