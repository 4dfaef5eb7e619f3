#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its figures and the ratio to its goal.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUAVORO_BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j8
export QUAVORO_AUDIO_DEVICE=null QT_QPA_PLATFORM=offscreen
for b in "$build"/bench/bench_*; do
    if [ -f "$b" ] && [ -x "$b" ]; then
        "$b"
    fi
done
