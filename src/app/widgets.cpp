#include "app/widgets.h"

#include <imgui_internal.h>

#include "app/fonts.h"
#include "app/icons.h"
#include "app/ui_probe.h"
#include "common/imgui_color.h"

void label(std::string_view text, float size, Rgba color, bool strong) {
  ImGui::PushFont(font_at(size, strong));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imu32(color));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  probe_text(text);
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

void label_wrapped(std::string_view text, float size, Rgba color, bool strong) {
  ImGui::PushFont(font_at(size, strong));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imu32(color));
  // Inside a box of fixed width the box's own wrap position holds; elsewhere, the window's edge.
  const float enclosing = ImGui::GetCurrentWindow()->DC.TextWrapPos;
  ImGui::PushTextWrapPos(enclosing >= 0.0f ? enclosing : 0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  probe_text(text);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

void paint_text(ImDrawList* dl, ImVec2 pos, float size, Rgba color, std::string_view text, bool strong) {
  dl->AddText(font_at(size, strong), size, pos, to_imu32(color), text.data(), text.data() + text.size());
}

ImVec2 text_size(std::string_view text, float size, bool strong) {
  return font_at(size, strong)->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

void brand_header(const Palette& palette, std::string_view subtitle) {
  ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(40, 40));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImVec2 centre(origin.x + 20, origin.y + 20);
  dl->AddCircleFilled(centre, 20, to_imu32(colors::accent_blue), 48);
  draw_turn_icon(dl, Turn::Straight, colors::white, centre, 24);
  ImGui::SameLine();
  ImGui::BeginGroup();
  label("Ravelune", 22, palette.panel_text);
  label(subtitle, 12, palette.panel_muted);
  ImGui::EndGroup();
}

namespace {
constexpr ImGuiWindowFlags panel_flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav;
}

void begin_side_panel(const char* id, float width, float margin, Rgba fill) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(width, display.y), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margin, margin));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imu32(fill));
  // The panel itself never scrolls horizontally; its content scrolls vertically with a thin bar.
  ImGui::Begin(id, nullptr, (panel_flags & ~ImGuiWindowFlags_NoScrollbar) | ImGuiWindowFlags_NoTitleBar);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
}

void begin_central_panel(const char* id, float left, Rgba fill) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(left, 0), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(display.x - left > 0 ? display.x - left : 0, display.y), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imu32(fill));
  ImGui::Begin(id, nullptr, panel_flags | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
}

void end_panel() { ImGui::End(); }

bool selectable_button(const char* text, bool selected) {
  // Looks like the toolkit's selectable: filled when chosen, bare until hovered otherwise.
  const ImVec4* c = ImGui::GetStyle().Colors;
  ImGui::PushStyleColor(ImGuiCol_Button, selected ? c[ImGuiCol_Header] : ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, c[ImGuiCol_HeaderHovered]);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, c[ImGuiCol_HeaderActive]);
  bool clicked = ImGui::Button(text);
  probe_item(text);
  ImGui::PopStyleColor(3);
  return clicked;
}

void space(float height) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + height); }

bool checkbox(const char* text, bool* value) {
  bool changed = ImGui::Checkbox(text, value);
  probe_item(text);
  return changed;
}

bool collapsing_header(const char* text, float size, Rgba color) {
  ImGui::PushFont(font_at(size, true));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imu32(color));
  bool open = ImGui::CollapsingHeader(text);
  probe_item(text);
  ImGui::PopStyleColor();
  ImGui::PopFont();
  return open;
}

void spinner(float size, Rgba color) {
  ImVec2 p = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, size));
  const float r = size * 0.4f;
  const ImVec2 c(p.x + size / 2, p.y + size / 2);
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PathArcTo(c, r, start, start + 4.2f, 24);
  dl->PathStroke(to_imu32(color), 0, size * 0.12f);
}
  probe_item("spinner");
