// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// What a failed request tells the user: a short French phrase that the panel sets inside its own line
// ("Recherche impossible (…). Vérifiez la connexion internet.", "Itinéraire impossible : …"). The
// library's and the parser's own descriptions are English and technical; they never reach the screen.
// The phrases of the transfer library's own codes are its own (curl/transfer_phrase.h).

// An answer whose status says it failed: "erreur HTTP {status}".
inline std::string status_phrase(long status) {
  return status > 0 ? "erreur HTTP " + std::to_string(status) : std::string("erreur HTTP");
}

// A body over the size limit, and a body that is not the JSON document expected.
inline constexpr const char* too_large_phrase = "réponse trop volumineuse";
inline constexpr const char* unreadable_phrase = "réponse illisible";
// A request abandoned because the application is stopping or its caller gave up.
inline constexpr const char* cancelled_phrase = "requête annulée";
// The client's own handles could not be made or driven (out of memory, most likely).
inline constexpr const char* client_failed_phrase = "client réseau indisponible";
