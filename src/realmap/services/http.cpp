// The web client's side of the transfers: it loads the transfer library on the first request and hands
// every request to it (transport.h). Nothing of libcurl is linked into the program.
#include "realmap/services/http.h"

#include <curl/curlver.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "realmap/services/http_errors.h"
#include "realmap/services/pacing.h"
#include "realmap/services/transport.h"

namespace {

std::atomic<bool> stopping{false};

// The transfer library: first where the package installs it beside the program's folder
// (RAVELUNE_TRANSPORT_FROM_BIN, relative to the program's folder), then in the program's own folder and
// the one above it (a build tree). Only folders named from the program's own path are searched.
const Transport* load_transport() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return nullptr;
  std::string dir(self, static_cast<size_t>(n));
  dir.erase(dir.find_last_of('/') + 1);
  for (const std::string& candidate : {dir + RAVELUNE_TRANSPORT_FROM_BIN + "/" + transport_file,
                                       dir + transport_file, dir + "../" + transport_file}) {
    if (access(candidate.c_str(), R_OK) != 0) continue;
    void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);  // never closed: threads may be inside
    if (!library) continue;
    auto entry = reinterpret_cast<const Transport* (*)()>(dlsym(library, transport_entry));
    const Transport* t = entry ? entry() : nullptr;
    if (t && t->version == Transport::current_version) return t;
  }
  return nullptr;
}

// Set once the library is loaded and started, for the calls that must not load it.
std::atomic<const Transport*> started{nullptr};

const Transport* transport() {
  static const Transport* const loaded = [] {
    const Transport* t = load_transport();
    if (t) t->start(&stopping, note_request_sent);
    started.store(t, std::memory_order_release);
    return t;
  }();
  return loaded;
}

// The start-up's hold on requests (hold_network); `held` is read without the lock on every request.
std::atomic<bool> held{false};
std::mutex hold_mutex;
std::condition_variable hold_ended;
std::chrono::steady_clock::time_point hold_deadline;

void wait_while_held() {
  if (!held.load(std::memory_order_acquire)) return;
  std::unique_lock lock(hold_mutex);
  if (!hold_ended.wait_until(lock, hold_deadline, [] { return !held.load() || stopping.load(); }))
    held.store(false, std::memory_order_release);  // outlived: the hold is over for every request
}

Result<HttpAnswer> http_get_with_status_or_not(const std::string& url, const HttpOptions& options,
                                                bool keep_client_errors) {
  wait_while_held();
  if (stopping.load(std::memory_order_relaxed) || (options.cancel && options.cancel->load(std::memory_order_relaxed)))
    return Failure{cancelled_phrase};
  const Transport* t = transport();
  if (!t) return Failure{client_failed_phrase};
  return t->transfer(url, options, keep_client_errors);
}

}  // namespace

void init_network() {
  // libcurl's global start-up is thread-safe from 7.84 on (CURL_VERSION_THREADSAFE): the first request
  // loads and starts it on its own thread. Built against an older one, it starts here, before any thread.
#if LIBCURL_VERSION_NUM < 0x075400
  transport();
#endif
}

bool load_network() { return transport() != nullptr; }

void hold_network(std::chrono::milliseconds longest) {
  std::lock_guard lock(hold_mutex);
  hold_deadline = std::chrono::steady_clock::now() + longest;
  held.store(true, std::memory_order_release);
}

void release_network() {
  {
    std::lock_guard lock(hold_mutex);
    held.store(false, std::memory_order_release);
  }
  hold_ended.notify_all();
}

void stop_network() {
  {
    std::lock_guard lock(hold_mutex);
    stopping.store(true);
  }
  hold_ended.notify_all();
  interrupt_transfers();
}

bool network_stopped() { return stopping.load(); }

void interrupt_transfers() {
  if (const Transport* t = started.load(std::memory_order_acquire)) t->interrupt();
}

void release_thread_client() {
  if (const Transport* t = started.load(std::memory_order_acquire)) t->release_thread();
}

Result<std::string> http_get(const std::string& url, const HttpOptions& options) {
  Result<HttpAnswer> got = http_get_with_status_or_not(url, options, false);
  if (!got) return Failure{got.error()};
  return std::move(got.value().body);
}

Result<HttpAnswer> http_get_with_status(const std::string& url, const HttpOptions& options) {
  return http_get_with_status_or_not(url, options, true);
}

Result<nlohmann::json> parse_json(std::string bytes) {
  try {
    return nlohmann::json::parse(bytes);
  } catch (const std::exception&) {
    return Failure{unreadable_phrase};
  }
}

Result<nlohmann::json> http_json(const std::string& url, const HttpOptions& options) {
  Result<std::string> body = http_get(url, options);
  if (!body) return Failure{body.error()};
  return parse_json(std::move(body).value());  // the bytes are released once parsed
}
