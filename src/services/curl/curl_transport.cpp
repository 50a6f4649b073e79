// SPDX-License-Identifier: GPL-3.0-or-later
// The transfers of the web client, with libcurl: built as libravelune-transport.so, which the client
// loads on its first request (transport.h).
#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "services/curl/transfer_phrase.h"
#include "services/http_errors.h"
#include "services/transport.h"

namespace {

// The shared part of the client. Never destroyed: background threads may still be inside a transfer
// while the process ends, and nothing here may run a destructor at exit.
struct Network {
  const std::atomic<bool>* stopping = nullptr;  // the web client's, set by start
  void (*request_leaving)() = nullptr;
  CURLSH* share = nullptr;
  std::mutex share_locks[CURL_LOCK_DATA_LAST];
  std::mutex clients_mutex;
  std::vector<CURLM*> clients;  // every thread's transfer loop, so that stopping can wake them
};

void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<Network*>(user)->share_locks[data].lock();
}

void unlock_share(CURL*, curl_lock_data data, void* user) { static_cast<Network*>(user)->share_locks[data].unlock(); }

Network& network() {
  static Network* const instance = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto* n = new Network;
    n->share = curl_share_init();
    if (n->share) {
      curl_share_setopt(n->share, CURLSHOPT_USERDATA, n);
      curl_share_setopt(n->share, CURLSHOPT_LOCKFUNC, lock_share);
      curl_share_setopt(n->share, CURLSHOPT_UNLOCKFUNC, unlock_share);
      curl_share_setopt(n->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
      curl_share_setopt(n->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    return n;
  }();
  return *instance;
}

// One thread's handles: an easy handle kept between requests (its connections stay warm) and a multi
// handle to wait on, which another thread can wake.
struct ThreadClient {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;

  bool open() {
    if (easy) return true;
    Network& n = network();
    multi = curl_multi_init();
    easy = curl_easy_init();
    const std::string ua = std::string("User-Agent: ") + user_agent;
    headers = curl_slist_append(nullptr, ua.c_str());
    if (headers) headers = curl_slist_append(headers, "Accept-Language: fr");
    if (headers) headers = curl_slist_append(headers, "Accept:");  // drops curl's own "Accept: */*"
    if (!multi || !easy || !headers) {
      close();
      return false;
    }
    std::lock_guard lock(n.clients_mutex);
    n.clients.push_back(multi);
    return true;
  }

  void close() {
    if (multi) {
      Network& n = network();
      std::lock_guard lock(n.clients_mutex);  // no wake-up can reach a freed handle
      std::erase(n.clients, multi);
      curl_multi_cleanup(multi);
      multi = nullptr;
    }
    if (easy) curl_easy_cleanup(easy);
    easy = nullptr;
    if (headers) curl_slist_free_all(headers);
    headers = nullptr;
  }

  ~ThreadClient() { close(); }
};

thread_local ThreadClient client;

struct Transfer {
  std::string body;
  bool too_large = false;
  bool sized = false;
  bool keep_client_errors = false;  // 4xx bodies are read; 5xx ones are not
  size_t max_body = max_body_bytes;
  CURL* easy = nullptr;
  const std::atomic<bool>* cancel = nullptr;

  bool cancelled() const {
    const Network& n = network();
    return (n.stopping && n.stopping->load(std::memory_order_relaxed)) ||
           (cancel && cancel->load(std::memory_order_relaxed));
  }
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (!t->sized) {
    t->sized = true;
    // Without curl's own refusal of failing statuses, a 5xx body is not worth reading: the status is
    // the failure.
    long status = 0;
    if (t->keep_client_errors && curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
        status >= 500)
      return 0;
    curl_off_t announced = -1;
    if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced > 0 &&
        static_cast<uint64_t>(announced) <= t->max_body)
      t->body.reserve(static_cast<size_t>(announced));
  }
  // The announced size is checked by curl; this catches bodies without one, or lying about it.
  if (t->body.size() + n > t->max_body) {
    t->too_large = true;
    return 0;
  }
  t->body.append(data, n);
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->cancelled() ? 1 : 0;
}

// The connection is made and the request about to leave: a paced service counts its next turn from now.
int on_request_leaving(void*, char*, char*, int, int) {
  if (void (*leaving)() = network().request_leaving) leaving();
  return CURL_PREREQFUNC_OK;
}

// The header fields of the transfer's last answer, as curl keeps them until the handle's next transfer.
std::vector<std::pair<std::string, std::string>> answer_headers(CURL* easy) {
  std::vector<std::pair<std::string, std::string>> out;
  for (curl_header* h = nullptr; (h = curl_easy_nextheader(easy, CURLH_HEADER, -1, h));)
    out.emplace_back(h->name ? h->name : "", h->value ? h->value : "");
  return out;
}

// The one transfer behind both getters: with `keep_client_errors`, a 4xx answer is a value.
Result<HttpAnswer> transfer(const std::string& url, const HttpOptions& options, bool keep_client_errors,
                            TransferNotes& notes) {
  Network& n = network();
  Transfer t;
  t.cancel = options.cancel;
  t.keep_client_errors = keep_client_errors;
  t.max_body = options.max_body;
  if (t.cancelled()) return Failure{cancelled_phrase};
  if (!client.open()) return Failure{client_failed_phrase};
  CURL* easy = client.easy;
  t.easy = easy;

  curl_easy_reset(easy);  // keeps the connection and session caches
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, client.headers);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, keep_client_errors ? 0L : 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_body));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, on_request_leaving);
  if (n.share) curl_easy_setopt(easy, CURLOPT_SHARE, n.share);
  if (options.if_modified_since) {
    curl_easy_setopt(easy, CURLOPT_TIMECONDITION, static_cast<long>(CURL_TIMECOND_IFMODSINCE));
    curl_easy_setopt(easy, CURLOPT_TIMEVALUE_LARGE, static_cast<curl_off_t>(*options.if_modified_since));
  }
  if (options.accept_compressed) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // every coding curl decodes

  CURLM* multi = client.multi;
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return Failure{client_failed_phrase};
  CURLcode result = CURLE_OK;
  bool multi_failed = false;
  bool aborted = false;
  for (;;) {
    int running = 0;
    CURLMcode mc = curl_multi_perform(multi, &running);
    if (mc == CURLM_OK && running == 0) {
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
      break;
    }
    if (mc == CURLM_OK && t.cancelled()) aborted = true;
    if (mc == CURLM_OK && !aborted) mc = curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    if (mc != CURLM_OK) multi_failed = true;
    if (aborted || mc != CURLM_OK) break;
  }
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  notes.status = status;
  // Read from the last answer's fields, which a failing status still leaves whole.
  curl_header* retry_after = nullptr;
  if (status > 0 && curl_easy_header(easy, "Retry-After", 0, CURLH_HEADER, -1, &retry_after) == CURLHE_OK &&
      retry_after->value)
    notes.retry_after = retry_after->value;
  curl_multi_remove_handle(multi, easy);

  if (aborted) return Failure{cancelled_phrase};
  if (multi_failed) return Failure{client_failed_phrase};
  // A failing status says more than whatever went wrong with its body.
  if (status >= 500 || (status >= 400 && !keep_client_errors))
    return Failure{status_phrase(status), FailureKind::Refused};
  if (t.too_large || result == CURLE_FILESIZE_EXCEEDED) return Failure{too_large_phrase, FailureKind::Unusable};
  if (result != CURLE_OK) return Failure{transfer_phrase(result, status, options.timeout)};
  return HttpAnswer{status, std::move(t.body), answer_headers(easy)};
}

void start(const std::atomic<bool>* stopping, void (*request_leaving)()) {
  Network& n = network();
  n.stopping = stopping;
  n.request_leaving = request_leaving;
}

void interrupt() {
  Network& n = network();
  std::lock_guard lock(n.clients_mutex);
  for (CURLM* m : n.clients) curl_multi_wakeup(m);
}

void release_thread() { client.close(); }

const Transport curl_transport{Transport::current_version, start, transfer, interrupt, release_thread};

}  // namespace

extern "C" __attribute__((visibility("default"))) const Transport* ravelune_transport() { return &curl_transport; }
