#pragma once
#include <imgui.h>

#include <string_view>

#include "app/palette.h"
#include "common/color.h"

// A text label at a given size and colour; `strong` uses the bold face.
void label(std::string_view text, float size, Rgba color, bool strong = false);

// Same, wrapping at the available width.
void label_wrapped(std::string_view text, float size, Rgba color, bool strong = false);

// Text drawn with the painter at a given size, its top-left corner at `pos`.
void paint_text(ImDrawList* dl, ImVec2 pos, float size, Rgba color, std::string_view text, bool strong = false);

// Width and height of a text at a given size.
ImVec2 text_size(std::string_view text, float size, bool strong = false);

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

// The toolkit's check box, findable by tests.
bool checkbox(const char* text, bool* value);

// A collapsing section header in the bold face; closed until opened.
bool collapsing_header(const char* text, float size, Rgba color);

// A small turning arc that tells something is in progress.
void spinner(float size, Rgba color);
