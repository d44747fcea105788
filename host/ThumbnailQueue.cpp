/*
 * Answers preview requests from a cache directory and fills its gaps with one child process at a
 * time. Request hashes the scene, looks for the picture of that hash and otherwise queues a job;
 * StartNext launches the front job, and Finished loads what the child wrote, starts the next job
 * and reports through ready_. The process signals and the timer need a running Qt event loop.
 */
#include "host/ThumbnailQueue.h"

#include <QTimer>
#include <algorithm>

#include "host/Thumbnail.h"

namespace gd {

ThumbnailQueue::ThumbnailQueue(std::filesystem::path cache, Ready ready, QString program,
                               std::chrono::milliseconds timeLimit)
    : cache_(std::move(cache)), ready_(std::move(ready)), program_(std::move(program)), timeLimit_(timeLimit) {}

// The signals are cut first: otherwise the kill would lead to Finished, which starts the next job
// and calls ready_ during destruction.
ThumbnailQueue::~ThumbnailQueue() {
  if (running_) {
    running_->disconnect();
    running_->kill();
    running_->waitForFinished();
  }
}

std::string ThumbnailQueue::HashOf(const std::filesystem::path& scene) {
  std::error_code ec;
  // The carried scene keeps this zero size and default time, so after its first successful hash
  // the entry under the empty path matches each time.
  KnownFile now{0, {}, {}};
  if (!scene.empty()) {
    now.size = std::filesystem::file_size(scene, ec);
    if (!ec) now.modified = std::filesystem::last_write_time(scene, ec);
    if (ec) return {};
  }
  const auto known = hashes_.find(scene);
  if (known != hashes_.end() && known->second.size == now.size && known->second.modified == now.modified) {
    return known->second.hash;
  }
  now.hash = ContentHash(scene);
  // A failed read is not remembered, so the next request tries again.
  if (!now.hash.empty()) hashes_[scene] = now;
  return now.hash;
}

QImage ThumbnailQueue::Request(const std::filesystem::path& scene) {
  const std::string hash = HashOf(scene);
  if (hash.empty()) return PlaceholderThumbnail();  // nothing to read
  const std::filesystem::path picture = ThumbnailFile(cache_, hash);
  QImage kept(QString::fromStdString(picture.string()));
  if (!kept.isNull()) return kept;
  // The picture path holds the content hash, so a scene edited while its job waits counts as a new
  // job.
  const auto same = [&](const Job& job) { return job.scene == scene && job.picture == picture; };
  if (!(running_ && same(current_)) && std::none_of(waiting_.begin(), waiting_.end(), same)) {
    waiting_.push_back({scene, picture});
  }
  StartNext();
  return {};
}

void ThumbnailQueue::StartNext() {
  if (running_ || waiting_.empty()) return;
  current_ = waiting_.front();
  waiting_.pop_front();
  running_ = std::make_unique<QProcess>();
  running_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  running_->setStandardOutputFile(QProcess::nullDevice());
  QProcess* process = running_.get();
  QObject::connect(process, &QProcess::finished, process, [this](int code, QProcess::ExitStatus status) {
    Finished(status == QProcess::NormalExit && code == 0);
  });
  // A process that fails to start emits no finished signal, so that case is reported here; a crash
  // arrives through finished.
  QObject::connect(process, &QProcess::errorOccurred, process, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) Finished(false);
  });
  QStringList arguments{QStringLiteral("thumbnail")};
  if (!current_.scene.empty()) arguments << QString::fromStdString(current_.scene.string());
  arguments << QStringLiteral("-o") << QString::fromStdString(current_.picture.string());
  ++started_;
  process->start(program_, arguments);
  // The process is the timer's context, so the timer goes with it. A kill arrives as a crash exit
  // and yields the placeholder.
  QTimer::singleShot(timeLimit_, process, [process] { process->kill(); });
}

void ThumbnailQueue::Finished(bool ok) {
  // The process that emits this stays until the next one has finished.
  finished_ = std::move(running_);
  // Copied because StartNext overwrites current_.
  const Job job = current_;
  QImage picture;
  if (ok) picture.load(QString::fromStdString(job.picture.string()));
  if (picture.isNull()) picture = PlaceholderThumbnail();
  StartNext();
  if (ready_) ready_(job.scene, picture);
}

}  // namespace gd
