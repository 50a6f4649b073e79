// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/json_reader.h"

#include <cmath>
#include <cstdint>

#include "common/utf8.h"
#include "services/http_errors.h"

namespace json_reader {

using simdjson::dom::element_type;

namespace {

// Answers are read on request threads, one at a time each: a parser per thread keeps its buffers from one
// answer to the next.
simdjson::dom::parser& thread_parser() {
  thread_local simdjson::dom::parser parser = [] {
    simdjson::dom::parser p;
    const simdjson::error_code sized = p.allocate(1 << 16, max_depth);  // on failure, parse sizes it itself
    (void)sized;
    return p;
  }();
  return parser;
}

}  // namespace

Result<element> read_document(std::string_view bytes) {
  if (bytes.empty()) return Failure{unreadable_phrase, FailureKind::Unusable};
  element doc;
  if (thread_parser().parse(bytes.data(), bytes.size(), true).get(doc))
    return Failure{unreadable_phrase, FailureKind::Unusable};
  return doc;
}

std::optional<element> member(element e, std::string_view key) {
  simdjson::dom::object o;
  if (e.get(o)) return std::nullopt;
  std::optional<element> found;
  for (simdjson::dom::key_value_pair field : o)
    if (field.key == key) found = field.value;
  return found;
}

bool is_number(element e) {
  const element_type t = e.type();
  return t == element_type::INT64 || t == element_type::UINT64 || t == element_type::DOUBLE;
}

double number(element e) {
  switch (e.type()) {
    case element_type::INT64: return static_cast<double>(int64_t(e));
    case element_type::UINT64: return static_cast<double>(uint64_t(e));
    default: return double(e);
  }
}

std::optional<std::string_view> string_of(const std::optional<element>& v) {
  std::string_view s;
  if (!v || v->get(s)) return std::nullopt;
  return s;
}

std::string cut_text(std::string_view text, size_t limit) {
  if (first_characters_size(text, limit) == text.size()) return std::string(text);
  if (limit == 0) return {};
  std::string out(text.substr(0, first_characters_size(text, limit - 1)));
  out += "…";
  return out;
}

bool on_earth(double lat, double lon) { return std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0; }

}  // namespace json_reader
