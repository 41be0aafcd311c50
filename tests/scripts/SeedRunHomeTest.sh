#!/usr/bin/env bash
# make run's seed of a new program folder (scripts/seed-run-home.sh): the super user's own
# settings open the alarm pop-up on alarms, paths are whole even in a build folder whose
# name has a space, and a second seed keeps what the folder holds.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build="$work/a build"
mkdir -p "$build/bin/resources/demo/EMapImages/LocalDomain"
printf 'plan' >"$build/bin/resources/demo/EMapImages/LocalDomain/site.jpg"
home="$build/run"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The value of key in section of an INI file of the folder.
value() {
  sed -n "/^\[$2\]/,/^\[/ s/^$3=//p" "$home/$1" | tr -d '\r' | head -n 1
}

bash "$source_dir/scripts/seed-run-home.sh" "$home" "$build" 27100 27099 27300
[ "$(value UserLogin.ini Login_Info Tavix_AutoShowAlarmInfoDlg)" = 1 ] || fail "the alarm pop-up is not switched on"
[ "$(value UserLogin.ini Login_Info Tavix_AutoLoginDevice)" = 1 ] || fail "automatic device login is not on"
# The program's shipped settings leave the pop-up off.
[ -z "$(sed -n 's/^Tavix_AutoShowAlarmInfoDlg=//p' "$source_dir/resources/Tavix_Config.ini")" ] ||
  fail "the shipped settings name the pop-up switch"
grep -q "\"$build/bin/resources/AlarmSound.wav\"" "$home/AlarmGlobal.xml" || fail "the alarm tone's path is not whole"
[ "$(sed -n 's/^Tavix_LanSearchIP=//p' "$home/Tavix_Config.ini")" = 127.0.0.1 ] || fail "the LAN search leaves loopback"
[ -f "$home/EMapImages/LocalDomain/site.jpg" ] || fail "the map pictures are not seeded"
[ "$(stat -c %a "$home")" = 700 ] || fail "the folder is open to others"
[ "$(stat -c %a "$home/UserLogin.ini")" = 600 ] || fail "UserLogin.ini is open to others"

# A folder seeded before keeps its operator's choice.
sed -i 's/^Tavix_AutoShowAlarmInfoDlg=1/Tavix_AutoShowAlarmInfoDlg=0/' "$home/UserLogin.ini"
bash "$source_dir/scripts/seed-run-home.sh" "$home" "$build" 27100 27099 27300
[ "$(value UserLogin.ini Login_Info Tavix_AutoShowAlarmInfoDlg)" = 0 ] || fail "a second seed overwrote UserLogin.ini"
echo "seed checked"
