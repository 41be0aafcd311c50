#pragma once
// Section "SpecialSetting" of the main settings file: device-type lists that switch
// features off, refused device versions, PTZ number ranges, the maker variant and the
// switch for live video of network video recorders.
#include <string>
#include <vector>

namespace tavix {

struct SpecialSettings {
  std::vector<std::string> CfgOCXSpecialDevType;
  std::vector<std::string> CfgOCXSpecialOCXVersion;
  std::vector<std::string> DonotUseCfgOCXDevType;
  std::vector<std::string> DonotTalkDevType;
  std::vector<std::string> DonotAlarmCfgDevType;
  std::vector<std::string> DonotRealMonitorDevType;
  int ManufactureType = 0;
  int PresetMinValue = 1;
  int PresetMaxValue = 128;
  int AutoTourMinValue = 1;
  int AutoTourMaxValue = 8;
  int PatternMinValue = 1;
  int PatternMaxValue = 5;
  int EnableNVROpenReal = 0;
  std::vector<std::string> NotSupportedDevVerList;

  // 1 when the device type equals (exactly, case-sensitive) an entry of the list, else 0.
  static int IsInList(const std::vector<std::string>& list, const std::string& text);
  int IsDonotRealMonitorDevType(const std::string& devType) const { return IsInList(DonotRealMonitorDevType, devType); }
  int IsDonotUseCfgOCXDevType(const std::string& devType) const { return IsInList(DonotUseCfgOCXDevType, devType); }
  int IsDonotTalkDevType(const std::string& devType) const { return IsInList(DonotTalkDevType, devType); }
  int IsDonotAlarmCfgDevType(const std::string& devType) const { return IsInList(DonotAlarmCfgDevType, devType); }
  // 1 when the version text contains one of the refused versions anywhere.
  int IsNotSupportedDevVersion(const std::string& version) const;
};

}  // namespace tavix
