// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/headless_context.h"

#include <cstdint>

HeadlessContext::HeadlessContext(ImVec2 display, HeadlessFonts fonts) {
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = display;
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // as the OpenGL 3 renderer: long routes need it
  io.DeltaTime = dt;
  for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
  if (fonts == HeadlessFonts::None) return;
  if (fonts == HeadlessFonts::Real) fonts_ = load_fonts(io, 1.0f);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // with no font added, this bakes the built-in one
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
}

HeadlessContext::~HeadlessContext() { ImGui::DestroyContext(context_); }

void HeadlessContext::frame(const Frame& ui) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DeltaTime = dt;
  time += dt;
  ImGui::NewFrame();
  ui(FrameContext{time, dt, host});
  ImGui::Render();
  io.MouseWheel = 0;
}

void HeadlessContext::frames(int count, const Frame& ui) {
  for (int i = 0; i < count; ++i) frame(ui);
}
