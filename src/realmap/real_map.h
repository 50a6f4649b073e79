#pragma once
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/palette.h"
#include "common/screen_rect.h"
#include "realmap/real_toast.h"
#include "realmap/service_config.h"
#include "realmap/world_point.h"

// The whole state of the real-map mode. It lives as long as the application; switching modes keeps it.
struct RealMap {
  ServiceUrls services;

  std::string origin_label = "Ma position";
  std::string query;
  std::vector<RealToast> toasts;
  std::optional<std::string> status;
  std::optional<std::string> route_error;
  std::optional<std::string> arrival;
  std::set<uint32_t> handled;
  WorldPoint view_center = world_from_lon_lat(2.3522, 48.8566);
  double zoom = 13.0;
  ScreenRect map_rect{{0, 0}, {1020, 840}};
  size_t city = 0;
  WorldPoint me = world_from_lon_lat(2.3692, 48.8532);
  WorldPoint menu_point = me;
  size_t selected = 0;
  uint64_t rng = 0x0BADF00D12345678ull;
  uint64_t seq = 0;
  double clock = 0.0;
  double next_report = 50.0;
  uint32_t next_report_id = 1;
  float sim_speed = 3.0f;
  uint32_t points = 1240;
  bool workers_started = false;
  bool satellite = false;
  bool follow = false;
  bool tiles_complete = false;
  bool searching = false;
  bool routing = false;
  bool reroute_pending = false;
  bool report_menu_open = false;
  bool show_steps = false;
  bool demo_pending = false;
  bool demo_failed = false;
  uint8_t mode = 0;  // 0 car ("Voiture"), 1 bike ("Vélo"), 2 foot ("À pied")

  explicit RealMap(ServiceUrls urls) : services(std::move(urls)) {}

  // One frame of the mode. `night` is read and written (the "Mode nuit" checkbox); `fixed_step` is
  // true while a screenshot is pending. Returns true when the user asks for the simulated city.
  bool ui(const FrameContext& frame, const Palette& palette, bool& night, bool fixed_step);

  void toast(std::string text, Rgba color);

  // A simulated drive is running. Navigation arrives with the route service; until then never.
  bool navigating() const { return false; }
};
