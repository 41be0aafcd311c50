#pragma once
// Control ids of the skinned windows, as their dialogs, bars and panels address them.
// One namespace per window; the bitmap sets create their controls under these ids.
// The main window's menu commands, which the bars, panels and the device tree also send.
#include <cstdint>

namespace tavix {

// The main window's commands (CMainDlg::OnMenuCommand): its main and tray menus, the bars'
// and panels' menus and the device tree's items that run them.
enum MainCommand : uint32_t {
  kCmdPasswordModify = 6201,
  kCmdDeviceManage = 6203,
  kCmdHealthReport = 6204,
  kCmdNvdManage = 6205,
  kCmdNvdOperate = 6206,
  kCmdVornManage = 6207,
  kCmdDecCardConfig = 6208,
  kCmdAlarmLinkVideo = 6210,
  kCmdAlarmRecordPlanConfig = 6211,
  kCmdAlarmConfig = 6212,
  kCmdAlarmDefendEnable = 6213,
  kCmdMotionDetect = 6214,
  kCmdVideoLost = 6215,
  kCmdVideoCover = 6216,
  kCmdOuterAlarm = 6217,
  kCmdLinkageStrategy = 6218,
  kCmdRecordPlanConfig = 6220,
  kCmdStartRecordPlan = 6221,
  kCmdStopRecordPlan = 6222,
  kCmdDevRecord = 6223,
  kCmdLinkageRecord = 6224,
  kCmdLocalRecord = 6225,
  kCmdSchemeTaskConfig = 6227,
  kCmdSchemePause = 6228,
  kCmdEmapConfig = 6234,
  kCmdEmapView = 6235,
  kCmdColourDefault = 6237,
  kCmdCloseAlarmSound = 6238,
  kCmdOption = 6240,
  kCmdConfigAlarmConfig = 6241,
  kCmdConfigRecordPlan = 6242,
  kCmdConfigSchemeTask = 6243,
  kCmdConfigEmap = 6244,
  kCmdConfigDecCard = 6245,
  kCmdLogQuery = 6246,
  kCmdUserManage = 6247,
  kCmdConfigDeviceManage = 6248,
  kCmdConfigNvdManage = 6249,
  kCmdConfigVornManage = 6250,
  kCmdExtScreenManage = 6251,
  kCmdExportUserConfig = 6253,
  kCmdImportUserConfig = 6254,
  kCmdLogoff = 6255,
  kCmdExit = 6256,
  kCmdDeviceLogin = 6257,
};

}  // namespace tavix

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
// The 64-window button's menu: the item "n X n" of the larger grids.
inline constexpr int kSplitMenuBase = 1024;
inline constexpr uint32_t SplitMenuItem(int side) { return static_cast<uint32_t>(kSplitMenuBase + side * side); }
}  // namespace titlebar

