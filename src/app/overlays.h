#pragma once
#include <cstddef>
#include <optional>

struct SimCity;

// The report ahead that the alert card shows: the nearest not yet answered within 650 m.
struct AlertTarget {
  size_t index;  // into reports
  float distance;
};
std::optional<AlertTarget> alert_report(const SimCity& app);
