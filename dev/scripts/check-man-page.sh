#!/usr/bin/env bash
# Fails when a manual page is not what its program is. Every doc/NAME.1 is
# the page of the program NAME, built in BUILD_DIR/app, and:
#   - groff formats it without a warning;
#   - it has the sections of a good page: NAME, SYNOPSIS, DESCRIPTION,
#     OPTIONS, ENVIRONMENT, FILES, EXIT STATUS, EXAMPLES, SEE ALSO;
#   - every --option that `NAME --help` shows is in it, and every --option
#     of its OPTIONS section is one that --help shows;
#   - every environment variable that --help names (one the sources read)
#     is in its ENVIRONMENT section.
# Besides, every "--option" string of the programs' command lines (src/app,
# the replay tool's parser in src/shell/replay.cpp) and every variable read
# with getenv() outside the tests, benchmarks and fuzzing harnesses is named
# on some page.
#   check-man-page.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
build=${2:-$top/build}
status=0
sections=(NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES "SEE ALSO")

# A page as a reader sees it, without any emphasis.
rendered() { groff -man -Tascii -P-cbou "$1" 2>/dev/null; }
# The text of one section of a rendered page: from its heading to the next.
section_of() {
  awk -v want="$2" '/^[A-Z][A-Z ]*$/ { inside = ($0 == want); next } inside' <<<"$1"
}
options_in() { grep -o -- '--[a-z][a-z0-9-]*' <<<"$1" | sort -u || true; }
names() {
  local word=$1 text=$2
  grep -qE -- "(^|[^A-Za-z0-9_-])${word}([^A-Za-z0-9_-]|$)" <<<"$text"
}

mapfile -t variables < <(cd "$top" && grep -rhoE 'getenv\("[A-Z_][A-Z0-9_]*"\)' \
                           --include='*.cpp' --include='*.h' \
                           --exclude-dir=tests --exclude-dir=bench --exclude-dir=fuzz \
                           --exclude-dir=build --exclude-dir='build-*' --exclude-dir=.git . |
                           sed -E 's/getenv\("([A-Z0-9_]+)"\)/\1/' | sort -u)

all_pages=""
count=0
for page in "$top"/doc/*.1; do
  name=$(basename "$page" .1)
  count=$((count + 1))
  warnings=$(groff -man -ww -z "$page" 2>&1 || true)
  if [[ -n $warnings ]]; then
    echo "groff warns about doc/$name.1:"
    echo "$warnings"
    status=1
  fi
  text=$(rendered "$page")
  all_pages+=$text$'\n'
  for s in "${sections[@]}"; do
    if ! grep -qx "$s" <<<"$text"; then
      echo "doc/$name.1 has no section $s"
      status=1
    fi
  done
  program=$build/app/$name
  if [[ ! -x $program ]]; then
    echo "doc/$name.1: no program $name in $build/app"
    status=1
    continue
  fi
  help=$("$program" --help 2>&1 || true)
  for option in $(options_in "$help"); do
    if ! names "$option" "$text"; then
      echo "doc/$name.1 does not mention $option, which $name --help shows"
      status=1
    fi
  done
  for option in $(options_in "$(section_of "$text" OPTIONS)"); do
    if ! names "$option" "$help"; then
      echo "doc/$name.1 names $option under OPTIONS, which $name --help does not show"
      status=1
    fi
  done
  environment=$(section_of "$text" ENVIRONMENT)
  for variable in "${variables[@]}"; do
    if names "$variable" "$help" && ! names "$variable" "$environment"; then
      echo "doc/$name.1 does not name $variable, which $name --help names, under ENVIRONMENT"
      status=1
    fi
  done
done

mapfile -t options < <(cd "$top" && grep -rho --exclude-dir=tests '"--[a-z][a-z0-9-]*' src/app src/shell/replay.cpp |
                         tr -d '"' | sort -u)
for word in "${options[@]}" "${variables[@]}"; do
  if ! names "$word" "$all_pages"; then
    echo "no manual page mentions $word"
    status=1
  fi
done
if (( status == 0 )); then
  echo "$count manual pages clean; they name ${#options[@]} options and ${#variables[@]} variables"
fi
exit $status
