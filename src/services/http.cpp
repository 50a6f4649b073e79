// SPDX-License-Identifier: GPL-3.0-or-later
// The web client's side of the transfers: it loads the transfer library on the first request and hands
// every request to it (transport.h). Nothing of libcurl is linked into the program.
#include "services/http.h"

#include <curl/curlver.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "common/module_loader.h"
#include "services/http_errors.h"
#include "services/pacing.h"
#include "services/service_pause.h"
#include "services/transport.h"

namespace {

std::atomic<bool> stopping{false};

// Set once the library is loaded and started, for the calls that must not load it.
std::atomic<const Transport*> started{nullptr};

// Loaded on the first request rather than linked: libcurl and the libraries it brings (TLS, LDAP, Kerberos…)
// stay out of the loader's work at exec, which takes 7.5 % off the start-up to the first frame (88.9 → 82.0 ms,
// medians of 122 turns of scripts/bench --startup against a build linking libcurl).
const Transport* transport() {
  static const Transport* const loaded = [] {
    const Transport* t = load_module_table<Transport>(transport_file, transport_entry);
    if (t) t->start(&stopping, note_request_sent);
    started.store(t, std::memory_order_release);
    return t;
  }();
  return loaded;
}

Result<HttpAnswer> http_get_with_status_or_not(const std::string& url, const HttpOptions& options,
                                                bool keep_client_errors) {
  if (stopping.load(std::memory_order_relaxed) || (options.cancel && options.cancel->load(std::memory_order_relaxed)))
    return Failure{cancelled_phrase};
  // A paused host is not asked at all.
  const std::string host = url_authority(url);
  HostPauses& pauses = host_pauses();
  if (pauses.left(host, HostPauses::Clock::now())) return Failure{saturated_phrase, FailureKind::Refused};
  const Transport* t = transport();
  if (!t) return Failure{client_failed_phrase};
  TransferNotes notes;
  Result<HttpAnswer> got = t->transfer(url, options, keep_client_errors, notes);
  note_request_ended();
  if (is_refusal(notes.status, notes.retry_after.has_value())) {
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    pauses.refused(host, notes.retry_after ? retry_after_delay(*notes.retry_after, now) : std::nullopt,
                   HostPauses::Clock::now());
    if (got) return Failure{status_phrase(notes.status), FailureKind::Refused};  // even where 4xx answers are kept
  } else if (got) {
    pauses.answered(host);
  }
  return got;
}

// The StopListeners' wakes, by number. Never destroyed: a listener may go while the process ends.
struct Listeners {
  std::mutex mutex;  // held while the wakes run, so that a listener gone is never called
  uint64_t next = 0;
  std::map<uint64_t, std::function<void()>> wakes;
};

Listeners& listeners() {
  static Listeners* const instance = new Listeners;
  return *instance;
}

}  // namespace

StopListener::StopListener(std::function<void()> wake) {
  Listeners& l = listeners();
  std::lock_guard lock(l.mutex);
  id_ = l.next++;
  l.wakes.emplace(id_, std::move(wake));
}

StopListener::~StopListener() {
  Listeners& l = listeners();
  std::lock_guard lock(l.mutex);
  l.wakes.erase(id_);
}

void init_network() {
  // libcurl's global start-up is thread-safe from 7.84 on (CURL_VERSION_THREADSAFE): the first request
  // loads and starts it on its own thread. Built against an older one, it starts here, before any thread.
#if LIBCURL_VERSION_NUM < 0x075400
  transport();
#endif
}

bool load_network() { return transport() != nullptr; }

void stop_network() {
  stopping.store(true);
  release_module_loads();  // a request waiting for the start's first frame fails at once
  interrupt_transfers();
  Listeners& l = listeners();
  std::lock_guard lock(l.mutex);
  for (const auto& entry : l.wakes) entry.second();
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
  if (!got) return got.failure();
  return std::move(got.value().body);
}

std::optional<std::string_view> HttpAnswer::header(std::string_view name) const {
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
      if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
  };
  for (const auto& [field, value] : headers)
    if (same(field, name)) return std::string_view(value);
  return std::nullopt;
}

Result<HttpAnswer> http_get_with_status(const std::string& url, const HttpOptions& options) {
  return http_get_with_status_or_not(url, options, true);
}
