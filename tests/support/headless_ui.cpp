// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/headless_ui.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The real map's tile cache follows HOME: keep it inside the test's own folder.
void home_in_test_folder() {
  static const bool home_set = [] {
    std::string home = testing::TempDir() + "ravelune-home";
    return setenv("HOME", home.c_str(), 1) == 0;
  }();
  (void)home_set;
}

}  // namespace

HeadlessUi::HeadlessUi(ImVec2 display) : HeadlessContext(display, HeadlessFonts::Real) {
  home_in_test_folder();
  EXPECT_TRUE(fonts().fonts) << fonts().error;
  install_ui_probe(&probe);
}

HeadlessUi::~HeadlessUi() { install_ui_probe(nullptr); }

void HeadlessUi::frame(const Frame& ui) {
  probe.clear();
  HeadlessContext::frame(ui);
}

void HeadlessUi::frames(int count, const Frame& ui) {
  for (int i = 0; i < count; ++i) frame(ui);
}

bool HeadlessUi::frames_until(const std::function<bool()>& done, const Frame& ui, std::chrono::milliseconds limit) {
  for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
    frame(ui);
    if (done()) return true;
  }
  return false;
}

void HeadlessUi::mouse_to(ImVec2 pos) { ImGui::GetIO().MousePos = pos; }
void HeadlessUi::mouse_button(int button, bool down) { ImGui::GetIO().MouseDown[button] = down; }
void HeadlessUi::wheel(float notches) { ImGui::GetIO().MouseWheel += notches; }
void HeadlessUi::key(int imgui_key, bool down) { ImGui::GetIO().KeysDown[imgui_key] = down; }
void HeadlessUi::type(std::string_view utf8) { ImGui::GetIO().AddInputCharactersUTF8(std::string(utf8).c_str()); }

void HeadlessUi::click_at(ImVec2 pos, const Frame& ui, int button) {
  mouse_to(pos);
  frame(ui);
  mouse_button(button, true);
  frame(ui);
  mouse_button(button, false);
  frame(ui);
}

bool HeadlessUi::click(std::string_view text, const Frame& ui, int button) {
  auto it = probe.items.find(text);
  if (it == probe.items.end()) {
    ADD_FAILURE() << "no widget \"" << text << "\" in the last frame";
    return false;
  }
  const ScreenRect r = it->second;
  click_at(ImVec2((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2), ui, button);
  return true;
}

const ImDrawData* HeadlessUi::draw_data() const { return ImGui::GetDrawData(); }

ImU32 window_background(const char* window_name) {
  ImGuiWindow* window = ImGui::FindWindowByName(window_name);
  if (!window || !window->DrawList || window->DrawList->VtxBuffer.Size == 0) return 0;
  return window->DrawList->VtxBuffer[0].col;
}

bool window_shown(const char* window_name) {
  ImGuiWindow* window = ImGui::FindWindowByName(window_name);
  return window && window->Active;
}

std::optional<ScreenRect> window_rect(const char* window_name) {
  ImGuiWindow* w = ImGui::FindWindowByName(window_name);
  if (!w || !w->Active) return std::nullopt;
  return ScreenRect{w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y)};
}

bool overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::optional<ScreenRect> drawn_in(const char* window_name, ImU32 color) {
  ImGuiWindow* w = ImGui::FindWindowByName(window_name);
  std::optional<ScreenRect> r;
  if (!w) return r;
  for (const ImDrawVert& v : w->DrawList->VtxBuffer) {
    if ((v.col | IM_COL32_A_MASK) != (color | IM_COL32_A_MASK)) continue;  // the fringe fades to transparent
    if (!r) r = ScreenRect{v.pos, v.pos};
    r->min = ImVec2(std::min(r->min.x, v.pos.x), std::min(r->min.y, v.pos.y));
    r->max = ImVec2(std::max(r->max.x, v.pos.x), std::max(r->max.y, v.pos.y));
  }
  return r;
}
