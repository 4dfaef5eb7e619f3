#!/usr/bin/env bash
# Builds the project (Release) and runs every benchmark, printing their figures.
# Usage: bench/run.sh [benchmark-name-filter]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUAVORO_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUAVORO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target all >/dev/null
filter=${1:-}

run() {
    local name=$1
    shift
    if [ -n "$filter" ] && [[ "$name" != *"$filter"* ]]; then
        return 0
    fi
    echo "### $name"
    "$@"
    echo
}

export QUAVORO_AUDIO_DEVICE=null
run stretcher "$build/bench/bench_stretcher" "${QUAVORO_BENCH_SECONDS:-20}"
