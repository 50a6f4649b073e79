#pragma once
#include <chrono>
#include <string>

// The public geocoding and routing services ask for at most one request a second from an application.
// A request's own thread waits here for its turn (never the interface); the wait ends early when the
// network is being stopped. Services are told apart by their base address.
void wait_turn(const std::string& service, std::chrono::milliseconds gap = std::chrono::milliseconds(1000));
