#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "app/palette.h"
#include "app/report.h"

struct RaveluneApp;

// The report ahead that the alert card shows: the nearest not yet answered within 650 m.
struct AlertTarget {
  size_t index;  // into reports
  float distance;
};
std::optional<AlertTarget> alert_report(const RaveluneApp& app);

enum class AlertAnswer { None, Thank, Confirm, Remove };

// The alert card's content, shared with the real map.
AlertAnswer alert_card_content(const Palette& pal, ReportKind kind, float distance, const std::string& author,
                               const std::string& age, uint32_t thanks);

// The report menu's content, shared with the real map: a chosen kind, or a request to close.
struct ReportMenuResult {
  std::optional<ReportKind> kind;
  bool close = false;
};
ReportMenuResult report_menu_content(const Palette& pal, const char* grid_id = "kinds");

// One toast as a card: its colour dot and its text; callers stack them oldest first.
void toast_card(std::string_view text, Rgba color, const Palette& pal);
