// SPDX-License-Identifier: GPL-3.0-or-later
// Watches a running program for a while, as scripts/bench --idle asks: the CPU it takes (all its threads,
// % of one core), the frames it presents (from the frame log its window keeps, RAVELUNE_FRAME_LOG), the
// longest time between two of them, its wake-ups (voluntary context switches of all its threads) and
// its threads. Without a frame log (a build from before it keeps one) the frames read -1.
//   ravelune_idle_probe PID FRAME_LOG SECONDS
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/frame_log.h"

namespace {

struct Sample {
  double cpu_s = 0;  // user + system time of the whole process
  long wakeups = 0;  // voluntary context switches summed over its threads
  int threads = 0;
};

Sample sample(const std::string& pid) {
  Sample s;
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command's closing parenthesis: utime is the 14th of the line, stime the 15th.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  s.cpu_s = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  const std::string tasks = "/proc/" + pid + "/task";
  if (DIR* dir = opendir(tasks.c_str())) {
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      ++s.threads;
      std::ifstream status(tasks + "/" + e->d_name + "/status");
      for (std::string l; std::getline(status, l);)
        if (l.rfind("voluntary_ctxt_switches:", 0) == 0) s.wakeups += std::atol(l.c_str() + 24);
    }
    closedir(dir);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PID FRAME_LOG SECONDS\n", argv[0]);
    return 2;
  }
  const std::string pid = argv[1];
  const FrameLog log = FrameLog::open_existing(argv[2]);
  const double seconds = std::atof(argv[3]);
  // A program that keeps no frame log (a build from before it) is measured without its frames: -1.
  const Sample a = sample(pid);
  const int64_t from = frame_log_now();
  const uint64_t laid_out = log ? log.record()->laid_out.load() : 0;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const Sample b = sample(pid);
  const int64_t to = frame_log_now();
  const FrameSpan span = log ? frames_between(*log.record(), from, to) : FrameSpan{};
  const double elapsed = static_cast<double>(to - from) / 1e9;
  const double fps = log ? static_cast<double>(span.presented) / elapsed : -1;
  const double laid_out_fps = log ? static_cast<double>(log.record()->laid_out.load() - laid_out) / elapsed : -1;
  std::printf("cpu_pct %.2f fps %.2f laid_out_fps %.2f longest_frame_ms %.1f wakeups_per_s %.1f threads %d\n",
              100.0 * (b.cpu_s - a.cpu_s) / elapsed, fps, laid_out_fps, log ? span.longest_gap_ms : -1.0,
              static_cast<double>(b.wakeups - a.wakeups) / elapsed, b.threads);
  return 0;
}
