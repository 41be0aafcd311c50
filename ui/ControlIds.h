#pragma once
// Control ids of the skinned windows, as their dialogs, bars and panels address them.
// One namespace per window; the bitmap sets create their controls under these ids.

namespace tavix::ids {

// A control without an id of its own (titles, labels).
inline constexpr int kNoId = 0xFFFF;

// ---- record, playback and login dialogs ----

namespace login {
inline constexpr int kOk = 2301;
inline constexpr int kCancel = 2302;
inline constexpr int kUserName = 2303;
inline constexpr int kPassword = 2304;
inline constexpr int kSavePassword = 2305;
}  // namespace login

namespace recordmanage {
inline constexpr int kClose = 2351;
inline constexpr int kSizeSwitch = 2352;
}  // namespace recordmanage

// Playback of a record file.
namespace playcontrol {
inline constexpr int kPause = 2486;
inline constexpr int kStart = 2487;
inline constexpr int kStop = 2488;
inline constexpr int kFast = 2489;
inline constexpr int kSlow = 2490;
inline constexpr int kOpenFile = 2493;
inline constexpr int kPlayList = 2494;
inline constexpr int kPosition = 2495;
}  // namespace playcontrol

// Playback by time.
namespace playbytime {
inline constexpr int kPause = 2496;
inline constexpr int kStart = 2497;
inline constexpr int kStop = 2498;
inline constexpr int kFast = 2499;
inline constexpr int kSlow = 2500;
}  // namespace playbytime

// ---- main window and its bars ----

// The buttons of the top and bottom bars; a bar carries each under the same id.
namespace titlebar {
inline constexpr int kClose = 2321;
inline constexpr int kSizeSwitch = 2322;
inline constexpr int kMinimize = 2323;
inline constexpr int kMenu = 2324;
inline constexpr int kLock = 2325;
inline constexpr int kViewQuality = 2462;
inline constexpr int kRealSmooth = 2463;
inline constexpr int k1Win = 2464;
inline constexpr int k4Win = 2465;
inline constexpr int k6Win = 2466;
inline constexpr int k7Win = 2467;
inline constexpr int k8Win = 2468;
inline constexpr int k9Win = 2469;
inline constexpr int k16Win = 2470;
inline constexpr int k13Win = 2471;
inline constexpr int k20Win = 2472;
inline constexpr int k25Win = 2473;
inline constexpr int k36Win = 2474;
inline constexpr int k49Win = 2475;
inline constexpr int k64Win = 2476;
inline constexpr int kFullScreen = 2477;
inline constexpr int kAbout = 2478;
}  // namespace titlebar

namespace bottombar {
using namespace titlebar;
inline constexpr int kRecManage = 2481;
inline constexpr int kEMap = 2482;
inline constexpr int kSysConfig = 2483;
inline constexpr int kSchemeRun = 2484;
inline constexpr int kAlarmRec = 2485;
}  // namespace bottombar

// ---- device panels ----

namespace device {
inline constexpr int kDeploy = 2417;
}  // namespace device

namespace deviceinfo {
inline constexpr int kIdeErr = 3001;
inline constexpr int kIdePoor = 3002;
inline constexpr int kEncodeErr = 3003;
// First id of each row of sixteen state indicators; indicator i has first + i.
inline constexpr int kStateRow1 = 3011;
inline constexpr int kStateRow2 = 3051;
inline constexpr int kStateRow3 = 3091;
}  // namespace deviceinfo

// ---- PTZ panel ----

// ---- colour, audio, management and scheme panels ----

// ---- secondary dialogs ----

}  // namespace tavix::ids
