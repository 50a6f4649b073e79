// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/scale_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kit/imgui_color.h"
#include "kit/paint.h"
#include "kit/ui_probe.h"
#include "kit/widgets.h"

namespace {

// A whole number with its thousands apart, as French writes them: "1 000".
std::string grouped_thousands(uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}
constexpr float label_size = 11;
constexpr float pad_x = 6, pad_y = 4;
constexpr float tick = 6;     // the ends' height above the bar
constexpr float gap = 2;      // between the label and the ticks
constexpr float stroke = 2;
}  // namespace

std::optional<ScaleBar> scale_bar(double metres_per_px, float max_px) {
  if (!(metres_per_px > 0) || !std::isfinite(metres_per_px) || !(max_px > 0)) return std::nullopt;
  const double longest = metres_per_px * max_px;
  // From the power of ten above the longest length down, the first of 5, 2, 1 times it that fits: starting
  // one power higher covers a log10 rounded just below a whole number. The slack lets a length that spans
  // exactly max_px count despite the rounding of the product.
  const double fits = longest * (1 + 1e-12);
  double metres = 1;  // below a metre the round lengths would need decimals: the bar is then a metre
  bool found = false;
  for (int e = static_cast<int>(std::floor(std::log10(longest))) + 1; e >= 0 && !found; --e) {
    const double ten = std::pow(10.0, e);
    for (double m : {5.0, 2.0, 1.0})
      if (!found && m * ten <= fits) {
        metres = m * ten;
        found = true;
      }
  }
  ScaleBar bar;
  const double rounded = std::round(metres);  // pow's powers of ten, held whole
  bar.metres = rounded;
  bar.px = static_cast<float>(rounded / metres_per_px);
  if (rounded < 1000)
    std::snprintf(bar.label, sizeof bar.label, "%.0f m", rounded);
  else
    std::snprintf(bar.label, sizeof bar.label, "%s km", grouped_thousands(static_cast<uint64_t>(rounded / 1000)).c_str());
  return bar;
}

double mercator_metres_per_px(double lat, double zoom) {
  const double phi = std::clamp(lat, -85.0, 85.0) * 0.017453292519943295;
  // The equator's length over the 256 points of zoom 0, as the route geometry measures the ground.
  return std::cos(phi) * 40075016.686 / 256.0 / std::exp2(zoom);
}

ScreenRect scale_bar_rect(ImVec2 corner, const ScaleBar& bar) {
  const ImVec2 text = text_size(bar.label, label_size);
  const float width = std::max(bar.px + stroke, text.x) + 2 * pad_x;
  const float height = pad_y + text.y + gap + tick + stroke / 2 + pad_y;
  return ScreenRect{ImVec2(corner.x, corner.y - height), ImVec2(corner.x + width, corner.y)};
}

ScreenRect scale_bar_room(const ScreenRect& map) {
  constexpr float longest = 100;      // scale_bar's own max_px
  constexpr float label_height = 14;  // a line at label_size
  const ImVec2 corner = scale_bar_corner(map);
  const float height = pad_y + label_height + gap + tick + stroke / 2 + pad_y;
  return ScreenRect{ImVec2(corner.x, corner.y - height), ImVec2(corner.x + longest + stroke + 2 * pad_x, corner.y)};
}

void draw_scale_bar(ImDrawList* dl, ImVec2 corner, const ScaleBar& bar, const Palette& pal) {
  const ScreenRect box = scale_bar_rect(corner, bar);
  const ImU32 ink = to_imu32(pal.panel_text);
  dl->AddRectFilled(box.min, box.max, to_imu32(with_opacity(pal.panel_fill, 80)), 4);
  const float left = box.min.x + pad_x + stroke / 2, right = left + bar.px;
  const float base = box.max.y - pad_y - stroke / 2;
  dl->AddLine(ImVec2(left, base), ImVec2(right, base), ink, stroke);
  dl->AddLine(ImVec2(left, base + stroke / 2), ImVec2(left, base - tick), ink, stroke);
  dl->AddLine(ImVec2(right, base + stroke / 2), ImVec2(right, base - tick), ink, stroke);
  paint_text(dl, ImVec2(box.min.x + pad_x, box.min.y + pad_y), label_size, pal.panel_text, bar.label);
  probe_text(bar.label);
}
