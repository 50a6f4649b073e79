#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file of the tree names its licence within its first three lines: the program, its tests,
# benchmarks, fuzzers, scripts and build files GPL-3.0-or-later, the AppStream metadata CC0-1.0.
#   check_licence_headers.sh SOURCE_DIR
set -euo pipefail
cd "$1"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "not a git checkout: nothing to list" >&2
  exit 0
fi
missing=0
while IFS= read -r f; do
  [[ -f $f ]] || continue
  case "$f" in
    *.metainfo.xml.in) want="SPDX-License-Identifier: CC0-1.0" ;;
    *.cpp | *.h | *.cpp.in | */CMakeLists.txt | CMakeLists.txt | *.sh | *.py | scripts/* | .ci/run | debian/rules | \
      data/*.desktop | data/*.1 | data/*.svg) want="SPDX-License-Identifier: GPL-3.0-or-later" ;;
    *) continue ;;
  esac
  if ! head -n 3 "$f" | grep -qF "$want"; then
    echo "$f: no \"$want\" in its first lines" >&2
    missing=$((missing + 1))
  fi
done < <(git ls-files --cached --others --exclude-standard | grep -v '^tests/data/\|^fuzz/corpus/')
if ((missing)); then
  echo "$missing source files without their licence line" >&2
  exit 1
fi
echo "every source file names its licence"
