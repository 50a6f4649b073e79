// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "city/cities.h"
#include "city/generate.h"

namespace {

// FNV-1a over every stored value, floats by their bits, texts as byte length then bytes.
struct Fingerprint {
  uint64_t hash = 0xcbf29ce484222325ull;

  void byte(uint8_t b) {
    hash ^= b;
    hash *= 0x100000001b3ull;
  }
  void u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void f32(float v) {
    uint32_t bits = std::bit_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(bits >> (8 * i)));
  }
  void point(Vec2 p) {
    f32(p.x);
    f32(p.y);
  }
  void text(std::string_view s) {
    u64(s.size());
    for (char c : s) byte(static_cast<uint8_t>(c));
  }
};

uint64_t fingerprint(const City& city) {
  Fingerprint h;
  h.text(city.name);
  h.u64(city.cols);
  h.f32(city.width);
  h.f32(city.height);
  h.u64(city.sea ? 1 : 0);
  if (city.sea) h.f32(*city.sea);
  h.u64(city.nodes.size());
  for (const Node& n : city.nodes) {
    h.point(n.pos);
    h.u64(n.edges.size());
    for (size_t e : n.edges) h.u64(e);
  }
  h.u64(city.edges.size());
  for (const Edge& e : city.edges) {
    h.u64(e.a);
    h.u64(e.b);
    h.u64(e.road_class);
    h.f32(e.length);
    h.f32(e.congestion);
    h.f32(e.phase);
    h.text(e.name);
  }
  h.u64(city.blocks.size());
  for (const Block& b : city.blocks) {
    for (Vec2 p : b.corners) h.point(p);
    h.u64(b.kind);
  }
  h.u64(city.rivers.size());
  for (const River& r : city.rivers) {
    h.text(r.name);
    h.u64(r.points.size());
    for (Vec2 p : r.points) h.point(p);
  }
  h.u64(city.places.size());
  for (const Place& p : city.places) {
    h.text(p.name);
    h.text(p.category);
    h.text(p.letter);
    h.u64(p.node);
    for (uint8_t v : {p.color.r, p.color.g, p.color.b, p.color.a}) h.u64(v);
  }
  return h.hash;
}

bool connected(const City& city) {
  std::vector<size_t> parent(city.nodes.size());
  for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
  auto root = [&](size_t n) {
    while (parent[n] != n) n = parent[n] = parent[parent[n]];
    return n;
  };
  size_t groups = city.nodes.size();
  for (const Edge& e : city.edges) {
    size_t a = root(e.a), b = root(e.b);
    if (a != b) {
      parent[a] = b;
      --groups;
    }
  }
  return groups == 1;
}

TEST(Catalogue, SevenCitiesInOrder) {
  std::vector<CityConfig> all = cities::all();
  std::vector<std::string_view> names;
  for (const CityConfig& c : all) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"Paris", "Lyon", "Marseille", "Bordeaux", "Toulouse",
                                                  "Lille", "Rivebourg (ville imaginaire)"}));
}

TEST(Catalogue, EveryCityStartsAtMaisonAndLeadsToTravail) {
  for (const CityConfig& c : cities::all()) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.places.size(), 2u);
    const PlaceSpec& home = c.places[0];
    const PlaceSpec& work = c.places[1];
    EXPECT_EQ(home.name, "Maison");
    EXPECT_EQ(home.category, "Domicile");
    EXPECT_EQ(home.letter, "M");
    EXPECT_EQ(home.rgb, (std::array<uint8_t, 3>{46, 125, 230}));
    EXPECT_EQ(work.name, "Travail");
    EXPECT_EQ(work.category, "Bureau");
    EXPECT_EQ(work.letter, "T");
    EXPECT_EQ(work.rgb, (std::array<uint8_t, 3>{120, 86, 214}));
  }
}

