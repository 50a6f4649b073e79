// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <curl/curl.h>

#include <chrono>
#include <string>

// The phrase for a transfer that ended with `code`. `status` is the HTTP status of the answer, when one
// came (0 otherwise); `timeout` the whole-call limit the transfer ran under, named in whole seconds.
std::string transfer_phrase(CURLcode code, long status, std::chrono::milliseconds timeout);
