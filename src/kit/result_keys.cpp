// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/result_keys.h"

#include <imgui_internal.h>

#include <algorithm>

#include "kit/ui_probe.h"

namespace {
bool pressed(ImGuiKey key, bool repeat) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), repeat); }
}  // namespace

ResultKeys::ResultKeys(const char* field_id, unsigned list) : list_(list) {
  const ImGuiID field = ImGui::GetID(field_id);
  highlight_key_ = ImHashStr("result-highlight", 0, field);
  rows_key_ = ImHashStr("result-rows", 0, field);
  list_key_ = ImHashStr("result-list", 0, field);
  active_ = ImGui::GetActiveID() == field;
  if (!active_) return;
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const bool same_list = storage->GetInt(list_key_, 0) == static_cast<int>(list_);
  highlight_ = same_list ? storage->GetInt(highlight_key_, -1) : -1;
  const int rows = storage->GetInt(rows_key_, 0);  // as the last frame laid them out
  escape_ = highlight_ >= 0 && pressed(ImGuiKey_Escape, false);
  enter_ = pressed(ImGuiKey_Enter, false) || pressed(ImGuiKey_KeyPadEnter, false);
  if (pressed(ImGuiKey_DownArrow, true)) highlight_ = std::min(highlight_ + 1, rows - 1), moved_ = true;
  if (pressed(ImGuiKey_UpArrow, true)) highlight_ = std::max(highlight_ - 1, -1), moved_ = true;
}

void ResultKeys::after_field() {
  if (ImGui::IsItemEdited()) highlight_ = -1;
}

std::optional<size_t> ResultKeys::highlight() const {
  if (highlight_ < 0) return std::nullopt;
  return static_cast<size_t>(highlight_);
}

void ResultKeys::paint_row(size_t row, ImVec2 min, ImVec2 max) const {
  if (highlight_ < 0 || row != static_cast<size_t>(highlight_)) return;
  ImGui::GetWindowDrawList()->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_Header), 8);
  if (moved_) ImGui::ScrollToBringRectIntoView(ImGui::GetCurrentWindow(), ImRect(min, max));
  probe_item("result-highlight");
}

void ResultKeys::end(size_t rows) {
  const int count = static_cast<int>(std::min<size_t>(rows, 1 << 20));
  if (!active_ || escape_) highlight_ = -1;
  highlight_ = std::min(highlight_, count - 1);
  ImGuiStorage* storage = ImGui::GetStateStorage();
  storage->SetInt(highlight_key_, highlight_);
  storage->SetInt(rows_key_, count);
  storage->SetInt(list_key_, static_cast<int>(list_));
}
