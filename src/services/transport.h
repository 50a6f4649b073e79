// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <optional>
#include <string>

#include "services/http.h"

// The transfers themselves live in a library of their own, libravelune-transport.so, linked against
// libcurl and loaded by the web client on its first request: the start-up of the program never waits for
// libcurl and the TLS, LDAP and Kerberos libraries it brings. This is what the two sides share; both are
// built from this tree in one build, so C++ types cross the boundary as they are.

// What a transfer tells the web client besides its result: the status of the last answer, when one
// came (0 otherwise), and that answer's Retry-After field, as sent.
struct TransferNotes {
  long status = 0;
  std::optional<std::string> retry_after;
};

struct Transport {
  static constexpr int current_version = 2;
  int version = current_version;
  // Starts the library (once, before any other call). `stopping` is the process-wide stop flag, read
  // during every transfer; `request_leaving` is called as each request leaves, its connection made.
  void (*start)(const std::atomic<bool>* stopping, void (*request_leaving)());
  // One GET; with `keep_client_errors` a 4xx answer comes back as a value. `notes` is filled in whatever
  // the result.
  Result<HttpAnswer> (*transfer)(const std::string& url, const HttpOptions& options, bool keep_client_errors,
                                 TransferNotes& notes);
  // Wakes every transfer in progress so that it reads its stop flags now.
  void (*interrupt)();
  // Frees the calling thread's handles.
  void (*release_thread)();
};

// The library's one entry point, looked up by name once it is loaded.
extern "C" const Transport* ravelune_transport();
inline constexpr const char* transport_entry = "ravelune_transport";
inline constexpr const char* transport_file = "libravelune-transport.so";
