#!/usr/bin/env bash
# The include rule as the build enforces it: a module sees the headers of what it links and nothing above.
#   check.sh COMPILER MODULE "INCLUDE_DIRS" ALLOWED_HEADER FORBIDDEN_HEADER... (dirs separated by ';')
# Compiles a file holding only ALLOWED_HEADER with the module's include directories (it must compile),
# then one for each FORBIDDEN_HEADER (none may).
set -u
compiler="$1" module="$2" dirs="$3" allowed="$4"
shift 4
flags=()
IFS=';' read -ra list <<<"$dirs"
for d in "${list[@]}"; do [[ -n "$d" ]] && flags+=("-I$d"); done
probe() { printf '#include "%s"\n' "$1" | "$compiler" -std=c++20 -fsyntax-only "${flags[@]}" -x c++ - 2>&1; }
status=0
if ! out="$(probe "$allowed")"; then
  echo "$module: its own header $allowed does not compile:"; echo "$out"; status=1
fi
for h in "$@"; do
  if probe "$h" >/dev/null; then echo "$module: includes $h, which it must not see"; status=1; fi
done
[[ $status == 0 ]] && echo "$module: sees $allowed, not $*"
exit $status
