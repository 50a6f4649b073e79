#pragma once
#include <optional>

#include "community/report.h"

// The "Signaler ici :" part of a map's context menu, inside its popup: the bold title, then one button
// per report kind. A press closes the popup and returns the kind; the map reports it at its menu point.
// `id_per_kind` scopes each button's id by its kind (the real map's menu), otherwise by its label alone.
std::optional<ReportKind> report_here_menu(bool id_per_kind);
