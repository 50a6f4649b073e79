// SPDX-License-Identifier: GPL-3.0-or-later
// What the simulated city's picture needs of the frames to come.
#include <cmath>

#include "sim/side_panel.h"
#include "sim/sim_city.h"
#include "sim/traffic.h"
#include "sim/traffic_change.h"

namespace {

// Simulated seconds until a report's age, as report_age words it, shows the next minute.
double next_age_minute(double clock, double created) {
  const double age = clock - created;
  return (std::floor(age / 60.0) + 1.0) * 60.0 - age;
}

// A tint or an age is drawn up to this late (interface seconds), with whatever else changed meanwhile: the
// traffic wave and the minutes move slowly, and each frame of its own costs one on the software renderer.
// The city at rest (scripts/bench --idle): 1.30 frames a second and 5.8 % of a core without it, 0.70 and
// 2.9-3.4 % with it.
constexpr double look_slack = 1.0;

}  // namespace

FrameNeed SimCity::frame_need() const {
  FrameNeed need;
  // The car moves, and the view with it; steps owed are taken by the next frames.
  // ... and the map turning back to north-up once the drive is over.
  if (driving || steps.behind() || turning.heading != 0 || turning.lift != 0) {
    need.animate();
    return need;
  }
  if (!(sim_speed > 0)) return need;
  // What changes at a moment of the simulated clock: a report posted or gone, and what only changes how
  // the city looks, a road's tint or a listed report's age.
  double event = next_spawn - clock;
  for (const Report& r : reports) event = std::min(event, r.created + report_lifetime(r.kind) - clock);
  double look = next_tint_change(city, clock);
  for (const NearReport& n : nearest_reports(*this)) look = std::min(look, next_age_minute(clock, reports[n.index].created));
  // In interface seconds, one step late: the steps taken by then have passed that moment.
  const double factor = static_cast<double>(sim_speed);
  need.due(std::min(event / factor, look / factor + look_slack) + static_cast<double>(sim_step));
  return need;
}
