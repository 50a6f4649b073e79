// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/tile_server.h"

#include <stb_image_write.h>

#include <chrono>
#include <regex>

#include "services/http.h"
#include "services/http_date.h"
#include "services/service_pause.h"
#include "services/tile_source.h"

namespace {

void raise_max(std::atomic<int>& max, int value) {
  int seen = max.load();
  while (value > seen && !max.compare_exchange_weak(seen, value)) {
  }
}

struct Counted {
  std::atomic<int>& now;
  explicit Counted(std::atomic<int>& n, std::atomic<int>& max) : now(n) { raise_max(max, ++now); }
  ~Counted() { --now; }
};

bool is_library_header(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

}  // namespace

// Each task the server queues is one connection, from accept to close: counting them counts connections.
class TileServer::CountingQueue final : public httplib::TaskQueue {
 public:
  CountingQueue(TileServer& owner, size_t threads) : owner_(owner), pool_(threads) {}
  void enqueue(std::function<void()> fn) override {
    pool_.enqueue([this, fn = std::move(fn)] {
      Counted c(owner_.connections_, owner_.max_connections_);
      fn();
    });
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  TileServer& owner_;
  httplib::ThreadPool pool_;
};

bool TileServer::listen(int port) {
  server_ = std::make_unique<httplib::Server>();
  httplib::Server& s = *server_;
  s.new_task_queue = [this] { return new CountingQueue(*this, 16); };
  s.set_keep_alive_timeout(1);
  s.set_tcp_nodelay(true);
  s.set_keep_alive_max_count(100000);  // like a tile server: one connection serves many tiles
  s.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
  if (port == 0)
    port_ = s.bind_to_any_port("127.0.0.1");
  else if (!s.bind_to_port("127.0.0.1", port))
    return false;
  thread_ = std::thread([&s] { s.listen_after_bind(); });
  while (!s.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

TileServer::TileServer() {
  listen(0);
  host_pauses().forget(url_authority(base()));  // a port an earlier stand-in had is a new service
  // One request before any test traffic: the server library sets up its parsing state lazily, and
  // doing that while nothing else runs keeps concurrent first requests from racing on it.
  httplib::Client("127.0.0.1", port_).Get("/hello");
  while (connections_.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::lock_guard lock(mutex_);
  requests_.clear();
  hits_.clear();
  max_in_flight_ = 0;
  max_connections_ = 0;
}

TileServer::~TileServer() { stop(); }

size_t TileServer::forget_requests() {
  std::lock_guard lock(mutex_);
  const size_t count = requests_.size();
  std::vector<Request>().swap(requests_);
  hits_.clear();
  return count;
}

std::string TileServer::base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void TileServer::stop() {
  release_thread_client();  // the caller's idle connection to us would hold the server for its keep-alive time
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopping_cv_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void TileServer::refuse_connections() {
  release_thread_client();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

bool TileServer::serve_again() {
  if (thread_.joinable()) return true;  // still serving
  return listen(port_);
}

void TileServer::fail_all(Fault fault) {
  std::lock_guard lock(mutex_);
  global_ = fault;
}

void TileServer::answer_headers(const std::string& path, httplib::Headers headers) {
  std::lock_guard lock(mutex_);
  answer_headers_[path] = std::move(headers);
}

void TileServer::refuse_tiles(int status, std::string retry_after) {
  std::lock_guard lock(mutex_);
  refusal_status_ = status;
  refusal_retry_after_ = std::move(retry_after);
}

void TileServer::fail_path(const std::string& path, Fault fault) {
  std::lock_guard lock(mutex_);
  faults_[path] = fault;
}

void TileServer::answer(const std::string& path, int status, std::string body, std::string content_type) {
  std::lock_guard lock(mutex_);
  answers_[path] = {status, std::move(body), std::move(content_type)};
}

std::vector<TileServer::Request> TileServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t TileServer::hits(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

TileServer::Fault TileServer::fault_for(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = faults_.find(path);
  return it != faults_.end() ? it->second : global_;
}

void TileServer::stall(std::chrono::milliseconds longest) {
  std::unique_lock lock(mutex_);
  stopping_cv_.wait_for(lock, longest, [&] { return stopping_; });
}

void TileServer::set_caching(std::optional<int> max_age) {
  std::lock_guard lock(mutex_);
  caching_ = true;
  max_age_ = max_age;
  if (!last_modified_)
    last_modified_ = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() - 3600;
}

void TileServer::set_tile_version(int version) {
  std::lock_guard lock(mutex_);
  version_ = version;
  last_modified_ = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void TileServer::set_tile_size(int width, int height) {
  std::lock_guard lock(mutex_);
  tile_width_ = width;
  tile_height_ = height;
}

void TileServer::set_tile_delay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  tile_delay_ = delay;
}

std::array<uint8_t, 3> TileServer::tile_colour(bool sat, int z, int x, int y) {
  return {static_cast<uint8_t>(40 + 11 * z), static_cast<uint8_t>((x * 37 + y * 11) & 0xff), static_cast<uint8_t>(sat ? 200 : 60)};
}

std::string TileServer::encode(std::array<uint8_t, 3> rgb, bool jpeg, int w, int h) {
  // Encoding a PNG takes milliseconds, and tiles share colours: keep each one made.
  static std::mutex made_mutex;
  static auto* const made = new std::map<std::tuple<std::array<uint8_t, 3>, bool, int, int>, std::string>;
  const auto key = std::make_tuple(rgb, jpeg, w, h);
  {
    std::lock_guard lock(made_mutex);
    if (auto it = made->find(key); it != made->end()) return it->second;
  }
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < px.size(); i += 3) std::copy(rgb.begin(), rgb.end(), px.begin() + static_cast<std::ptrdiff_t>(i));
  std::string out;
  auto append = [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); };
  if (jpeg)
    stbi_write_jpg_to_func(append, &out, w, h, 3, px.data(), 90);
  else
    stbi_write_png_to_func(append, &out, w, h, 3, px.data(), w * 3);
  std::lock_guard lock(made_mutex);
  made->emplace(key, out);
  return out;
}

void TileServer::handle(const httplib::Request& req, httplib::Response& res) {
  Counted flight(in_flight_, max_in_flight_);
  {
    Request r;
    r.path = req.target;
    for (const auto& [name, value] : req.headers)
      if (!is_library_header(name)) r.headers.emplace(name, value);
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(r));
    ++hits_[req.path];
  }

  static const std::regex street(R"(/(\d+)/(\d+)/(\d+)\.png)");
  static const std::regex imagery(R"(/ArcGIS/rest/services/World_Imagery/MapServer/tile/(\d+)/(\d+)/(\d+))");
  static const std::regex bytes(R"(/bytes/(\d+)/(length|close|chunked))");
  static const std::regex status(R"(/status/(\d+))");
  static const std::regex redirect(R"(/redirect/(\d+))");
  std::smatch m;

  const Fault fault = fault_for(req.path);
  if (fault == Fault::NotFound) {
    res.status = 404;
    res.set_content("introuvable", "text/plain");
    return;
  }
  if (fault == Fault::Garbage) {
    res.set_content("<html>portail captif</html>", "image/png");
    return;
  }
  if (fault == Fault::Stall || req.path == "/stall") {
    stall(std::chrono::seconds(60));
    res.status = 503;
    return;
  }
  if (std::regex_match(req.path, street) || std::regex_match(req.path, imagery)) {
    std::lock_guard lock(mutex_);
    if (refusal_status_ > 0) {
      res.status = refusal_status_;
      if (!refusal_retry_after_.empty()) res.set_header("Retry-After", refusal_retry_after_);
      res.set_content("trop de requêtes", "text/plain");
      return;
    }
  }

  {
    std::unique_lock lock(mutex_);
    if (auto it = answers_.find(req.path); it != answers_.end()) {
      auto [code, body, type] = it->second;
      if (auto h = answer_headers_.find(req.path); h != answer_headers_.end())
        for (const auto& [name, value] : h->second) res.set_header(name, value);
      lock.unlock();
      res.status = code;
      res.set_content(body, type);
      return;
    }
  }

  std::string path = req.path;
  if (fault == Fault::Oversized) path = "/bytes/" + std::to_string(max_tile_bytes + 1) + "/chunked";
  const bool tile = std::regex_match(path, m, street) || std::regex_match(path, m, imagery);
  int version = 0, width = 256, height = 256;
  if (tile) {
    std::chrono::milliseconds delay;
    bool caching;
    std::optional<int> max_age;
    int64_t last_modified;
    {
      std::lock_guard lock(mutex_);
      delay = tile_delay_;
      caching = caching_;
      max_age = max_age_;
      last_modified = last_modified_;
      version = version_;
      width = tile_width_;
      height = tile_height_;
    }
    if (delay.count() > 0) stall(delay);
    if (caching) {
      if (max_age) res.set_header("Cache-Control", "max-age=" + std::to_string(*max_age));
      res.set_header("Last-Modified", format_http_date(last_modified));
      if (req.has_header("If-Modified-Since"))
        if (std::optional<int64_t> since = parse_http_date(req.get_header_value("If-Modified-Since"));
            since && *since >= last_modified) {
          ++not_modified_;
          res.status = 304;
          return;
        }
    }
  }
  auto versioned = [version](std::array<uint8_t, 3> rgb) {
    rgb[0] = static_cast<uint8_t>(rgb[0] + 7 * version);
    return rgb;
  };
  if (std::regex_match(path, m, street)) {
    const auto rgb = one_colour_ ? std::array<uint8_t, 3>{128, 128, 128}
                                 : tile_colour(false, std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]));
    res.set_content(encode(versioned(rgb), false, width, height), "image/png");
  } else if (std::regex_match(path, m, imagery)) {
    // Row before column in this layer's paths.
    const auto rgb = one_colour_ ? std::array<uint8_t, 3>{128, 128, 128}
                                 : tile_colour(true, std::stoi(m[1]), std::stoi(m[3]), std::stoi(m[2]));
    res.set_content(encode(versioned(rgb), true, width, height), "image/jpeg");
  } else if (std::regex_match(path, m, bytes)) {
    const size_t n = std::stoull(m[1]);
    const std::string shape = m[2];
    auto chunk = std::make_shared<std::string>(65536, 'x');
    auto write_from = [n, chunk](size_t offset, httplib::DataSink& sink) {
      const size_t len = std::min(chunk->size(), n - offset);
      return sink.write(chunk->data(), len);
    };
    if (shape == "length") {
      res.set_content_provider(n, "application/octet-stream",
                               [write_from](size_t offset, size_t, httplib::DataSink& sink) { return write_from(offset, sink); });
    } else {
      auto provider = [n, write_from](size_t offset, httplib::DataSink& sink) {
        if (offset >= n) {
          sink.done();
          return true;
        }
        return write_from(offset, sink);
      };
      if (shape == "close")
        res.set_content_provider("application/octet-stream", provider);
      else
        res.set_chunked_content_provider("application/octet-stream", provider);
    }
  } else if (std::regex_match(path, m, status)) {
    res.status = std::stoi(m[1]);
    res.set_content("statut " + std::string(m[1]), "text/plain");
  } else if (std::regex_match(path, m, redirect)) {
    const int k = std::stoi(m[1]);
    res.set_redirect(k > 1 ? "/redirect/" + std::to_string(k - 1) : "/hello");
  } else if (path == "/redirect-to" && req.has_param("url")) {
    res.set_redirect(req.get_param_value("url"));
  } else if (path == "/hello") {
    res.set_content("bonjour", "text/plain");
  } else {
    res.status = 404;
  }
}
