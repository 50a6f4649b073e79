// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <string>
#include <string_view>

#include "community/session.h"
#include "kit/palette.h"
#include "common/short_text.h"
#include "common/color.h"

// A text label at a given size and colour; `strong` uses the bold face.
void label(std::string_view text, float size, Rgba color, bool strong = false);

// Same, wrapping at the available width.
void label_wrapped(std::string_view text, float size, Rgba color, bool strong = false);

// Text drawn with the painter at a given size, its top-left corner at `pos`.
void paint_text(ImDrawList* dl, ImVec2 pos, float size, Rgba color, std::string_view text, bool strong = false);

// Width and height of a text at a given size.
ImVec2 text_size(std::string_view text, float size, bool strong = false);

// The text as it fits on one line of `width` points at a given size: whole when it fits, otherwise its
// longest beginning that fits followed by "…" (empty when not even "…" fits). Measured with the font the
// text is drawn with, never cut inside a character.
Text fit_text(std::string_view text, float size, float width, bool strong = false);
// At most the first `count` characters, fitted to `width` as above; a text cut either way ends in "…".
Text clip_text(std::string_view text, size_t count, float size, float width, bool strong = false);

// The brand row of both side panels: the blue disc with its white arrow, "Ravelune" and a subtitle.
void brand_header(const Palette& palette, std::string_view subtitle);

// A fixed-width left panel filling the window's height with an inner margin and a vertical scroll area;
// every Begin is matched by end_panel.
void begin_side_panel(const char* id, float width, float margin, Rgba fill);
// The rest of the window to the right of the side panel, no margin, filled.
void begin_central_panel(const char* id, float left, Rgba fill);
void end_panel();

// A button that shows whether it is the chosen one; returns true when clicked.
bool selectable_button(const char* text, bool selected);

// Extra vertical space before the next item, on top of the usual item spacing.
void space(float height);

// The day or night visuals: the toolkit's light or dark colours, with the frames of check boxes, combos
// and text fields taken from the palette (field_colors).
void apply_visuals(ImGuiStyle& style, bool night);

// Check boxes, combos and text fields draw their frame with a 1-point edge; the three below keep that one
// rule. The toolkit's check box, findable by tests.
bool checkbox(const char* text, bool* value);

// "Mode nuit": the session's day or night, the same setting on both maps.
void night_checkbox(Session& session);

// The toolkit's combo box, framed; EndCombo follows when it returns true (its list is open).
bool field_combo(const char* id, const char* preview);

// A single-line text field of the current item width, framed. `take_focus` puts the keyboard in it
// (scrolling it into view first when it lies outside the panel). Escape while typing leaves the field and
// keeps what was typed. Returns the toolkit's result (with EnterReturnsTrue: Enter was pressed).
bool text_field(const char* id, const char* hint, std::string& text, bool take_focus = false,
                ImGuiInputTextFlags flags = 0);

// Ctrl with a letter from A to Z pressed this frame.
bool ctrl_shortcut(char letter);

// A collapsing section header in the bold face; closed until opened.
bool collapsing_header(const char* text, float size, Rgba color);

// A small turning arc that tells something is in progress.
void spinner(float size, Rgba color);
