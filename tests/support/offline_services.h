#pragma once
#include "realmap/services/service_config.h"

// Service addresses on this machine where nothing listens: any request fails at once with "connection
// refused" instead of looking a name up or leaving the machine.
inline ServiceUrls offline_services() {
  return ServiceUrls{"http://127.0.0.1:1/", "http://127.0.0.1:1/", "http://127.0.0.1:1", "http://127.0.0.1:1/"};
}
