// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// Files written whole or not at all, never through a link another user may have planted: the bytes go to
// a new file that mkstemp creates beside the target (exclusively, under a name nobody can guess), which is
// then renamed over the target. A symbolic link at the target is replaced, never followed.

// Writes `bytes` as `path` with permission bits `mode` less the process's file-creation mask. Returns
// the failure's description ("cannot write {path}: {reason}"), or nothing once the file is in place.
std::optional<std::string> replace_file(const std::string& path, std::string_view bytes, mode_t mode);

// The process's file-creation mask, read without changing it.
mode_t creation_mask();
