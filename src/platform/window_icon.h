// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <span>

struct GLFWwindow;

// One rendering of the program's icon (data/app.ravelune.Ravelune.svg): size × size pixels, straight RGBA,
// rows from the top.
struct IconImage {
  int size = 0;
  const unsigned char* rgba = nullptr;
};

// The icon at 16, 32, 48, 64, 128 and 256 pixels a side, rendered when the program was built.
std::span<const IconImage> window_icon_images();

// Gives the window the program's icon (_NET_WM_ICON on X11), which taskbars and switchers show
// whether or not they match the window to its menu entry.
void set_window_icon(GLFWwindow* window);
