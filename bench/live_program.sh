#!/usr/bin/env bash
# The whole program's live cost beside bench_live in the same run (report only, not CI):
# tavix under an Xvfb of its own with the demonstration set's nine D1 windows (devsim
# --demo on loopback, the shipped LastMonitor.xml, an operator who logs in by himself), and
# then `bench_live <seconds> D1 9` on the same machine. Per run: the program's CPU per
# second and per shown picture (25 pictures a second per window: the demonstration
# channels' rate; the program drops none while it keeps up), its wake-ups a second, the
# threads of Qt's pool ("Thread (pooled)") and their CPU, the UI thread's CPU; around it
# (just before and just after) bench_live's client CPU per frame for nine D1 streams, and the
# ratio of the program's figure to the mean of the two.
#
# Usage: bench/live_program.sh [seconds (10)] [runs (3)] [build folder (build)]
# Environment: LIVE_TAVIX (the program measured, by default <build>/bin/tavix; another build's
# for a before and after), LIVE_PORT (27640; devsim takes the demonstration set's ports from
# it, below the kernel's ephemeral range). Everything runs on loopback.
set -euo pipefail

cd "$(dirname "$0")/.."
SECONDS_RUN=${1:-10}
RUNS=${2:-3}
BUILD=${3:-build}
PORT=${LIVE_PORT:-27640}
SEARCH_PORT=$((PORT - 1))
for tool in Xvfb python3; do
  command -v "$tool" >/dev/null || { echo "live_program: $tool is missing" >&2; exit 1; }
done
TAVIX=${LIVE_TAVIX:-$BUILD/bin/tavix}
[ -x "$TAVIX" ] || { echo "live_program: $TAVIX is not built" >&2; exit 1; }
for bin in devsim bench_live; do
  [ -x "$BUILD/bin/$bin" ] || { echo "live_program: $BUILD/bin/$bin is not built" >&2; exit 1; }
done
range=$(cat /proc/sys/net/ipv4/ip_local_port_range)
if [ "$((PORT + 4))" -ge "${range%%[[:space:]]*}" ]; then
  echo "live_program: ports $SEARCH_PORT..$((PORT + 4)) reach the ephemeral range ($range)" >&2
  exit 1
