#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its figures beside its anchor. The
# long-song benchmark runs last and ends with the table of what the user waits for.
# QUAVORO_BENCH_BUSY=1 adds an open while another process writes to the disk.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUAVORO_BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j3
export QUAVORO_AUDIO_DEVICE=null QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
for b in "$build"/bench/bench_*; do
    if [ -f "$b" ] && [ -x "$b" ] && [ "$(basename "$b")" != bench_longsong ]; then
        "$b"
    fi
done
"$build"/bench/bench_longsong "$@"
