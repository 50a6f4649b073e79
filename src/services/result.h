#pragma once
#include <string>
#include <utility>
#include <variant>

// Why an operation produced no value, as a text meant to be shown inside a French message.
struct Failure {
  std::string text;
};

// A value or the text of a failure. Failures travel as values: nothing here throws.
template <class T>
class Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : v_(std::in_place_index<1>, std::move(failure.text)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  T& value() & { return *std::get_if<0>(&v_); }
  const T& value() const& { return *std::get_if<0>(&v_); }
  T&& value() && { return std::move(*std::get_if<0>(&v_)); }

  // Only when !ok().
  const std::string& error() const { return *std::get_if<1>(&v_); }

 private:
  std::variant<T, std::string> v_;
};
