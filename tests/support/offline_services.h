// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "services/service_config.h"

// Service addresses on this machine where nothing listens: any request fails at once with "connection
// refused" instead of looking a name up or leaving the machine. The one place outside the build's own
// addresses, ServiceStubs::urls() and the loopback build that spells a ServiceUrls out field by field.
inline ServiceUrls offline_services() {
  return ServiceUrls{"http://127.0.0.1:1/", "http://127.0.0.1:1/", "http://127.0.0.1:1", "http://127.0.0.1:1/"};
}

// The same with both tile layers served from `tiles` (a TileServer's base address).
inline ServiceUrls offline_services_with_tiles(const std::string& tiles) {
  ServiceUrls urls = offline_services();
  urls.tile = urls.satellite = tiles;
  return urls;
}
