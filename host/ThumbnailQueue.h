#pragma once
// The settings dialog's previews, made one after the other by
// `glimmerdeck thumbnail` in a child process of this program, so that the
// player's frames go on while a scene is played headless. A preview kept in
// the cache for the scene's content is used as it is.

#include <QImage>
#include <QProcess>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace gd {

class ThumbnailQueue {
 public:
  // `ready` gets each picture made for a Request (the placeholder when the
  // child process fails). `program` runs `thumbnail SCENE -o FILE`; a child
  // still running after `timeLimit` is stuck (a graphics driver that hangs,
  // say) and is ended.
  using Ready = std::function<void(const std::filesystem::path& scene, const QImage& picture)>;
  ThumbnailQueue(std::filesystem::path cache, Ready ready, QString program,
                 std::chrono::milliseconds timeLimit = std::chrono::minutes(1));
  ~ThumbnailQueue();  // ends a child process still running
  ThumbnailQueue(const ThumbnailQueue&) = delete;
  ThumbnailQueue& operator=(const ThumbnailQueue&) = delete;

  // The scene's preview when the cache holds one for its content (empty
  // `scene`: the carried scene). Otherwise a null picture, and the preview
  // is made in the background and handed to `ready`.
  QImage Request(const std::filesystem::path& scene);

  // How many child processes have been started.
  int Started() const { return started_; }
  // No picture is waiting or being made.
  bool Idle() const { return !running_ && waiting_.empty(); }

 private:
  struct Job {
    std::filesystem::path scene, picture;
  };
  void StartNext();
  void Finished(bool ok);
  // The file's content hash, read again only when its size or time changed.
  std::string HashOf(const std::filesystem::path& scene);

  std::filesystem::path cache_;
  Ready ready_;
  QString program_;
  std::chrono::milliseconds timeLimit_;
  std::deque<Job> waiting_;
  std::unique_ptr<QProcess> running_, finished_;
  Job current_;
  int started_ = 0;
  struct KnownFile {
    uintmax_t size;
    std::filesystem::file_time_type modified;
    std::string hash;
  };
  std::map<std::filesystem::path, KnownFile> hashes_;
};

}  // namespace gd
