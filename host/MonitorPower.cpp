/*
 * Polls the X server's DPMS state on a timer and calls back only when the answer changes. Without
 * a display or a capable server no timer is made.
 */
#include "host/MonitorPower.h"

#include <QObject>
#include <QTimer>

// Xlib's macros come after Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace gd {

MonitorPowerWatcher::MonitorPowerWatcher(std::function<void(bool)> changed)
    : display_(OpenDisplay()), changed_(std::move(changed)) {
  int event = 0, error = 0;
  if (!display_ || !DPMSQueryExtension(display_.get(), &event, &error) || !DPMSCapable(display_.get())) {
    display_.reset();
    return;
  }
  timer_ = std::make_unique<QTimer>();
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Ask(); });
  timer_->start(kPollInterval);
  // Asked at once instead of after the first interval, so the callback can run inside the
  // constructor if the monitor is already off.
  Ask();
}

MonitorPowerWatcher::~MonitorPowerWatcher() = default;

void MonitorPowerWatcher::Ask() {
  CARD16 level = DPMSModeOn;
  BOOL enabled = False;
  const bool off = DPMSInfo(display_.get(), &level, &enabled) && enabled && level != DPMSModeOn;
  if (off == off_) return;
  off_ = off;
  changed_(off);
}

}  // namespace gd
