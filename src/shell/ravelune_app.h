// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/startup.h"
#include "community/session.h"
#include "kit/host.h"
#include "realmap/real_map.h"
#include "shell/shot.h"
#include "sim/sim_city.h"
#include "voice/speech_sink.h"

enum class AppliedVisuals : uint8_t { None, Day, Night };

// The one application object: the user, the simulated city, the whole real-map mode, which of the two is
// shown, and the pending screenshot. Both maps share the session, declared first so that it outlives them.
struct RaveluneApp {
  Session session;
  SimCity sim{session};
  RealMap realmap;
  std::unique_ptr<SpeechSink> speech;  // the voice both maps speak with; none in a screenshot run or a test
  std::optional<Shot> shot;
  std::optional<uint32_t> real_ready_at;
  bool real_mode = true;
  AppliedVisuals applied_night = AppliedVisuals::None;
  FrameNeed need;  // what the last frame declared to the host

  // Builds the application as the window's creation step does: the first city, the real map, the two
  // environment variables and, in a screenshot run, the staged scene. Needs a current ImGui context.
  static std::unique_ptr<RaveluneApp> create(std::optional<std::string> screenshot, const StartupEnv& env,
                                             ServiceUrls services);

  // One frame; it ends by declaring to the host what the picture needs of the frames to come.
  void ui(const FrameContext& frame);

  explicit RaveluneApp(ServiceUrls services) : realmap(std::move(services), session) {}
  RaveluneApp(const RaveluneApp&) = delete;
  RaveluneApp& operator=(const RaveluneApp&) = delete;

  // The voice both maps speak with from now on, and the banner's speaker with it.
  void give_voice(std::unique_ptr<SpeechSink> sink);
};

// Spacing and padding of both light and dark styles.
void adjust_style(ImGuiStyle& style);
