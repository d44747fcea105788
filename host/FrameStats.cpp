/*
 * Measures by subtraction: the frame and wakeup counters and the process's CPU time only grow, so
 * a snapshot of them is a Mark and a report is the difference between two. One mark stays at
 * construction for the whole run; the other moves forward after each interval report. Both kinds
 * of report go through the same printing and formatting path.
 */
#include "host/FrameStats.h"

#include <sys/resource.h>

#include <cstdio>

namespace gd {

ProcessUsage ReadProcessUsage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Joins whole seconds and microseconds: 2 s and 500000 µs give 2.5.
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return ProcessUsage{seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

// With 60 frames, 60 wakeups and 1.89 CPU seconds in 5 s: 1890 / 60 = 31.5 ms per frame, 189 / 5 =
// 37.8 % of a core. Threads busy on several cores can push the share above 100 %.
std::string FormatStats(const StatsFigures& f) {
  // Keeps the divisions below finite for a stretch of no length.
  const double seconds = f.seconds > 0 ? f.seconds : 1e-9;
  char perFrame[48];
  if (f.frames > 0) {
    std::snprintf(perFrame, sizeof perFrame, "%.1f ms CPU per frame",
                  f.cpuSeconds * 1000 / static_cast<double>(f.frames));
  } else {
    std::snprintf(perFrame, sizeof perFrame, "no frame drawn");
  }
  char line[256];
  std::snprintf(
      line, sizeof line,
      "%ld frames, %.1f frames/s, %s, %.2f %% of a core, %.1f wakeups/s, peak memory %ld MiB",
      f.frames, static_cast<double>(f.frames) / seconds, perFrame, f.cpuSeconds * 100 / seconds,
      static_cast<double>(f.wakeups) / seconds, f.peakKiB / 1024);
  return line;
}

FrameStats::FrameStats(std::ostream& out, Clock::duration interval)
    : out_(out), interval_(interval) {
  // Both marks begin equal, so the first interval report counts from construction.
  start_ = last_ = Now();
}

FrameStats::Mark FrameStats::Now() const {
  return Mark{Clock::now(), frames_, wakeups_, ReadProcessUsage().cpuSeconds};
}

void FrameStats::ReportIfDue() {
  const Mark now = Now();
  // An early return leaves last_ alone, so the stretch keeps growing until it is long enough.
  if (now.time - last_.time < interval_) return;
  // The peak belongs to the process since its start, not to this stretch; it never falls between
  // reports.
  Print("last", last_, now, ReadProcessUsage().peakKiB);
  last_ = now;
}

void FrameStats::ReportTotal() {
  Print("whole run", start_, Now(), ReadProcessUsage().peakKiB);
}

void FrameStats::Print(const char* label, const Mark& from, const Mark& to, long peakKiB) {
  StatsFigures figures;
  figures.seconds = std::chrono::duration<double>(to.time - from.time).count();
  figures.frames = to.frames - from.frames;
  figures.wakeups = to.wakeups - from.wakeups;
  figures.cpuSeconds = to.cpuSeconds - from.cpuSeconds;
  figures.peakKiB = peakKiB;
  // Adding 0.5 before the cast rounds to the nearest second: 4.6 prints as 5.
  out_ << "glimmerdeck stats (" << label << ' ' << static_cast<int>(figures.seconds + 0.5)
       << " s): " << FormatStats(figures);
  if (!note_.empty()) out_ << ", " << note_;
  out_ << std::endl;
}

}  // namespace gd
