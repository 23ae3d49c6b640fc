#!/usr/bin/env bash
# Installs what is missing, builds, packs the resources, starts the development server on loopback
# and runs the client: in a window when a display exists, else the headless demo writing screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
PRESET="${PRESET:-default}"
bash scripts/install-deps.sh
cmake --preset "$PRESET"
cmake --build --preset "$PRESET" -j "$(nproc)"
BIN="$ROOT/build/$PRESET"

STATE="${XDG_STATE_HOME:-$HOME/.local/state}/cardgame"
mkdir -p "$STATE"
SERVER_PID=""
if [ -x "$BIN/server/devserver" ]; then
  "$BIN/server/devserver" --db "$STATE/devserver.sqlite" --config "$ROOT/Resources/config" \
      >"$STATE/devserver.log" 2>&1 &
  SERVER_PID=$!
  trap '[ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true' EXIT
  echo "play: development server started (log: $STATE/devserver.log)"
else
  echo "play: the development server is not built yet; the client runs without it"
fi

CLIENT="$BIN/host/client"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec_args=(--writable "$STATE/client")
else
  SHOTS="${SHOTS:-$ROOT/build/screenshots}"
  mkdir -p "$SHOTS"
  exec_args=(--headless --writable "$STATE/client" --screenshots "$SHOTS")
  [ -f "$ROOT/tests/e2e/demo.script" ] && exec_args+=(--script "$ROOT/tests/e2e/demo.script") || exec_args+=(--frames 600)
  echo "play: no display; running the headless demo, screenshots go to $SHOTS"
fi
mkdir -p "$STATE/client"
"$CLIENT" "${exec_args[@]}"
