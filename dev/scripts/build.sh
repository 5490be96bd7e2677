#!/usr/bin/env bash
# Configures and builds everything into build/ (next to this script's folder).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
"$top/dev/scripts/deps.sh"
# KESTRA_WERROR=ON (as CI sets it) makes every compiler warning an error.
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTRA_WERROR="${KESTRA_WERROR:-OFF}" >/dev/null
cmake --build "$top/build" -j"$(nproc)"
