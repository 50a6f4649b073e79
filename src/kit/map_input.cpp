// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/map_input.h"

#include <algorithm>

#include "kit/paint.h"

MapInput map_input(const char* id, const char* menu_id, PressMotion press_motion) {
  ImGuiIO& io = ImGui::GetIO();
  MapInput in;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImVec2 avail = ImGui::GetContentRegionAvail();
  avail = ImVec2(std::max(avail.x, 1.0f), std::max(avail.y, 1.0f));
  const bool released =
      ImGui::InvisibleButton(id, avail, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  const bool hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  in.secondary_click = ImGui::IsItemClicked(ImGuiMouseButton_Right);
  ImGui::OpenPopupOnItemClick(menu_id, ImGuiPopupFlags_MouseButtonRight);
  in.rect = ScreenRect{origin, origin + avail};
  in.centre = (in.rect.min + in.rect.max) * 0.5f;
  in.pointer_known = ImGui::IsMousePosValid();
  in.pointer = io.MousePos;
  const float threshold = io.MouseDragThreshold;
  in.primary_click = released && io.MouseReleased[ImGuiMouseButton_Left] &&
                     io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] < threshold * threshold;
  // In the frame of the press the distance from the press point is still 0 whatever the motion.
  const bool left_press_point =
      press_motion == PressMotion::Pans || io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] > 0;
  if (active && ImGui::IsMouseDown(ImGuiMouseButton_Left) && (io.MouseDelta.x != 0 || io.MouseDelta.y != 0) &&
      left_press_point)
    in.drag = io.MouseDelta;
  if (hovered) in.wheel = io.MouseWheel;
  return in;
}
