// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string_view>

// Two texts at most one edit apart (optimal string alignment distance ≤ 1): equal, or one character
// inserted, deleted or replaced, or two neighbours swapped. Compared character by character.
bool within_one_edit(std::u32string_view a, std::u32string_view b);
