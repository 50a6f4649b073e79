// SPDX-License-Identifier: GPL-3.0-or-later
#include "city/generate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "common/xorshift.h"

namespace {

constexpr float kGrid = 170.0f;       // grid spacing, metres
constexpr float kClearance = 70.0f;   // no junction of a bank line comes closer to a river
constexpr float kThinChance = 0.11f;  // share of ordinary streets drawn for removal
constexpr size_t kRiverPoints = 81;
constexpr float kRiverOverhang = 400.0f;  // rivers run on beyond the city at both ends

constexpr std::array<std::string_view, 32> kStreetNames = {
    "Rue des Lilas",     "Rue Pasteur",       "Rue de la Paix",  "Rue des Écoles",   "Rue du Moulin",
    "Rue des Tilleuls",  "Rue Voltaire",      "Rue Molière",     "Rue Carnot",       "Rue des Acacias",
    "Rue Gambetta",      "Rue de la Gare",    "Rue du Port",     "Rue des Quais",    "Rue Lamartine",
    "Rue des Vignes",    "Rue Racine",        "Rue Victor-Hugo", "Rue des Roses",    "Rue du Marché",
    "Rue de l'Église",   "Rue des Jardins",   "Rue Condorcet",   "Rue Diderot",      "Rue de la Fontaine",
    "Rue des Peupliers", "Rue Saint-Jacques", "Rue du Château",  "Rue des Artisans", "Rue Montesquieu",
    "Rue de la Liberté", "Rue des Cerisiers",
};

constexpr std::array<std::string_view, 8> kAvenueNames = {
    "Avenue de Verdun",        "Avenue Foch",
    "Avenue Jean-Jaurès",      "Avenue de la République",
    "Avenue de la Libération", "Avenue du Général-Leclerc",
    "Avenue Jean-Moulin",      "Avenue de l'Europe",
};

// The river's centre line across the flow at position s along it.
float meander(const RiverSpec& river, float s) {
  return std::sin(s / 310.0f + river.phase) * river.amplitude +
         (static_cast<float>(river.line) + 0.5f) * kGrid;
}

// Moves a bank junction away from each river in turn, so that it keeps its clearance.
Vec2 push_off_rivers(const std::vector<RiverSpec>& rivers, size_t c, size_t r, Vec2 p) {
  for (const RiverSpec& river : rivers) {
    size_t across = river.vertical ? c : r;
    if (across != river.line && across != river.line + 1) continue;
    float& moved = river.vertical ? p.x : p.y;
    float m = meander(river, river.vertical ? p.y : p.x);
    if (std::isnan(m)) continue;
    moved = across == river.line ? std::min(moved, m - kClearance) : std::max(moved, m + kClearance);
  }
  return p;
}

struct GridLine {
  std::string_view name;
  uint8_t road_class = 0;
};

// Generic names are handed out in turn; rows and columns share the counters.
struct NameCounters {
  size_t avenue;
  size_t street;

