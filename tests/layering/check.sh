#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The include rule as the build enforces it: a module sees the headers of what it links and nothing above.
#   check.sh COMPILER MODULE "INCLUDE_DIRS" SOURCE_DIR FOLDER FORBIDDEN_HEADER... (dirs separated by ';')
# Compiles each header of SOURCE_DIR/FOLDER on its own with the module's include directories (every one
# must compile), then a file holding only each FORBIDDEN_HEADER (none may).
set -u
compiler="$1" module="$2" dirs="$3" source_dir="$4" folder="$5"
shift 5
flags=()
IFS=';' read -ra list <<<"$dirs"
for d in "${list[@]}"; do [[ -n "$d" ]] && flags+=("-I$d"); done
probe() { printf '#include "%s"\n' "$1" | "$compiler" -std=c++20 -fsyntax-only "${flags[@]}" -x c++ - 2>&1; }
status=0
count=0
for path in "$source_dir/$folder"/*.h; do
  header="$folder/$(basename "$path")"
  count=$((count + 1))
  if ! out="$(probe "$header")"; then
    echo "$module: its own header $header does not compile with the module's include path:"; echo "$out"; status=1
  fi
done
if [[ $count == 0 ]]; then echo "$module: no header in $source_dir/$folder"; status=1; fi
for h in "$@"; do
  if probe "$h" >/dev/null; then echo "$module: includes $h, which it must not see"; status=1; fi
done
[[ $status == 0 ]] && echo "$module: its $count headers compile alone; it sees none of $*"
exit $status
