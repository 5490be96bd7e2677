#!/usr/bin/env bash
# Fails when a C++ source of the project is not formatted as .clang-format says.
#   check-format.sh SOURCE_DIR [CLANG_FORMAT]
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
clang_format=${2:-clang-format}
cd "$top"
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')
bad=0
for f in "${files[@]}"; do
  [[ -f $f ]] || continue
  if ! "$clang_format" --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f (run: $clang_format -i $f)"
    bad=1
  fi
done
if (( bad == 0 )); then echo "${#files[@]} files formatted"; fi
exit $bad
