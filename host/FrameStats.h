#pragma once
// What playing costs, for `glimmerdeck --stats`: frames drawn per second, CPU
// milliseconds per frame, the share of one core, wakeups per second and the
// peak memory of the process, printed every few seconds and once more for the
// whole run at exit. The CPU time is the process's own (user and system, every
// thread), so rasterising threads of the graphics driver count as well.

#include <chrono>
#include <ostream>
#include <string>

namespace gd {

// The process's CPU seconds so far and its peak resident memory in KiB.
struct ProcessUsage {
  double cpuSeconds = 0;
  long peakKiB = 0;
};
ProcessUsage ReadProcessUsage();

// The figures of one stretch of time.
struct StatsFigures {
  double seconds = 0;
  long frames = 0;
  long wakeups = 0;
  double cpuSeconds = 0;
  long peakKiB = 0;
};
// One line: "60 frames, 12.0 frames/s, 31.5 ms CPU per frame, 37.8 % of a
// core, 12.0 wakeups/s, peak memory 120 MiB".
std::string FormatStats(const StatsFigures& figures);

class FrameStats {
 public:
  using Clock = std::chrono::steady_clock;
  explicit FrameStats(std::ostream& out, Clock::duration interval = std::chrono::seconds(5));

  void FrameDrawn() { ++frames_; }
  // The player woke up to do its work (a frame tick).
  void Wakeup() { ++wakeups_; }
  // Said after the figures from now on, e.g. "rendering scale 75 % (chosen)".
  void SetNote(std::string note) { note_ = std::move(note); }
  // Prints the figures since the last report once the interval has passed.
  void ReportIfDue();
  // Prints the figures of the whole run.
  void ReportTotal();

 private:
  struct Mark {
    Clock::time_point time;
    long frames = 0, wakeups = 0;
    double cpuSeconds = 0;
  };
  Mark Now() const;
  void Print(const char* label, const Mark& from, const Mark& to, long peakKiB);

  std::ostream& out_;
  Clock::duration interval_;
  long frames_ = 0, wakeups_ = 0;
  Mark start_, last_;
  std::string note_;
};

}  // namespace gd
