// SPDX-License-Identifier: GPL-3.0-or-later
#include "community/report.h"

#include <cmath>

std::string_view label(ReportKind kind) {
  switch (kind) {
    case ReportKind::Jam: return "Embouteillage";
    case ReportKind::Accident: return "Accident";
    case ReportKind::Police: return "Police";
    case ReportKind::Danger: return "Danger";
    case ReportKind::Closed: return "Route fermée";
  }
  return "";
}

std::string_view description(ReportKind kind) {
  switch (kind) {
    case ReportKind::Jam: return "Circulation très ralentie";
    case ReportKind::Accident: return "Véhicules arrêtés sur la voie";
    case ReportKind::Police: return "Présence policière signalée";
    case ReportKind::Danger: return "Objet ou obstacle sur la route";
    case ReportKind::Closed: return "Passage impossible";
  }
  return "";
}

Rgba kind_color(ReportKind kind) {
  switch (kind) {
    case ReportKind::Jam: return rgb(214, 48, 49);
    case ReportKind::Accident: return rgb(232, 112, 20);
    case ReportKind::Police: return rgb(38, 92, 200);
    case ReportKind::Danger: return rgb(230, 170, 0);
    case ReportKind::Closed: return rgb(150, 30, 40);
  }
  return rgb(0, 0, 0);
}

Vec2 report_point(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

std::string report_age(double now, double created) {
  double m = std::floor((now - created) / 60.0);
  if (!(m > 0)) return "à l'instant";
  long long minutes = m >= 2147483647.0 ? 2147483647LL : static_cast<long long>(m);
  return "il y a " + std::to_string(minutes) + " min";
}
