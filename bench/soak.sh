#!/usr/bin/env bash
# Soak of the whole program (not part of CI): tavix under Xvfb with a full wall of 121
# windows over four simulated 32-channel recorders (devsim, shared clip) and a record plan
# on 12 channels. Every minute one shown channel loses its live link (devsim drop-live);
# once, devsim is killed and started again after a pause. Every 10 s the program's
# resident memory, threads, descriptors, open device connections and the windows that show
# a picture (read from Xvfb's screen by bench/soak_pictures.py) are sampled.
#
# Usage: bench/soak.sh [minutes (40)] [build folder (build)]
# Environment: SOAK_PORT (27200; the devices take four ports from it, below the kernel's
# ephemeral range), SOAK_OUT (<build>/soak), SOAK_DOWN_SECONDS (30, devsim's pause),
# SOAK_KILL_MINUTE (half the run).
#
# Writes <out>/<time>/: samples.csv, events.log, pictures.csv (each change of the count of
# windows with a picture), summary.txt (also printed), the program's and devsim's output.
# Everything runs on loopback; nothing else is touched.
set -euo pipefail

cd "$(dirname "$0")/.."
MINUTES=${1:-40}
BUILD=${2:-build}
PORT=${SOAK_PORT:-27200}
SEARCH_PORT=$((PORT - 1))
DOWN=${SOAK_DOWN_SECONDS:-30}
KILL_MINUTE=${SOAK_KILL_MINUTE:-$((MINUTES / 2))}
DEVICES=4
CHANNELS=32
WINDOWS=121
RECORDED=12

for tool in Xvfb ss strace sqlite3 python3; do
  command -v "$tool" >/dev/null || { echo "soak: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
for bin in tavix devsim; do
  [ -x "$BUILD/bin/$bin" ] || { echo "soak: $BUILD/bin/$bin is not built" >&2; exit 1; }
done
range=$(cat /proc/sys/net/ipv4/ip_local_port_range)
if [ "$((PORT + DEVICES - 1))" -ge "${range%%[[:space:]]*}" ]; then
  echo "soak: ports $SEARCH_PORT..$((PORT + DEVICES - 1)) reach the ephemeral range ($range)" >&2
  exit 1
fi

OUT=${SOAK_OUT:-$BUILD/soak}/$(date +%Y%m%d-%H%M%S)
mkdir -p "$OUT/home/records" "$OUT/devsim-config"
OUT=$(realpath "$OUT")
HOME_DIR="$OUT/home"
chmod 700 "$HOME_DIR"
EVENTS="$OUT/events.log"
SAMPLES="$OUT/samples.csv"
log() { echo "$(date +%T) $*" | tee -a "$EVENTS"; }

# ---- the program folder: settings, an operator who logs in by himself, the wall, the plan
cp resources/Tavix_Config.ini "$HOME_DIR/Tavix_Config.ini"
python3 - "$HOME_DIR" "$SEARCH_PORT" "$WINDOWS" "$DEVICES" "$CHANNELS" "$RECORDED" <<'EOF'
import hashlib, os, secrets, sys
home, search_port, windows, devices, channels, recorded = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])

def set_ini(path, values):
    """values: {section: {key: value}}; keys replaced in place or added to their section."""
    lines = open(path, encoding="utf-8", errors="surrogateescape").read().splitlines() if os.path.exists(path) else []
    out, section, done = [], None, set()
    def flush(sec):
        for key, value in values.get(sec, {}).items():
            if (sec, key) not in done:
                out.append(f"{key}={value}")
                done.add((sec, key))
    for line in lines:
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            flush(section)
            section = stripped[1:-1]
        elif "=" in line and section in values:
            key = line.split("=", 1)[0].strip()
            if key in values[section]:
                line = f"{key}={values[section][key]}"
                done.add((section, key))
        out.append(line)
    flush(section)
    for sec, keys in values.items():
        missing = {k: v for k, v in keys.items() if (sec, k) not in done}
        if missing:
            out.append(f"[{sec}]")
            out.extend(f"{k}={v}" for k, v in missing.items())
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write("\n".join(out) + "\n")
    os.chmod(path, 0o600)

