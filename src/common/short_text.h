// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// A text put together where it is shown, on the stack while it fits in N bytes and on the heap beyond
// (a long name is never cut): the interface formats every frame without allocating.
template <size_t N>
class ShortText {
 public:
  ShortText() { local_[0] = '\0'; }
  template <class... Parts>
  explicit ShortText(const Parts&... parts) : ShortText() {
    (append(parts), ...);
  }

  ShortText& append(std::string_view s) {
    if (!on_heap_ && size_ + s.size() <= N) {
      std::memcpy(local_ + size_, s.data(), s.size());
      size_ += s.size();
      local_[size_] = '\0';
      return *this;
    }
    if (!on_heap_) {
      heap_.assign(local_, size_);
      on_heap_ = true;
    }
    heap_.append(s);
    return *this;
  }
  ShortText& operator+=(std::string_view s) { return append(s); }

  std::string_view view() const { return on_heap_ ? std::string_view(heap_) : std::string_view(local_, size_); }
  const char* c_str() const { return on_heap_ ? heap_.c_str() : local_; }
  size_t size() const { return on_heap_ ? heap_.size() : size_; }
  bool empty() const { return size() == 0; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }

 private:
  char local_[N + 1];
  size_t size_ = 0;
  bool on_heap_ = false;
  std::string heap_;
};

// The parts one after the other: cat("Départ : ", name).
using Text = ShortText<240>;
template <class... Parts>
Text cat(const Parts&... parts) {
  return Text(std::string_view(parts)...);
}
