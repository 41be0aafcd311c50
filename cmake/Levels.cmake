# The level table of the source folders, shared by the build and the include check.
# Levels (lower may be used by higher; the number after the level is the
# highest level a folder may include or link):
#   0 platform, platform/com, sdk/*   1 ui/base, ui/skin   2 config
#   3 net, libs/*, core/<feature>     4 core               5 ui/kit, sdk/vistagrid, sdk/chronosel
#   6 ui                              7 View/*, controls/* 8 app
#   tools/* (build-time generators) may use levels 0 and 1 only
# Numbers are tenfold so that folders of one level can still be ordered
# (sdk/devproto below the other SDK stand-ins, net below its users, core/schedules below
# core/alarms, whose alarm plan rules use the schedule records, the configuration controls'
# shared widgets controls/configkit below the controls, the decode board layer
# libs/qbx below libs/cardlink, both below the decode-card manager in core/decoders); the level is the
# number divided by ten. A sub-folder is a lower-level part of its parent: its level is
# never above its parent's (checked by LevelCheck.cmake). The first matching row wins.
# A file may name another table with -DTAVIX_LEVELS_FILE=<file> (the check's own test).
#
# Closed headers: "<header>|<regex>" lets only files whose path matches the regex include
# the header (besides its own folder). The client core's whole class is for the composition
# root, the adapters and the main dialog; windows take the views in core/I*.h.
if(DEFINED TAVIX_LEVELS_FILE)
  include(${TAVIX_LEVELS_FILE})
  set(TAVIX_LEVEL_TABLE ${TAVIX_LEVELS_OVERRIDE})
  set(TAVIX_CLOSED_HEADERS ${TAVIX_CLOSED_OVERRIDE})
else()
set(TAVIX_CLOSED_HEADERS
  "core/CClientCore.h|^app/(CTavixProjectApp|ProgramPanels|AutoRunCore|CClientCoreShell|CMainDlg[A-Za-z]*|MainDlg[A-Za-z]*)\\.(h|cpp)$"
)
set(TAVIX_LEVEL_TABLE
  "^platform/com$|5|4"
  "^platform$|0|-1"
  "^sdk/devproto$|3|2"
  "^sdk/(vistagrid|chronosel)$|50|19"
  "^sdk/plugins$|36|35"
  "^sdk/[^/]+$|5|4"
  "^ui/base$|10|9"
  "^ui/skin$|15|14"
  "^ui/kit$|50|19"
  "^tools/[^/]+$|16|15"
  "^ui$|60|59"
  "^config$|20|19"
  "^net$|30|29"
  "^libs/qbx$|33|32"
  "^libs/wallclient$|33|32"
  "^libs/cardlink$|34|33"
  "^libs/[^/]+/net$|34|33"
  "^libs/enrollee$|36|35"
  "^libs/[^/]+$|35|34"
  "^core/schedules$|34|33"
  "^core/(alarms|decoders|liveview|records)$|35|34"
  "^core$|40|39"
  "^View/[^/]+$|70|69"
  "^controls/emap$|37|36"
  "^controls/[^/]+/model$|38|37"
  "^controls/atlaseditor/dialogs$|68|67"
  "^controls/configkit$|69|60"
  "^controls/[^/]+$|70|69"
  "^app$|80|79"
  "^sim/devsim$|90|9"
  "^sim/wallsim$|90|30"
)
endif()

# tavix_folder_level(<folder> <out level> <out max>): level of a source folder, or -2 when unknown.
function(tavix_folder_level folder out_level out_max)
  set(lvl -2)
  set(mx -2)
  foreach(entry IN LISTS TAVIX_LEVEL_TABLE)
    string(REGEX MATCH "^(.*)\\|(-?[0-9]+)\\|(-?[0-9]+)$" unused "${entry}")
    set(rx "${CMAKE_MATCH_1}")
    set(l "${CMAKE_MATCH_2}")
    set(m "${CMAKE_MATCH_3}")
    if(folder MATCHES "${rx}")
      set(lvl ${l})
      set(mx ${m})
      break()
    endif()
  endforeach()
  set(${out_level} ${lvl} PARENT_SCOPE)
  set(${out_max} ${mx} PARENT_SCOPE)
endfunction()

