#!/usr/bin/env bash
# make run: installs what is missing, builds, and starts tavix against the device
# simulator's demonstration set and one simulated decoder server (wallsim), in a program
# folder of its own (build/run).
#
# The folder is seeded once with the operator's files only (settings, the last monitor
# state, the operator's login settings, the decode-card outputs, the demonstration alarm) and the software decode
# card's board file (devsim writes the device list); nothing there is
# ever overwritten, and the shipped read-only files (skins, language files, sounds) stay in
# the module folder, where the program finds them.
#
# Beside the demonstration set devsim runs one network decoder (nvd:16:4, the port after
# the set's: 27104 by default), which the super user's "decoderware.xml" (seeded once, with
# the port of that first run) lists with a clear password; the program seals it on first
# read. devsim reads its commands from the FIFO build/run/devsim.in while it runs, e.g.
#   echo "snapshot 1 /tmp/tv1.png" > build/run/devsim.in
# writes the decoder's TV output 1 as a PNG file.
# The decoder server wallsim listens on 127.0.0.1:$WALLSIM_PORT (27300; devsim's web ports
# are 27200 and up) as user "wall", password "Wall_1234"; the super user's "VORN.xml" is
# seeded with it once (title "Wall", outputs "Wall 1" and "Wall 2"; its port stays what it
# was when seeded). Its commands go to the FIFO build/run/wallsim.in and its answers to
# build/run/wallsim.log, while make run runs:
#   echo "snapshot 0 0 $PWD/build/run/output0.png" > build/run/wallsim.in
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
JOBS=${JOBS:-$(nproc)}
PORT=${DEVSIM_PORT:-27100}
SEARCH_PORT=${DEVSIM_SEARCH_PORT:-27099}
WALL_PORT=${WALLSIM_PORT:-27300}
# The build folder as an absolute path: BUILD may be given relative to the checkout or whole.
case "$BUILD" in
  /*) BUILD_DIR="$BUILD" ;;
  *) BUILD_DIR="$PWD/$BUILD" ;;
esac
RUN_HOME="$BUILD_DIR/run"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "make run: no display (DISPLAY and WAYLAND_DISPLAY are empty); tavix needs a desktop session" >&2
  exit 1
fi

bash scripts/install-deps.sh
cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target tavix devsim wallsim

# The program folder, seeded once (scripts/seed-run-home.sh).
bash scripts/seed-run-home.sh "$RUN_HOME" "$BUILD_DIR" "$PORT" "$SEARCH_PORT" "$WALL_PORT"
# devsim's commands: a FIFO it holds open for reading and writing, so it never sees an end.
DEVSIM_IN="$RUN_HOME/devsim.in"
if [ ! -p "$DEVSIM_IN" ]; then
  rm -f "$DEVSIM_IN"
  mkfifo -m 600 "$DEVSIM_IN"
fi

# The demonstration devices on fixed ports, so the device list stays valid between runs.
TAVIX_HOME="$RUN_HOME" "$BUILD_DIR/bin/devsim" --demo --decoders nvd:16:4 --listen "127.0.0.1:$PORT" \
  --search-port "$SEARCH_PORT" --device-list "$RUN_HOME/device.xml" <>"$DEVSIM_IN" &
DEVSIM_PID=$!
stop_devsim() {
  if kill -0 "$DEVSIM_PID" 2>/dev/null; then
    kill "$DEVSIM_PID" 2>/dev/null || true
    wait "$DEVSIM_PID" 2>/dev/null || true
  fi
}
trap stop_devsim EXIT
trap 'exit 130' INT TERM

# Waits until the first device accepts connections (at most ten seconds).
for _ in $(seq 100); do
  if ! kill -0 "$DEVSIM_PID" 2>/dev/null; then
    echo "make run: devsim ended at start (is port $PORT in use? set DEVSIM_PORT)" >&2
    exit 1
  fi
  if (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; then
    break
  fi
  sleep 0.1
done

# The decoder server, reading its commands from the FIFO; this shell keeps the FIFO open for
# writing, so a command's writer closing does not end wallsim's input.
WALL_FIFO="$RUN_HOME/wallsim.in"
WALL_LOG="$RUN_HOME/wallsim.log"
if [ ! -p "$WALL_FIFO" ]; then
  rm -f "$WALL_FIFO"
  mkfifo -m 600 "$WALL_FIFO"
fi
exec 4<>"$WALL_FIFO"
"$BUILD_DIR/bin/wallsim" --listen 127.0.0.1 --port "$WALL_PORT" --user wall:Wall_1234 <"$WALL_FIFO" >"$WALL_LOG" 2>&1 4>&- &
WALLSIM_PID=$!
stop_wallsim() {
  if kill -0 "$WALLSIM_PID" 2>/dev/null; then
    echo quit >&4 2>/dev/null || true
    for _ in $(seq 30); do
      kill -0 "$WALLSIM_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$WALLSIM_PID" 2>/dev/null || true
    wait "$WALLSIM_PID" 2>/dev/null || true
  fi
  exec 4>&-
}
trap 'stop_wallsim; stop_devsim' EXIT
for _ in $(seq 100); do
  if ! kill -0 "$WALLSIM_PID" 2>/dev/null; then
    echo "make run: wallsim ended at start (is port $WALL_PORT in use? set WALLSIM_PORT); see $WALL_LOG" >&2
    exit 1
  fi
  if grep -q "^wallsim listening on" "$WALL_LOG" 2>/dev/null; then
    break
  fi
  sleep 0.1
done

set +e
TAVIX_HOME="$RUN_HOME" TAVIX_TRIMEDIA_BOARD="$RUN_HOME/trimedia.ini" "$BUILD_DIR/bin/tavix" 4>&-
status=$?
set -e
exit "$status"
