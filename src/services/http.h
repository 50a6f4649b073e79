// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/result.h"

// The process-wide HTTP client: plain GETs with exactly two headers, certificates always verified,
// redirects to http and https only (at most 10), a whole-call time-out, status 400 and above a failure,
// bodies of at most `HttpOptions::max_body` bytes. Each thread has its own transfer handle; DNS answers and TLS
// sessions are shared by all. Every transfer aborts as soon as the process-wide stop flag is set.
// A host that refuses with 429, or 503 and a Retry-After, is paused (service_pause.h): requests to it
// fail at once, unsent, with saturated_phrase until the pause ends.
// A failure is told as one of the short French phrases of http_errors.h, never the library's own text.

inline constexpr size_t max_body_bytes = 30'000'000;
inline constexpr const char* user_agent = "Ravelune/0.1 (application de navigation de bureau)";

struct HttpOptions {
  std::chrono::milliseconds timeout{20'000};  // the whole call: resolution, connection, answer, body
  const std::atomic<bool>* cancel = nullptr;  // a caller's own stop flag, read like the process-wide one
  size_t max_body = max_body_bytes;           // a longer body is a failure, told "réponse trop volumineuse"
  // Seconds since the epoch: sent as If-Modified-Since, so that an unchanged resource answers 304 and
  // no body. Absent: an unconditional GET.
  std::optional<int64_t> if_modified_since = std::nullopt;
  // Sends "Accept-Encoding" with every coding the transfer library decodes, for answers that shrink
  // (JSON); the size limit applies to the decoded body. Off for pictures, which do not.
  bool accept_compressed = false;
};

// Initialises the transfer library where its initialisation is not thread-safe (older libcurl); elsewhere
// the first request does. Call once at start-up before any thread that makes requests starts; later
// calls do nothing more.
void init_network();

// Loads and starts the transfer library now, where the first request would otherwise; false when it cannot
// be found or opened. For callers that time their requests and want its one load out of the count.
bool load_network();

// Sets the process-wide stop flag: transfers in progress abort at once and new ones fail at once, and
// every StopListener's `wake` runs.
void stop_network();
bool network_stopped();

// For a thread that sleeps on its own condition variable until it has work: `wake` runs when the
// process-wide stop flag is set, on the stopping thread, so that the sleeper reads network_stopped() in
// its wait's condition. A flag set before the listener exists is the sleeper's own condition to read.
// Once the destructor returns, `wake` no longer runs. Neither make nor destroy one while holding a lock
// that `wake` takes.
class StopListener {
 public:
  explicit StopListener(std::function<void()> wake);
  StopListener(const StopListener&) = delete;
  StopListener& operator=(const StopListener&) = delete;
  ~StopListener();

 private:
  uint64_t id_;
};

// Wakes every transfer in progress so that it reads its `cancel` flag now.
void interrupt_transfers();

// Frees the calling thread's transfer handle; a thread calls it before it ends.
void release_thread_client();

// The body's bytes, or the phrase of what failed.
Result<std::string> http_get(const std::string& url, const HttpOptions& options = {});

// An answer as it came back.
struct HttpAnswer {
  long status = 0;
  std::string body;
  // The header fields of the last answer (after any redirects), in the order they came.
  std::vector<std::pair<std::string, std::string>> headers;
  // The value of the first field named `name`, whatever its case.
  std::optional<std::string_view> header(std::string_view name) const;
};

// Like http_get, except that an answer with a 4xx status comes back with its status and body, for a
// service that explains its refusals there. A 5xx status and every other failure stay failures; the
// size limit and the time-out are the same.
Result<HttpAnswer> http_get_with_status(const std::string& url, const HttpOptions& options = {});
