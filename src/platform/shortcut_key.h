// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window system names keys by where they sit on a US keyboard; shortcuts go by the letter printed on
// the key, so that Ctrl+Q on a French AZERTY keyboard is the key labelled Q, not the one labelled A.
// `key` is the window system's code (letters are their upper-case ASCII codes) and `name` what the
// current keyboard layout prints on it (may be null).
inline int shortcut_key(int key, const char* name) {
  if (!name || name[0] == '\0' || name[1] != '\0') return key;
  const char c = name[0];
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c >= 'A' && c <= 'Z') return c;
  return key;
}
