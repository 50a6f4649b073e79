#pragma once
// The services' own published answers, kept in tests/data/service-samples. A sample that is missing or
// does not parse fails the test that asked for it; the test then stops on the empty value.
#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#ifndef RAVELUNE_SERVICE_SAMPLES
#error "RAVELUNE_SERVICE_SAMPLES must name tests/data/service-samples"
#endif

inline std::optional<nlohmann::json> sample(const char* name) {
  const std::filesystem::path path = std::filesystem::path(RAVELUNE_SERVICE_SAMPLES) / name;
  std::ifstream in(path);
  if (!in) {
    ADD_FAILURE() << "service sample missing: " << path;
    return std::nullopt;
  }
  nlohmann::json answer = nlohmann::json::parse(in, nullptr, false);
  if (answer.is_discarded()) {
    ADD_FAILURE() << "service sample is not JSON: " << path;
    return std::nullopt;
  }
  return answer;
}
