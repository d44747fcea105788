#pragma once
// What playing costs, for `glimmerdeck --stats`: frames drawn per second, CPU
// milliseconds per frame, the share of one core, wakeups per second and the
// peak memory of the process, printed every few seconds and once more for the
// whole run at exit. The CPU time is the process's own (user and system, every
// thread), so rasterising threads of the graphics driver count as well; the
// main thread's share, the part a graphics card would not take over, is given
// apart. Each slide's figures are printed when it hands over to the next.

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

namespace gd {

// The process's CPU seconds so far and its peak resident memory in KiB.
struct ProcessUsage {
  double cpuSeconds = 0;
  long peakKiB = 0;
};
ProcessUsage ReadProcessUsage();
// The CPU seconds the calling thread has used so far.
double ReadThreadCpuSeconds();

// The figures of one stretch of time.
struct StatsFigures {
  double seconds = 0;
  long frames = 0;
  long wakeups = 0;
  double cpuSeconds = 0;
  double mainCpuSeconds = 0;  // the main thread's part of cpuSeconds
  double damage = 0;          // the frames' shares of the screen drawn, summed
  long peakKiB = 0;
};
// One line: "60 frames, 12.0 frames/s, 31.5 ms CPU per frame, 4.2 ms on the
// main thread, 23 % of the screen drawn, 37.8 % of a core, 12.0 wakeups/s,
// peak memory 120 MiB".
std::string FormatStats(const StatsFigures& figures);

// Made, told and asked on the thread that draws: that is the main thread.
class FrameStats {
 public:
  using Clock = std::chrono::steady_clock;
  explicit FrameStats(std::ostream& out, Clock::duration interval = std::chrono::seconds(5));

  // A frame was drawn, `damageShare` of the screen of it (1: all).
  void FrameDrawn(double damageShare = 1.0) {
    ++frames_;
    damage_ += damageShare;
  }
  // The player woke up to do its work (a frame tick).
  void Wakeup() { ++wakeups_; }
  // Said after the figures from now on, e.g. "rendering scale 75 % (chosen)".
  void SetNote(std::string note) { note_ = std::move(note); }
  // Another slide is shown now, named `name`: prints the figures of the one before, as
  // "glimmerdeck stats (slide "Mirror lake" 24 s): ...", when there was one.
  void SlideShown(const std::string& name);
  // Prints the figures since the last report once the interval has passed.
  void ReportIfDue();
  // Prints the figures of the slide shown at the end, then of the whole run.
  void ReportTotal();

 private:
  struct Mark {
    Clock::time_point time;
    long frames = 0, wakeups = 0;
    double cpuSeconds = 0, mainCpuSeconds = 0, damage = 0;
  };
  Mark Now() const;
  void Print(const std::string& label, const Mark& from, const Mark& to, long peakKiB);

  std::ostream& out_;
  Clock::duration interval_;
  long frames_ = 0, wakeups_ = 0;
  double damage_ = 0;
  Mark start_, last_, slideStart_;
  std::string note_;
  std::optional<std::string> slide_;  // none before the first slide
};

}  // namespace gd
