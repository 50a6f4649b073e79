// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "community/report.h"
#include "community/toast.h"
#include "community/voice_choice.h"

// Which map a report lives on: each numbers its own reports.
enum class Board : uint8_t { City, RealMap };

// Whether the alert card shows a report of the user's own.
enum class Alerted : uint8_t { No, Yes };

// The user, the same on both maps: their points and own reports, the reports they have answered (which
// the alert no longer shows), the toasts that tell them what happened, and day or night. Each map keeps its
// own reports; the answers to them ("Merci", "Toujours là", "Plus là") and the user's own reports go
// through here, which earns the points and says so.
class Session {
 public:
  static constexpr uint32_t starting_points = 1240;
  static constexpr uint32_t starting_own_reports = 18;
  static constexpr uint32_t arrival_points = 5;
  static constexpr std::string_view my_author = "Vous";

  uint32_t points() const { return points_; }
  uint32_t own_reports() const { return own_reports_; }
  bool night() const { return night_; }
  void set_night(bool night) { night_ = night; }
  // The spoken guidance, for the run (Ctrl+M and the banner's speaker toggle it).
  const VoiceChoice& voice() const { return voice_; }
  void set_voice_on(bool on) { voice_.on = on; }
  void toggle_voice() { voice_.on = !voice_.on; }
  void set_voice_volume(float volume) { voice_.volume = volume >= 0 ? std::min(volume, 1.0f) : 0.0f; }

  // The reached destination of a drive on either map: +5 points.
  void arrived() { points_ += arrival_points; }

  // Toasts: queued for `seconds` from the next ageing, aged once a frame whichever map is shown.
  const std::vector<Toast>& toasts() const { return toasts_; }
  void toast(std::string_view text, Rgba color, double seconds) { toast_long(toasts_, text, color, seconds); }
  void age_toasts(double now) { ::age_toasts(toasts_, now); }
  void clear_toasts() { toasts_.clear(); }

  // Whether the alert no longer shows this report of `board`.
  bool handled(Board board, uint32_t id) const { return handled_.count({board, id}) > 0; }
  // The alert leaves the report alone from now on.
  void set_handled(Board board, uint32_t id) { handled_.insert({board, id}); }
  // The board's reports are gone (another city): what was answered and posted there is forgotten.
  void forget_handled(Board board) {
    auto of_board = [board](const std::pair<Board, uint32_t>& h) { return h.first == board; };
    std::erase_if(handled_, of_board);
    std::erase_if(thanked_, of_board);
    std::erase_if(confirmed_, of_board);
    std::erase_if(mine_, of_board);
  }

  // What the user did with a report of `board`: thanked it, confirmed it, posted it.
  bool has_thanked(Board board, uint32_t id) const { return thanked_.count({board, id}) > 0; }
  bool has_confirmed(Board board, uint32_t id) const { return confirmed_.count({board, id}) > 0; }
  bool is_mine(Board board, uint32_t id) const { return mine_.count({board, id}) > 0; }

  // One more thanks for the report's author, once. Null when no report has this id or it was thanked.
  template <class R>
  R* thank(Board board, std::vector<R>& reports, uint32_t id) {
    R* r = has_thanked(board, id) ? nullptr : find(reports, id);
    if (!r) return nullptr;
    r->thanks += 1;
    thanked(board, id, r->author);
    return r;
  }

  // The report is still there: +2 points, once. Null when no report has this id or it was confirmed.
  template <class R>
  R* confirm(Board board, std::vector<R>& reports, uint32_t id) {
    R* r = has_confirmed(board, id) ? nullptr : find(reports, id);
    if (r) confirmed(board, id);
    return r;
  }

  // The report is gone: it leaves the list (the others keep their order), +2 points. False when no report
  // has this id.
  template <class R>
  bool remove(std::vector<R>& reports, uint32_t id) {
    auto it = std::find_if(reports.begin(), reports.end(), [id](const R& r) { return r.id == id; });
    if (it == reports.end()) return false;
    reports.erase(it);
    removed();
    return true;
  }

  // The user takes back a report of their own: it leaves the list, no points. False when no report of
  // theirs has this id.
  template <class R>
  bool remove_mine(Board board, std::vector<R>& reports, uint32_t id) {
    auto it = std::find_if(reports.begin(), reports.end(), [id](const R& r) { return r.id == id; });
    if (it == reports.end() || !is_mine(board, id)) return false;
    reports.erase(it);
    took_back();
    return true;
  }

  // The user's own report, appended by `push(author)`: no thanks, +10 points, and not alerted unless
  // `alerted` says so.
  template <class Push>
  auto& post_mine(Board board, ReportKind kind, Push push, Alerted alerted = Alerted::No) {
    auto& mine = push(my_author);
    mine.thanks = 0;
    posted(board, mine.id, kind, alerted);
    return mine;
  }

 private:
  VoiceChoice voice_;

  template <class R>
  static R* find(std::vector<R>& reports, uint32_t id) {
    auto it = std::find_if(reports.begin(), reports.end(), [id](const R& r) { return r.id == id; });
    return it == reports.end() ? nullptr : &*it;
  }

  void thanked(Board board, uint32_t id, std::string_view author);
  void confirmed(Board board, uint32_t id);
  void removed();
  void took_back();
  void posted(Board board, uint32_t id, ReportKind kind, Alerted alerted);

  uint32_t points_ = starting_points;
  uint32_t own_reports_ = starting_own_reports;
  std::set<std::pair<Board, uint32_t>> handled_;
  std::set<std::pair<Board, uint32_t>> thanked_, confirmed_, mine_;
  std::vector<Toast> toasts_;
  bool night_ = false;
};
