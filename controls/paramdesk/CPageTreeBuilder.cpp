/*
 * Builds the configuration tree from switches and device records. Build reads these first and only
 * then clears the sink and adds the groups in order, with progress steps between them. Each node
 * goes through AddNode, which translates the label and asks the checks; its 0 for a refused group
 * makes Build skip the children. CloseGroup then removes a group that ended up with no children.
 */
#include "controls/paramdesk/CPageTreeBuilder.h"

#include <cstring>

namespace tavix::paramdesk {

namespace {

// A word that would run past the end reads as 0, the same as no bits set.
int32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  int32_t value = 0;
  if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

}  // namespace

int CPageTreeBuilder::AddNode(int parent, const std::string& label, int type, int image, int selectedImage) {
  if (parent < 0) return 0;
  const std::string shown = translate_ ? translate_(label) : label;
  int checked = type;
  // Two labels, raw or already translated, are checked under another type: "EXTEND_CFG_Talk
  // Encode" must pass as type 11, the ENCODE page, though its node keeps the type passed in.
  auto named = [&](const char* key) { return label == key || (translate_ && label == translate_(key)); };
  if (named("EXTEND_CFG_IP Filter")) checked = kNetworkType;
  if (named("EXTEND_CFG_Talk Encode")) checked = 11;
  if (!checks_.Passes(checked)) return 0;
  return sink_.Add(parent, shown, type, image, selectedImage);
}

bool CPageTreeBuilder::CloseGroup(int group) {
  if (group <= 0) return false;
  if (sink_.ChildCount(group) > 0) {
    sink_.Expand(group);
    return true;
  }
  sink_.Remove(group);
  return false;
}

bool CPageTreeBuilder::Build(const ForeignPages& foreign) {
  const bool alarmZero = checks_.SwitchDefaultOff("FUNC_Alarm_Zero");
  std::vector<uint8_t> ability(kAbilityRecordBytes, 0);
  const bool oldMatrix = checks_.SwitchDefaultOn("FUNC_Show_Old_Matrix");
  bool oldMatrixRead = false;
  if (oldMatrix) {
    std::vector<uint8_t> matrix(kOldMatrixRecordBytes, 0);
    oldMatrixRead = source_.GetPageParam(kPageOldMatrix, -1, matrix.data(), kOldMatrixRecordBytes);
  }
  const bool vehicle = checks_.SwitchDefaultOff("FUNC_Show_Vehicle");
  const bool hideOldLog = checks_.SwitchDefaultOff("FUNC_Hide_Old_LogPage");
  const bool upnp = checks_.SwitchDefaultOff("FUNC_Show_Upnp");
  const bool mergedComm = checks_.SwitchDefaultOff("FUNC_Use_New_Merge_Comm");
  const bool userState = checks_.SwitchDefaultOff("Func_Show_User_State_Manage");

  if (!source_.GetPageParam(kPageDeviceAbility, -1, ability.data(), kAbilityRecordBytes)) {
    std::fill(ability.begin(), ability.end(), 0);
  }
  std::vector<uint8_t> version(kVersionRecordBytes, 0);
  const bool versionRead = source_.GetPageParam(kPageVersion, -1, version.data(), kVersionRecordBytes);
  // Zeros mean no serial ports, so no RS232 page, and device type 0, which selects the ordinary
  // alarm pages.
  if (!versionRead) std::fill(version.begin(), version.end(), 0);
  const int serialPorts = version[kVersionSerialPorts];
  const int deviceType = version[kVersionDeviceType];
  // These devices get page types 40, 41 and 42, each with its own row in CPageFactory; others get
  // 24, 25 and 32, which share one page.
  const bool bigDevice = deviceType == 28 || deviceType == 31;

  std::vector<uint8_t> functions(kFunctionListBytes, 0);
  bool ptzElsewhere = false;
  bool matrixSpot = false;
  // If this read fails both flags stay false, so it neither holds back PAN/TILT/ZOOM nor adds
  // MATRIX SPOT.
  if (source_.GetPageParam(kPageFunctionList, -1, functions.data(), kFunctionListBytes)) {
    ptzElsewhere = (WordAt(functions, 31 * 4) & 1) != 0;
    matrixSpot = (WordAt(functions, 11 * 4) & 2) != 0;
  }

  sink_.Clear();
  networkNode_ = 0;
  root_ = AddNode(0, "r_CtrPanel", kRootType, 2, 2);
  // The sink is already cleared here, so a refused root leaves an empty tree.
  if (root_ == 0) return false;

  // With an alarm-in byte of 4 and an alarm-out byte of 0 the alarm pages need FUNC_Alarm_Zero;
  // without a version record they are left out either way.
  const bool alarms = versionRead && (alarmZero || (version[kVersionAlarmIn] != 0 && version[kVersionAlarmOut] != 0));

  const int sysinfo = AddNode(root_, "r_Sysinfo", 2, 3, 3);
  if (sysinfo) {
    AddNode(sysinfo, "VERSION", 3, 3, 3);
    AddNode(sysinfo, "HDD INFO", 5, 3, 3);
    AddNode(sysinfo, "LOG", hideOldLog ? 7 : 6, 3, 3);
    CloseGroup(sysinfo);
  }
  sink_.Progress(75);

  const int config = AddNode(root_, "r_Config", 9, 4, 4);
  if (config) {
    AddNode(config, "GENERAL", 10, 0, 1);
    if (deviceType != 31) AddNode(config, "ENCODE", 11, 0, 1);
    AddNode(config, "SCHEDULE", 12, 0, 1);
    // Comm Setting replaces both RS232 and PAN/TILT/ZOOM, so each of those also tests mergedComm.
    if (mergedComm) AddNode(config, "Comm Setting", 14, 0, 1);
    if (!mergedComm && serialPorts > 0) AddNode(config, "RS232", 13, 0, 1);
    sink_.Progress(80);
    const int network = AddNode(config, "NETWORK", kNetworkType, 0, 1);
    if (network) {
      AddNode(network, "Advance", 16, 0, 1);
      AddNode(network, "EMAIL", 19, 0, 1);
      AddNode(network, "MUL-DDNS", 17, 0, 1);
      AddNode(network, "NAS", 18, 0, 1);
      AddNode(network, "NTP", 20, 0, 1);
      AddNode(network, "ALARM CENTER", 21, 0, 1);
      if (upnp) AddNode(network, "UPNP", 22, 0, 1);
      AddNode(network, "SYSLOG", 23, 0, 1);
      // Stays 0 when the group was refused or removed as empty, so it does not name a node that is
      // gone.
      if (CloseGroup(network)) networkNode_ = network;
    }
    sink_.Progress(85);
    if (alarms) AddNode(config, "ALARM.", bigDevice ? 40 : 24, 0, 1);
    AddNode(config, "DETECT", bigDevice ? 41 : 25, 0, 1);
    if (!mergedComm && !ptzElsewhere) AddNode(config, "PAN/TILT/ZOOM", 26, 0, 1);
    AddNode(config, "DEFAULT/BACKUP", 27, 0, 1);
    CloseGroup(config);
  } else {
    // Keeps the progress steps 75, 80, 85, 95, 100 the same when the group is refused.
    sink_.Progress(80);
    sink_.Progress(85);
  }
  sink_.Progress(95);

  const int advanced = AddNode(root_, "ADVANCED.", 30, 5, 5);
  if (advanced) {
    AddNode(advanced, "HDD MANAGEMENT", 31, 0, 1);
    AddNode(advanced, "ABNORMITY", bigDevice ? 42 : 32, 0, 1);
    if (alarms) AddNode(advanced, "r_Alarm", 33, 0, 1);
    AddNode(advanced, "r_record", 34, 0, 1);
    AddNode(advanced, "ACCOUNT.", 36, 0, 1);
    if (userState) AddNode(advanced, "UserCtrl", 37, 0, 1);
    if ((WordAt(ability, kAbilitySnapWord) & 0x10) != 0) AddNode(advanced, "SNAP.", 35, 0, 1);
    AddNode(advanced, "AUTO MAINTAIN", 39, 0, 1);
    if (oldMatrix && oldMatrixRead) AddNode(advanced, "MATRIX CONFIG", 28, 0, 1);
    if (matrixSpot) AddNode(advanced, "MATRIX SPOT", 29, 0, 1);
    if (vehicle) AddNode(advanced, "VEHICLE CONFIG", 43, 0, 1);
    if (bigDevice) AddNode(advanced, "REMOTE DEVICE", 44, 0, 1);
    CloseGroup(advanced);
  }
  sink_.Progress(100);

  if (foreign.slot0Alive) {
    const int extend = AddNode(root_, "EXTEND FUNCTION", kExtendType, 0, 1);
    if (extend) {
      for (size_t i = 0; i < foreign.names.size(); ++i) {
        // The position in names becomes the type, so names must be in slot order: i = 2 gives
        // kFirstForeignType + 2. A refused name leaves a gap and does not shift the later ones.
        AddNode(extend, foreign.names[i], kFirstForeignType + static_cast<int>(i), 0, 1);
      }
      CloseGroup(extend);
    }
  }
  sink_.Expand(root_);
  return true;
}

}  // namespace tavix::paramdesk
