#include "community/ledger.h"

#include <string>

namespace {
constexpr uint32_t answer_points = 2;  // a confirmation or a removal
constexpr uint32_t post_points = 10;   // a report of one's own
constexpr double toast_seconds = 5.0;
}  // namespace

void Ledger::thanked(uint32_t id, std::string_view author) {
  handled.insert(id);
  toast_long(toasts, "Vous avez remercié " + std::string(author), colors::success_green, toast_seconds);
}

void Ledger::confirmed(uint32_t id) {
  handled.insert(id);
  points += answer_points;
  toast_long(toasts, "Merci pour la confirmation · +2 points", colors::success_green, toast_seconds);
}

void Ledger::removed() {
  points += answer_points;
  toast_long(toasts, "Signalement retiré · +2 points", colors::success_green, toast_seconds);
}

void Ledger::posted(uint32_t id, ReportKind kind) {
  handled.insert(id);
  points += post_points;
  toast_long(toasts, "Merci ! « " + std::string(label(kind)) + " » est visible par tous · +10 points",
             kind_color(kind), toast_seconds);
}
