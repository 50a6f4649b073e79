// SPDX-License-Identifier: GPL-3.0-or-later
// The six tile workers and the download lanes they share.
//
// Workers take keys from the back of the queue and load them (disk cache, else download). Downloads go
// through two lane threads per tile host, so that at most two requests, and two connections, are open
// to one host at any time however many workers miss the cache; a worker waits for its lane meanwhile.
// Each lane thread keeps its own HTTP handle, so its connection is reused from tile to tile.
// Idle threads sleep until they have work or are asked to stop: a worker on the queue's condition
// variable, a lane on its own; the crew's stop and the network's stop wake them all.
#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <map>
#include <system_error>

#include "services/jobs.h"
#include "services/service_pause.h"
#include "realmap/tiles.h"

namespace {

struct Download {
  std::string url;
  std::optional<int64_t> if_modified_since;  // a cached tile asked for again
  std::promise<Result<HttpAnswer>> done;
};

struct Lane {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<Download>> pending;
  bool closed = false;  // its threads are gone: downloads fail at once
};

// "host[:port]" of a URL, the unit of the download limit.
std::string authority(const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string a = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (size_t at = a.rfind('@'); at != std::string::npos) a.erase(0, at + 1);
  return a;
}

// The threads' names, as the system shows them (at most 15 bytes).
constexpr const char* worker_name = "tile-worker";
constexpr const char* lane_name = "tile-lane";

}  // namespace

void TileQueue::Lock::unlock() {
  const size_t left = queue_.keys.size();
  queue_.guard.unlock();
  for (size_t i = 0; i < std::min<size_t>(left, TileLayer::worker_count); ++i) queue_.queued.notify_one();
}

struct TileCrew {
  TileCrew(TileConfig c, std::shared_ptr<TileQueue> q, Sender<Resp> t, std::function<void()> r)
      : config(std::move(c)), queue(std::move(q)), tx(std::move(t)), repaint(std::move(r)) {}

  const TileConfig config;
  const std::shared_ptr<TileQueue> queue;
  const Sender<Resp> tx;
  const std::function<void()> repaint;
  std::atomic<bool> stop{false};
  // The window is not seen: lanes start no download until it is (set under `mutex`, read under a lane's).
  std::atomic<bool> held{false};

  std::mutex mutex;                 // guards everything below
  std::condition_variable changed;  // stop was asked, or a thread ended
  int running = 0;
  std::map<std::string, std::unique_ptr<Lane>> lanes;
  std::vector<std::thread> lane_threads;

  // Last, so that it goes first: the network's stop wakes the sleeping threads while the crew is whole.
  StopListener network_stop{[this] { wake_all(); }};

  bool stopped() const { return stop.load() || network_stopped(); }

  HttpOptions http() const {
    HttpOptions o = tile_http(config.http);
    o.cancel = &stop;
    return o;
  }

