// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/widgets.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "kit/fonts.h"
#include "community/format.h"
#include "kit/icons.h"
#include "kit/ui_probe.h"
#include "kit/imgui_color.h"
#include "common/utf8.h"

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

namespace {

// The longest beginning of `text`, of at most `characters` characters, that fits `width` with its "…";
// empty when not even the "…" alone fits.
Text longest_marked(std::string_view text, size_t characters, float size, float width, bool strong) {
  auto shortened = [&](size_t count) {
    size_t bytes = first_characters_size(text, count);
    while (bytes > 0 && text[bytes - 1] == ' ') --bytes;  // "la…", not "la …"
    return cat(text.substr(0, bytes), "…");
  };
  // Widths only grow with the count.
  if (text_size(shortened(characters), size, strong).x <= width) return shortened(characters);
  size_t lo = 0, hi = characters;  // shortened(lo) fits or lo is 0; shortened(hi) does not fit
  if (text_size(shortened(0), size, strong).x > width) return {};
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    (text_size(shortened(mid), size, strong).x <= width ? lo : hi) = mid;
  }
  return shortened(lo);
}

size_t character_count(std::string_view text) {
  size_t characters = 0;
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters;
}

}  // namespace

Text fit_text(std::string_view text, float size, float width, bool strong) {
  if (text_size(text, size, strong).x <= width) return Text(text);
  const size_t characters = character_count(text);
  return characters == 0 ? Text() : longest_marked(text, characters - 1, size, width, strong);
}

Text clip_text(std::string_view text, size_t count, float size, float width, bool strong) {
  if (first_characters_size(text, count) == text.size()) return fit_text(text, size, width, strong);
  // Cut at `count` characters, or shorter to fit the width: either way the cut ends in "…".
  return longest_marked(text, count, size, width, strong);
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

void apply_visuals(ImGuiStyle& style, bool night) {
  if (night)
    ImGui::StyleColorsDark(&style);
  else
    ImGui::StyleColorsLight(&style);
  const FieldColors f = field_colors(palette_for(night));
  style.Colors[ImGuiCol_FrameBg] = to_imvec4(f.fill);
  style.Colors[ImGuiCol_FrameBgHovered] = to_imvec4(f.hovered);
  style.Colors[ImGuiCol_FrameBgActive] = to_imvec4(f.active);
  style.Colors[ImGuiCol_Border] = to_imvec4(f.edge);
  style.Colors[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  // Lists, menus and hover texts are opaque: the toolkit's own popups let the map show through at night.
  style.Colors[ImGuiCol_PopupBg] = to_imvec4(palette_for(night).panel_fill);
}

namespace {
// Only fields get the edge: buttons and selectable buttons keep their bare look.
constexpr float field_edge = 1.0f;
}  // namespace

bool checkbox(const char* text, bool* value) {
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, field_edge);
  bool changed = ImGui::Checkbox(text, value);
  ImGui::PopStyleVar();
  probe_item(text);
  return changed;
}

bool field_combo(const char* id, const char* preview) {
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, field_edge);
  bool open = ImGui::BeginCombo(id, preview);
  ImGui::PopStyleVar();  // the closed box is drawn by now; the open list is a popup with its own border
  return open;
}

bool text_field(const char* id, const char* hint, std::string& text, bool take_focus, ImGuiInputTextFlags flags) {
  // A field scrolled out of view cannot take the keyboard: it is scrolled into view, and the request (the
  // frame it was made in) is kept for the few frames that takes.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID field = ImGui::GetID(id);
  const ImGuiID pending = ImHashStr("focus-pending", 0, field);
  const int frame = ImGui::GetFrameCount();
  if (take_focus) storage->SetInt(pending, frame);
  const int asked = storage->GetInt(pending, -1);
  const bool focusing = asked >= 0 && frame - asked <= 3;
  if (focusing) ImGui::SetKeyboardFocusHere();
  // The toolkit's Escape would also put back the text the field had on entry; here it only leaves.
  if (ImGui::GetActiveID() == field && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
    ImGui::ClearActiveID();
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, field_edge);
  bool result = ImGui::InputTextWithHint(id, hint, &text, flags);
  ImGui::PopStyleVar();
  if (focusing && ImGui::IsItemVisible())
    storage->SetInt(pending, -1);
  else if (focusing)
    ImGui::SetScrollHereY(0.25f);
  return result;
}

bool ctrl_shortcut(char letter) {
  // The window hands over its own key codes, which for the letters are their upper-case ASCII codes.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return false;
  const ImGuiIO& io = ImGui::GetIO();
  return io.KeyCtrl && !io.KeyAlt && ImGui::IsKeyPressed(letter, false);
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
  probe_item("spinner");
  const float r = size * 0.4f;
  const ImVec2 c(p.x + size / 2, p.y + size / 2);
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PathArcTo(c, r, start, start + 4.2f, 24);
  dl->PathStroke(to_imu32(color), 0, size * 0.12f);
}

void night_checkbox(Session& session) {
  bool night = session.night();
  if (checkbox("Mode nuit", &night)) session.set_night(night);
}
