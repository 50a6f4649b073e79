// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "community/session.h"

// A user for a map a test derives from: listed as the first base, it is built before the map that keeps
// a reference to it.
struct WithSession {
  Session user;
};