  // Starts a thread named `name`, counted in `running` and in the process's census. Call with `mutex` held.
  template <class F>
  bool launch(std::vector<std::thread>& into, const char* name, F body) {
    try {
      into.emplace_back([ticket = InFlight(), name, body = std::move(body)]() mutable {
        InFlight mine = std::move(ticket);
        pthread_setname_np(pthread_self(), name);
        body();
        release_thread_client();
      });
      ++running;
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }

  void thread_ended() {
    std::lock_guard lock(mutex);
    --running;
    changed.notify_all();
  }

  // Every sleeping thread reads its stop condition again. Each is notified under the lock it sleeps
  // with, so that a thread about to sleep cannot miss it.
  void wake_all() {
    {
      std::lock_guard lock(queue->guard);
      queue->queued.notify_all();
    }
    std::lock_guard lock(mutex);
    changed.notify_all();
    for (auto& [host, lane] : lanes) {
      std::lock_guard lane_lock(lane->mutex);
      lane->wake.notify_all();
    }
  }

  void request_stop() {
    stop.store(true);
    wake_all();
  }

  void hold(bool on) {
    if (held.exchange(on) != on && !on) wake_all();
  }

  Lane* lane_for(const std::string& host, const std::shared_ptr<TileCrew>& self) {
    std::lock_guard lock(mutex);
    if (stopped()) return nullptr;
    auto [it, fresh] = lanes.try_emplace(host);
    if (fresh) {
      it->second = std::make_unique<Lane>();
      Lane* lane = it->second.get();
      int started = 0;
      for (int i = 0; i < TileLayer::downloads_per_host; ++i)
        started += launch(lane_threads, lane_name, [self, lane] { self->run_lane(*lane); }) ? 1 : 0;
      if (started == 0) lane->closed = true;
    }
    return it->second.get();
  }

  Result<HttpAnswer> download(const std::string& url, std::optional<int64_t> since,
                              const std::shared_ptr<TileCrew>& self) {
    Lane* lane = lane_for(authority(url), self);
    if (!lane) return Failure{"tile loading stopped"};
    auto job = std::make_shared<Download>();
    job->url = url;
    job->if_modified_since = since;
    std::future<Result<HttpAnswer>> done = job->done.get_future();
    {
      std::lock_guard lock(lane->mutex);
      if (lane->closed) return Failure{"tile loading stopped"};
      lane->pending.push_back(job);
    }
    lane->wake.notify_one();
    return done.get();  // the lane always answers: a stop aborts its transfer at once
  }

  void run_lane(Lane& lane) {
    const HttpOptions options = http();
    for (;;) {
      std::shared_ptr<Download> job;
      {
        std::unique_lock lock(lane.mutex);
        lane.wake.wait(lock, [&] { return (!lane.pending.empty() && !held.load()) || stopped(); });
        if (stopped()) {
          lane.closed = true;
          for (auto& p : lane.pending) p->done.set_value(Failure{"tile loading stopped"});
          lane.pending.clear();
          break;
        }
        job = std::move(lane.pending.front());
        lane.pending.pop_front();
      }
      HttpOptions asked = options;
      asked.if_modified_since = job->if_modified_since;
      job->done.set_value(http_get_with_status(job->url, asked));
    }
    thread_ended();
  }

  void run_worker(const std::shared_ptr<TileCrew>& self) {
    const TileFetch fetch = [this, &self](const std::string& url, std::optional<int64_t> since) {
      return download(url, since, self);
    };
    trim_when_due(config, &stop);  // the run's first trim, on whichever worker comes first
    for (;;) {
      TileKey key;
      {
        std::unique_lock lock(queue->guard);
        queue->queued.wait(lock, [&] { return !queue->keys.empty() || stopped(); });
        if (stopped()) break;
        key = queue->keys.back();
        queue->keys.pop_back();
      }
      // A stale tile from the cache is shown at once, then asked for again: a new picture replaces it.
      TileLoad load = load_tile_first(key, config, fetch);
      if (!tx.send(std::move(load.answer))) break;  // the map is gone
      if (repaint) repaint();
      if (load.revalidate_since)
        if (std::optional<TileResp> fresh = revalidate_tile(key, config, *load.revalidate_since, fetch)) {
          if (!tx.send(std::move(*fresh))) break;
          if (repaint) repaint();
        }
      trim_when_due(config, &stop);
    }
    thread_ended();
  }
};

TileLayer::TileLayer() = default;
TileLayer::TileLayer(TileLayer&&) noexcept = default;
TileLayer::~TileLayer() { stop_workers(std::chrono::milliseconds(250)); }

void TileLayer::start_workers(Sender<Resp> tx, std::function<void()> repaint, TileConfig config) {
  if (workers_started) return;
  workers_started = true;
  shared_host_ = authority(config.tile_url) == authority(config.satellite_url);
  host_names_[0] = url_authority(config.tile_url);
  host_names_[1] = url_authority(config.satellite_url);
  crew_ = std::make_shared<TileCrew>(std::move(config), queue, std::move(tx), std::move(repaint));
  crew_->held.store(!window_shown_);
  std::lock_guard lock(crew_->mutex);
  for (int i = 0; i < worker_count; ++i)
    crew_->launch(workers, worker_name, [crew = crew_] { crew->run_worker(crew); });
}

void TileLayer::hold_downloads(bool hold) {
  if (crew_) crew_->hold(hold);
}

bool TileLayer::stop_workers(std::chrono::milliseconds bound) {
  if (!crew_) return true;
  crew_->request_stop();
  interrupt_transfers();
  std::vector<std::thread> lanes;
  bool all;
  {
    std::unique_lock lock(crew_->mutex);
    all = crew_->changed.wait_for(lock, bound, [&] { return crew_->running == 0; });
    lanes = std::move(crew_->lane_threads);
  }
  for (std::vector<std::thread>* group : {&workers, &lanes})
    for (std::thread& t : *group) all ? t.join() : t.detach();  // the late ones own what they use
  workers.clear();
  crew_.reset();
  return all;
}
