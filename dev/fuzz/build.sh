#!/bin/bash
# Builds the fuzzing harnesses (the CMake project in this folder) with
# clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# outside the main build.
#
#   fuzz/build.sh [output directory]     (default: build-fuzz in the source tree)
#
# The program's library sources are compiled once, instrumented, into one
# archive; each harness links against it. A second run rebuilds only what
# changed. JOBS=n sets the number of parallel compilations (8 by default),
# CXX another clang.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$(dirname "$here")")
out=${1:-$root/build-fuzz}

cmake -S "$here" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="${CXX:-clang++}" >/dev/null
cmake --build "$out" -j "${JOBS:-8}"
