// SPDX-License-Identifier: GPL-3.0-or-later
#include "community/toast.h"

#include <algorithm>

void toast_long(std::vector<Toast>& toasts, std::string_view text, Rgba color, double seconds) {
  toasts.push_back(Toast{std::string(text), -seconds, color});
  if (toasts.size() > max_toasts) toasts.erase(toasts.begin(), toasts.end() - max_toasts);
}

void age_toasts(std::vector<Toast>& toasts, double now) {
  for (Toast& t : toasts)
    if (t.until < 0) t.until = now - t.until;
  std::erase_if(toasts, [now](const Toast& t) { return !(t.until > now); });
}
