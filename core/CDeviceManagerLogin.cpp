// Device login and logout: directly, through a DDNS server or through the local device
// proxy; the record is filled step by step from what the device reports and stored after
// every step. No lock is held across an SDK call.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "config/SpecialSettings.h"
#include "core/CDeviceManager.h"
#include "core/NetSdkOps.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

namespace {

// Configuration blocks of the login road: number, size and wait.
constexpr int32_t kBlockRecordState = 3, kRecordStateSize = 256, kRecordStateWait = 1000;
// 3076 bytes hold a 4-byte disk count and 256 entries of 12 bytes: 4 + 256 * 12 = 3076.
constexpr int32_t kBlockDisks = 4, kBlockDisksAlternate = 10, kDisksSize = 3076, kDisksWait = 1000;
constexpr int32_t kBlockLevel = 8, kLevelSize = 4, kLevelWait = 1000;
constexpr int32_t kBlockTalk = 9, kTalkSize = 4932, kTalkWait = 3000;
// kVersionText is the byte offset of the version text in the block, which leaves 1004 - 88 = 916
// bytes for it.
constexpr int32_t kBlockVersion = 15, kVersionSize = 1004, kVersionWait = 5000, kVersionText = 88;
constexpr int32_t kBlockStreamCaps = 17, kStreamCapsSize = 280, kStreamCapsWait = 3000, kStreamCapsWord = 12;
constexpr int32_t kStateMultiPlay = 0x101, kStateSize = 12, kStateWait = 1000;
constexpr int32_t kNamesSize = 8192, kNamesWait = 1000;
constexpr int32_t kNotificationLevel = 5;

// Copies the bytes instead of casting the pointer, because a byte buffer need not be aligned for
// an int32_t.
int32_t Word(const uint8_t* bytes) {
  int32_t v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

// A code without a case of its own becomes "DVR", so an unknown device still gets a usable type;
// code 15 is one of these.
std::string TypeText(int code) {
  switch (code) {
    case 3: case 21: case 22: case 23: case 24: case 26: return "NVS";
    case 19: return "IPSD";
    case 20: return "IPC";
    case 29: return "SVR";
    case 30: return "SVR_BS";
    case 31: return "NVR";
    default: return "DVR";
  }
}

// Numbered("Channel", 3, true) gives "Channel 3", and with spaced false "Channel3".
std::string Numbered(const std::string& text, int number, bool spaced) {
  return text + (spaced ? " " : "") + std::to_string(number);
}

// Appends the line of a device that reported no channels to "channelerror.txt" in the
// program folder.
void NoteChannelError(int id, int channelCount) {
  const std::string path = platform::ProgramFolder() + "channelerror.txt";
  std::ofstream out(path, std::ios::app | std::ios::binary);
  out << id << "  channelerror:  " << channelCount << "\n";
  if (!out) TAVIX_LOG_WARN("device login: cannot append to " + path);
}

}  // namespace

// Null selects the real SDK again, so sdk_ is not left null here. Only the pointer is kept: the
// caller's table has to outlive its use.
void CDeviceManager::SetNetSdkApi(const NetSdkApi* api) { sdk_ = api != nullptr ? api : &RealNetSdkApi(); }

void CDeviceManager::SetHostProbe(IHostProbe* probe) { hostProbe_ = probe != nullptr ? probe : &SystemHostProbe(); }

// Zero or a negative value brings back 3000 ms. A login copies the value once at its start, so a
// change reaches only logins begun later.
void CDeviceManager::SetSdkWaitTime(int ms) {
  CScopedLock lock(tableLock_);
  sdkWaitMs_ = ms > 0 ? ms : 3000;
}

void CDeviceManager::SetRefusedVersions(std::vector<std::string> versions) {
  CScopedLock lock(tableLock_);
  refusedVersions_ = std::move(versions);
}

int CDeviceManager::LoginDevice(int id) { return Login(id, false); }

// Beyond what LoginDevice does, this way sets typeFlag15, notes a device without channels, posts
// the login message to the main window and reads the recording states at the end.
int CDeviceManager::AutoLoginDevice(int id) { return Login(id, true); }

// Replaces the caller's copy with the current record, so changes not yet stored are lost. False
// means the device has left the table or was logged out meanwhile, and the login must stop using
// its handle.
bool CDeviceManager::Reread(int id, DeviceInfo& device) {
  return QueryDevice(id, device) == 0 && device.loggedIn == 1;
}

// Returns 0 only when the version text was read and is on the refused list. A failed read, a block
// of another length or an empty text counts as supported, so such a device is not turned away.
int CDeviceManager::IsVersionSupported(int loginHandle) {
  const NetSdkOps sdk(sdk_);
  std::vector<uint8_t> block(kVersionSize);
  uint32_t length = 0;
  if (sdk.GetDevConfig(loginHandle, kBlockVersion, block.data(), kVersionSize, &length, kVersionWait) != 1 ||
      length != static_cast<uint32_t>(kVersionSize) || block[kVersionText] == 0) {
    return 1;
  }
  const char* text = reinterpret_cast<const char*>(&block[kVersionText]);
  SpecialSettings settings;
  {
    CScopedLock lock(tableLock_);
    settings.NotSupportedDevVerList = refusedVersions_;
  }
  // The length is bounded by the rest of the block, because a text that fills it has no
  // terminating zero.
  return settings.IsNotSupportedDevVersion(std::string(text, strnlen(text, kVersionSize - kVersionText))) ? 0 : 1;
}

// Returns 0 when logged in, also if the device already was. -1 means no such device, a refused
// login or version, or a failed write-back; -2 means no address was found. -3 to -8 tell at which
// later step the record was gone or logged out. Blocks that cannot be read do not fail the login.
int CDeviceManager::Login(int id, bool automatic) {
  const NetSdkOps sdk(sdk_);
  DeviceInfo d;
  if (QueryDevice(id, d) != 0) return -1;
  if (d.loggedIn == 1) return 0;
  int waitMs;
  int manufactureType;
  {
    CScopedLock lock(tableLock_);
    waitMs = sdkWaitMs_;
    manufactureType = manufactureType_;
  }
  // Keeps failedLogins_ in step with the latest outcome: a failure adds the id, and a login whose
  // record was stored takes it out.
  const auto noteFailure = [&](bool failed) {
    CScopedLock lock(tableLock_);
    if (failed) {
      failedLogins_.insert(id);
    } else {
      failedLogins_.erase(id);
    }
  };
  // The code goes into the table before GetLoginErrorText is called, since that call gets only the
  // id and not the local record. The caller's result is passed through, so each failure can end in
  // a single return.
  const auto storeFailure = [&](int code, int result) {
    d.lastError = code;
    SetDevice(id, d);
    noteFailure(true);
    const std::string text = GetLoginErrorText(id);
    const std::string title = GetText(d.title);
    TAVIX_LOG_WARN("device login: " + (title.empty() ? "" : title + " ") + "(" + std::to_string(id) + ", " +
                   GetText(d.ip) + ":" + std::to_string(d.port) + ") failed: " +
                   (text.empty() ? "error " + std::to_string(code) : text));
    return result;
  };

  // DDNS: the server's reachable address, then the device's address from it.
  if (d.useDdns == 1) {
    // An unresolved server name returns without touching the record or the failed set; a resolved
    // name with no reachable address is stored as a failure.
    const ReachableAddress server = FindReachableAddress(*hostProbe_, GetText(d.ddnsIp), d.ddnsPort, waitMs);
    if (!server.resolved) return -2;
    if (server.address.empty()) return storeFailure(0, -2);
    char address[1024] = {};
    const std::string name = GetText(d.ddnsDevName);
    if (sdk.QueryDdnsAddress(server.address.c_str(), d.ddnsPort, name.c_str(), static_cast<int32_t>(name.size()),
                             address) == 0) {
      return storeFailure(16, -2);
    }
    // The address found replaces the one in the record and is kept by the next write-back. The
    // length is bounded in case the answer fills all 1024 bytes.
    SetText(d.ip, std::string_view(address, strnlen(address, sizeof address)));
  }

  // The user name sent: maker variant 1 shifts its bytes by 3.
  char user[9] = {};
  // At most 8 bytes are taken, so the ninth stays zero and ends the string.
  std::memcpy(user, d.user, 8);
  if (manufactureType == 1) {
    if (strnlen(d.user, sizeof d.user) < 8) {
      for (int i = 0; i < 8; ++i) user[i] = static_cast<char>(d.user[i] + 3);
    } else {
      user[0] = static_cast<char>(d.user[0] + 3);
    }
  }
  const std::string password = GetText(d.password);

  NetSdkDeviceInfo info;
  std::memset(&info, 0, sizeof info);
  int32_t error = 0;
  int32_t handle = 0;
  // Login type 2 goes to the proxy on this machine, at the device's port and with type 0, even if
  // DDNS is on. An address from the DDNS server is used as it came; any other address is probed
  // first, and a failed probe ends the login before the SDK is called.
  if (d.loginType == 2) {
    handle = sdk.LoginEx("127.0.0.1", d.port, user, password.c_str(), 0, &info, &error);
  } else if (d.useDdns == 1) {
    handle = sdk.LoginEx(d.ip, d.port, user, password.c_str(), d.loginType, &info, &error);
  } else {
    const ReachableAddress device = FindReachableAddress(*hostProbe_, GetText(d.ip), d.port, waitMs);
    if (device.address.empty()) return storeFailure(9, -2);
    handle = sdk.LoginEx(device.address.c_str(), d.port, user, password.c_str(), d.loginType, &info, &error);
  }
  if (handle < 1) return storeFailure(error, -1);

  const auto bytes = reinterpret_cast<const uint8_t*>(&info);
  const int typeCode = bytes[51];
  SetText(d.type, TypeText(typeCode));
  if (automatic && typeCode == 15) d.typeFlag15 = 1;
  d.loginTime = platform::WallTime();
  d.loggedIn = 1;
  d.loginHandle = handle;
  // The counts are unsigned bytes, up to 255, and are capped to the sizes of the record's arrays
  // because the loops below and later code index by them.
  d.channelCount = std::min<int>(bytes[52], kMaxDeviceChannels);
  d.alarmInCount = std::min<int>(bytes[48], kMaxAlarmInputs);
  d.alarmOutCount = std::min<int>(bytes[49], kMaxAlarmOutputs);
  if (automatic && d.channelCount == 0) NoteChannelError(id, d.channelCount);

  for (int i = 0; i < d.channelCount; ++i) {
    // Keys are built anew from id, kind and index at every login, while a name already in the
    // record stays. Only an empty one gets a default such as "Channel1".
    d.channels[i].key = MakeChannelKey(id, kChannelVideo, i);
    if (d.channels[i].name[0] == '\0') SetText(d.channels[i].name, Numbered(Tr("Channel"), i + 1, false));
  }
  for (int i = 0; i < d.alarmInCount; ++i) {
    d.alarmIns[i].key = MakeChannelKey(id, kChannelAlarmIn, i);
    if (d.alarmIns[i].name[0] == '\0') SetText(d.alarmIns[i].name, Numbered(Tr("AlarmChannel"), i + 1, false));
  }
  for (int i = 0; i < d.alarmOutCount; ++i) {
    d.alarmOuts[i].key = MakeChannelKey(id, kChannelAlarmOut, i);
    d.alarmOuts[i].state = 0;
    if (d.alarmOuts[i].name[0] == '\0') {
      SetText(d.alarmOuts[i].name, Numbered(Tr("AlarmOutputChannel"), i + 1, false));
    }
  }
  // A write-back that fails means the device left the table: the SDK login ends too.
  const auto store = [&]() {
    if (SetDevice(id, d) == 0) return true;
    sdk.Logout(handle);
    return false;
  };
  // From this store on other code sees the device as logged in. It has to come before the steps
  // below: each begins with Reread, which fails unless the table says loggedIn is 1.
  if (!store()) return -1;
  noteFailure(false);

  if (IsVersionSupported(handle) == 0) {
    TAVIX_LOG_WARN("device login: device " + std::to_string(id) + " refused for its version");
    // LogoutDevice takes the handle from the table, so it works only because the record was stored
    // above. The local copy still says logged in; its login fields are cleared before it is
    // written back, or it would bring the ended login back.
    LogoutDevice(id);
    d.lastError = 0;
    d.loggedIn = 0;
    d.loginHandle = 0;
    SetDevice(id, d);
    noteFailure(true);
    return -1;
  }

  // Multi-picture state.
  if (!Reread(id, d)) return -3;
  uint8_t state[kStateSize] = {};
  uint32_t length = 0;
  const bool stateRead = sdk.QueryDevState(handle, kStateMultiPlay, state, kStateSize, &length, kStateWait) == 1;
  // The copy may be out of date after the wait for the device. Reading it again before the answer
  // goes in keeps changes made by others meanwhile; the later steps follow the same pattern.
  if (!Reread(id, d)) return -3;
  if (stateRead) {
    d.multiPlay = Word(state);
    d.multiPlayExtra[0] = Word(state + 4);
    d.multiPlayExtra[1] = Word(state + 8);
  } else {
    d.multiPlay = 0;
  }
  if (!store()) return -1;

  // Channel names.
  if (!Reread(id, d)) return -4;
  std::vector<uint8_t> names(kNamesSize);
  int32_t named = 0;
  const bool namesRead = sdk.QueryChannelNames(handle, names.data(), kNamesSize, &named, kNamesWait) == 1;
  if (!Reread(id, d)) return -4;
  const std::string channelText = Tr("Channel");
  int n = d.channelCount;
  // A smaller count from the device limits the renaming: with 16 channels and 8 names, only the
  // first 8 are touched. A count of zero or above channelCount leaves all channels to be gone
  // through.
  if (namesRead && named > 0 && named < n) n = named;
  n = std::clamp(n, 0, kMaxDeviceChannels);
  for (int i = 0; i < n; ++i) {
    const char* entry = reinterpret_cast<const char*>(&names[static_cast<size_t>(i) * 32]);
    // A name may fill its 32 bytes without a terminating zero. When the names were not read or an
    // entry is empty, the channel gets a numbered name such as "Channel 1", which replaces the one
    // it had.
    if (namesRead && entry[0] != '\0') {
      SetText(d.channels[i].name, std::string_view(entry, strnlen(entry, 32)));
    } else {
      SetText(d.channels[i].name, Numbered(channelText, i + 1, true));
    }
    d.channels[i].key = MakeChannelKey(id, kChannelVideo, i);
  }
  if (!store()) return -1;
  // Posted once the names are stored, so a reader of the record finds them; stream capabilities,
  // talk formats and disks may still be missing then.
  if (automatic) platform::PostToMainWindow(platform::WM_DEVICE_LOGIN_STATE, id, 1);

  // Stream capabilities, once per login.
  if (!Reread(id, d)) return -5;
  if (d.streamCapsRead == 0) {
    std::vector<uint8_t> caps(kStreamCapsSize);
    const bool capsRead = sdk.GetDevConfig(handle, kBlockStreamCaps, caps.data(), kStreamCapsSize, &length,
                                           kStreamCapsWait) == 1 &&
                          length == static_cast<uint32_t>(kStreamCapsSize);
    if (!Reread(id, d)) return -5;
    if (capsRead) {
      // Bit 0 becomes mainStream; bits 1 and 2 stay in place in extraStreams. A word of 5 gives 1
      // and 4, a word of 7 gives 1 and 6. One word serves every channel.
      const int32_t word = Word(&caps[kStreamCapsWord]);
      for (ChannelInfo& c : d.channels) {
        c.mainStream = word & 1;
        c.extraStreams = word & 6;
      }
      d.streamCapsRead = 1;
      if (!store()) return -1;
    }
  }

  // Talk formats: the encodings 0 to 5 the device offers, in its order. A device whose
  // formats cannot be read has none, and its login goes on.
  if (!Reread(id, d)) return -6;
  std::vector<uint8_t> talk(kTalkSize);
  const bool talkRead = sdk.GetDevConfig(handle, kBlockTalk, talk.data(), kTalkSize, &length, kTalkWait) == 1;
  if (!Reread(id, d)) return -6;
  TalkFormatList formats;
  if (talkRead) {
    const int offered = std::clamp(Word(talk.data()), 0, kMaxTalkFormats);
    for (int i = 0; i < offered; ++i) {
      TalkFormat entry;
      std::memcpy(entry.bytes, &talk[4 + static_cast<size_t>(i) * sizeof(TalkFormat)], sizeof(TalkFormat));
      // Unwanted encodings are dropped and the rest close up: offered 0, 9, 2 are stored as 0, 2
      // with count 2.
      if (entry.Encoding() >= 0 && entry.Encoding() <= 5) formats.entries[formats.count++] = entry;
    }
  } else {
    TAVIX_LOG_WARN("device login: device " + std::to_string(id) +
                   ": talk formats cannot be read (error " + std::to_string(sdk.GetLastError()) +
                   "); the login goes on without talk formats");
  }
  d.talkFormats = formats;
  if (!store()) return -1;

  // Disks: block 4, else block 10.
  if (!Reread(id, d)) return -7;
  std::vector<uint8_t> disks(kDisksSize);
  // The first block that reads completely wins. If neither does, the disk figures already in the
  // record stay.
  for (int32_t block : {kBlockDisks, kBlockDisksAlternate}) {
    const bool read = sdk.GetDevConfig(handle, block, disks.data(), kDisksSize, &length, kDisksWait) == 1 &&
                      length == static_cast<uint32_t>(kDisksSize);
    if (!Reread(id, d)) return -7;
    if (!read) continue;
    const int count = std::clamp(Word(disks.data()), 0, (kDisksSize - 4) / 12);
    // Summed in 64 bits, since two disks of 1,500,000,000 MB already exceed an int32_t; the stored
    // figure is then held at INT32_MAX.
    int64_t total = 0;
    int64_t free = 0;
    for (int i = 0; i < count; ++i) {
      total += Word(&disks[4 + static_cast<size_t>(i) * 12]);
      free += Word(&disks[8 + static_cast<size_t>(i) * 12]);
    }
    d.diskTotalMB = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    d.diskFreeMB = static_cast<int32_t>(std::clamp<int64_t>(free, INT32_MIN, INT32_MAX));
    d.diskCount = count;
    if (!store()) return -1;
    break;
  }

  // Device messages: notifications from protocol level 5 on (or when the level cannot be
  // read), old-style alarm reports below.
  if (!Reread(id, d)) return -8;
  uint8_t level[kLevelSize] = {};
  const bool levelRead = sdk.GetDevConfig(handle, kBlockLevel, level, kLevelSize, &length, kLevelWait) == 1;
  if (levelRead && Word(level) < kNotificationLevel) {
    sdk.StartAlarmReports(handle);
  } else {
    sdk.StartNotifications(handle);
  }
  // A manual login ends here and leaves recordState as it was; CheckDeviceHealth can fill it
  // later.
  if (!automatic) return 0;

  // The automatic login also reads the recording state of every channel.
  if (!Reread(id, d)) return 0;
  std::vector<uint8_t> recording(kRecordStateSize);
  if (sdk.GetDevConfig(handle, kBlockRecordState, recording.data(), kRecordStateSize, &length, kRecordStateWait) ==
      1) {
    if (QueryDevice(id, d) != 0) return 0;
    std::memcpy(d.recordState, recording.data(), sizeof d.recordState);
    if (!store()) return -1;
  }
  return 0;
}

// Returns -1 without any SDK call if the device is unknown or not logged in. Talk is stopped
// first, while the login it runs on still exists, and the record is reset only after the SDK
// logout.
int CDeviceManager::LogoutDevice(int id) {
  const NetSdkOps sdk(sdk_);
  DeviceInfo d;
  if (QueryDevice(id, d) != 0 || d.loggedIn != 1) return -1;
  if (d.talking == 1) {
    sdk.StopAudioCapture();
    sdk.StopTalk(d.talkHandle);
    d.talking = 0;
    d.talkHandle = 0;
    std::memset(d.talkFormatInUse, 0, sizeof d.talkFormatInUse);
    SetTalkDevice(0);
  }
  sdk.Logout(d.loginHandle);
  d.ResetLoginState(platform::WallTime());
  d.alarmState.Clear();
  SetDevice(id, d);
  return 0;
}

// Unlike LogoutDevice, resets and stores the record before the SDK calls, so others see the device
// as logged out while those still run. Both handles are therefore copied out before the reset.
int CDeviceManager::LogoutDeviceAndNotify(int id) {
  const NetSdkOps sdk(sdk_);
  DeviceInfo d;
  if (QueryDevice(id, d) != 0 || d.loggedIn != 1) return -1;
  int32_t talkHandle = 0;
  bool talked = false;
  if (d.talking == 1) {
    talked = true;
    talkHandle = d.talkHandle;
    d.talking = 0;
    d.talkHandle = 0;
    std::memset(d.talkFormatInUse, 0, sizeof d.talkFormatInUse);
  }
  const int32_t loginHandle = d.loginHandle;
  d.ResetLoginState(platform::WallTime());
  d.alarmState.Clear();
  platform::PostToMainWindow(platform::WM_DEVICE_LOGIN_STATE, id, 0);
  SetDevice(id, d);
  if (talked) {
    sdk.StopAudioCapture();
    sdk.StopTalk(talkHandle);
    SetTalkDevice(0);
  }
  if (loginHandle != 0) sdk.Logout(loginHandle);
  return 0;
}

}  // namespace tavix
