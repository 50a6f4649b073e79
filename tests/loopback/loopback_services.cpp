// SPDX-License-Identifier: GPL-3.0-or-later
// A test build of the app: its service addresses come from the environment of the window test that
// starts it, which runs loopback stand-ins of the tile, geocoding and routing services.
#include <cstdlib>
#include <string>

#include "services/service_config.h"

namespace {
std::string from_env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "http://127.0.0.1:1/";
}
}  // namespace

ServiceUrls default_service_urls() {
  std::string services = from_env("RAVELUNE_LOOPBACK_SERVICES");  // no trailing slash
  return ServiceUrls{from_env("RAVELUNE_LOOPBACK_TILES"), from_env("RAVELUNE_LOOPBACK_TILES"), services,
                     services + "/"};
}
