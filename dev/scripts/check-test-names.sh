#!/usr/bin/env bash
# Fails when a test's name is too wide to read in the test listing: the
# details of a case belong in the test's own output, not in its name.
#   check-test-names.sh BUILD_DIR [MAX_CHARS]
set -euo pipefail
build=${1:?usage: check-test-names.sh BUILD_DIR [MAX_CHARS]}
max=${2:-100}
listing=$(ctest --test-dir "$build" -N)
long=$(sed -n 's/^ *Test *#[0-9]*: //p' <<<"$listing" | awk -v max="$max" 'length($0) > max')
if [[ -n $long ]]; then
  echo "test names wider than $max characters:"
  echo "$long"
  exit 1
fi
echo "every test name fits in $max characters"
