// SPDX-License-Identifier: GPL-3.0-or-later
// The floor under the start-up benchmark: the least a GLFW + OpenGL 3 + Dear ImGui program does to show
// one frame — the same window and context as the app's, ImGui's built-in font, one small window of text,
// drawn in that first frame.
// It prints the same keys as first_frame.cpp, so that scripts/bench can set the two side by side.
// Given --idle it stays open instead, waiting for events and drawing a frame for each, its frames counted
// in the frame log RAVELUNE_FRAME_LOG names: the floor of a window at rest (scripts/bench --idle).
#define GL_GLEXT_PROTOTYPES
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/frame_log.h"
#include "timing.h"

namespace {

using Clock = StartupClock;

// The OpenGL backend compiles its shaders and uploads the atlas in its first NewFrame.
void begin_frame() {
  glfwPollEvents();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  ImGui::NewFrame();
}

void draw_frame(GLFWwindow* window) {
  // Placed and sized, the window shows in the first frame: one ImGui fits to its contents stays hidden
  // for that frame, which would leave nothing to draw but the clear colour.
  ImGui::SetNextWindowPos(ImVec2(40, 40), ImGuiCond_Once);
  ImGui::SetNextWindowSize(ImVec2(240, 80), ImGuiCond_Once);
  ImGui::Begin("floor");
  ImGui::TextUnformatted("Ravelune");
  ImGui::End();
  ImGui::Render();
  int w = 0, h = 0;
  glfwGetFramebufferSize(window, &w, &h);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  glfwSwapBuffers(window);
}

}  // namespace

int main(int argc, char** argv) {
  const bool idle = argc > 1 && std::string(argv[1]) == "--idle";
  const double exec_ms = since_exec_ms();
  const auto t0 = Clock::now();
  if (!glfwInit()) {
    std::fprintf(stderr, "Error: the windowing system could not start\n");
    return 1;
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_FOCUSED, GLFW_FALSE);
  glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_FALSE);
  GLFWwindow* window = glfwCreateWindow(1360, 840, "floor", nullptr, nullptr);
  if (!window) {
    std::fprintf(stderr, "Error: the window could not be created\n");
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  const auto created = Clock::now();

  // The pieces as first_frame.cpp cuts them: the second frame begins once the first has been swapped.
  begin_frame();
  const auto first_begin = Clock::now();
  draw_frame(window);
  begin_frame();
  const auto second_begin = Clock::now();
  if (idle) {
    FrameLog log = FrameLog::create(std::getenv(frame_log_variable));
    while (!glfwWindowShouldClose(window)) {
      draw_frame(window);
      log.laid_out();
      log.presented();
      glfwWaitEvents();
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplGlfw_NewFrame();
      ImGui::NewFrame();
    }
  }
  ImGui::EndFrame();

  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(window);
  glfwTerminate();
  std::printf("exec_to_main_ms %.2f window_context_fonts_ms %.2f app_shaders_atlas_upload_ms %.2f "
              "first_frame_shown_ms %.2f total_ms %.2f\n",
              exec_ms, ms(created - t0), ms(first_begin - created), ms(second_begin - first_begin),
              ms(second_begin - t0) + (exec_ms > 0 ? exec_ms : 0));
  return 0;
}
