#!/usr/bin/env bash
# Fails on an include that points up the layers.
#
# The folders from the bottom up; a folder's code may include its own
# headers and those of the folders listed before it in the same or an earlier
# group, never a later one. A folder's tests/ follow the same rule, and may
# also use the whole-program test harness (tests/support/) unless the folder
# is a pure model.
#   check-layers.sh SOURCE_DIR
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# Rank of each folder: a lower rank may not include a higher one, and
# folders of one rank may not include each other.
declare -A rank=(
  [platform]=1
  [screen]=2
  [form]=3 [help]=3
  [print]=4
  [preview]=5
  [batch]=6
  [dialogs]=7
  [files]=8
  [printing]=9
  [editor]=10
  [tools]=11
  [session]=12
  [shell]=13
  [app]=14 [bench]=14 [fuzz]=14 [tests]=14
)
# Model folders: their tests may not use the whole-program harness.
models=" platform screen form help print preview batch "

status=0
while IFS= read -r -d '' file; do
  rel=${file#"$top"/}
  folder=${rel%%/*}
  [[ -n ${rank[$folder]:-} ]] || continue
  in_tests=0
  [[ $rel == "$folder"/tests/* ]] && in_tests=1
  while IFS= read -r line; do
    inc=${line#*\"}
    inc=${inc%%\"*}
    target=${inc%%/*}
    [[ $inc == */* ]] || continue          # a local header of the same folder
    [[ -n ${rank[$target]:-} ]] || continue
    [[ $target == "$folder" ]] && continue
    if [[ $inc == tests/support/* ]]; then
      if (( in_tests )) && [[ $models == *" $folder "* ]]; then
        echo "$rel: the tests of the model folder $folder/ may not use the program harness ($inc)"
        status=1
      fi
      continue
    fi
    if (( rank[$target] >= rank[$folder] )); then
      echo "$rel: $folder/ may not include $inc ($target/ is not below $folder/)"
      status=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find "$top" -path "$top/build" -prune -o -path "$top/.git" -prune -o \
              -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
if (( status == 0 )); then echo "includes point down the layers"; fi
exit $status
