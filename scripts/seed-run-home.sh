#!/usr/bin/env bash
# Seeds make run's program folder: seed-run-home.sh RUN_HOME BUILD_DIR PORT SEARCH_PORT WALL_PORT
# (BUILD_DIR absolute: the build whose bin/ holds the demonstration pictures and the alarm
# tone; PORT the demonstration set's first device port). What a folder already holds is
# never overwritten, except the LAN search target in Tavix_Config.ini, which always points
# at devsim's responder on loopback. Called by scripts/run.sh.
set -euo pipefail

cd "$(dirname "$0")/.."
if [ "$#" -ne 5 ]; then
  echo "usage: $0 RUN_HOME BUILD_DIR PORT SEARCH_PORT WALL_PORT" >&2
  exit 2
fi
RUN_HOME=$1
BUILD_DIR=$2
PORT=$3
SEARCH_PORT=$4
WALL_PORT=$5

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
  cp -r "$BUILD_DIR/bin/resources/demo/EMapImages/." "$RUN_HOME/EMapImages/"
  chmod -R go-rwx "$RUN_HOME/EMapImages"
fi
if [ ! -e "$RUN_HOME/UserLogin.ini" ]; then
  # The super user's own settings: restore the last monitor state, log the devices in at
  # start, log them in again after a lost connection, and open the alarm pop-up when an
  # alarm comes in (the program's own default leaves it to the "Alarms" button).
  printf '[Login_Info]\nSaveLastMonitorState=1\nTavix_AutoLoginDevice=1\nAutoReLogin=1\nTavix_AutoInitVDC=1\nTavix_AutoShowAlarmInfoDlg=1\n' \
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
  sed "s|@ALARM_SOUND@|$BUILD_DIR/bin/resources/AlarmSound.wav|" resources/demo/AlarmGlobal.xml >"$RUN_HOME/AlarmGlobal.xml"
  chmod 600 "$RUN_HOME/AlarmGlobal.xml"
fi
