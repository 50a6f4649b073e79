// SPDX-License-Identifier: GPL-3.0-or-later
// Place search and reverse geocoding: the request texts, the reading of the geocoder's answers (its own
// published samples among them), fitting the view, and which answers the mode applies.
#include "support/offline_services.h"
#include "support/service_samples.h"
#include "services/place_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/utf8.h"
#include "realmap/real_map.h"
#include "support/headless_ui.h"

namespace {

const WorldPoint paris = world_from_lon_lat(2.3522, 48.8566);

TEST(PercentEncode, KeepsUnreservedAsciiAndEscapesEveryOtherUtf8Byte) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"10 rue de l'église", "10%20rue%20de%20l%27%C3%A9glise"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a+b&c=d/e?f#g,h;i%", "a%2Bb%26c%3Dd%2Fe%3Ff%23g%2Ch%3Bi%25"},
      {"Œuvre à Zoé", "%C5%92uvre%20%C3%A0%20Zo%C3%A9"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(percent_encode(c.in), c.out) << c.in;
}

TEST(ShortestDecimal, ReadsBackExactlyAndNeverUsesAnExponent) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0.1, "0.1"}, {-0.5, "-0.5"}, {2.3522 - 0.3, "2.0522"}, {48.8566 + 0.2, "49.0566"},
               {1e-7, "0.0000001"}, {-1.25e-10, "-0.000000000125"}, {1e21, "1000000000000000000000"}, {3, "3"}};
  for (const Case& c : cases) EXPECT_EQ(shortest_decimal(c.value), c.text) << c.value;

  // Viewbox numbers of views all over the world.
  for (double lon = -179.9; lon < 180; lon += 7.31)
    for (double lat = -84.9; lat < 85; lat += 5.17) {
      const WorldPoint w = world_from_lon_lat(lon, lat);
      for (double v : {lon_of(w) - 0.3, lat_of(w) + 0.2, lon_of(w) + 0.3, lat_of(w) - 0.2}) {
        const std::string text = shortest_decimal(v);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
        EXPECT_LE(text.size(), 24u) << text;
      }
    }
}

std::vector<double> viewbox_of(const std::string& url) {
  std::vector<double> out;
  const size_t at = url.find("&viewbox=");
  if (at == std::string::npos) return out;
  const char* p = url.c_str() + at + 9;
  while (*p) {
    char* end = nullptr;
    out.push_back(std::strtod(p, &end));
    p = *end == ',' ? end + 1 : end;
  }
  return out;
}

TEST(SearchUrl, EncodesTheQueryAndFavoursTheViewWithABox) {
  const std::string url = search_url("https://geo.example", "10 rue de l'église", paris);
  EXPECT_EQ(url.rfind("https://geo.example/search?q=10%20rue%20de%20l%27%C3%A9glise&format=jsonv2&limit=8"
                      "&accept-language=fr&viewbox=",
                      0),
            0u)
      << url;
  const std::vector<double> box = viewbox_of(url);
  ASSERT_EQ(box.size(), 4u) << url;
  const double lon = lon_of(paris), lat = lat_of(paris);
  EXPECT_EQ(box[0], lon - 0.3);
  EXPECT_EQ(box[1], lat + 0.2);
  EXPECT_EQ(box[2], lon + 0.3);
  EXPECT_EQ(box[3], lat - 0.2);
}

TEST(ReverseUrl, WritesSixDecimals) {
  EXPECT_EQ(reverse_url("http://g", 48.8566, 2.3522),
            "http://g/reverse?lat=48.856600&lon=2.352200&format=jsonv2&zoom=18&accept-language=fr");
  EXPECT_EQ(reverse_url("", -34.43917084, -58.7064573),
            "/reverse?lat=-34.439171&lon=-58.706457&format=jsonv2&zoom=18&accept-language=fr");
}

TEST(CoordinatesText, LatitudeFirstWithFiveDecimals) {
  EXPECT_EQ(coordinates_text(paris), "48.85660, 2.35220");
  EXPECT_EQ(coordinates_text(world_from_lon_lat(-0.5792, 44.8378)), "44.83780, -0.57920");
}

