// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// Base addresses of the four web services. The request paths after them are fixed by each client.
struct ServiceUrls {
  std::string tile;       // OpenStreetMap raster tiles: base + "{z}/{x}/{y}.png"
  std::string satellite;  // Esri World Imagery: base + "ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}"
  std::string geocoder;   // Nominatim: base + "/search?…", base + "/reverse?…"
  std::string router;     // OSRM: base + "{profile}/route/v1/driving/…"
};

// The addresses this build was configured with (CMake cache variables RAVELUNE_*_URL).
ServiceUrls default_service_urls();
