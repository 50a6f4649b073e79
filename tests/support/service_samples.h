#pragma once
// The services' own published answers, read from the shared folder beside the repository when the
// build knows where it is.
#include <filesystem>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#ifdef RAVELUNE_SERVICE_SAMPLES
inline std::optional<nlohmann::json> sample(const char* name) {
  std::ifstream in(std::filesystem::path(RAVELUNE_SERVICE_SAMPLES) / name);
  if (!in) return std::nullopt;
  return nlohmann::json::parse(in, nullptr, false);
}
#else
inline std::optional<nlohmann::json> sample(const char*) { return std::nullopt; }
#endif
