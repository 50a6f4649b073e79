// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_icon.h"

#include <GLFW/glfw3.h>

#include <vector>

void set_window_icon(GLFWwindow* window) {
  std::vector<GLFWimage> images;
  for (const IconImage& image : window_icon_images())
    images.push_back(GLFWimage{image.size, image.size, const_cast<unsigned char*>(image.rgba)});  // GLFW copies
  glfwSetWindowIcon(window, static_cast<int>(images.size()), images.data());
}
