#!/usr/bin/env bash
# Fails on an include that points up the layers.
#
# The folders from the bottom up; a folder's code may include its own
# headers and those of the folders listed before it in the same or an earlier
# group, never a later one. A folder's tests/ follow the same rule, and may
# also use the whole-program test harness (tests/support/) unless the folder
# is a pure model.
#   check-layers.sh SOURCE_DIR
#   check-layers.sh --ranks      prints each folder and its rank
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}

# Rank of each folder (its path below src/, or tests, dev/bench, dev/fuzz;
# these three may use the programs' command-line libraries of app/):
# a lower rank may not include a higher one, and folders of one rank may not
# include each other.
declare -A rank=(
  [platform/terminal]=1 [platform/dos]=1
  [platform/printer]=2
  [platform/cups]=3
  [screen]=3
  [models/form]=4 [models/help]=4
  [models/print]=5
  [models/preview]=6
  [models/batch]=7
  [screens/dialogs]=8 [serve]=8
  [screens/files]=9
  [screens/printing]=10
  [screens/editor]=11
  [screens/drawing]=12
  [screens/session]=13
  [shell]=14
  [app]=15
  [dev/bench]=16 [dev/fuzz]=16 [tests]=16
)
if [[ $top == --ranks ]]; then
  for folder in "${!rank[@]}"; do echo "$folder ${rank[$folder]}"; done | sort
  exit 0
fi
# Model folders: their tests may not use the whole-program harness.
models=" platform/terminal platform/dos platform/printer platform/cups screen models/form models/help models/print models/preview models/batch "

# The folder a path below src/ (or the project's root) belongs to.
folder_of() {
  local p=$1
  case $p in
    platform/*/* | models/*/* | screens/*/* | dev/*/*) echo "${p%%/*}/$(cut -d/ -f2 <<<"$p")" ;;
    */*) echo "${p%%/*}" ;;
    *) echo "" ;;
  esac
}

status=0
while IFS= read -r -d '' file; do
  rel=${file#"$top"/}
  rel=${rel#src/}
  folder=$(folder_of "$rel")
  [[ -n ${rank[$folder]:-} ]] || continue
  in_tests=0
  [[ $rel == "$folder"/tests/* ]] && in_tests=1
  while IFS= read -r line; do
    inc=${line#*\"}
    inc=${inc%%\"*}
    [[ $inc == */* ]] || continue          # a local header of the same folder
    target=$(folder_of "$inc")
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
