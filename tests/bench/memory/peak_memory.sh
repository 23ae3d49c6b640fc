#!/usr/bin/env bash
# Peak resident memory of the headless client through the entry, the hub and a battle: each script
# played by a fresh client against a fresh development server on free loopback ports; the figures
# come from /usr/bin/time (GNU time). The server starts new roles at the tutorial step the demo does.
# Run by hand; the figures go in the notes:
#   tests/bench/memory/peak_memory.sh [BUILD_DIR] [RUNS]     (default build/default, 3 runs)
# Prints one line per script: the peak of each run in MB and their median.
#   SHOTS=0       the scripts' screenshots are skipped: no frame copies, PNG files or contact sheet of
#                 the harness in the figures (the game alone)
#   HEAPTRACK=DIR each run under heaptrack, its profile in DIR/<script>-<run>.zst; the figures are then
#                 heaptrack's peak heap (what holds it: heaptrack_print -f FILE -p 1 -a 0 -T 0)
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/../../.." && pwd)"
BIN="${1:-$ROOT/build/default}"
RUNS="${2:-3}"
[ -x /usr/bin/time ] || { echo "peak_memory: needs GNU time (/usr/bin/time)" >&2; exit 2; }
if [ -n "${HEAPTRACK:-}" ]; then
    command -v heaptrack >/dev/null || { echo "peak_memory: HEAPTRACK needs heaptrack" >&2; exit 2; }
    mkdir -p "$HEAPTRACK"
    HEAPTRACK="$(cd "$HEAPTRACK" && pwd)"
fi
[ -x "$BIN/host/client" ] && [ -x "$BIN/server/devserver" ] || {
    echo "peak_memory: build client and devserver in $BIN first" >&2
    exit 2
}
WORK="$(mktemp -d "${TMPDIR:-/tmp}/peak-memory-XXXXXX")"
SERVER_PID=""
cleanup() {
    [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
    [ -n "${KEEP:-}" ] && echo "peak_memory: kept $WORK" >&2 || rm -rf "$WORK"
}
trap cleanup EXIT

one_run() {  # script run-number -> peak KB
    local script="$1" run="$WORK/run"
    local shots=(--screenshots "$run/shots") wrap=() profile="${HEAPTRACK:-}/$(basename "$script" .script)-$2"
    [ "${SHOTS:-1}" = 0 ] && shots=()
    [ -n "${HEAPTRACK:-}" ] && wrap=(heaptrack -o "$profile")
    rm -rf "$run"
    mkdir -p "$run/shots" "$run/client"
    "$BIN/server/devserver" --db "$run/db.sqlite" --config "$ROOT/Resources/config" --gate-port 0 \
        --game-port 0 --pay-port 0 --ready-file "$run/ready" --secret-file "$WORK/secret" --quiet --guide-step 16 \
        >"$run/server.log" 2>&1 &
    SERVER_PID=$!
    for _ in $(seq 200); do [ -s "$run/ready" ] && break; sleep 0.05; done
    local gate
    gate="$(sed -n 's/.*gate=\([0-9]*\).*/\1/p' "$run/ready")"
    CARDGAME_DEV_SECRET_FILE="$WORK/secret" /usr/bin/time -f '%M' -o "$run/time" "${wrap[@]}" "$BIN/host/client" \
        --headless --writable "$run/client" "${shots[@]}" --gate-port "$gate" \
        --payment-notice none --script "$script" >"$run/client.log" 2>&1 ||
        { echo "peak_memory: $(basename "$script") failed: $(tail -3 "$run/client.log")" >&2; }
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
    SERVER_PID=""
    if [ -n "${HEAPTRACK:-}" ]; then
        # heaptrack's own processes would be in time's figure: its heap peak instead, in KB.
        heaptrack_print -f "$profile.zst" -p 0 -a 0 -T 0 -l 0 2>/dev/null |
            awk '/peak heap memory consumption/ {
                v = $NF; u = substr(v, length(v)); n = substr(v, 1, length(v) - 1)
                print int(n * (u == "G" ? 1048576 : u == "M" ? 1024 : u == "K" ? 1 : 1 / 1024)) }'
        return
    fi
    tail -1 "$run/time"
}

for name in entry hub battle; do
    peaks=()
    for i in $(seq "$RUNS"); do peaks+=("$(one_run "$HERE/$name.script" "$i")"); done
    sorted=($(printf '%s\n' "${peaks[@]}" | sort -n))
    median="${sorted[$(((${#sorted[@]} - 1) / 2))]}"
    printf '%-7s %s MB: %s  median %s\n' "$name" "$([ -n "${HEAPTRACK:-}" ] && echo "peak heap" || echo "peak RSS")" \
        "$(for p in "${peaks[@]}"; do awk -v k="$p" 'BEGIN{printf "%.1f ", k/1024}'; done)" \
        "$(awk -v k="$median" 'BEGIN{printf "%.1f", k/1024}')"
done
