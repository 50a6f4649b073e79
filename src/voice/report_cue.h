// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "community/report.h"

// The report a drive's alert card shows: which one, what it says, how far ahead in metres.
struct ReportCue {
  uint32_t id = 0;
  ReportKind kind = ReportKind::Jam;
  double distance = 0;
};
