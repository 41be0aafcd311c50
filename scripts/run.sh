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
RUN_HOME="$PWD/$BUILD/run"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "make run: no display (DISPLAY and WAYLAND_DISPLAY are empty); tavix needs a desktop session" >&2
  exit 1
fi

bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target tavix devsim wallsim

# Copies a file into the program folder unless it is there already.
seed() {
  if [ ! -e "$RUN_HOME/$2" ]; then
    cp "$1" "$RUN_HOME/$2"
    chmod 600 "$RUN_HOME/$2"
  fi
}
mkdir -p "$RUN_HOME"
chmod 700 "$RUN_HOME"
seed resources/Tavix_Config.ini Tavix_Config.ini
# The LAN search asks devsim's responder on loopback, never the network (also in a folder
# seeded by an older run).
sed -i -e "s/^Tavix_LanSearchIP=.*/Tavix_LanSearchIP=127.0.0.1/" \
       -e "s/^Tavix_LanSearchPort=.*/Tavix_LanSearchPort=$SEARCH_PORT/" "$RUN_HOME/Tavix_Config.ini"
# Windows 0 to 8 of a nine-window split show the demonstration channels.
seed resources/demo/LastMonitor.xml LastMonitor.xml
# The demonstration e-map: the map file and its pictures (drawn by the build).
seed resources/demo/EMap.XML EMap.XML
if [ ! -e "$RUN_HOME/EMapImages" ]; then
  mkdir -p "$RUN_HOME/EMapImages"
  cp -r "$BUILD/bin/resources/demo/EMapImages/." "$RUN_HOME/EMapImages/"
  chmod -R go-rwx "$RUN_HOME/EMapImages"
fi
if [ ! -e "$RUN_HOME/UserLogin.ini" ]; then
  # The super user's own settings: restore the last monitor state, log the devices in at
  # start, and log them in again after a lost connection.
  printf '[Login_Info]\nSaveLastMonitorState=1\nTavix_AutoLoginDevice=1\nAutoReLogin=1\nTavix_AutoInitVDC=1\n' \
    >"$RUN_HOME/UserLogin.ini"
  chmod 600 "$RUN_HOME/UserLogin.ini"
fi
# The software decode card: four processors of type 1, their TV outputs written as PNGs
# into tvout/ twice a second; window 0 (the super user's "VDCConfig.xml") is bound to TV
# output 0 with one region fed by decode channel 0. "Initialize Decode Card On Start"
# (seeded on above for a new folder) starts it at login.
mkdir -p "$RUN_HOME/tvout"
if [ ! -e "$RUN_HOME/trimedia.ini" ]; then
  printf '[Board]\nBoards=1\nType=1\n[Outputs]\nFolder=%s/tvout\n' "$RUN_HOME" >"$RUN_HOME/trimedia.ini"
  chmod 600 "$RUN_HOME/trimedia.ini"
fi
if [ ! -e "$RUN_HOME/VDCConfig.xml" ]; then
  cat >"$RUN_HOME/VDCConfig.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<VDCConfig OutPutCount="1">
    <VDC WndIndex="0" AreaType="1" OutPutPC="1" OutPutVGA_PC="2" Bottom="576" Brightness="128" DisplayChannel="0" Left="56" WndType="0" Right="800" StreamMode="1" Top="18">
        <DecodeChannel SN="0" DecodeChannelIndex="0"/>
    </VDC>
</VDCConfig>
XML
  chmod 600 "$RUN_HOME/VDCConfig.xml"
fi
# The decoder server for the super user's decoder-server list, its password clear as an
# administrator writes it (the program seals it when it reads the file).
if [ ! -e "$RUN_HOME/VORN.xml" ]; then
  cat >"$RUN_HOME/VORN.xml" <<XML
<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<VORN id="1001" ip="127.0.0.1" desc="wallsim" type="VORN" manufacturer="" title="Wall" user="wall" password="Wall_1234" port="$WALL_PORT" DisplayCount="2">
    <Channel num="1" title="Wall 1"/>
    <Channel num="2" title="Wall 2"/>
</VORN>
XML
  chmod 600 "$RUN_HOME/VORN.xml"
fi

# The network decoder after the four demonstration devices, as the super user's decoder list.
if [ ! -e "$RUN_HOME/decoderware.xml" ]; then
  cat >"$RUN_HOME/decoderware.xml" <<XML
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DecoderConfig title="Demo decoder" ip="127.0.0.1" desc="devsim network decoder" manufacturer="Tavix" password="demo" port="$((PORT + 4))" type="NVD" user="admin" DisplayCount="4"/>
XML
  chmod 600 "$RUN_HOME/decoderware.xml"
fi
# The demonstration alarm: motion on the recorder's third channel armed, linked to the
# camera in the alarm video's first window for 10 s, listed among the alarm records and
# sounded with the program's tone. Raise it with
#   echo "notify 2 0010 @1" > build/run/devsim.in
seed resources/demo/AlarmEnable.xml AlarmEnable.xml
seed resources/demo/AlarmLink.xml AlarmLink.xml
# The alarm settings name the program's tone where this build put it.
if [ ! -e "$RUN_HOME/AlarmGlobal.xml" ]; then
  sed "s|@ALARM_SOUND@|$PWD/$BUILD/bin/resources/AlarmSound.wav|" resources/demo/AlarmGlobal.xml >"$RUN_HOME/AlarmGlobal.xml"
  chmod 600 "$RUN_HOME/AlarmGlobal.xml"
fi
# devsim's commands: a FIFO it holds open for reading and writing, so it never sees an end.
DEVSIM_IN="$RUN_HOME/devsim.in"
if [ ! -p "$DEVSIM_IN" ]; then
  rm -f "$DEVSIM_IN"
  mkfifo -m 600 "$DEVSIM_IN"
fi

# The demonstration devices on fixed ports, so the device list stays valid between runs.
TAVIX_HOME="$RUN_HOME" "$BUILD/bin/devsim" --demo --decoders nvd:16:4 --listen "127.0.0.1:$PORT" \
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
"$BUILD/bin/wallsim" --listen 127.0.0.1 --port "$WALL_PORT" --user wall:Wall_1234 <"$WALL_FIFO" >"$WALL_LOG" 2>&1 4>&- &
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
TAVIX_HOME="$RUN_HOME" TAVIX_TRIMEDIA_BOARD="$RUN_HOME/trimedia.ini" "$BUILD/bin/tavix" 4>&-
status=$?
set -e
exit "$status"
