// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated drive's spoken guidance: the next maneuver and the alerted report, told to the announcer
// at every step of the simulated clock.
#include "sim/overlays.h"
#include "sim/sim_city.h"

namespace {

// A junction's maneuver, told apart from the arrival at the same node.
uint64_t maneuver_id(const Maneuver& m) {
  return static_cast<uint64_t>(m.junction) << 1 | (m.turn == Turn::Arrive ? 1u : 0u);
}

}  // namespace

void SimCity::guide() {
  DriveMoment now;
  now.clock = clock;
  now.sim_speed = sim_speed;
  now.speed = static_cast<double>(speed) / 3.6;
  if (driving) {
    const Maneuvers next = maneuvers(1);
    if (!next.empty()) {
      const Maneuver& m = next[0];
      now.next = ManeuverCue{maneuver_id(m), m.turn, m.street, {}, {}, 0, static_cast<double>(m.distance)};
    }
    if (const std::optional<AlertTarget> alert = alert_report(*this)) {
      const Report& r = reports[alert->index];
      now.report = ReportCue{r.id, r.kind, alert->distance};
    }
  }
  announcer.update(now, voice, session.voice());
}
