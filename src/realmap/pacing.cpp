#include "realmap/pacing.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "realmap/http.h"

namespace {
struct Turns {
  std::mutex mutex;
  std::unordered_map<std::string, std::chrono::steady_clock::time_point> next;
};
// Never destroyed: request threads may still be waiting while the process ends.
Turns& turns() {
  static Turns* t = new Turns;
  return *t;
}
}  // namespace

void wait_turn(const std::string& service, std::chrono::milliseconds gap) {
  using clock = std::chrono::steady_clock;
  clock::time_point mine;
  {
    Turns& t = turns();
    std::lock_guard lock(t.mutex);
    const clock::time_point now = clock::now();
    auto it = t.next.find(service);
    mine = it == t.next.end() ? now : std::max(now, it->second);
    t.next[service] = mine + gap;
  }
  while (clock::now() < mine && !network_stopped())
    std::this_thread::sleep_for(std::min<clock::duration>(mine - clock::now(), std::chrono::milliseconds(50)));
}