fi
TICKS=$(getconf CLK_TCK)
OUT=$(mktemp -d /tmp/live_program.XXXXXX)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$OUT"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# CPU ticks (user + system) of a /proc stat file; the name may hold spaces.
ticks() { sed 's/^.*) //' "$1" 2>/dev/null | awk '{print $12 + $13}' || echo 0; }
# Voluntary and involuntary context switches summed over the process's threads.
switches() {
  local sum=0 t
  for t in /proc/"$1"/task/*; do
    sum=$((sum + $(awk '/ctxt_switches/ {s += $2} END {print s + 0}' "$t/status" 2>/dev/null || echo 0)))
  done
  echo "$sum"
}
# CPU ticks of the threads called "Thread (pooled)" and their count: "ticks count".
pooled() {
  local sum=0 count=0 t
  for t in /proc/"$1"/task/*; do
    if [ "$(cat "$t/comm" 2>/dev/null)" = "Thread (pooled)" ]; then
      sum=$((sum + $(ticks "$t/stat")))
      count=$((count + 1))
    fi
  done
  echo "$sum $count"
}

start_program() {
  local home="$OUT/home"
  rm -rf "$home"
  mkdir -p "$home"
  chmod 700 "$home"
  cp resources/Tavix_Config.ini resources/demo/LastMonitor.xml "$home/"
  python3 - "$home" "$SEARCH_PORT" <<'EOF'
import hashlib, os, secrets, sys
home, search_port = sys.argv[1], sys.argv[2]

def set_ini(path, values):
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

# The super user with a random password nobody types and a remembered login token, so
# that the login dialog logs in by itself.
password = secrets.token_hex(16)
salt = secrets.token_bytes(16)
iterations = 100000
key = hashlib.pbkdf2_hmac("sha256", password.encode(), salt, iterations, 32)
token = secrets.token_hex(32)
set_ini(f"{home}/Tavix_Config.ini", {
    "Version_Info": {"SUser_ID": "admin",
                     "SUser_PSW": f"$pbkdf2-sha256${iterations}${salt.hex()}${key.hex()}",
                     "SUser_TokenHash": "$sha256$" + hashlib.sha256(token.encode()).hexdigest(),
                     "Tavix_LanSearchIP": "127.0.0.1", "Tavix_LanSearchPort": search_port},
    "Login_Info": {"TavixAutoLogin": "1", "Check": "1", "UserName": "admin", "LoginToken": token},
})
set_ini(f"{home}/UserLogin.ini", {"Login_Info": {
    "SaveLastMonitorState": "1", "Tavix_AutoLoginDevice": "1", "AutoReLogin": "1"}})
EOF
  : >"$OUT/devsim.txt"
  TAVIX_HOME="$home" "$BUILD/bin/devsim" --demo --listen "127.0.0.1:$PORT" --search-port "$SEARCH_PORT" \
    --device-list "$home/device.xml" <"$OUT/devsim.in" >>"$OUT/devsim.txt" 2>&1 &
  DEVSIM_PID=$!
  PIDS+=("$DEVSIM_PID")
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
    sleep 0.1
  done
  TAVIX_HOME="$home" TAVIX_SOUND_DEVICE=none QT_QPA_PLATFORM=xcb "$TAVIX" >"$OUT/tavix.txt" 2>&1 &
  TAVIX_PID=$!
  PIDS+=("$TAVIX_PID")
}

stop_program() {
  kill "$TAVIX_PID" "$DEVSIM_PID" 2>/dev/null || true
  wait "$TAVIX_PID" "$DEVSIM_PID" 2>/dev/null || true
}

Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp >"$OUT/xvfb.txt" 2>&1 5>"$OUT/display" &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$OUT/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$OUT/display")"
mkfifo "$OUT/devsim.in"
exec 7<>"$OUT/devsim.in"  # held open: devsim never reads an end of input

printf '%-4s %-6s %-10s %-10s %-11s %-9s %-12s %-10s %-12s %-9s %s\n' run load cores ms/pic wakeups/s ui-cores pooled-thr pooled-cores bench-client ratio load-after
bench_client() { "$BUILD/bin/bench_live" "$SECONDS_RUN" D1 9 | awk '$1 == "D1" && $2 == "9" {print $5}'; }
for run in $(seq "$RUNS"); do
  before=$(bench_client)
  start_program
  sleep 12  # login, nine first pictures, the frame ticks settled
  load=$(cut -d' ' -f1 /proc/loadavg)
  t0=$(ticks "/proc/$TAVIX_PID/stat"); u0=$(ticks "/proc/$TAVIX_PID/task/$TAVIX_PID/stat")
  s0=$(switches "$TAVIX_PID"); read -r p0 _ < <(pooled "$TAVIX_PID")
  sleep "$SECONDS_RUN"
  t1=$(ticks "/proc/$TAVIX_PID/stat"); u1=$(ticks "/proc/$TAVIX_PID/task/$TAVIX_PID/stat")
  s1=$(switches "$TAVIX_PID"); read -r p1 pc < <(pooled "$TAVIX_PID")
  stop_program
  after=$(bench_client)
  client=$(python3 -c "print((float('${before:-0}') + float('${after:-0}')) / 2)")
  python3 - "$run" "$load" "$TICKS" "$SECONDS_RUN" "$t0" "$t1" "$u0" "$u1" "$s0" "$s1" "$p0" "$p1" "$pc" \
    "${client:-0}" "$(cut -d' ' -f1 /proc/loadavg)" <<'EOF'
import sys
run, load, hz, secs, t0, t1, u0, u1, s0, s1, p0, p1, pc, client, after = sys.argv[1:]
hz, secs = float(hz), float(secs)
cores = (float(t1) - float(t0)) / hz / secs
pictures = 9 * 25 * secs
ms = (float(t1) - float(t0)) / hz * 1000 / pictures
ratio = ms / float(client) if float(client) > 0 else float("nan")
print(f"{run:<4} {load:<6} {cores:<10.3f} {ms:<10.3f} {(int(s1) - int(s0)) / secs:<11.0f} "
      f"{(float(u1) - float(u0)) / hz / secs:<9.3f} {pc:<12} {(float(p1) - float(p0)) / hz / secs:<12.3f} "
      f"{float(client):<9.3f} {ratio:<9.2f} {after}")
EOF
done
