#!/bin/bash
# Builds the fuzzing harnesses with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, outside the CMake build.
#
#   fuzz/build.sh [output directory]     (default: build-fuzz in the source tree)
#
# The program's library sources are compiled once, instrumented, into one
# archive; each harness links against it and takes only the objects it needs.
# Every library source is recompiled on each run (a minute or so with
# JOBS=8), which keeps the build free of stale objects.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${1:-$root/build-fuzz}
mkdir -p "$out/obj"

export CXX=${CXX:-clang++}
jobs=${JOBS:-8}
export FLAGS="-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize-coverage-ignorelist=$here/coverage_ignore.txt -I$root"

# The library sources: every folder's own .cpp files (not their tests).
sources=()
for dir in platform screen form print files help editor tools shell; do
    for src in "$root/$dir"/*.cpp; do
        [[ -e $src ]] && sources+=("$src")
    done
done

echo "compiling ${#sources[@]} library sources"
rm -f "$out"/obj/*.o
export OBJ="$out/obj"
printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I{} bash -c \
    'src={}; $CXX $FLAGS -fsanitize=fuzzer-no-link -c "$src" \
         -o "$OBJ/$(basename "$(dirname "$src")")_$(basename "$src" .cpp).o"'
rm -f "$out/libkestra_fuzz.a"
ar qc "$out/libkestra_fuzz.a" "$out"/obj/*.o
ranlib "$out/libkestra_fuzz.a"

for harness in "$here"/*_fuzz.cpp; do
    name=$(basename "$harness" .cpp)
    echo "linking $name"
    # shellcheck disable=SC2086
    $CXX $FLAGS -fsanitize=fuzzer -o "$out/$name" "$harness" "$out/libkestra_fuzz.a" -lncursesw
done
