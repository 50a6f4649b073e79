// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <cstddef>
#include <optional>

// The keyboard in the list of results under a search field, the same in both maps: Down and Up move a
// highlight through the rows, Enter opens a row, Escape with a row highlighted empties the field (without
// one, Escape only leaves the field, as text_field does). The highlight lives in the toolkit's memory of
// the panel, and only while the field has the keyboard: leaving the field or typing in it forgets it, and
// so does another list of results arriving (an answer may replace the rows under a highlight).
class ResultKeys {
 public:
  // Before the field is laid out, with the id its text_field is given, in the same window: the keys count
  // only while that field has the keyboard. `list` tells lists of results apart (the answer they came in).
  explicit ResultKeys(const char* field_id, unsigned list = 0);
  // Right after the field: an edit of its text forgets the highlight (the rows are others).
  void after_field();

  std::optional<size_t> highlight() const;
  bool enter() const { return enter_; }    // Enter in the field this frame
  bool escape() const { return escape_; }  // Escape in the field this frame, a row highlighted

  // For each row as it is laid out, its rectangle: the highlighted one is painted with the toolkit's look of
  // a selected item and, when the highlight has just moved to it, scrolled into view.
  void paint_row(size_t row, ImVec2 min, ImVec2 max) const;
  // After the rows: how many there were, so that the highlight stays on one of them.
  void end(size_t rows);

 private:
  ImGuiID highlight_key_ = 0, rows_key_ = 0, list_key_ = 0;
  unsigned list_ = 0;
  int highlight_ = -1;  // none
  bool active_ = false, moved_ = false, enter_ = false, escape_ = false;
};
