// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/stop_request.h"

StopPress StopRequest::press(double now) {
  if (asked(now)) {
    clear();
    return StopPress::Stops;
  }
  asked_at = now;
  return StopPress::Asked;
}

const char* stop_text(const StopRequest& request, double now, const char* idle) {
  return request.asked(now) ? stop_again_text : idle;
}
