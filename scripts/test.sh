#!/usr/bin/env bash
# Installs what is missing, builds with the given preset (asan by default) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
PRESET="${1:-asan}"
bash scripts/install-deps.sh
cmake --preset "$PRESET"
cmake --build --preset "$PRESET" -j "$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --preset "$PRESET" -j "$(nproc)"
