/*
 * Counts playing time on a single-shot timer and calls back once when a period ends; another
 * period needs another Restart. A period is either running in the timer or waiting in left_, never
 * both, and zero in left_ means that nothing waits.
 */
#include "host/RotationClock.h"

#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "host/SceneRotation.h"

namespace gd {
namespace {

std::chrono::milliseconds Minute() {
  if (const char* text = std::getenv("GLIMMERDECK_TEST_MINUTE_MS")) {
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && ms > 0 && ms <= 60000) return std::chrono::milliseconds(ms);
  }
  return std::chrono::minutes(1);
}

}  // namespace

RotationClock::RotationClock(std::function<void()> due) : timer_(std::make_unique<QTimer>()), minute_(Minute()) {
  timer_->setSingleShot(true);
  QObject::connect(timer_.get(), &QTimer::timeout, std::move(due));
}

RotationClock::~RotationClock() = default;

void RotationClock::Restart(int32_t minutes, bool held) {
  timer_->stop();
  left_ = std::chrono::milliseconds(0);
  minutes = std::clamp(minutes, 0, kMaxRotationMinutes);
  if (minutes == 0) return;
  const std::chrono::milliseconds period = minute_ * minutes;
  if (held) {
    left_ = period;
  } else {
    timer_->start(period);
  }
}

void RotationClock::Hold(bool held) {
  if (held && timer_->isActive()) {
    // An overdue timer reports 0 ms left, which in left_ would mean no period at all; 1 ms keeps
    // the callback due after the pause.
    left_ = std::chrono::milliseconds(std::max(timer_->remainingTime(), 1));
    timer_->stop();
  } else if (!held && left_.count() > 0) {
    timer_->start(left_);
    left_ = std::chrono::milliseconds(0);
  }
}

}  // namespace gd