  std::string_view next_avenue() { return kAvenueNames[avenue++ % kAvenueNames.size()]; }
  std::string_view next_street() { return kStreetNames[street++ % kStreetNames.size()]; }
};

// The first matching rule wins: border, then middle, then avenue line.
std::vector<GridLine> row_lines(const CityConfig& config, NameCounters& names) {
  const size_t rows = config.rows;
  std::vector<GridLine> lines(rows);
  for (size_t r = 0; r < rows; ++r) {
    if (r == 0) {
      lines[r] = {config.ring_north, 3};
    } else if (r == rows - 1) {
      lines[r] = {config.ring_south, 3};
    } else if (r == rows / 2) {
      lines[r] = {config.mid_row_name, 2};
    } else if (r == 2 || r == rows - 3) {
      lines[r] = {names.next_avenue(), 1};
    } else {
      lines[r] = {names.next_street(), 0};
    }
  }
  return lines;
}

std::vector<GridLine> column_lines(const CityConfig& config, NameCounters& names) {
  const size_t cols = config.cols;
  std::vector<GridLine> lines(cols);
  for (size_t c = 0; c < cols; ++c) {
    if (c == 0) {
      lines[c] = config.coast ? GridLine{*config.coast, 2} : GridLine{config.ring_west, 3};
    } else if (c == cols - 1) {
      lines[c] = {config.ring_east, 3};
    } else if (c == cols / 2) {
      lines[c] = {config.mid_col_name, 2};
    } else if (c == 3 || c == cols - 4) {
      lines[c] = {names.next_avenue(), 1};
    } else {
      lines[c] = {names.next_street(), 0};
    }
  }
  return lines;
}

struct Segment {
  size_t a;
  size_t b;
  const GridLine* line;
  bool west_east;
};

bool river_cuts(const std::vector<RiverSpec>& rivers, bool vertical, size_t line, size_t crossing) {
  for (const RiverSpec& river : rivers) {
    if (river.vertical != vertical || river.line != line) continue;
    if (std::find(river.bridges.begin(), river.bridges.end(), crossing) == river.bridges.end()) {
      return true;
    }
  }
  return false;
}

std::vector<Segment> candidate_segments(const CityConfig& config, const std::vector<GridLine>& rows,
                                        const std::vector<GridLine>& cols) {
  const size_t C = config.cols;
  const size_t R = config.rows;
  std::vector<Segment> segments;
  segments.reserve(2 * C * R);
  for (size_t r = 0; r < R; ++r) {
    for (size_t c = 0; c < C; ++c) {
      size_t here = r * C + c;
      // A river across a grid gap cuts every street over it except at its bridges.
      if (c + 1 < C && !river_cuts(config.rivers, true, c, r)) {
        segments.push_back({here, here + 1, &rows[r], true});
      }
      if (r + 1 < R && !river_cuts(config.rivers, false, r, c)) {
        segments.push_back({here, here + C, &cols[c], false});
      }
    }
  }
  return segments;
}

// The open roads of each junction as four direction bits, so a connectivity walk touches only the
// node arrays. Buffers are kept between walks: thinning runs one walk per street drawn for removal.
class GridLinks {
 public:
  GridLinks(size_t node_count, size_t cols) : cols_(cols), open_(node_count, 0), visited_(node_count, 0) {
    stack_.reserve(node_count);
  }

  void set(const Segment& s, bool alive) {
    toggle(s.a, s.west_east ? kEast : kSouth, alive);
    toggle(s.b, s.west_east ? kWest : kNorth, alive);
  }

  // Depth-first walk from node 0 with an explicit stack; returns the number of nodes reached.
  size_t reached_from_first() {
    if (open_.empty()) return 0;
    std::fill(visited_.begin(), visited_.end(), 0);
    stack_.clear();
    size_t reached = 0;
    visit(0, reached);
    while (!stack_.empty()) {
      size_t n = stack_.back();
      stack_.pop_back();
      uint8_t open = open_[n];
      if (open & kEast) visit(n + 1, reached);
      if (open & kWest) visit(n - 1, reached);
      if (open & kSouth) visit(n + cols_, reached);
      if (open & kNorth) visit(n - cols_, reached);
    }
    return reached;
  }

 private:
  static constexpr uint8_t kEast = 1, kWest = 2, kSouth = 4, kNorth = 8;

  void toggle(size_t node, uint8_t direction, bool on) {
    open_[node] = static_cast<uint8_t>(on ? open_[node] | direction : open_[node] & ~direction);
  }

  void visit(size_t node, size_t& reached) {
    if (visited_[node]) return;
    visited_[node] = 1;
    ++reached;
    stack_.push_back(node);
  }

  size_t cols_;
  std::vector<uint8_t> open_;
  std::vector<uint8_t> visited_;
  std::vector<size_t> stack_;
};

// Removes about 11 % of the ordinary streets, refusing any removal that would cut the network.
std::vector<uint8_t> thin_streets(size_t node_count, size_t cols, const std::vector<Segment>& segments,
                                  Xorshift64& rng) {
  std::vector<uint8_t> alive(segments.size(), 1);
  GridLinks links(node_count, cols);
  for (const Segment& s : segments) links.set(s, true);
  for (size_t i = 0; i < segments.size(); ++i) {
    if (segments[i].line->road_class != 0) continue;
    if (rng.uniform() >= kThinChance) continue;
    links.set(segments[i], false);
    if (links.reached_from_first() < node_count) {
      links.set(segments[i], true);
    } else {
      alive[i] = 0;
    }
  }
  return alive;
}

float congestion_of(uint8_t road_class, float u) {
  switch (road_class) {
    case 0:
      return 0.25f * u;
    case 1:
      return 0.2f + 0.35f * u;
    case 2:
      return 0.4f + 0.3f * u;
    default:
      return 0.45f + 0.25f * u;
  }
}

uint8_t block_kind(const CityConfig& config, size_t c, size_t r) {
  for (const RiverSpec& river : config.rivers) {
    if (river.line == (river.vertical ? c : r)) return 2;
  }
  for (const auto& park : config.parks) {
    if (park.first == c && park.second == r) return 1;
  }
  return 0;
}

}  // namespace