TEST(PlaceFromResult, DropsResultsWithoutDecimalStringsForLatAndLon) {
  const char* dropped[] = {
      R"({"lat": 48.85, "lon": "2.35", "name": "lat is a number"})",
      R"({"lat": "48.85", "lon": 2, "name": "lon is a number"})",
      R"({"lon": "2.35", "name": "no lat"})",
      R"({"lat": "48.85", "name": "no lon"})",
      R"({"lat": "nord", "lon": "2.35"})",
      R"({"lat": "48.85x", "lon": "2.35"})",
      R"({"lat": "", "lon": "2.35"})",
      R"({"lat": "nan", "lon": "2.35"})",
      R"({"lat": null, "lon": "2.35"})",
      R"(["48.85", "2.35"])",
      R"("48.85,2.35")",
  };
  for (const char* text : dropped) EXPECT_FALSE(place_from_result(text)) << text;
}

TEST(PlaceFromResult, NameDetailAndCategoryFromTheFieldsThatAreThere) {
  struct Case {
    const char* result;
    const char* name;
    const char* detail;
    const char* category;
  } cases[] = {
      // No name: the first piece; the address line is pieces two to five, trimmed.
      {R"({"lat":"1","lon":"2","display_name":" Tour Eiffel , 5,  Avenue Anatole France ,Gros-Caillou, Paris 7e, Paris, France"})",
       "Tour Eiffel", "5, Avenue Anatole France, Gros-Caillou, Paris 7e", ""},
      {R"({"lat":"1","lon":"2","name":"Arrêt Louvre","display_name":"Louvre, Paris","type":"bus_stop"})",
       "Arrêt Louvre", "Paris", "bus stop"},
      // The class names the category in French: "category" in jsonv2, "class" in the older json.
      {R"({"lat":"1","lon":"2","name":"Louvre","category":"highway","type":"bus_stop"})", "Louvre", "", "arrêt de bus"},
      {R"({"lat":"1","lon":"2","name":"Orsay","class":"tourism","type":"museum"})", "Orsay", "", "musée"},
      {R"({"lat":"1","lon":"2","name":"X","category":"tourism","class":"shop","type":"museum"})", "X", "", "musée"},
      {R"({"lat":"1","lon":"2","name":"Y","category":"shop","type":"unheard_of"})", "Y", "", "unheard of"},
      {R"({"lat":"1","lon":"2","name":"","display_name":"Gare de Lyon","type":"train__station_"})", "Gare de Lyon",
       "", "train  station "},
      {R"({"lat":"1","lon":"2","name":7,"display_name":"A,,B","type":12})", "A", ", B", ""},
      {R"({"lat":"1","lon":"2","display_name":["A","B"]})", "", "", ""},
      {R"({"lat":"1","lon":"2"})", "", "", ""},
  };
  for (const Case& c : cases) {
    std::optional<PlaceHit> hit = place_from_result(c.result);
    ASSERT_TRUE(hit) << c.result;
    EXPECT_EQ(hit->name, c.name) << c.result;
    EXPECT_EQ(hit->detail, c.detail) << c.result;
    EXPECT_EQ(hit->category, c.category) << c.result;
  }
}

TEST(PlacesFromAnswer, KeepsTheOrderSkipsUnusableResultsAndNeedsAnArray) {
  const char* answer = R"([
    {"lat": "45.7578", "lon": "4.832", "name": "Lyon"},
    {"lat": 43.2965, "lon": "5.3698", "name": "Marseille"},
    "not an object",
    {"lat": "-33.8688", "lon": "151.2093", "name": "Sydney"}
  ])";
  std::vector<PlaceHit> hits = places_from_bytes(answer).value();
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].name, "Lyon");
  EXPECT_EQ(hits[1].name, "Sydney");  // results far from the view are still accepted
  EXPECT_NEAR(lat_of(hits[1].pos), -33.8688, 1e-9);
  EXPECT_NEAR(lon_of(hits[1].pos), 151.2093, 1e-9);

  for (const char* other : {R"({"lat": "1", "lon": "2"})", "null", "3", R"("[]")", "[]"})
    EXPECT_TRUE(places_from_bytes(other).value().empty()) << other;
}

