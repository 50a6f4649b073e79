// SPDX-License-Identifier: GPL-3.0-or-later
// The real drive's spoken guidance: the next step and the alerted report, told to the announcer once a
// frame in the map's simulated time.
#include "realmap/real_map.h"

namespace {

// A step of the driven itinerary: its list's version, the itinerary's place in it, the step's own.
uint64_t step_id(const ItineraryKey& key, size_t step) {
  return (key.list << 24) ^ (static_cast<uint64_t>(key.index) << 16) ^ static_cast<uint64_t>(step);
}

}  // namespace

void RealMap::guide() {
  DriveMoment now;
  now.clock = clock;
  now.sim_speed = sim_speed;
  if (nav) {
    const Nav& n = *nav;
    now.speed = static_cast<double>(n.speed) / 3.6;
    for (size_t i = 0; i < n.route.steps.size(); ++i) {
      const Step& s = n.route.steps[i];
      if (s.at <= n.progress) continue;
      now.next = ManeuverCue{step_id(n.key, i), s.turn, s.road, s.ref, s.exit, s.roundabout_exit, s.at - n.progress};
      break;
    }
    if (const std::optional<AlertTarget> alert = alert_target()) {
      const GeoReport& r = reports[alert->index];
      now.report = ReportCue{r.id, r.kind, alert->distance};
    }
  }
  announcer.update(now, voice, session.voice());
}
