/*
 * Keeps running counters that are never reset, takes them together with the clock and CPU readings
 * as marks, and prints the difference between two marks. The current slide, the reporting interval
 * and the whole run can therefore overlap, each with its own starting mark. Marks include the
 * calling thread's CPU time, so differences only make sense when they are all taken on one thread.
 */
#include "host/FrameStats.h"

#include <sys/resource.h>

#include <cstdio>
#include <ctime>

namespace gd {

ProcessUsage ReadProcessUsage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  // On Linux ru_maxrss is a high-water mark in KiB, so it is reported as read and never subtracted
  // like the CPU times.
  return ProcessUsage{seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

double ReadThreadCpuSeconds() {
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string FormatStats(const StatsFigures& f) {
  // Keeps the divisions below finite for a stretch of no length.
  const double seconds = f.seconds > 0 ? f.seconds : 1e-9;
  char perFrame[128];
  if (f.frames > 0) {
    const auto frames = static_cast<double>(f.frames);
    // With 60 frames, 1.89 CPU seconds give 31.5 ms per frame, and damage summing to 13.8 gives 23
    // %.
    std::snprintf(perFrame, sizeof perFrame,
                  "%.1f ms CPU per frame, %.1f ms on the main thread, %.0f %% of the screen drawn",
                  f.cpuSeconds * 1000 / frames, f.mainCpuSeconds * 1000 / frames, f.damage * 100 / frames);
  } else {
    std::snprintf(perFrame, sizeof perFrame, "no frame drawn");
  }
  char line[320];
  // 1.89 CPU seconds within 5 s make 37.8 % of a core; several busy threads can push this above
  // 100 %.
  std::snprintf(line, sizeof line,
                "%ld frames, %.1f frames/s, %s, %.2f %% of a core, %.1f wakeups/s, peak memory %ld MiB", f.frames,
                static_cast<double>(f.frames) / seconds, perFrame, f.cpuSeconds * 100 / seconds,
                static_cast<double>(f.wakeups) / seconds, f.peakKiB / 1024);
  return line;
}

FrameStats::FrameStats(std::ostream& out, Clock::duration interval) : out_(out), interval_(interval) {
  start_ = last_ = slideStart_ = Now();
}

FrameStats::Mark FrameStats::Now() const {
  return Mark{Clock::now(), frames_, wakeups_, ReadProcessUsage().cpuSeconds, ReadThreadCpuSeconds(), damage_};
}

void FrameStats::SlideShown(const std::string& name) {
  const Mark now = Now();
  if (slide_) Print("slide \"" + *slide_ + '"', slideStart_, now, ReadProcessUsage().peakKiB);
  slide_ = name;
  // The mark that closes the old slide opens the new one, so no time falls between them.
  slideStart_ = now;
}

void FrameStats::ReportIfDue() {
  const Mark now = Now();
  if (now.time - last_.time < interval_) return;
  Print("last", last_, now, ReadProcessUsage().peakKiB);
  // The next interval counts from this report, not from a fixed grid, so a late call yields a
  // longer stretch, not a catch-up report.
  last_ = now;
}

void FrameStats::ReportTotal() {
  // The slide shown at the end, for as long as it was.
  if (slide_) Print("slide \"" + *slide_ + '"', slideStart_, Now(), ReadProcessUsage().peakKiB);
  Print("whole run", start_, Now(), ReadProcessUsage().peakKiB);
}

void FrameStats::Print(const std::string& label, const Mark& from, const Mark& to, long peakKiB) {
  StatsFigures figures;
  figures.seconds = std::chrono::duration<double>(to.time - from.time).count();
  figures.frames = to.frames - from.frames;
  figures.wakeups = to.wakeups - from.wakeups;
  figures.cpuSeconds = to.cpuSeconds - from.cpuSeconds;
  figures.mainCpuSeconds = to.mainCpuSeconds - from.mainCpuSeconds;
  figures.damage = to.damage - from.damage;
  figures.peakKiB = peakKiB;
  // Adding 0.5 before the cast rounds to whole seconds: 4.6 prints as 5.
  out_ << "glimmerdeck stats (" << label << ' ' << static_cast<int>(figures.seconds + 0.5)
       << " s): " << FormatStats(figures);
  if (!note_.empty()) out_ << ", " << note_;
  out_ << std::endl;
}

}  // namespace gd
