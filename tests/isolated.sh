#!/usr/bin/env bash
# Runs one test with a fresh, private HOME so no test ever touches the real one.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/quavoro-test-home.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
export HOME="$home"
export XDG_RUNTIME_DIR="$home/.runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cd "$home" || exit 1
"$@"
