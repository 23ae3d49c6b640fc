#!/usr/bin/env bash
# Idle cost of the windowed client: CPU seconds it spends in 10 s of wall time while the login screen
# and the hub stand still. Runs under a private Xvfb when there is no display (apt-get install xvfb),
# against a fresh development server on free loopback ports. Run by hand; the figures go in the notes:
#   tests/bench/idle/idle_cpu.sh [BUILD_DIR] [RUNS]     (default build/default, 3 runs)
# SDL_RENDER_DRIVER passes through (e.g. SDL_RENDER_DRIVER=opengl to compare renderers).
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/../../.." && pwd)"
BIN="${1:-$ROOT/build/default}"
RUNS="${2:-3}"
WINDOW_SECONDS=10
[ -x "$BIN/host/client" ] && [ -x "$BIN/server/devserver" ] || {
    echo "idle_cpu: build client and devserver in $BIN first" >&2
    exit 2
}
WORK="$(mktemp -d "${TMPDIR:-/tmp}/idle-cpu-XXXXXX")"
PIDS=()
cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    command -v Xvfb >/dev/null || { echo "idle_cpu: no display and no Xvfb" >&2; exit 2; }
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
    PIDS+=($!)
    for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(cat "$WORK/display")"
fi
CLK_TCK="$(getconf CLK_TCK)"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

one_run() {  # script -> CPU seconds in the window
    local script="$1" run="$WORK/run"
    rm -rf "$run"
    mkdir -p "$run/shots" "$run/client"
    "$BIN/server/devserver" --db "$run/db.sqlite" --config "$ROOT/Resources/config" --gate-port 0 \
        --game-port 0 --pay-port 0 --ready-file "$run/ready" --secret-file "$WORK/secret" --quiet \
        >"$run/server.log" 2>&1 &
    local server=$!
    PIDS+=($server)
    for _ in $(seq 200); do [ -s "$run/ready" ] && break; sleep 0.05; done
    local gate
    gate="$(sed -n 's/.*gate=\([0-9]*\).*/\1/p' "$run/ready")"
    CARDGAME_DEV_SECRET_FILE="$WORK/secret" "$BIN/host/client" --writable "$run/client" \
        --screenshots "$run/shots" --gate-port "$gate" --payment-notice none --script "$script" \
        >"$run/client.log" 2>&1 &
    local client=$!
    PIDS+=($client)
    # The script saves "idle-start" once the screen stands still, then runs 20 s of frames.
    for _ in $(seq 1200); do [ -s "$run/shots/idle-start.png" ] && break; sleep 0.05; done
    if [ ! -s "$run/shots/idle-start.png" ]; then
        echo "idle_cpu: $(basename "$script") never got still: $(tail -3 "$run/client.log")" >&2
        echo "nan"
    else
        sleep 1
        local a b
        a="$(cpu_ticks "$client")"
        sleep "$WINDOW_SECONDS"
        b="$(cpu_ticks "$client")"
        awk -v d="$((b - a))" -v t="$CLK_TCK" 'BEGIN{printf "%.2f", d / t}'
    fi
    kill "$client" "$server" 2>/dev/null || true
    wait "$client" "$server" 2>/dev/null || true
}

for name in login hub; do
    figures=()
    for _ in $(seq "$RUNS"); do figures+=("$(one_run "$HERE/$name.script")"); done
    sorted=($(printf '%s\n' "${figures[@]}" | sort -n))
    printf '%-6s CPU s per %d s: %s  median %s\n' "$name" "$WINDOW_SECONDS" "${figures[*]}" \
        "${sorted[$(((${#sorted[@]} - 1) / 2))]}"
done
