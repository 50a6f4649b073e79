// The six tile workers and the download lanes they share.
//
// Workers take keys from the back of the queue and load them (disk cache, else download). Downloads go
// through two lane threads per tile host, so that at most two requests, and two connections, are open
// to one host at any time however many workers miss the cache; a worker waits for its lane meanwhile.
// Each lane thread keeps its own HTTP handle, so its connection is reused from tile to tile.
#include <condition_variable>
#include <future>
#include <map>
#include <system_error>

#include "services/jobs.h"
#include "realmap/tiles.h"

namespace {

struct Download {
  std::string url;
  std::promise<Result<std::string>> done;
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

}  // namespace

struct TileCrew {
  TileConfig config;
  std::shared_ptr<TileQueue> queue;
  Sender<Resp> tx;
  std::function<void()> repaint;
  std::atomic<bool> stop{false};

  std::mutex mutex;                 // guards everything below
  std::condition_variable changed;  // stop was asked, or a thread ended
  int running = 0;
  std::map<std::string, std::unique_ptr<Lane>> lanes;
  std::vector<std::thread> lane_threads;

  bool stopped() const { return stop.load() || network_stopped(); }

  HttpOptions http() const {
    HttpOptions o = tile_http(config.http);
    o.cancel = &stop;
    return o;
  }

  // Starts a thread counted in `running` and in the process's census. Call with `mutex` held.
  template <class F>
  bool launch(std::vector<std::thread>& into, F body) {
    try {
      into.emplace_back([ticket = InFlight(), body = std::move(body)]() mutable {
        InFlight mine = std::move(ticket);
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

  void nap(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, d, [&] { return stop.load(); });
  }

  void request_stop() {
    stop.store(true);
    std::lock_guard lock(mutex);
    changed.notify_all();
    for (auto& [host, lane] : lanes) {
      std::lock_guard lane_lock(lane->mutex);
      lane->wake.notify_all();
    }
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
        started += launch(lane_threads, [self, lane] { self->run_lane(*lane); }) ? 1 : 0;
      if (started == 0) lane->closed = true;
    }
    return it->second.get();
  }

  Result<std::string> download(const std::string& url, const std::shared_ptr<TileCrew>& self) {
    Lane* lane = lane_for(authority(url), self);
    if (!lane) return Failure{"tile loading stopped"};
    auto job = std::make_shared<Download>();
    job->url = url;
    std::future<Result<std::string>> done = job->done.get_future();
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
        // Polled as well, since the process-wide stop flag does not notify.
        while (lane.pending.empty() && !stopped()) lane.wake.wait_for(lock, std::chrono::milliseconds(20));
        if (stopped()) {
          lane.closed = true;
          for (auto& p : lane.pending) p->done.set_value(Failure{"tile loading stopped"});
          lane.pending.clear();
          break;
        }
        job = std::move(lane.pending.front());
        lane.pending.pop_front();
      }
      job->done.set_value(http_get(job->url, options));
    }
    thread_ended();
  }

  void run_worker(const std::shared_ptr<TileCrew>& self) {
    const TileFetch fetch = [this, &self](const std::string& url) { return download(url, self); };
    while (!stopped()) {
      std::optional<TileKey> key;
      {
        std::lock_guard lock(queue->mutex);
        if (!queue->keys.empty()) {
          key = queue->keys.back();
          queue->keys.pop_back();
        }
      }
      if (!key) {
        nap(std::chrono::milliseconds(15));  // the queue is polled, not signalled
        continue;
      }
      if (!tx.send(fetch_tile(*key, config, fetch))) break;  // the map is gone
      if (repaint) repaint();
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
  crew_ = std::make_shared<TileCrew>();
  crew_->config = std::move(config);
  crew_->queue = queue;
  crew_->tx = std::move(tx);
  crew_->repaint = std::move(repaint);
  std::lock_guard lock(crew_->mutex);
  for (int i = 0; i < worker_count; ++i) crew_->launch(workers, [crew = crew_] { crew->run_worker(crew); });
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
