// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/frame_box.h"

#include <memory>
#include <vector>

#include "kit/paint.h"
#include "kit/imgui_color.h"

namespace {
struct OpenBox {
  BoxStyle style;
  ImVec2 top_left;
  ImDrawListSplitter splitter;
};
// Boxes nest, each with its own splitter; a splitter must never be copied (its channels are shallow).
// The boxes outlive their frames, so that their splitters keep their channels' memory.
struct OpenBoxes {
  std::vector<std::unique_ptr<OpenBox>> boxes;
  size_t depth = 0;
};
OpenBoxes& open_boxes() {
  static OpenBoxes open;
  return open;
}
}  // namespace

void paint_shadow(ImDrawList* dl, ImVec2 min, ImVec2 max, float rounding) {
  // Six layers approximate a 12-point blur of (0, 0, 0, 50) moved 3 points down.
  constexpr int layers = 6;
  const ImVec2 offset(0, 3);
  for (int i = layers; i >= 1; --i) {
    float grow = 12.0f * static_cast<float>(i) / layers - 6.0f;
    auto alpha = static_cast<uint8_t>(50.0f / layers + 0.5f);
    dl->AddRectFilled(min + offset - ImVec2(grow, grow), max + offset + ImVec2(grow, grow),
                      IM_COL32(0, 0, 0, alpha), rounding + (grow > 0 ? grow : 0));
  }
}

BoxStyle card_style(Rgba fill, float margin_x, float margin_y, float width) {
  BoxStyle s;
  s.fill = fill;
  s.margin_x = margin_x;
  s.margin_y = margin_y;
  s.rounding = 14;
  s.shadow = true;
  s.width = width;
  return s;
}

void begin_box(const BoxStyle& style) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  OpenBoxes& open = open_boxes();
  if (open.depth == open.boxes.size()) open.boxes.push_back(std::make_unique<OpenBox>());
  OpenBox& box = *open.boxes[open.depth++];
  box.style = style;
  box.top_left = ImGui::GetCursorScreenPos();
  box.splitter.Split(dl, 2);
  box.splitter.SetCurrentChannel(dl, 1);
  ImGui::SetCursorScreenPos(box.top_left + ImVec2(style.margin_x, style.margin_y));
  ImGui::BeginGroup();
  if (style.width > 0) ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + style.width);
}

ScreenRect end_box() {
  OpenBoxes& open = open_boxes();
  OpenBox& box = *open.boxes[--open.depth];
  const BoxStyle& s = box.style;
  if (s.width > 0) {
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(s.width, 0));  // holds the fixed width
  }
  ImGui::EndGroup();
  ImVec2 content = ImGui::GetItemRectMax();
  ImVec2 max(content.x + s.margin_x, content.y + s.margin_y);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  box.splitter.SetCurrentChannel(dl, 0);
  dl->PushClipRectFullScreen();  // the shadow reaches past the window's own rectangle
  if (s.shadow) paint_shadow(dl, box.top_left, max, s.rounding);
  dl->PopClipRect();
  if (s.fill.a > 0) dl->AddRectFilled(box.top_left, max, to_imu32(s.fill), s.rounding);
  if (s.stroke) dl->AddRect(box.top_left, max, to_imu32(*s.stroke), s.rounding, 0, s.stroke_width);
  box.splitter.Merge(dl);
  ImGui::SetCursorScreenPos(box.top_left);
  ImGui::Dummy(max - box.top_left);
  return ScreenRect{box.top_left, max};
}

void begin_area(const char* id, ImVec2 pos, ImVec2 pivot) {
  ImGui::SetNextWindowPos(pos, ImGuiCond_Always, pivot);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
  ImGui::Begin(id, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
}

void end_area() { ImGui::End(); }