City generate(const CityConfig& config) {
  const size_t C = config.cols;
  const size_t R = config.rows;
  Xorshift64 rng{config.seed};
  City city;

  city.nodes.reserve(C * R);
  for (size_t r = 0; r < R; ++r) {
    for (size_t c = 0; c < C; ++c) {
      bool border = c == 0 || c == C - 1 || r == 0 || r == R - 1;
      float jitter = border ? 6.0f : 26.0f;
      float u1 = rng.uniform();
      float u2 = rng.uniform();
      Vec2 p{static_cast<float>(c) * kGrid + (u1 - 0.5f) * 2.0f * jitter,
             static_cast<float>(r) * kGrid + (u2 - 0.5f) * 2.0f * jitter};
      city.nodes.push_back({{}, push_off_rivers(config.rivers, c, r, p)});
      city.nodes.back().edges.reserve(4);  // a grid junction has at most four roads
    }
  }

  NameCounters names{config.name_offset, config.name_offset};
  std::vector<GridLine> rows = row_lines(config, names);
  std::vector<GridLine> cols = column_lines(config, names);
  std::vector<Segment> segments = candidate_segments(config, rows, cols);
  std::vector<uint8_t> alive = thin_streets(city.nodes.size(), C, segments, rng);

  city.edges.reserve(segments.size());
  for (size_t i = 0; i < segments.size(); ++i) {
    if (!alive[i]) continue;
    const Segment& s = segments[i];
    Edge edge;
    edge.a = s.a;
    edge.b = s.b;
    edge.length = length(city.nodes[s.a].pos - city.nodes[s.b].pos);
    edge.congestion = congestion_of(s.line->road_class, rng.uniform());
    edge.name = std::string(s.line->name);
    edge.phase = rng.uniform() * 6.28f;
    edge.road_class = s.line->road_class;
    size_t index = city.edges.size();
    city.edges.push_back(std::move(edge));
    city.nodes[s.a].edges.push_back(index);
    city.nodes[s.b].edges.push_back(index);
  }

  city.blocks.reserve((C - 1) * (R - 1));
  for (size_t r = 0; r + 1 < R; ++r) {
    for (size_t c = 0; c + 1 < C; ++c) {
      size_t nw = r * C + c;
      city.blocks.push_back(
          {{city.nodes[nw].pos, city.nodes[nw + 1].pos, city.nodes[nw + C + 1].pos, city.nodes[nw + C].pos},
           block_kind(config, c, r)});
    }
  }

  const float width = static_cast<float>(C - 1) * kGrid;
  const float height = static_cast<float>(R - 1) * kGrid;
  city.rivers.reserve(config.rivers.size());
  for (const RiverSpec& recipe_item : config.rivers) {
    River river{{}, recipe_item.name};
    float span = recipe_item.vertical ? height : width;
    river.points.reserve(kRiverPoints);
    for (size_t i = 0; i < kRiverPoints; ++i) {
      float s =
          (span + 2.0f * kRiverOverhang) * static_cast<float>(i) / static_cast<float>(kRiverPoints - 1) -
          kRiverOverhang;
      float o = meander(recipe_item, s);
      river.points.push_back(recipe_item.vertical ? Vec2{o, s} : Vec2{s, o});
    }
    city.rivers.push_back(std::move(river));
  }

  city.places.reserve(config.places.size());
  for (const PlaceSpec& recipe_item : config.places) {
    size_t node = std::min(recipe_item.col, C - 1) + std::min(recipe_item.row, R - 1) * C;
    city.places.push_back(
        {recipe_item.name, recipe_item.category, recipe_item.letter, node, rgb(recipe_item.rgb[0], recipe_item.rgb[1], recipe_item.rgb[2])});
  }

  if (config.coast) city.sea = -40.0f;
  city.name = config.name;
  city.cols = C;
  city.width = width;
  city.height = height;
  return city;
}
