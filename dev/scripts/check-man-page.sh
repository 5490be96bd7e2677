#!/usr/bin/env bash
# Fails when a manual page has a formatting warning, or leaves out an
# option or an environment variable that its programs read:
#   - every "--option" string of the programs' command lines (app/*.cpp,
#     kestra-fill's among them, and the replay tool's parser,
#     shell/replay.cpp);
#   - every variable read with getenv() outside the tests, benchmarks and
#     fuzzing harnesses.
# kestra-serve has a page of its own, doc/kestra-serve.1, checked against
# app/kestra_serve.cpp and the serve/ library.
#   check-man-page.sh SOURCE_DIR
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
status=0

# check_page PAGE OPTION_SOURCES... -- VARIABLE_DIRS...
check_page() {
local page=$1
shift
local sources=() dirs=()
while [[ $1 != -- ]]; do sources+=("$1"); shift; done
shift
dirs=("$@")

warnings=$(groff -man -ww -z "$page" 2>&1 || true)
if [[ -n $warnings ]]; then
  echo "groff warns about $page:"
  echo "$warnings"
  status=1
fi

# The page as a reader sees it, without any emphasis.
text=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null)

mapfile -t options < <(cd "$top" && grep -ho '"--[a-z][a-z0-9-]*' "${sources[@]}" |
                         tr -d '"' | sort -u)
mapfile -t variables < <(cd "$top" && grep -rhoE 'getenv\("[A-Z_][A-Z0-9_]*"\)' \
                           --include='*.cpp' --include='*.h' \
                           --exclude-dir=tests --exclude-dir=bench --exclude-dir=fuzz \
                           --exclude-dir=build --exclude-dir='build-*' --exclude-dir=.git "${dirs[@]}" |
                           sed -E 's/getenv\("([A-Z0-9_]+)"\)/\1/' | sort -u)
for word in "${options[@]}" "${variables[@]}"; do
  if ! grep -qE -- "(^|[^A-Za-z0-9_-])${word}([^A-Za-z0-9_-]|$)" <<<"$text"; then
    echo "the manual page does not mention $word"
    status=1
  fi
done
if (( status == 0 )); then
  echo "$(basename "$page") clean; it names ${#options[@]} options and ${#variables[@]} variables"
fi
}

check_page "$top/doc/kestra.1" $(cd "$top" && ls src/app/*.cpp | grep -v kestra_serve.cpp) \
  src/shell/replay.cpp -- .
check_page "$top/doc/kestra-serve.1" src/app/kestra_serve.cpp -- src/app/kestra_serve.cpp src/serve
exit $status
