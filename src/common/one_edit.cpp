// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/one_edit.h"

#include <utility>

bool within_one_edit(std::u32string_view a, std::u32string_view b) {
  if (a.size() < b.size()) std::swap(a, b);  // a is the longer
  if (a.size() - b.size() > 1) return false;
  size_t i = 0;
  while (i < b.size() && a[i] == b[i]) ++i;
  if (i == b.size()) return true;  // equal, or a has one more at its end
  if (a.size() != b.size()) return a.substr(i + 1) == b.substr(i);  // one inserted in a
  if (a.substr(i + 1) == b.substr(i + 1)) return true;              // one replaced
  return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.substr(i + 2) == b.substr(i + 2);
}
