// SPDX-License-Identifier: GPL-3.0-or-later
// What the side panel says when the router or the geocoder fails, through whole headless frames against
// loopback stand-ins: the router's own refusals (sent with status 400, as the real one does) read as French
// lines of the program's own, every other failure as the client's short French phrase inside the panel's
// sentence, which advises checking the connection only when the transport failed.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "shell/ravelune_app.h"
#include "realmap/real_map.h"
#include "support/app_ui.h"
#include "support/headless_ui.h"
#include "support/offline_services.h"
#include "support/service_stubs.h"

namespace {

const PlaceHit louvre{"Musée du Louvre", "Rue de Rivoli", "museum", world_from_lon_lat(2.337644, 48.8606111)};

// One application on its own stand-ins, so that no case waits for another's turn at the router.
struct Session : StandInApp {
  explicit Session(const std::function<void(ServiceUrls&)>& adjust = {}) : StandInApp(adjust) { run(); }
};

TEST(RealErrors, TheRoutersRefusalsReadInFrenchOtherFailuresAsTheirPhrase) {
  struct Case {
    int status;
    std::string body;
    std::string line;
  } cases[] = {
      {400, R"({"code":"NoRoute","message":"Impossible route between points"})",
       "Itinéraire impossible : aucune route ne relie ces deux points"},
      {400, R"({"code":"NoSegment","message":"Could not find a matching segment for coordinate 1"})",
       "Itinéraire impossible : aucune route n'a été trouvée près de la destination"},
      {400, R"({"code":"NoSegment","message":"Could not find a matching segment for coordinate 0"})",
       "Itinéraire impossible : aucune route n'a été trouvée près du départ"},
      {400, R"({"code":"NoSegment","message":"Could not find a matching segment for any coordinate"})",
       "Itinéraire impossible : aucune route n'a été trouvée près de l'un des deux points"},
      {400, R"({"code":"InvalidQuery","message":"Query string malformed close to position 28"})",
       "Itinéraire impossible : le service d'itinéraires n'a pas compris la demande"},
      {400, R"({"code":"TooBig","message":"Too many table coordinates"})",
       "Itinéraire impossible : la demande est trop volumineuse pour le service d'itinéraires"},
      {400, R"({"code":"NoRoute"})", "Itinéraire impossible : aucune route ne relie ces deux points"},
      {400, R"({"code":"Unheard","message":"Something new"})", "Itinéraire impossible : Something new"},
      {200, R"({"code":"NoRoute","message":"Impossible route between points"})",
       "Itinéraire impossible : aucune route ne relie ces deux points"},
      {400, "<html><body><h1>400 Bad Request</h1></body></html>", "Itinéraire impossible : erreur HTTP 400"},
      {400, R"({"message":"no code"})", "Itinéraire impossible : erreur HTTP 400"},
      {404, R"({"code":"Ok","routes":[]})", "Itinéraire impossible : erreur HTTP 404"},
      {500, R"({"code":"NoRoute","message":"Impossible route between points"})",
       "Itinéraire impossible : erreur HTTP 500"},
      {200, "<html>portail captif</html>", "Itinéraire impossible : réponse illisible"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.body);
    Session s;
    s.stubs.set_raw("/routed-", c.body, c.status, c.body.starts_with("<") ? "text/html" : "application/json");
    s.rm().place = louvre;
    s.run();
    ASSERT_TRUE(s.ui.click("Itinéraire", s.frame));
    ASSERT_TRUE(s.run_until([&] { return !s.rm().routing; }));
    s.run();
    EXPECT_EQ(s.rm().route_error, c.line);
    EXPECT_TRUE(s.ui.probe.has_text(c.line));
    EXPECT_TRUE(s.rm().routes().empty());
    EXPECT_EQ(s.stubs.requests_to("/routed-car/").size(), 1u);
  }
}

// The geocoder keeps every status from 400 on a failure, whatever its body. Only a transport that failed
// is worth checking the connection for, not an answer refused or unreadable.
TEST(RealErrors, TheSearchLineNamesTheFailureInFrench) {
  struct Case {
    int status;
    std::string body;
    bool refused;  // the geocoder's port is closed
    std::string line;
  } cases[] = {
      {400, R"({"error":{"code":400,"message":"Nothing to search for."}})", false,
       "Recherche impossible (erreur HTTP 400)."},
      {404, "", false, "Recherche impossible (erreur HTTP 404)."},
      {200, "<html>portail captif</html>", false, "Recherche impossible (réponse illisible)."},
      {200, R"([{"lat": "95", "lon": "2.35", "name": "Au-delà du pôle"}])", false,
       "Recherche impossible (réponse illisible)."},
      {200, "[]", true, "Recherche impossible (serveur injoignable). Vérifiez la connexion internet."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.body);
    Session s([&](ServiceUrls& urls) {
      if (c.refused) urls.geocoder = offline_services().geocoder;
    });
    s.stubs.set_raw("/search", c.body, c.status);
    ASSERT_TRUE(s.ui.click("real-query", s.frame));
    s.ui.type("Louvre");
    s.run();
    ASSERT_TRUE(s.ui.click("Rechercher", s.frame));
    ASSERT_TRUE(s.run_until([&] { return !s.rm().searching; }));
    s.run();
    EXPECT_EQ(s.rm().status, c.line);
    EXPECT_TRUE(s.ui.probe.has_text(c.line));
  }
}

}  // namespace
