#!/usr/bin/env bash
# Keeps the declared dependencies and the map of the layers true.
#
#   check-dependencies.sh links SOURCE_DIR LIBRARY_USES
#     Every library's declared dependencies (USES in its CMakeLists.txt)
#     are exactly the libraries whose headers its own code includes: none
#     missing (a header-only use links nothing and would go unnoticed) and
#     none left over.
#   check-dependencies.sh architecture SOURCE_DIR LIBRARY_USES
#     The table of ARCHITECTURE.md gives every folder the rank the layer
#     check gives it (dev/scripts/check-layers.sh), and every library the
#     dependencies it declares.
#
# LIBRARY_USES is written by CMake into the build tree: one line per
# library, its folder below src/, its target and the targets it uses.
set -euo pipefail
mode=$1
top=$2
uses_file=$3

declare -A target_of=() declared=()
while read -r folder target rest; do
  [[ -n ${folder:-} ]] || continue
  target_of[$folder]=$target
  declared[$folder]=$(tr ' ' '\n' <<<"${rest:-}" | sed '/^$/d' | sort -u | tr '\n' ' ')
done <"$uses_file"

# The folder of a header named as the code includes it (below src/).
folder_of() {
  case $1 in
    platform/*/* | models/*/* | screens/*/*) echo "${1%%/*}/$(cut -d/ -f2 <<<"$1")" ;;
    */*) echo "${1%%/*}" ;;
  esac
}

check_links() {
  local status=0 folder
  for folder in "${!target_of[@]}"; do
    local dir=$top/src/$folder
    local -A used=()
    local inc target
    while IFS= read -r inc; do
      target=${target_of[$(folder_of "$inc")]:-}
      [[ -n $target && $target != "${target_of[$folder]}" ]] && used[$target]=1
    done < <(find "$dir" -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
               xargs -0 -r grep -hE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' |
               sed -E 's/^[^"]*"([^"]*)".*/\1/')
    local derived
    derived=$(printf '%s\n' "${!used[@]}" | sed '/^$/d' | sort -u | tr '\n' ' ')
    for target in $derived; do
      if [[ " ${declared[$folder]} " != *" $target "* ]]; then
        echo "src/$folder/ includes headers of $target but does not declare it: add it to USES in src/$folder/CMakeLists.txt"
        status=1
      fi
    done
    for target in ${declared[$folder]}; do
      if [[ " $derived " != *" $target "* ]]; then
        echo "src/$folder/ declares $target but includes none of its headers: drop it from USES in src/$folder/CMakeLists.txt"
        status=1
      fi
    done
    unset used
  done
  (( status == 0 )) && echo "the declared dependencies are the included ones"
  return $status
}

check_architecture() {
  local map=$top/ARCHITECTURE.md status=0
  [[ -f $map ]] || { echo "ARCHITECTURE.md is missing"; return 1; }
  # The table's rows: | rank | `folder` | `library` or - | uses |
  local -A map_rank=() map_uses=()
  local rank folder library uses
  while IFS='|' read -r _ rank folder library uses _; do
    rank=$(tr -d ' ' <<<"$rank")
    [[ $rank =~ ^[0-9]+$ ]] || continue
    folder=$(tr -d ' `' <<<"$folder")
    folder=${folder#src/}
    folder=${folder%/}
    map_rank[$folder]=$rank
    map_uses[$folder]=$(tr -d '`,' <<<"$uses" | tr ' ' '\n' | grep '^kestra_' | sort -u | tr '\n' ' ' || true)
  done <"$map"
  while read -r folder rank; do
    if [[ -z ${map_rank[$folder]:-} ]]; then
      echo "ARCHITECTURE.md has no row for $folder/ (rank $rank in check-layers.sh)"
      status=1
    elif [[ ${map_rank[$folder]} != "$rank" ]]; then
      echo "ARCHITECTURE.md gives $folder/ rank ${map_rank[$folder]}, check-layers.sh rank $rank"
      status=1
    fi
    unset "map_rank[$folder]"
  done < <("$top/dev/scripts/check-layers.sh" --ranks)
  for folder in "${!map_rank[@]}"; do
    echo "ARCHITECTURE.md has a row for $folder/, which check-layers.sh does not know"
    status=1
  done
  for folder in "${!target_of[@]}"; do
    local want=${declared[$folder]} got=${map_uses[$folder]:-}
    if [[ $want != "$got" ]]; then
      echo "ARCHITECTURE.md says $folder/ uses '${got% }', its CMakeLists.txt declares '${want% }'"
      status=1
    fi
  done
  (( status == 0 )) && echo "ARCHITECTURE.md agrees with the layer check and the declared dependencies"
  return $status
}

case $mode in
  links) check_links ;;
  architecture) check_architecture ;;
  *) echo "usage: $0 links|architecture SOURCE_DIR LIBRARY_USES" >&2; exit 2 ;;
esac
