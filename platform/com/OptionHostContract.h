#pragma once
// The device configuration host control's contract with its hosts. Header only.
namespace tavix::optionhost {

inline constexpr const char* kClassId = "{58A60D5B-23AE-4161-B25C-7054DA44FE5C}";
inline constexpr const char* kProgId = "OPTIONHOST.OptionhostCtrl.1";

enum Dispatch : int {
  kShowCfgUI = 4,
  kSetLoginHandleIni = 8,
};

}  // namespace tavix::optionhost
