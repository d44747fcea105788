#pragma once
// Helpers for the sound tests: a scratch folder, short tones as WAV files
// (8000 Hz, mono, 16 bit, amplitude 0.2), raw sample files read back, and
// waiting on a sound descriptor.

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/SampleDocument.h"

namespace gd {

// Peak sample of a tone at full volume.
inline constexpr int kTonePeak = static_cast<int>(0.2 * 32767);

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string path = (std::filesystem::temp_directory_path() / "gd-sound-test-XXXXXX").string();
    if (mkdtemp(path.data())) path_ = path;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::vector<uint8_t> Tone(int samples, double frequency) { return MakeWav(8000, samples, frequency); }

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A raw file of 16-bit little-endian samples.
inline std::vector<int16_t> ReadSamples(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return samples;
}

inline int Peak(const std::vector<int16_t>& samples, size_t from = 0, size_t to = SIZE_MAX) {
  int peak = 0;
  for (size_t i = from; i < samples.size() && i < to; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
  return peak;
}

// An output that appends every track's samples, as 16-bit mono at 8000 Hz,
// to `path`, as fast as they decode.
inline std::string RawFileSink(const std::string& path) {
  return "audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=1,rate=8000 ! "
         "filesink append=true location=\"" + path + "\"";
}

inline bool Readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

}  // namespace gd
