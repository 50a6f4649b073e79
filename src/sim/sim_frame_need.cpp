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

}  // namespace

FrameNeed SimCity::frame_need() const {
  FrameNeed need;
  // The car moves, and the view with it; steps owed are taken by the next frames.
  if (driving || steps.behind()) {
    need.animate();
    return need;
  }
  // What changes at a moment of the simulated clock, soonest first.
  double soon = next_spawn - clock;
  for (const Report& r : reports) soon = std::min(soon, r.created + report_lifetime(r.kind) - clock);
  for (const NearReport& n : nearest_reports(*this)) soon = std::min(soon, next_age_minute(clock, reports[n.index].created));
  soon = std::min(soon, next_tint_change(city, clock));
  // In interface seconds, one step late: the steps taken by then have passed that moment.
  if (sim_speed > 0) need.due(soon / static_cast<double>(sim_speed) + static_cast<double>(sim_step));
  return need;
}