TEST(ReverseLabel, FirstThreePiecesUntrimmed) {
  struct Case {
    const char* answer;
    std::optional<std::string> label;
  } cases[] = {
      {R"({"display_name": "12, Rue de Rivoli, Quartier Saint-Merri, Paris, France"})", "12, Rue de Rivoli, Quartier Saint-Merri"},
      {R"({"display_name": " A ,B,  C,D"})", " A ,B,  C"},
      {R"({"display_name": "Océan Atlantique"})", "Océan Atlantique"},
      {R"({"display_name": ""})", ""},
      {R"({"error": "Unable to geocode"})", std::nullopt},
      {R"({"display_name": 5})", std::nullopt},
      {R"(["display_name"])", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(label_from_bytes(c.answer), c.label) << c.answer;
}

// Bytes the reader does not take, JSON or not, are "réponse illisible" for a search and no label for a
// reverse lookup; a failed transfer's phrase passes through.
TEST(GeocoderAnswers, UnreadableBytesAndFailedTransfers) {
  const std::string place = R"({"lat": "48.85", "lon": "2.35", "display_name": "Paris, France"})";
  const std::string unreadable[] = {
      "",
      "<html>portail captif</html>",
      "[" + place,
      "[" + place + "] x",
      "\xEF\xBB\xBF[" + place + "]",                                         // a byte-order mark
      R"([{"lat": "48.85", "lon": "2.35", "place_id": 123456789012345678901234567890}])",  // beyond 64 bits
      R"([{"lat": "48.85", "lon": "2.35", "place_id": -9223372036854775809}])",
      std::string(70'000, '[') + std::string(70'000, ']'),                     // nested too deep
      "[\"\xff\"]",
  };
  for (const std::string& bytes : unreadable) {
    const std::string what = bytes.substr(0, 60);
    const Result<std::vector<PlaceHit>> hits = places_from_bytes(bytes);
    ASSERT_FALSE(hits) << what;
    EXPECT_EQ(hits.error(), "réponse illisible") << what;
    EXPECT_EQ(places_from_answer(bytes).error(), "réponse illisible") << what;
    EXPECT_FALSE(place_from_result(bytes)) << what;
    EXPECT_EQ(label_from_bytes(bytes), std::nullopt) << what;
  }
  // The limits themselves still read.
  const Result<std::vector<PlaceHit>> edge =
      places_from_bytes(R"([{"lat": "48.85", "lon": "2.35", "a": 18446744073709551615, "b": -9223372036854775808}])");
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge.value().size(), 1u);

  EXPECT_EQ(places_from_answer(Failure{"serveur injoignable"}).error(), "serveur injoignable");
  EXPECT_EQ(label_from_answer(Failure{"serveur injoignable"}), std::nullopt);
  EXPECT_EQ(label_from_answer(std::string(R"({"display_name": "A, B, C, D"})")), "A, B, C");
  EXPECT_EQ(places_from_answer(std::string("[" + place + "]")).value()[0].name, "Paris");
}

size_t characters(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Texts are cut where they are read, so that no name of 20,000 characters reaches the interface: names and
// address lines keep at most 255 whole characters, the cut marked with "…".
TEST(GeocoderAnswers, LongTextsAreCutAtWholeCharacters) {
  using nlohmann::json;
  std::string accents;
  for (int i = 0; i < 300; ++i) accents += "é";
  std::string accents_cut;
  for (int i = 0; i < 254; ++i) accents_cut += "é";
  const std::string a(20'000, 'a'), b255(255, 'b'), c(1'000, 'c'), d(100, 'd');
  struct Case {
    json result;
    std::string name, detail;
  } cases[] = {
      {{{"name", a}, {"display_name", "X, Y"}}, std::string(254, 'a') + "…", "Y"},
      {{{"name", accents}}, accents_cut + "…", ""},
      {{{"name", b255}}, b255, ""},
      {{{"display_name", std::string(30'000, 'n') + ", " + c + ", Paris"}}, std::string(254, 'n') + "…",
       std::string(254, 'c') + "…"},
      {{{"name", "Gare"}, {"display_name", "Gare, " + d + ", " + d + ", " + d + ", " + d + ", France"}}, "Gare",
       (d + ", " + d + ", ").append(d, 0, 254 - 204) + "…"},
  };
  for (const Case& k : cases) {
    json result = k.result;
    result["lat"] = "48.85";
    result["lon"] = "2.35";
    const Result<std::vector<PlaceHit>> hits = places_from_bytes(json::array({result}).dump());
    ASSERT_TRUE(hits) << hits.error();
    ASSERT_EQ(hits.value().size(), 1u);
    const PlaceHit& hit = hits.value()[0];
    EXPECT_EQ(hit.name, k.name);
    EXPECT_EQ(hit.detail, k.detail);
    EXPECT_LE(characters(hit.name), 255u);
    EXPECT_LE(characters(hit.detail), 255u);
    EXPECT_TRUE(is_valid_utf8(hit.name));
  }

  // A reverse label keeps three pieces of at most 255 characters; the place it renames, a name and an
  // address line of at most 255.
  const std::optional<std::string> label =
      label_from_bytes(json{{"display_name", a + "," + c + "," + c + ",Paris"}}.dump());
  ASSERT_TRUE(label);
  EXPECT_EQ(*label, std::string(254, 'a') + "…," + std::string(254, 'c') + "…," + std::string(254, 'c') + "…");
  PlaceHit p = picked_point(paris);
  rename_from_label(p, *label);
  EXPECT_EQ(p.name, std::string(254, 'a') + "…");
  EXPECT_EQ(characters(p.detail), 255u);
  rename_from_label(p, a + "," + a);
  EXPECT_EQ(characters(p.name), 255u);
  EXPECT_EQ(characters(p.detail), 255u);
}

// The search asks for eight results, and no answer gives the panel more.
TEST(GeocoderAnswers, NoMoreResultsThanTheSearchAskedFor) {
  EXPECT_NE(search_url("", "x", paris).find("&limit=" + std::to_string(max_search_results) + "&"), std::string::npos);
  std::string answer = R"(["first", {"lat": "1", "lon": "2"})";
  for (int i = 0; i < 12; ++i)
    answer += R"(, {"lat": "48.8", "lon": "2.3", "name": "R)" + std::to_string(i) + R"("})";
  answer += "]";
  const Result<std::vector<PlaceHit>> hits = places_from_bytes(answer);
  ASSERT_TRUE(hits);
  ASSERT_EQ(hits.value().size(), 8u);
  EXPECT_EQ(hits.value()[0].name, "");  // the first usable result has no name
  EXPECT_EQ(hits.value()[7].name, "R6");
}

// A position off the Earth makes the answer unreadable, whatever else it holds; the bounds themselves read.
TEST(GeocoderAnswers, APositionOffTheEarthIsUnreadable) {
  const std::string fine = R"({"lat": "48.85", "lon": "2.35", "name": "Paris"})";
  for (const char* off : {R"({"lat": "90.0001", "lon": "2"})", R"({"lat": "-91", "lon": "2"})",
                          R"({"lat": "45", "lon": "180.5"})", R"({"lat": "45", "lon": "-181"})",
                          R"({"lat": "1e300", "lon": "2"})"}) {
    const Result<std::vector<PlaceHit>> hits = places_from_bytes("[" + fine + ", " + off + "]");
    ASSERT_FALSE(hits) << off;
    EXPECT_EQ(hits.error(), "réponse illisible") << off;
    EXPECT_EQ(hits.kind(), FailureKind::Unusable) << off;
    EXPECT_FALSE(place_from_result(off)) << off;
    std::string reverse = off;
    reverse.insert(1, R"("display_name": "Quelque part", )");
    EXPECT_EQ(label_from_bytes(reverse), std::nullopt) << reverse;
  }
  const Result<std::vector<PlaceHit>> edges =
      places_from_bytes(R"([{"lat": "90", "lon": "180"}, {"lat": "-90", "lon": "-180"}])");
  ASSERT_TRUE(edges);
  EXPECT_EQ(edges.value().size(), 2u);
  EXPECT_EQ(label_from_bytes(R"({"lat": "-90", "lon": "180", "display_name": "Pôle Sud"})"), "Pôle Sud");
}

// Only a failed transport is worth checking the connection for: not an answer refused, unreadable or too
// large.
TEST(GeocoderAnswers, TheSearchLineAdvisesTheConnectionOnlyForATransportFailure) {
  struct Case {
    Failure failure;
    const char* line;
  } cases[] = {
      {Failure{"serveur injoignable"}, "Recherche impossible (serveur injoignable). Vérifiez la connexion internet."},
      {Failure{"délai dépassé", FailureKind::Transport},
       "Recherche impossible (délai dépassé). Vérifiez la connexion internet."},
      {Failure{"erreur HTTP 503", FailureKind::Refused}, "Recherche impossible (erreur HTTP 503)."},
      {Failure{"réponse illisible", FailureKind::Unusable}, "Recherche impossible (réponse illisible)."},
      {Failure{"réponse trop volumineuse", FailureKind::Unusable}, "Recherche impossible (réponse trop volumineuse)."},
  };
  for (const Case& c : cases) EXPECT_EQ(search_failure_line(c.failure), c.line) << c.failure.text;

  // The readers say which kind their failures are, and let a transfer's pass through.
  EXPECT_EQ(places_from_bytes("<html>portail captif</html>").kind(), FailureKind::Unusable);
  EXPECT_EQ(places_from_answer(Failure{"serveur injoignable"}).kind(), FailureKind::Transport);
  EXPECT_EQ(places_from_answer(Failure{"erreur HTTP 429", FailureKind::Refused}).kind(), FailureKind::Refused);
  EXPECT_EQ(places_from_answer(Failure{"réponse trop volumineuse", FailureKind::Unusable}).kind(),
            FailureKind::Unusable);
}

TEST(RenameFromLabel, FirstPieceNamesTheRestIsTheAddressLine) {
  struct Case {
    const char* label;
    const char* name;
    const char* detail;
  } cases[] = {
      {"12, Rue de Rivoli, Quartier Saint-Merri", "12", "Rue de Rivoli, Quartier Saint-Merri"},
      {"  Hôtel de Ville ,  Place ,Paris ", "Hôtel de Ville", "Place, Paris"},
      {"Océan Atlantique", "Océan Atlantique", ""},
      {"A,,C", "A", ", C"},
  };
  for (const Case& c : cases) {
    PlaceHit p{"Lieu sélectionné", "48.85660, 2.35220", "park", paris};
    rename_from_label(p, c.label);
    EXPECT_EQ(p.name, c.name) << c.label;
    EXPECT_EQ(p.detail, c.detail) << c.label;
    EXPECT_EQ(p.category, "park");
    EXPECT_EQ(p.pos, paris);
  }
}


TEST(GeocoderSamples, TheServicesOwnAnswersRead) {
  std::optional<std::string> v2 = sample_bytes("nominatim_search_jsonv2_docs.json");
  std::optional<std::string> v1 = sample_bytes("nominatim_search_json_svg_docs.json");
  std::optional<std::string> rev = sample_bytes("nominatim_reverse_jsonv2_docs.json");
  ASSERT_TRUE(v2 && v1 && rev);

  std::vector<PlaceHit> hits = places_from_bytes(*v2).value();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].name, "Ditsch");
  EXPECT_EQ(hits[0].detail, "Lindower Straße, Sprengelkiez, Wedding, Mitte");
  EXPECT_EQ(hits[0].category, "boulangerie");
  EXPECT_NEAR(lat_of(hits[0].pos), 52.54274275, 1e-9);
  EXPECT_NEAR(lon_of(hits[0].pos), 13.36690305710228, 1e-9);

  hits = places_from_bytes(*v1).value();  // the older format: no "name"
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].name, "Kommandantenhaus");
  EXPECT_EQ(hits[0].detail, "1, Unter den Linden, Friedrichswerder, Mitte");
  EXPECT_EQ(hits[0].category, "maison historique");

  EXPECT_EQ(label_from_bytes(*rev), "Autopista Pedro Eugenio Aramburu, El Triángulo, Partido de Malvinas Argentinas");
  std::optional<PlaceHit> picked = place_from_result(*rev);  // strings where numbers are usual elsewhere
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->category, "autoroute");
  EXPECT_NEAR(lat_of(picked->pos), -34.4391708, 1e-9);
}

TEST(DoSearch, AQueryOfOnlySpacesStartsNothing) {
  Session session;
  RealMap rm(offline_services(), session);
  rm.seq = 41;
  rm.status = "Aucun résultat. Essayez une autre adresse.";
  for (const char* q : {"", " ", "   \t  "}) {
    rm.query = q;
    rm.do_search();
    EXPECT_EQ(rm.seq, 41u) << '"' << q << '"';
    EXPECT_FALSE(rm.searching);
    EXPECT_TRUE(rm.status);
  }
}

TEST(FitView, CentresOnTheBoxAndZoomsToFitBetweenThreeAndSeventeen) {
  const WorldPoint lyon = world_from_lon_lat(4.832, 45.7578);
  struct Case {
    std::vector<WorldPoint> points;
    WorldPoint centre;
    double zoom;
  } cases[] = {
      {{paris}, paris, 17},  // a single point has no span
      {{paris, paris, paris}, paris, 17},
      // 0.01 world units wide, no height: (1020 − 160) / 0.01 sets the zoom.
      {{{100, 80}, {100.01, 80}}, {100.005, 80}, std::log2(860 / 0.01)},
      // 0.005 high: (840 − 200) / 0.005 is the tighter fit.
      {{{100, 80}, {100.001, 80.005}}, {100.0005, 80.0025}, std::log2(640 / 0.005)},
      {{{1, 1}, {255, 255}}, {128, 128}, 3},
      {{paris, lyon}, {(paris.x + lyon.x) / 2, (paris.y + lyon.y) / 2},
       std::log2(std::min(860 / std::fabs(lyon.x - paris.x), 640 / std::fabs(lyon.y - paris.y)))},
  };
  for (const Case& c : cases) {
    Session session;
    RealMap rm(offline_services(), session);
    rm.follow = true;
    rm.fit_view(c.points);
    EXPECT_NEAR(rm.view_center.x, c.centre.x, 1e-12);
    EXPECT_NEAR(rm.view_center.y, c.centre.y, 1e-12);
    EXPECT_NEAR(rm.zoom, c.zoom, 1e-9);
    EXPECT_FALSE(rm.follow);
  }

  // A small map still counts 200 points of room each way.
  Session session;
  RealMap rm(offline_services(), session);
  rm.map_rect = ScreenRect{{0, 0}, {300, 250}};
  rm.fit_view({{100, 80}, {100.01, 80}});
  EXPECT_NEAR(rm.zoom, std::log2(200 / 0.01), 1e-9);
}

TEST(SelectPlace, BringsThePlaceIntoViewAtZoomFifteenOrCloser) {
  for (double before : {5.0, 15.0, 18.5}) {
    Session session;
    RealMap rm(offline_services(), session);
    rm.zoom = before;
    rm.follow = true;
    rm.set_routes(std::vector<RouteInfo>(2));
    rm.route_error = "Itinéraire impossible : x";
    const PlaceHit p{"Musée du Louvre", "Rue de Rivoli", "museum", world_from_lon_lat(2.337644, 48.8606111)};
    rm.select_place(p);
    EXPECT_EQ(rm.view_center, p.pos);
    EXPECT_EQ(rm.zoom, std::max(before, 15.0));
    EXPECT_FALSE(rm.follow);
    ASSERT_TRUE(rm.place);
    EXPECT_EQ(rm.place->name, "Musée du Louvre");
    EXPECT_TRUE(rm.routes().empty());
    EXPECT_FALSE(rm.route_error);
  }
}

// The answers, posted as the jobs post them, applied by the frame's drain.
class Answers : public ::testing::Test {
 protected:
  Session session;
  RealMap rm{offline_services(), session};
  NullHost host;
  const std::vector<PlaceHit> two{{"Lyon", "", "city", world_from_lon_lat(4.832, 45.7578)},
                                  {"Nice", "", "city", world_from_lon_lat(7.262, 43.7102)}};
  void post(Resp r) {
    rm.tx.send(std::move(r));
    rm.handle_responses(host);
  }
};

TEST_F(Answers, SearchResultsReplaceTheListAndFitTheView) {
  rm.seq = 3;
  rm.searching = true;
  post(SearchResp{two, 3});
  EXPECT_FALSE(rm.searching);
  ASSERT_EQ(rm.hits.size(), 2u);
  EXPECT_EQ(rm.hits[1].name, "Nice");
  EXPECT_FALSE(rm.status);
  EXPECT_NEAR(rm.view_center.x, (two[0].pos.x + two[1].pos.x) / 2, 1e-12);
  EXPECT_LT(rm.zoom, 13);
}

// The results belong to their query: a newer search that fails lists none of the older ones under its text.
TEST_F(Answers, AFailedOrEmptySearchClearsTheOlderResults) {
  rm.seq = 3;
  rm.hits = two;
  rm.searching = true;
  post(SearchResp{Failure{"Couldn't connect to server"}, 3});
  EXPECT_FALSE(rm.searching);
  EXPECT_EQ(rm.status, "Recherche impossible (Couldn't connect to server). Vérifiez la connexion internet.");
  EXPECT_TRUE(rm.hits.empty());

  const WorldPoint centre = rm.view_center;
  rm.hits = two;
  rm.searching = true;
  post(SearchResp{std::vector<PlaceHit>{}, 3});
  EXPECT_EQ(rm.status, "Aucun résultat. Essayez une autre adresse.");
  EXPECT_TRUE(rm.hits.empty());
  EXPECT_EQ(rm.view_center, centre);
}

// Any newer request of any kind makes older answers stale, whatever order they arrive in.
TEST_F(Answers, OnlyTheAnswerCarryingTheCurrentNumberIsApplied) {
  rm.seq = 5;  // the search was number 4, overtaken by the reverse lookup 5 in flight
  rm.naming = true;
  rm.place = PlaceHit{"Lieu sélectionné", "45.00000, 5.00000", "", world_from_lon_lat(5, 45)};
  post(SearchResp{two, 4});
  post(ReverseResp{"Ancien, Lieu, Là", 4});
  post(RoutesResp{Failure{"old"}, 4});
  EXPECT_TRUE(rm.hits.empty());
  EXPECT_FALSE(rm.searching);
  EXPECT_EQ(rm.place->name, "Lieu sélectionné");
  EXPECT_FALSE(rm.route_error);

  post(ReverseResp{"Place Bellecour, Lyon 2e,  Lyon", 5});
  EXPECT_EQ(rm.place->name, "Place Bellecour");
  EXPECT_EQ(rm.place->detail, "Lyon 2e, Lyon");
  EXPECT_EQ(rm.place->pos, world_from_lon_lat(5, 45));
}

TEST_F(Answers, AReverseWithoutLabelOrWithoutPlaceChangesNothing) {
  rm.seq = 2;
  rm.naming = true;
  rm.place = PlaceHit{"Lieu sélectionné", "45.00000, 5.00000", "", world_from_lon_lat(5, 45)};
  post(ReverseResp{std::nullopt, 2});
  EXPECT_EQ(rm.place->name, "Lieu sélectionné");
  EXPECT_EQ(rm.place->detail, "45.00000, 5.00000");

  rm.place.reset();
  rm.naming = true;
  post(ReverseResp{"Quelque part", 2});
  EXPECT_FALSE(rm.place);
}

}  // namespace
