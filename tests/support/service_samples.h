// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The services' own published answers, kept in tests/data/service-samples. A sample that is missing or
// does not parse fails the test that asked for it; the test then stops on the empty value.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#ifndef RAVELUNE_SERVICE_SAMPLES
#error "RAVELUNE_SERVICE_SAMPLES must name tests/data/service-samples"
#endif

// The sample's bytes as the service sent them.
inline std::optional<std::string> sample_bytes(const char* name) {
  const std::filesystem::path path = std::filesystem::path(RAVELUNE_SERVICE_SAMPLES) / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "service sample missing: " << path;
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sample as a document, for a test that builds answers around it.
inline std::optional<nlohmann::json> sample(const char* name) {
  const std::optional<std::string> bytes = sample_bytes(name);
  if (!bytes) return std::nullopt;
  nlohmann::json answer = nlohmann::json::parse(*bytes, nullptr, false);
  if (answer.is_discarded()) {
    ADD_FAILURE() << "service sample is not JSON: " << name;
    return std::nullopt;
  }
  return answer;
}