# The super user with a random password nobody types, and a remembered login token, so that
# the login dialog logs in by itself (as after "remember me").
password = secrets.token_hex(16)
salt = secrets.token_bytes(16)
iterations = 100000
key = hashlib.pbkdf2_hmac("sha256", password.encode(), salt, iterations, 32)
token = secrets.token_hex(32)
set_ini(f"{home}/Tavix_Config.ini", {
    "Version_Info": {"SUser_ID": "admin",
                     "SUser_PSW": f"$pbkdf2-sha256${iterations}${salt.hex()}${key.hex()}",
                     "SUser_TokenHash": "$sha256$" + hashlib.sha256(token.encode()).hexdigest(),
                     "Tavix_LanSearchIP": "127.0.0.1", "Tavix_LanSearchPort": search_port,
                     "VideoWndMax": str(windows)},
    "Login_Info": {"TavixAutoLogin": "1", "Check": "1", "UserName": "admin", "LoginToken": token},
})
set_ini(f"{home}/UserLogin.ini", {"Login_Info": {
    "SaveLastMonitorState": "1", "Tavix_AutoLoginDevice": "1", "AutoReLogin": "1",
    "Tavix_AutoStartRecordPlan": "1", "RecordDefalutDir": f"{home}/records/"}})

# The wall: window i shows channel i % 32 of device 1001 + i / 32.
with open(f"{home}/LastMonitor.xml", "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n')
    f.write(f'<MonitorWnd WndType="{windows}" FullWnd="0" FullWndIndex="0"/>\n')
    for w in range(windows):
        f.write(f'<Monitor ChannnelID="{w % channels}" DevID="{1001 + w // channels}" WndIndex="{w}" '
                'SubWnd="0" Enc="0"/>\n')

# The record plan: the first three channels of each device all day, 15-minute files.
with open(f"{home}/RecordPlan.xml", "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n')
    f.write('<RecordScheme PackFileRecordTime="15" AutoBestow="0">\n')
    for n in range(recorded):
        f.write(f'  <RecordTaskInfo DevID="{1001 + n % devices}" ChannelIndex="{n // devices}" Enable="1">\n')
        for day in range(7):
            f.write(f'    <WeekDayInfo ID="2" WeekDay="{day}" Enable="1">\n'
                    '      <PeriodList PeriodIndex="0" FHour="0" FMinute="0" THour="23" TMinute="59"/>\n'
                    '    </WeekDayInfo>\n')
        f.write('  </RecordTaskInfo>\n')
    f.write('</RecordScheme>\n')
EOF

# ---- processes
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

Xvfb -displayfd 5 -screen 0 1920x1080x24 -fbdir "$OUT" -nolisten tcp >"$OUT/xvfb.txt" 2>&1 5>"$OUT/display" &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$OUT/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$OUT/display")"
# The windows that show a picture, counted twice a second from the screen file.
python3 bench/soak_pictures.py "$OUT/Xvfb_screen0" "$WINDOWS" "$OUT/pictures" "$OUT/pictures.csv" 0.5 &
PIDS+=($!)

DEVSIM_IN="$OUT/devsim.in"
mkfifo "$DEVSIM_IN"
exec 7<>"$DEVSIM_IN"  # held open: devsim never reads an end of input
DEVSIM_PID=0
DEVSPEC=$(for _ in $(seq $DEVICES); do printf 'nvr:%d,' "$CHANNELS"; done)
DEVSPEC=${DEVSPEC%,}
start_devsim() {
  TAVIX_HOME="$HOME_DIR" "$BUILD/bin/devsim" --devices "$DEVSPEC" \
    --shared-clip --listen "127.0.0.1:$PORT" --search-port "$SEARCH_PORT" --device-list "$HOME_DIR/device.xml" \
    --config-folder "$OUT/devsim-config" --overwrite <"$DEVSIM_IN" >>"$OUT/devsim.txt" 2>&1 &
  DEVSIM_PID=$!
  PIDS+=("$DEVSIM_PID")
  for _ in $(seq 100); do
    [ "$(grep -c '^ready' "$OUT/devsim.txt" 2>/dev/null || true)" -ge "$1" ] && return 0
    sleep 0.1
  done
  echo "soak: devsim did not start (ports $PORT.. taken?)" >&2
  exit 1
}
start_devsim 1
log "devsim started, pid $DEVSIM_PID, ports $PORT..$((PORT + DEVICES - 1))"

TAVIX_HOME="$HOME_DIR" TAVIX_SOUND_DEVICE=none QT_QPA_PLATFORM=xcb "$BUILD/bin/tavix" >"$OUT/tavix.txt" 2>&1 &
TAVIX_PID=$!
PIDS+=("$TAVIX_PID")
log "tavix started, pid $TAVIX_PID, display $DISPLAY"

# Established connections from the program to the devices: one main link per device and
# one media link per channel shown (streams are shared per channel).
links() {
  ss -tnH state established "( dport >= :$PORT and dport <= :$((PORT + DEVICES - 1)) )" 2>/dev/null | wc -l
}
status() { awk -v k="$1:" '$1 == k {print $2}' "/proc/$TAVIX_PID/status" 2>/dev/null || echo 0; }
alive() { kill -0 "$TAVIX_PID" 2>/dev/null; }
pictures() { cat "$OUT/pictures" 2>/dev/null || echo -1; }
whole() { [ "$(links)" -ge "$FULL" ] && [ "$(pictures)" -ge "$WINDOWS" ]; }

FULL=$((DEVICES + WINDOWS))
log "waiting for the wall: $FULL links ($DEVICES main, $WINDOWS media), $WINDOWS windows with a picture"
for _ in $(seq 300); do whole && break; alive || break; sleep 1; done
log "wall up with $(links) links, $(pictures) pictures"

echo "second,rss_kb,threads,fds,links,pictures" >"$SAMPLES"
START=$(date +%s)
END=$((START + MINUTES * 60))
next_sample=$START
next_drop=$((START + 60))
killed=0
drop_at=0
lost_seen=0
unhealed=0
drops=0
recovered=()

while [ "$(date +%s)" -lt "$END" ]; do
  now=$(date +%s)
  if ! alive; then
    log "tavix ended (crash?)"
    break
  fi
  if [ "$now" -ge "$next_sample" ]; then
    echo "$((now - START)),$(status VmRSS),$(status Threads),$(ls "/proc/$TAVIX_PID/fd" 2>/dev/null | wc -l),$(links),$(pictures)" >>"$SAMPLES"
    next_sample=$((next_sample + 10))
  fi
  # After a drop or the restart the wall is whole again when every link is up and every
  # window shows a picture, once it has been seen short of either (a drop is noticed
  # within a second; a drop never seen within 15 s is logged as such). A wall still short
  # 50 s later counts as not healed, and the drops go on.
  if [ "$drop_at" -ne 0 ]; then
    if [ "$now" -ge $((drop_at + 50)) ] && ! whole; then
      unhealed=$((unhealed + 1))
      log "wall still short 50 s after the drop: $(links) links, $(pictures) pictures"
      drop_at=0
    elif ! whole; then
      lost_seen=1
    elif [ "$lost_seen" -eq 1 ]; then
      recovered+=($((now - drop_at)))
      log "wall whole again after $((now - drop_at)) s ($(links) links, $(pictures) pictures)"
      drop_at=0
    elif [ "$now" -ge $((drop_at + 15)) ]; then
      log "no loss seen in the 15 s after the drop"
      drop_at=0
    fi
  fi
  if [ "$killed" -eq 0 ] && [ "$now" -ge $((START + KILL_MINUTE * 60)) ]; then
    killed=1
    log "killing devsim (pid $DEVSIM_PID) for $DOWN s"
    kill -9 "$DEVSIM_PID"
    wait "$DEVSIM_PID" 2>/dev/null || true
    # Connects of the program while the devices are away (all its threads).
    timeout "$DOWN" strace -f -qq -e trace=connect -p "$TAVIX_PID" -o "$OUT/connects.txt" 2>/dev/null || true
    attempts=$(grep -cE "sin_port=htons\(($(seq -s'|' $PORT $((PORT + DEVICES - 1))))\)" "$OUT/connects.txt" || true)
    log "connects to the devices while away: $attempts in $DOWN s ($(python3 -c "print(f'{$attempts / $DOWN / $DEVICES:.2f}')") per second per device)"
    start_devsim 2
    drop_at=$(date +%s)
    lost_seen=1
    log "devsim started again, pid $DEVSIM_PID"
    next_drop=$((drop_at + 60))
    continue
  fi
  if [ "$now" -ge "$next_drop" ] && [ "$drop_at" -eq 0 ]; then
    device=$((drops % DEVICES + 1))
    channel=$(((drops * 7) % CHANNELS + 1))
    echo "drop-live $channel @$device" >&7  # the device as a word of its own
    drop_at=$now
    lost_seen=0
    drops=$((drops + 1))
    log "drop-live channel $channel of device $device"
    next_drop=$((now + 60))
  fi
  sleep 1
done

# ---- the end: recordings against their rows, the wall, memory after minute 5
final_links=$(links)
final_pictures=$(pictures)
alive && crashed=no || crashed=yes
kill -TERM "$TAVIX_PID" 2>/dev/null || true
wait "$TAVIX_PID" 2>/dev/null || true
python3 - "$OUT" "$HOME_DIR" "$MINUTES" "$crashed" "$final_links" "$FULL" "${recovered[*]:-}" "$final_pictures" "$WINDOWS" "$drops" "$unhealed" <<'EOF' | tee "$OUT/summary.txt"
import csv, glob, os, sqlite3, sys
out, home, minutes, crashed, final_links, full, recovered, final_pictures, windows, drops, unhealed = sys.argv[1:12]
rows = list(csv.DictReader(open(f"{out}/samples.csv")))
print(f"soak of {minutes} min, {len(rows)} samples; program crashed: {crashed}")
late = [r for r in rows if int(r["second"]) >= 300 and r["rss_kb"].isdigit()]
if late:
    base = int(late[0]["rss_kb"])
    rss = [int(r["rss_kb"]) for r in late]
    print(f"RSS after minute 5: {base} kB at minute 5, {min(rss)}..{max(rss)} kB "
          f"({100 * (min(rss) - base) / base:+.1f} % .. {100 * (max(rss) - base) / base:+.1f} %)")
    for key in ("threads", "fds"):
        values = [int(r[key]) for r in late if r[key].isdigit()]
        if values:
            print(f"{key} after minute 5: {min(values)}..{max(values)}")
# devsim answers each command; "ok drop-live <n>": n live links closed.
answers = [line.split() for line in open(f"{out}/devsim.txt", errors="replace") if line.startswith("ok drop-live ")]
print(f"drops: {drops}; devsim closed a live link for {sum(1 for a in answers if int(a[2]) > 0)} of them")
times = [int(t) for t in recovered.split()] if recovered.strip() else []
if times:
    print(f"wall whole again (links and pictures) after the drops and the restart: {len(times)} times, "
          f"longest {max(times)} s; still short 50 s after a drop: {unhealed} times")
print(f"device links at the end: {final_links} of {full}; windows with a picture: {final_pictures} of {windows}")
paths = set()
row_kb = {}
for db in glob.glob(f"{home}/**/RecordList.db", recursive=True):
    con = sqlite3.connect(db)
    for (p, kb) in con.execute("SELECT C_FilePath, L_FileLen FROM D_RecordList"):
        paths.add(p)
        row_kb[os.path.realpath(p)] = kb
files = {os.path.realpath(p) for p in glob.glob(f"{home}/records/**/*.tvr", recursive=True)}
rowed = {os.path.realpath(p) for p in paths}
# The program ends by SIGTERM, as a desktop session's end does: every recording open then
# is flushed and gets its row, its length in kB that of the file.
sizes_off = [p for p in files & rowed if abs(os.path.getsize(p) // 1024 - int(row_kb[p] or 0)) > 1]
print(f"recording files: {len(files)}; rows: {len(paths)}; rows without a file: {len(rowed - files)}; "
      f"files without a row: {len(files - rowed)}; files whose size differs from their row's: {len(sizes_off)}")
EOF
