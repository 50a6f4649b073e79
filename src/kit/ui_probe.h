// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kit/screen_rect.h"

// A record of what the interface laid out in a frame, for headless tests to find widgets by their
// text and click them. Nothing is recorded unless a probe is installed, so the app pays one branch.
struct UiProbe {
  std::map<std::string, ScreenRect, std::less<>> items;  // widget text → its rectangle, last one wins
  std::vector<std::string> texts;                        // every label, in layout order

  void clear() {
    items.clear();
    texts.clear();
  }
  bool has_text(std::string_view text) const;
};

void install_ui_probe(UiProbe* probe);

// Records the last laid-out item under `text`.
void probe_item(std::string_view text);
// Records a label's text.
void probe_text(std::string_view text);
