// SPDX-License-Identifier: GPL-3.0-or-later
#include "community/session.h"

#include <string>

namespace {
constexpr uint32_t answer_points = 2;  // a confirmation or a removal
constexpr uint32_t post_points = 10;   // a report of one's own
constexpr double toast_seconds = 5.0;
}  // namespace

void Session::thanked(Board board, uint32_t id, std::string_view author) {
  set_handled(board, id);
  thanked_.insert({board, id});
  toast("Vous avez remercié " + std::string(author), colors::success_green, toast_seconds);
}

void Session::confirmed(Board board, uint32_t id) {
  set_handled(board, id);
  confirmed_.insert({board, id});
  points_ += answer_points;
  toast("Merci pour la confirmation · +2 points", colors::success_green, toast_seconds);
}

void Session::removed() {
  points_ += answer_points;
  toast("Signalement retiré · +2 points", colors::success_green, toast_seconds);
}

void Session::took_back() { toast("Signalement retiré", colors::success_green, toast_seconds); }

void Session::posted(Board board, uint32_t id, ReportKind kind, Alerted alerted) {
  mine_.insert({board, id});
  if (alerted == Alerted::No) set_handled(board, id);
  points_ += post_points;
  own_reports_ += 1;
  toast("Merci ! « " + std::string(label(kind)) + " » est visible par tous · +10 points", kind_color(kind),
        toast_seconds);
}
