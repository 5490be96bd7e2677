#!/usr/bin/env bash
# Fails when the manual page has a formatting warning, or leaves out an
# option or an environment variable that a program reads:
#   - every "--option" string of the programs' command lines (app/*.cpp,
#     kestra-fill's among them, and the replay tool's parser,
#     shell/replay.cpp);
#   - every variable read with getenv() outside the tests, benchmarks and
#     fuzzing harnesses.
#   check-man-page.sh SOURCE_DIR
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
page=$top/doc/kestra.1
status=0

warnings=$(groff -man -ww -z "$page" 2>&1 || true)
if [[ -n $warnings ]]; then
  echo "groff warns about $page:"
  echo "$warnings"
  status=1
fi

# The page as a reader sees it, without any emphasis.
text=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null)

mapfile -t options < <(cd "$top" && grep -ho '"--[a-z][a-z0-9-]*' src/app/*.cpp src/shell/replay.cpp |
                         tr -d '"' | sort -u)
mapfile -t variables < <(cd "$top" && grep -rhoE 'getenv\("[A-Z_][A-Z0-9_]*"\)' \
                           --include='*.cpp' --include='*.h' \
                           --exclude-dir=tests --exclude-dir=bench --exclude-dir=fuzz \
                           --exclude-dir=build --exclude-dir='build-*' --exclude-dir=.git . |
                           sed -E 's/getenv\("([A-Z0-9_]+)"\)/\1/' | sort -u)
for word in "${options[@]}" "${variables[@]}"; do
  if ! grep -qE -- "(^|[^A-Za-z0-9_-])${word}([^A-Za-z0-9_-]|$)" <<<"$text"; then
    echo "the manual page does not mention $word"
    status=1
  fi
done
if (( status == 0 )); then
  echo "manual page clean; it names ${#options[@]} options and ${#variables[@]} variables"
fi
exit $status
