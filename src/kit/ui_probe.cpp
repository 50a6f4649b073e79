// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/ui_probe.h"

#include <imgui.h>

#include <algorithm>

namespace {
UiProbe* installed = nullptr;

// "Texte##id" shows "Texte"; tests look widgets up by what the user sees.
std::string_view visible(std::string_view text) {
  size_t hidden = text.find("##");
  return hidden == std::string_view::npos ? text : text.substr(0, hidden);
}
}  // namespace

bool UiProbe::has_text(std::string_view text) const {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

void install_ui_probe(UiProbe* probe) { installed = probe; }

void probe_item(std::string_view text) {
  if (!installed) return;
  installed->items.insert_or_assign(std::string(visible(text)),
                                    ScreenRect{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
}

void probe_text(std::string_view text) {
  if (!installed) return;
  installed->texts.emplace_back(visible(text));
  probe_item(text);
}
