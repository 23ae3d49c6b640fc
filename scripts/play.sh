#!/usr/bin/env bash
# Installs what is missing, builds, packs the resources, starts the development server on loopback
# and runs the client: in a window when a display exists, else the headless demo writing screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
PRESET="${PRESET:-default}"
bash scripts/install-deps.sh
cmake --preset "$PRESET"
# Only what play runs: the client, the development server, the packer and the package it makes, and for
# the headless demo its second player (scripts/test.sh builds everything, tests and benchmarks too).
TARGETS=(client devserver respack package)
[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && TARGETS+=(demo_neighbour)
cmake --build --preset "$PRESET" -j "$(nproc)" --target "${TARGETS[@]}"
BIN="$ROOT/build/$PRESET"

STATE="${XDG_STATE_HOME:-$HOME/.local/state}/cardgame"
mkdir -p "$STATE"
HEADLESS=""
[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && HEADLESS=1
# The headless demo plays a new account from the start: it gets a database and a client folder of its own.
DB="$STATE/devserver.sqlite"
WRITABLE="$STATE/client"
DEMO=""
if [ -n "$HEADLESS" ]; then
  DEMO="$(mktemp -d "${TMPDIR:-/tmp}/cardgame-demo-XXXXXX")"
  DB="$DEMO/devserver.sqlite"
  WRITABLE="$DEMO/client"
fi
SERVER_PID=""
NEIGHBOUR_PID=""
cleanup() {
  [ -n "$NEIGHBOUR_PID" ] && kill "$NEIGHBOUR_PID" 2>/dev/null || true
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
  [ -n "$DEMO" ] && rm -rf "$DEMO"
}
trap cleanup EXIT
SERVER_ARGS=()
if [ -n "$HEADLESS" ] && [ -x "$BIN/tools/respack/respack" ]; then
  # The demo's update: the installed package with one changed table text, made into package_1.zip for
  # version 1.0.1; and two notice banners (plain pictures) with the notices that point at them.
  MASK="$(sed -n 's/.*kResourceMask = \(0x[0-9A-Fa-f]*\).*/\1/p' "$BIN/generated/deployment/Deployment.h")"
  /usr/bin/python3 - "$BIN/package" "$DEMO" "$MASK" <<'PY'
import os, shutil, sys
package, demo, mask = sys.argv[1], sys.argv[2], int(sys.argv[3], 16)
unmask = lambda b: bytes(x ^ mask for x in b)
shutil.copytree(package, demo + "/newpkg")
path = demo + "/newpkg/config/string.xml"
text = unmask(open(path, "rb").read()).decode("utf-8")
old = 'key="quedingtuichu" value="'
start = text.index(old) + len(old)
text = text[:start] + "Leave the game already? The new season starts soon!" + text[text.index('"', start):]
open(path, "wb").write(unmask(text.encode("utf-8")))
os.makedirs(demo + "/pictures")
for name in ("banner1.png", "banner2.png"):
    open(demo + "/pictures/" + name, "wb").write(unmask(open(package + "/notice/" + name, "rb").read()))
PY
  "$BIN/tools/respack/respack" --update --old "$BIN/package" --new "$DEMO/newpkg" --version 1.0.1 --id 1 \
      --out "$DEMO/updates"
  SERVER_ARGS=(--updates "$DEMO/updates" --pictures "$DEMO/pictures" --update-port 0
               --notice /pictures/banner1.png https://example.org/news
               --notice /pictures/banner2.png https://example.org/shop)
fi
if [ -x "$BIN/server/devserver" ]; then
  READY="$STATE/devserver.ready"
  rm -f "$READY"
  # The demo's new role starts after the tutorial's scan and team steps: it plays the rest.
  [ -n "$HEADLESS" ] && SERVER_ARGS+=(--guide-step 16)
  "$BIN/server/devserver" --db "$DB" --config "$ROOT/Resources/config" --ready-file "$READY" \
      "${SERVER_ARGS[@]}" >"$STATE/devserver.log" 2>&1 &
  SERVER_PID=$!
  # The client asks the gate for the list as soon as it has loaded: wait (bounded) until it listens.
  for _ in $(seq 100); do [ -s "$READY" ] && break; sleep 0.1; done
  echo "play: development server started (log: $STATE/devserver.log)"
  # The headless demo meets a second player: a role a few metres from the host's position, online
  # beside the demo, accepting friendship and answering mail.
  NEIGHBOUR="$BIN/tests/e2e/demo/demo_neighbour"
  GAME_PORT="$(sed -n 's/.*game=\([0-9]*\).*/\1/p' "$READY" 2>/dev/null || true)"
  if [ -n "$HEADLESS" ] && [ -x "$NEIGHBOUR" ] && [ -n "$GAME_PORT" ]; then
    NREADY="$DEMO/neighbour.ready"
    "$NEIGHBOUR" --port "$GAME_PORT" --ready-file "$NREADY" >"$STATE/neighbour.log" 2>&1 &
    NEIGHBOUR_PID=$!
    for _ in $(seq 100); do [ -s "$NREADY" ] && break; sleep 0.1; done
    echo "play: a second player is on the server (log: $STATE/neighbour.log)"
  fi
else
  echo "play: the development server is not built yet; the client runs without it"
fi

CLIENT="$BIN/host/client"
if [ -z "$HEADLESS" ]; then
  exec_args=(--writable "$WRITABLE")
else
  SHOTS="${SHOTS:-$ROOT/build/screenshots}"
  mkdir -p "$SHOTS"
  exec_args=(--headless --writable "$WRITABLE" --screenshots "$SHOTS")
  [ -f "$ROOT/tests/e2e/demo.script" ] && exec_args+=(--script "$ROOT/tests/e2e/demo.script") || exec_args+=(--frames 600)
  echo "play: no display; running the headless demo, screenshots (and contact-sheet.png, all of them in one grid) go to $SHOTS"
fi
mkdir -p "$WRITABLE"
UPDATE_PORT="$(sed -n 's/.*update=\([0-9]*\).*/\1/p' "${READY:-/dev/null}" 2>/dev/null || true)"
if [ -n "$HEADLESS" ] && [ -n "$UPDATE_PORT" ] && [ "$UPDATE_PORT" != 0 ]; then
  # First run: the update (it ends the game, which asks for a restart); the demo then runs on the new data.
  exec_args+=(--update-url "http://127.0.0.1:$UPDATE_PORT/")
  "$CLIENT" --headless --writable "$WRITABLE" --screenshots "$SHOTS" --update-url "http://127.0.0.1:$UPDATE_PORT/" \
      --script "$ROOT/tests/e2e/demo-update.script"
fi
"$CLIENT" "${exec_args[@]}"