namespace bottombar {
using namespace titlebar;
inline constexpr int kRecManage = 2481;
inline constexpr int kEMap = 2482;
inline constexpr int kSysConfig = 2483;
inline constexpr int kSchemeRun = 2484;
inline constexpr int kAlarmRec = 2485;
// The options menu.
inline constexpr uint32_t kPasswordModifyItem = 4005;
inline constexpr uint32_t kOptionItem = 4006;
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

namespace ptz {
inline constexpr int kDeploy = 2381;
inline constexpr int kAux = 2389;
inline constexpr int kFlip = 2390;
inline constexpr int kAutoPan = 2391;
inline constexpr int kAutoScan = 2392;
inline constexpr int kLight = 2394;
inline constexpr int kWiper = 2395;
inline constexpr int kPresetList = 2396;
inline constexpr int kGoPreset = 2397;
inline constexpr int kSetupPreset = 2398;
inline constexpr int kAutoTourList = 2399;
inline constexpr int kRunAutoTour = 2400;
inline constexpr int kSetupAutoTour = 2401;
inline constexpr int kPatternList = 2402;
inline constexpr int kRunPattern = 2403;
inline constexpr int kSetupPattern = 2404;
}  // namespace ptz

// ---- colour, audio, management and scheme panels ----

namespace colour {
inline constexpr int kClose = 2444;
inline constexpr int kBrightness = 2445;
inline constexpr int kContrast = 2446;
inline constexpr int kSaturation = 2447;
inline constexpr int kHue = 2448;
inline constexpr int kDefaultValue = 2449;
}  // namespace colour

namespace audio {
inline constexpr int kClose = 2450;
inline constexpr int kMic = 2451;
inline constexpr int kSound = 2452;
inline constexpr int kAudioOff = 2453;
}  // namespace audio

namespace managemenu {
inline constexpr int kMenu = 2431;
inline constexpr int kSchMge = 2432;
inline constexpr int kRecPlan = 2433;
inline constexpr int kAlarmConfig = 2434;
inline constexpr int kAlarmRecordPlanCfg = 2435;
inline constexpr int kEmap = 2436;
inline constexpr int kDecCardManage = 2437;
inline constexpr int kUserManage = 2438;
inline constexpr int kDevMge = 2439;
inline constexpr int kNvdManage = 2440;
inline constexpr int kVORNManage = 2441;
inline constexpr int kExtScreenConfig = 2442;
inline constexpr int kUserConfig = 2443;
}  // namespace managemenu

namespace scheme {
inline constexpr int kDeploy = 2457;
inline constexpr int kSchMge = 2458;
inline constexpr int kSchRun = 2459;
inline constexpr int kRecSchRun = 2460;
inline constexpr int kRecSchStop = 2461;
}  // namespace scheme

// ---- secondary dialogs ----

// Title-bar dialogs: the close button and, where the dialog has one, its size switch or
// minimise button.
namespace devhealth {
inline constexpr int kClose = 2364;
inline constexpr int kSizeSwitch = 2365;
}  // namespace devhealth
namespace logquery {
inline constexpr int kClose = 2339;
inline constexpr int kSizeSwitch = 2340;
}  // namespace logquery
namespace alarmpopup {
inline constexpr int kClose = 3131;
inline constexpr int kSizeSwitch = 3132;
}  // namespace alarmpopup
namespace alarmlinkvideo {
inline constexpr int kClose = 2367;
inline constexpr int kSizeSwitch = 2368;
}  // namespace alarmlinkvideo
namespace alarmplan {
inline constexpr int kClose = 2338;
}  // namespace alarmplan
namespace devmanage {
inline constexpr int kClose = 2362;
}  // namespace devmanage
namespace deccardmanage {
inline constexpr int kClose = 2356;
inline constexpr int kMinimize = 2357;
}  // namespace deccardmanage
namespace taskedit {
inline constexpr int kClose = 2360;
inline constexpr int kMinimize = 2361;
}  // namespace taskedit
namespace schememanage {
inline constexpr int kClose = 2333;
inline constexpr int kSizeSwitch = 2334;
}  // namespace schememanage
namespace projectedit {
inline constexpr int kClose = 2358;
inline constexpr int kMinimize = 2359;
}  // namespace projectedit
namespace recordplan {
inline constexpr int kClose = 2328;
inline constexpr int kSizeSwitch = 2329;
}  // namespace recordplan
namespace upgrade {
inline constexpr int kClose = 2354;
}  // namespace upgrade
namespace usermanage {
inline constexpr int kClose = 2347;
}  // namespace usermanage
namespace vornmanage {
inline constexpr int kClose = 2379;
}  // namespace vornmanage
namespace nvdtour {
inline constexpr int kClose = 2375;
inline constexpr int kMinimize = 2376;
}  // namespace nvdtour
namespace nvdoperate {
inline constexpr int kClose = 2373;
}  // namespace nvdoperate
namespace nvdmanage {
inline constexpr int kClose = 2369;
}  // namespace nvdmanage
namespace alarmconfig {
inline constexpr int kClose = 2336;
}  // namespace alarmconfig
namespace devconfig {
inline constexpr int kClose = 2331;
}  // namespace devconfig
namespace emapvideo {
inline constexpr int kClose = 2339;
inline constexpr int kSizeSwitch = 2340;
}  // namespace emapvideo
namespace emapmanage {
inline constexpr int kClose = 2344;
inline constexpr int kSizeSwitch = 2345;
}  // namespace emapmanage
namespace emap {
inline constexpr int kClose = 2341;
inline constexpr int kSizeSwitch = 2342;
}  // namespace emap
namespace systemconfig {
inline constexpr int kClose = 2326;
}  // namespace systemconfig

// Dialogs with buttons and input boxes of their own.
namespace exitsoft {
inline constexpr int kOk = 2306;
inline constexpr int kCancel = 2307;
inline constexpr int kUserName = 2308;
inline constexpr int kPassword = 2309;
}  // namespace exitsoft
namespace unlock {
inline constexpr int kOk = 2311;
inline constexpr int kCancel = 2312;
inline constexpr int kUserName = 2313;
inline constexpr int kPassword = 2314;
}  // namespace unlock
namespace unlockchild {
inline constexpr int kUnlock = 2311;
}  // namespace unlockchild
namespace pswmodify {
inline constexpr int kOk = 2316;
inline constexpr int kCancel = 2317;
inline constexpr int kOldPassword = 2318;
inline constexpr int kNewPassword = 2319;
inline constexpr int kConfirm = 2320;
}  // namespace pswmodify
namespace alarmout {
inline constexpr int kClose = 2454;
inline constexpr int kOutputsOn = 2455;   // AlarmOutCtlOpen
inline constexpr int kOutputsOff = 2456;  // AlarmOutCtlClose
}  // namespace alarmout

}  // namespace tavix::ids
