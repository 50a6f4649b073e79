// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <functional>
#include <string>

// The public geocoding and routing services ask for at most one request a second from an application.
// A request's own thread waits here for its turn (never the interface) and starts its transfer as soon
// as it returns. Turns come in the order they were asked for; each comes once the previous request to
// the service has ended, and `gap` and a small margin after it actually left, so that no two requests
// are at the server at once or reach it closer than that, however late a thread set off or however long
// its connection took. The wait ends early when the network is being stopped. Services are told apart
// by their base address.
void wait_turn(const std::string& service, std::chrono::milliseconds gap = std::chrono::milliseconds(1000));

// The same for a request that may be overtaken while it waits: when its turn comes and `still_wanted`
// says no, it gives the turn up at once, spending no gap, and returns false; the request is not sent.
bool wait_turn(const std::string& service, const std::function<bool()>& still_wanted,
               std::chrono::milliseconds gap = std::chrono::milliseconds(1000));

// Called by the HTTP client when a request is about to leave, its connection made. If the calling thread
// was given a turn and has sent nothing since, the next turn of that service counts from now, and waits
// for note_request_ended.
void note_request_sent();

// Called by the HTTP client on the thread that sent, once the transfer is over, whatever its outcome:
// the next turn of the service may come (its gap permitting).
void note_request_ended();
