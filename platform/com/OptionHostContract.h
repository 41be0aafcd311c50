#pragma once
// The device configuration host control's contract with its hosts. Header only.
namespace tavix::optionhost {

inline constexpr const char* kClassId = "{58A60D5B-23AE-4161-B25C-7054DA44FE5C}";
inline constexpr const char* kProgId = "OPTIONHOST.OptionhostCtrl.1";

enum Dispatch : int {
  kSetParamNeed = 1,          // long ip, short port, text user, text password, text language file
  kLoginDevice = 2,           // long mode, long, long -> long
  kLogoutDevice = 3,          // long
  kShowCfgUI = 4,             // BOOL show, long mode -> long (0)
  kCleanupSDK = 5,            // -> long (0)
  kInitSDK = 6,               // long, long -> long (0 ready, -1 failed)
  kSetLoginHandle = 7,        // long login, text user, text language file -> BOOL
  kSetLoginHandleIni = 8,     // long login, text user, text language file, text parameters -> BOOL
  kSetParamNeedIni = 9,       // long ip, short port, text user, text password, text language file, text parameters
  kSetFileNeed = 10,          // text language file, text device rule file
  kSetLoginHandleIniNew = 11, // long login, text user, text parameters -> BOOL
  kLoginDeviceEx = 12,        // text ip, long port, text user, text password, long mode, text parameters -> long
  kLoginDeviceExByDDNS = 13,  // text ddns ip, long ddns port, text name, long port, text user, text password,
                              // long mode, text parameters -> long
  kSetNetworkParam = 14,      // long type, long
  kAboutBox = -552,
};

enum Event : int {
  kPreviewVideo = 1,  // long window handle, long device info, short channel, BOOL start
  // A page's save cut the host's link to the device: long kind (1 the address changed, 2 a
  // new login is needed, 3 the PPPoE link stopped), text the new address (or empty).
  kHostNotice = 2,
};

}  // namespace tavix::optionhost
