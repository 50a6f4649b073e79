// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tile_freshness.h"

#include <algorithm>
#include <string_view>

#include "services/http_date.h"

namespace {

// A directive's name, compared without case.
bool named(std::string_view directive, std::string_view name) {
  if (directive.size() < name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = directive[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != name[i]) return false;
  }
  return directive.size() == name.size() || directive[name.size()] == '=' || directive[name.size()] == ' ';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// max-age's seconds (quoted or not); no-cache is a lifetime of 0; nothing when neither is there.
std::optional<int64_t> max_age(std::string_view field) {
  std::optional<int64_t> found;
  while (!field.empty()) {
    const size_t comma = field.find(',');
    const std::string_view directive = trimmed(field.substr(0, comma));
    field = comma == std::string_view::npos ? std::string_view() : field.substr(comma + 1);
    if (named(directive, "no-cache") || named(directive, "no-store")) return 0;
    if (!named(directive, "max-age")) continue;
    std::string_view value = trimmed(directive.substr(directive.find('=') == std::string_view::npos
                                                          ? directive.size()
                                                          : directive.find('=') + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.empty()) continue;
    int64_t seconds = 0;
    bool digits = true;
    for (char c : value) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      seconds = std::min<int64_t>(seconds * 10 + (c - '0'), int64_t{1} << 40);  // past any lifetime
    }
    if (digits && !found) found = seconds;
  }
  return found;
}

}  // namespace

std::optional<int64_t> answer_lifetime(const HttpAnswer& answer, int64_t now) {
  if (std::optional<std::string_view> cc = answer.header("Cache-Control"))
    if (std::optional<int64_t> age = max_age(*cc)) return *age;
  if (std::optional<std::string_view> expires = answer.header("Expires")) {
    const std::optional<int64_t> at = parse_http_date(*expires);
    if (!at) return 0;
    std::optional<int64_t> date;
    if (std::optional<std::string_view> d = answer.header("Date")) date = parse_http_date(*d);
    return std::max<int64_t>(*at - date.value_or(now), 0);
  }
  return std::nullopt;
}

bool tile_stale(int64_t confirmed, std::optional<int64_t> lifetime, int64_t now) {
  return now - confirmed >= lifetime.value_or(default_tile_lifetime);
}
