#pragma once
#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "community/report.h"
#include "community/toast.h"

// The user's answers to a report ("Merci", "Toujours là", "Plus là") and their own reports, the same on
// both maps: what they earn, the reports the alert no longer shows, the toast that says so. Each map keeps
// its own reports and adds what is its own (the simulated city counts confirmations and rechecks its
// routes); a Ledger is the map's pieces these answers change.
struct Ledger {
  std::set<uint32_t>& handled;  // reports the alert no longer shows
  uint32_t& points;
  std::vector<Toast>& toasts;

  // One more thanks for the report's author. Null when no report has this id.
  template <class R>
  R* thank(std::vector<R>& reports, uint32_t id) {
    R* r = find(reports, id);
    if (!r) return nullptr;
    r->thanks += 1;
    thanked(id, r->author);
    return r;
  }

  // The report is still there: +2 points. Null when no report has this id.
  template <class R>
  R* confirm(std::vector<R>& reports, uint32_t id) {
    R* r = find(reports, id);
    if (r) confirmed(id);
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

  // The user's own report, appended by `push(author)`: no thanks, never alerted, +10 points.
  template <class Push>
  auto& post_mine(ReportKind kind, Push push) {
    auto& mine = push(my_author);
    mine.thanks = 0;
    posted(mine.id, kind);
    return mine;
  }

  static constexpr std::string_view my_author = "Vous";

 private:
  template <class R>
  static R* find(std::vector<R>& reports, uint32_t id) {
    auto it = std::find_if(reports.begin(), reports.end(), [id](const R& r) { return r.id == id; });
    return it == reports.end() ? nullptr : &*it;
  }

  // What does not depend on the map's report type (ledger.cpp).
  void thanked(uint32_t id, std::string_view author);
  void confirmed(uint32_t id);
  void removed();
  void posted(uint32_t id, ReportKind kind);
};
