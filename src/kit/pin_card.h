// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "community/report.h"
#include "community/session.h"
#include "kit/cards.h"
#include "kit/palette.h"
#include "kit/screen_rect.h"

// The card a click on a report pin opens, on both maps: the report, who posted it and when, and the
// user's answers as the alert card gives them ("Merci", "Toujours là", "Plus là"), each given once and
// shown answered after; for a report of the user's own, "Retirer mon signalement" instead.

// Which report's card is open, and where the map drew its pin this frame.
struct PinCard {
  std::optional<uint32_t> report;
  std::optional<ImVec2> road;  // the pin's road point on screen; none while the pin is off the map

  bool is_open() const { return report.has_value(); }
  // A click on the pin of `id`, its road point at `at`.
  void open(uint32_t id, ImVec2 at) {
    report = id;
    road = at;
  }
  void close() {
    report.reset();
    road.reset();
  }
  // Where the map drew the open card's pin this frame, if it did.
  void drawn_at(std::optional<ImVec2> at) { road = at; }
};

enum class PinAnswer : uint8_t { None, Thank, Confirm, Remove, RemoveMine };

// What the card tells of its report, and what the user already answered.
struct PinFacts {
  ReportKind kind = ReportKind::Jam;
  std::string_view author;
  std::string_view age;
  uint32_t thanks = 0;
  bool mine = false;
  bool thanked = false;
  bool confirmed = false;
};

// The card's content; returns the answer clicked.
PinAnswer pin_card_content(const Palette& pal, const PinFacts& facts);

// The card in its area beside the pin's road point `road`, inside the map, placed as the hovered
// report's card is; returns the answer clicked.
PinAnswer pin_card(const char* id, ImVec2 road, ScreenRect map, const Palette& pal, const PinFacts& facts);

// A map whose pins open the card: the alert's reports and answers, its map rectangle, the card, the
// user, and the removal of a report of the user's own.
template <class Mode>
concept PinAnswered = AnsweredReports<Mode> && requires(Mode& mode, uint32_t id) {
  { mode.pin_card } -> std::convertible_to<PinCard>;
  { mode.map_rect } -> std::convertible_to<ScreenRect>;
  { mode.session.points() } -> std::convertible_to<uint32_t>;
  mode.remove_my_report(id);
};

// The open card of the mode's `pin_card`, the user's answers found in the session under `board`; the
// answer clicked goes at once to the mode's thank_report, confirm_report, remove_report or
// remove_my_report. The card closes when its report is gone or its pin left the map.
template <PinAnswered Mode>
void pin_card_area(const char* id, Board board, const Palette& pal, Mode& mode) {
  if (!mode.pin_card.report) return;
  const uint32_t report = *mode.pin_card.report;
  const auto it = std::find_if(mode.reports.begin(), mode.reports.end(), [report](const auto& r) { return r.id == report; });
  if (it == mode.reports.end() || !mode.pin_card.road) {
    mode.pin_card.close();
    return;
  }
  const std::string age = report_age(mode.clock, it->created);
  const Session& user = mode.session;
  const PinFacts facts{it->kind,
                       it->author,
                       age,
                       it->thanks,
                       user.is_mine(board, report),
                       user.has_thanked(board, report),
                       user.has_confirmed(board, report)};
  switch (pin_card(id, *mode.pin_card.road, mode.map_rect, pal, facts)) {
    case PinAnswer::None: break;
    case PinAnswer::Thank: mode.thank_report(report); break;
    case PinAnswer::Confirm: mode.confirm_report(report); break;
    case PinAnswer::Remove:
      mode.remove_report(report);
      mode.pin_card.close();
      break;
    case PinAnswer::RemoveMine:
      mode.remove_my_report(report);
      mode.pin_card.close();
      break;
  }
}