TEST(Catalogue, RecipesStayInsideTheirGrids) {
  for (const CityConfig& c : cities::all()) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.tagline.empty());
    EXPECT_LE(c.cols, 17u);
    EXPECT_LE(c.rows, 12u);
    for (const PlaceSpec& p : c.places) {
      EXPECT_LT(p.col, c.cols) << p.name;
      EXPECT_LT(p.row, c.rows) << p.name;
      EXPECT_EQ(p.letter.size(), 1u) << p.name;
    }
    std::set<std::pair<size_t, size_t>> parks(c.parks.begin(), c.parks.end());
    EXPECT_EQ(parks.size(), c.parks.size());
    for (auto [col, row] : c.parks) {
      EXPECT_LT(col + 1, c.cols);
      EXPECT_LT(row + 1, c.rows);
    }
    for (const RiverSpec& r : c.rivers) {
      EXPECT_LT(r.line + 1, r.vertical ? c.cols : c.rows) << r.name;
      for (size_t b : r.bridges) EXPECT_LT(b, r.vertical ? c.rows : c.cols) << r.name;
    }
  }
}

TEST(Catalogue, OnlyMarseilleHasACoast) {
  std::vector<CityConfig> all = cities::all();
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].name);
    City city = generate(all[i]);
    if (i == 2) {
      EXPECT_EQ(all[i].coast, std::optional<std::string_view>("Corniche Kennedy"));
      EXPECT_TRUE(all[i].rivers.empty());
      EXPECT_EQ(city.sea, std::optional<float>(-40.0f));
    } else {
      EXPECT_FALSE(all[i].coast.has_value());
      EXPECT_FALSE(city.sea.has_value());
    }
    // Column 0 is a main axis along the coast, a ring road elsewhere.
    for (const Edge& e : city.edges) {
      if (e.b == e.a + city.cols && e.a % city.cols == 0) {
        EXPECT_EQ(e.road_class, i == 2 ? 2 : 3);
        EXPECT_EQ(e.name, i == 2 ? all[i].coast.value_or("") : all[i].ring_west);
      }
    }
  }
}

TEST(Catalogue, BordeauxAndToulouseShareTheGaronneOnDifferentCourses) {
  std::vector<CityConfig> all = cities::all();
  ASSERT_EQ(all[3].rivers.size(), 1u);
  ASSERT_EQ(all[4].rivers.size(), 1u);
  const RiverSpec& bordeaux = all[3].rivers[0];
  const RiverSpec& toulouse = all[4].rivers[0];
  EXPECT_EQ(bordeaux.name, "La Garonne");
  EXPECT_EQ(toulouse.name, "La Garonne");
  EXPECT_NE(bordeaux.line, toulouse.line);
  EXPECT_NE(bordeaux.amplitude, toulouse.amplitude);
  EXPECT_NE(bordeaux.phase, toulouse.phase);
}

TEST(Catalogue, AccentedNamesAreUtf8) {
  std::vector<CityConfig> all = cities::all();
  EXPECT_EQ(all[0].places[6].name, "Sacr\xC3\xA9-C\xC5\x93ur");
  EXPECT_EQ(all[1].rivers[0].name, "La Sa\xC3\xB4ne");
  EXPECT_EQ(all[1].places[6].name, "Parc de la T\xC3\xAAte d'Or");
  EXPECT_EQ(all[2].tagline,
            "La mer M\xC3\xA9"
            "diterran\xC3\xA9"
            "e borde la ville \xC3\xA0 l'ouest");
}

TEST(Catalogue, GeneratedCitiesAreConnectedAndStartOnARoad) {
  for (const CityConfig& c : cities::all()) {
    SCOPED_TRACE(c.name);
    City city = generate(c);
    EXPECT_TRUE(connected(city));
    ASSERT_EQ(city.places.size(), c.places.size());
    EXPECT_FALSE(city.nodes[city.places[0].node].edges.empty());
  }
}

// Golden values: any change to the recipes, the order of draws or the float arithmetic shows here.
TEST(Catalogue, GeneratedCitiesMatchTheirFingerprints) {
  const uint64_t expected[] = {
      0xB0DA71647F3A94A7ull,  // Paris
      0x45E32D2487E51034ull,  // Lyon
      0x2912D320738DE11Eull,  // Marseille
      0x3D06680700082A50ull,  // Bordeaux
      0x14D846D4E18D1ED5ull,  // Toulouse
      0xC86927B6EB72BC32ull,  // Lille
      0x5F40A273F1133781ull,  // Rivebourg
  };
  std::vector<CityConfig> all = cities::all();
  ASSERT_EQ(all.size(), std::size(expected));
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(fingerprint(generate(all[i])), expected[i]) << all[i].name;
  }
}

}  // namespace
