#!/bin/bash
# Runs every harness built by build.sh (or by the main build, into
# build/fuzz) for a bounded time each, or only the one named.
#
#   [PARALLEL=1] fuzz/run.sh [build directory] [seconds per harness] [reader]
#
# Each harness starts from its seeds in fuzz/seeds/<reader>/ (plus the
# shipped printer definitions and the help source for their readers) and
# keeps what it finds in <build directory>/corpus/<reader>/. A crash leaves
# its input as <build directory>/<reader>-crash-*; the run goes on with the next
# harness and the script ends with status 1.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$(dirname "$here")")
out=${1:-$root/build-fuzz}
seconds=${2:-60}
only=${3:-}
out=$(cd "$out" && pwd)  # each harness runs inside it
status=0

# One harness: its corpus, its run, its log and a short summary.
run_one() {
    local bin=$1 name corpus log
    name=$(basename "$bin" _fuzz)
    corpus="$out/corpus/$name"
    mkdir -p "$corpus"
    cp -n "$here/seeds/$name"/* "$corpus/" 2>/dev/null
    case $name in
        printer_definition) cp -n "$root"/data/printers/*.PRT "$corpus/" ;;
        help_file) cp -n "$root/data/help/kshelp.txt" "$corpus/" ;;
    esac
    log="$out/$name.log"
    local rc=0
    (cd "$out" && "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$name-" -print_final_stats=1 "$corpus") >"$log" 2>&1 || rc=1
    echo "== $name: $seconds s"
    grep -E 'stat::number_of_executed_units|^Done|ERROR|SUMMARY|invariant|artifact' "$log"
    # What the harness said about a fault, for a log that is all one sees.
    [[ $rc -eq 0 ]] || tail -n 60 "$log"
    return $rc
}

bins=("$out"/*_fuzz)
if [[ -n $only ]]; then
    bins=("$out/${only}_fuzz")
    if [[ ! -x ${bins[0]} ]]; then
        echo "no harness ${only}_fuzz in $out" >&2
        exit 1
    fi
fi

# PARALLEL=1 runs all harnesses at once, one process each.
pids=()
for bin in "${bins[@]}"; do
    if [[ ${PARALLEL:-0} == 1 ]]; then
        run_one "$bin" &
        pids+=($!)
    else
        run_one "$bin" || status=1
    fi
done
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit $status
