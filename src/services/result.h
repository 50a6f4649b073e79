// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

// What went wrong, as far as the user can act on it: only a failure of the transport itself is worth
// checking the connection for.
enum class FailureKind : uint8_t {
  Transport,  // no answer came back: no connection, no name, a time-out, a broken transfer
  Refused,    // the service answered, but with a failing status or a refusal of its own
  Unusable,   // an answer came back that cannot be used: unreadable, too large, out of range
  Saturated,  // the service asked to be left alone for a while (service_pause.h): the text is the whole line
};

// Why an operation produced no value: a text meant to be shown inside a French message, and its kind.
// A failure says it is the transport's unless it says otherwise.
struct Failure {
  std::string text;
  FailureKind kind = FailureKind::Transport;
};

// A value or the failure that left none. Failures travel as values: nothing here throws.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : v_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  T& value() & { return *std::get_if<0>(&v_); }
  const T& value() const& { return *std::get_if<0>(&v_); }
  T&& value() && { return std::move(*std::get_if<0>(&v_)); }

  // Only when !ok().
  const Failure& failure() const { return *std::get_if<1>(&v_); }
  const std::string& error() const { return failure().text; }
  FailureKind kind() const { return failure().kind; }

 private:
  std::variant<T, Failure> v_;
};
