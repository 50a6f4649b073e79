// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/spoken_texts.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
  Turn turn;
  const char* street;
  const char* ref;
  const char* exit;
  unsigned roundabout_exit;
  double distance;
  const char* long_text;
  const char* short_text;
};

const TextCase text_cases[] = {
    {Turn::Left, "Rue de Rivoli", "", "", 0, 400, "Dans 400 mètres, tournez à gauche sur Rue de Rivoli",
     "Tournez à gauche"},
    // 50 m steps, at least 50; what rounds to 1000 m is a kilometre.
    {Turn::Right, "Rue Voltaire", "", "", 0, 424.9, "Dans 400 mètres, tournez à droite sur Rue Voltaire",
     "Tournez à droite"},
    {Turn::Right, "Rue Voltaire", "", "", 0, 425, "Dans 450 mètres, tournez à droite sur Rue Voltaire",
     "Tournez à droite"},
    {Turn::SlightLeft, "Quai d'Orsay", "", "", 0, 8, "Dans 50 mètres, serrez à gauche sur Quai d'Orsay",
     "Serrez à gauche"},
    {Turn::SharpRight, "Rue Oberkampf", "", "", 0, 980,
     "Dans 1 kilomètre, tournez franchement à droite sur Rue Oberkampf", "Tournez franchement à droite"},
    // Halves of a kilometre, singular below 2, whole kilometres from 10 on.
    {Turn::Straight, "Boulevard Périphérique", "", "", 0, 1740,
     "Dans 1,5 kilomètre, continuez tout droit sur Boulevard Périphérique", "Continuez tout droit"},
    {Turn::Straight, "", "", "", 0, 1760, "Dans 2 kilomètres, continuez tout droit", "Continuez tout droit"},
    {Turn::Straight, "", "", "", 0, 12400, "Dans 12 kilomètres, continuez tout droit", "Continuez tout droit"},
    // A road by its first number; an exit number, and a roundabout's exit in words.
    {Turn::Right, "Autoroute du Soleil", "A 6;E 15", "", 0, 2100, "Dans 2 kilomètres, tournez à droite sur A 6",
     "Tournez à droite"},
    {Turn::SlightRight, "", "A 6", "12", 0, 1500, "Dans 1,5 kilomètre, prenez la sortie 12 vers A 6",
     "Prenez la sortie 12"},
    {Turn::Roundabout, "Avenue Foch", "", "", 2, 300,
     "Dans 300 mètres, au rond-point, prenez la deuxième sortie vers Avenue Foch",
     "Au rond-point, prenez la deuxième sortie"},
    {Turn::Roundabout, "Avenue Foch", "", "", 0, 300, "Dans 300 mètres, au rond-point, continuez sur Avenue Foch",
     "Au rond-point, continuez"},
    {Turn::Roundabout, "", "D 906", "", 23, 650, "Dans 650 mètres, au rond-point, continuez sur D 906",
     "Au rond-point, continuez"},
    {Turn::UTurn, "Rue Voltaire", "", "", 0, 120, "Dans 100 mètres, faites demi-tour sur Rue Voltaire",
     "Faites demi-tour"},
    {Turn::Arrive, "Tour Eiffel", "", "", 0, 200, "Dans 200 mètres, vous arrivez à destination",
     "Vous arrivez à destination"},
};

TEST(SpokenTextsTest, LongAndShortForms) {
  for (const TextCase& c : text_cases) {
    ManeuverCue m;
    m.turn = c.turn, m.street = c.street, m.ref = c.ref, m.exit = c.exit, m.roundabout_exit = c.roundabout_exit;
    m.distance = c.distance;
    EXPECT_EQ(long_form(m).view(), c.long_text) << c.distance << " / " << c.street;
    EXPECT_EQ(short_form(m).view(), c.short_text) << c.distance << " / " << c.street;
  }
}

TEST(SpokenTextsTest, ReportsAheadAgreeWithTheirKind) {
  const struct {
    ReportKind kind;
    double distance;
    const char* expected;
  } cases[] = {
      {ReportKind::Police, 300, "Attention : police signalée dans 300 mètres"},
      {ReportKind::Jam, 1200, "Attention : embouteillage signalé dans 1 kilomètre"},
      {ReportKind::Accident, 40, "Attention : accident signalé dans 50 mètres"},
      {ReportKind::Danger, 610, "Attention : danger signalé dans 600 mètres"},
      {ReportKind::Closed, 650, "Attention : route fermée signalée dans 650 mètres"},
  };
  for (const auto& c : cases) EXPECT_EQ(report_ahead(c.kind, c.distance).view(), c.expected);
}

}  // namespace
