#include "controls/optionhost/model/CHostConfigTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "sdk/devproto/HostRecords.h"

namespace tavix::optionhost {

namespace {

namespace host = devproto::host;

constexpr int32_t kDevice = -1;  // the channel of a record of the whole device

int32_t ReadI32(const uint8_t* at) {
  int32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}
void WriteI32(uint8_t* at, int32_t value) { std::memcpy(at, &value, sizeof value); }

bool In(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Channel configurations read by NetSdk_GetChannelConfig on their own channel rule.
bool IsChannelConfigRead(int32_t c) {
  return In(c, 1, 15) || In(c, 17, 31) || In(c, 33, 42) || In(c, 48, 52) || c == 54 || c == 56 || c == 64 ||
         In(c, 66, 68) || c == 70 || c == 71 || c == 74 || c == 80 || c == 81 || c == 120;
}
bool IsChannelConfigSave(int32_t c) {
  return In(c, 1, 15) || In(c, 17, 31) || In(c, 33, 42) || In(c, 48, 52) || c == 54 || In(c, 56, 64) ||
         In(c, 66, 68) || In(c, 70, 72) || c == 74 || c == 80 || c == 81 || c == 120;
}
// The channel a channel configuration goes with: its own channel for the records kept per
// channel (the OSD of one channel, one sniffer group), -1 for a record of the whole device,
// whatever channel the page was assembling.
int32_t ConfigChannel(int32_t command, int32_t channel) {
  return command == 35 || command == 48 ? channel : kDevice;
}

// How the length of an answer is judged. A device answers a record whole, so a record of a
// fixed size in another size is a failed read (Exact). AtLeast is for a record whose size
// follows the device: an answer of at least the caller's size is taken (its first bytes),
// a shorter one is a failed read, so no byte the device never sent reaches a save.
enum class Length { AtLeast, Exact };

// Device configuration blocks.
enum class Wait { T, T3, Ms3000, Ms1000 };
struct BlockRow {
  int32_t command;
  int32_t block;
  Wait wait;
  Length length;
  bool alwaysDone;  // answers 1 whatever the device did
};
// Every block has a fixed size; 205 answers 1 whatever the device did.
constexpr BlockRow kBlocks[] = {
    {110, 23, Wait::T, Length::Exact, false},     {124, 30, Wait::T, Length::Exact, false},
    {136, 36, Wait::Ms3000, Length::Exact, false}, {140, 37, Wait::Ms3000, Length::Exact, false},
    {200, 8, Wait::T, Length::Exact, false},      {201, 15, Wait::T, Length::Exact, false},
    {202, 17, Wait::T, Length::Exact, false},     {203, 16, Wait::T, Length::Exact, false},
    {204, 14, Wait::T, Length::Exact, false},     {205, 18, Wait::T, Length::Exact, true},
    {206, 21, Wait::T, Length::Exact, false},     {210, 9, Wait::T, Length::Exact, false},
    {211, 22, Wait::T, Length::Exact, false},     {460, 31, Wait::T, Length::Exact, false},
    {470, 32, Wait::T, Length::Exact, false},     {2003, 35, Wait::Ms1000, Length::Exact, false},
    {2005, 19, Wait::T, Length::Exact, false},
};

// The camera capability (204): channels x 136 bytes; a 136-byte read takes the first.
constexpr int32_t kCameraCapability = 204;
constexpr uint32_t kCameraCapabilitySize = 136;
constexpr uint32_t kCameraCapabilityChannels = 256;

// Device states.
struct StateRow {
  int32_t command;
  int32_t type;
  Length length;
};
constexpr StateRow kStates[] = {{53, 337, Length::Exact}, {207, 289, Length::Exact}, {212, 212, Length::Exact}};

// Named configurations. Per-channel ones keep one record per channel in the caller's
// buffer, at channel x record size; the others one record at offset 0.
struct JsonRow {
  int32_t command;
  const char* name;
  uint32_t recordSize;
  bool perChannel;
  bool shortWait;  // 500 ms instead of T
};
constexpr JsonRow kJson[] = {
    {400, "Alarm", 1920, true, false},        {401, "NetAlarm", 1920, true, false},
    {402, "MotionDetect", 2916, true, false}, {403, "LossDetect", 1880, true, false},
    {404, "BlindDetect", 1884, true, false},  {406, "SnapInfo", 5272, true, false},
    {407, "NAS", 25752, false, false},        {408, "WaterMark", 4112, true, false},
    {409, "Ptz", 3232, true, false},          {411, "Record", 1192, true, false},
    {412, "Encode", 1572, true, false},       {413, "DspEncodeCap", 280, true, false},
    {83, "SpotMatrix", 392, false, true},     {84, "HolidaySchedule", 7296, false, true},
    {85, "HealthMail", 8, false, true},
};
const JsonRow* JsonRowOf(int32_t command) {
  for (const JsonRow& row : kJson) {
    if (row.command == command) return &row;
  }
  return nullptr;
}

// Command 405: five device-wide configurations side by side in one record.
struct StoragePart {
  const char* name;
  uint32_t offset;
  uint32_t size;
};
constexpr StoragePart kStorageParts[] = {{"StorageNotExist", 0, 700},
                                         {"StorageFailure", 700, 700},
                                         {"StorageLowSpace", 1400, 704},
                                         {"NetAbort", 2104, 700},
                                         {"IPConflict", 2804, 700}};
constexpr uint32_t kStorageSize = 3504;

// Per-channel saves: the record size of each channel's slice; "Ptz" keeps its channel
// word second.
struct PerChannelSave {
  int32_t command;
  const char* name;
  uint32_t slice;
};
constexpr PerChannelSave kPerChannelSaves[] = {{400, "Alarm", 1920},        {401, "NetAlarm", 1920},
                                               {402, "MotionDetect", 2916}, {403, "LossDetect", 1880},
                                               {404, "BlindDetect", 1884},  {408, "WaterMark", 4112},
                                               {409, "Ptz", 3232},          {411, "Record", 1192},
                                               {412, "Encode", 1572}};

constexpr uint32_t kVideoAnalyseSize = 44;
constexpr int32_t kOnlineUsersSize = 41604;
constexpr int32_t kOnlineUserEntries = 32;
constexpr int32_t kOnlineUsersBlock = 34;
constexpr int32_t kUserControlEx = 33;
constexpr int32_t kUpnpEx = 49;
constexpr uint32_t kUpnpTextSize = 5120;
constexpr uint32_t kUpnpRecordSize = 972;
constexpr int32_t kPlatformEx = 190;
constexpr int32_t kLogBlockSize = 16384;
constexpr int32_t kLogAllSize = 98304;
constexpr uint32_t kLogEntry = 108;
constexpr uint32_t kLogEntryDetailed = 4220;
constexpr size_t kLogTotalBefore = 52;  // 32-bit fields of the caller's log query
constexpr size_t kLogTotalAfter = 56;
constexpr uint32_t kSystemAttrSize = 212;
constexpr size_t kSystemAttrByte = 182;
constexpr size_t kDspEncodeCapByte = 252;

// Reject (214) and shield (215) requests: a count and at most 11 entries.
struct UserControl {
  int32_t channel;
  int32_t size;
};
constexpr UserControl kUserControls[] = {{214, 1700}, {215, 1740}};
constexpr int32_t kUserControlEntries = 11;

// The record a device control type reads from its buffer (0: none, no buffer is given).
int32_t ControlRecordSize(int32_t type) {
  switch (type) {
    case 2:
    case 101:
    case 103:
      return 12;
    case 110:
    case 112:
      return 4;
    case 210:
    case 211:
      return 1676;
    default:
      return 0;
  }
}

// Account operations: the entry size of a type and whether a second entry follows.
struct AccountOp {
  int32_t type;
  int32_t size;
  bool two;
};
constexpr AccountOp kAccountOps[] = {{0, 456, false}, {1, 456, false}, {2, 912, true}, {3, 512, false},
                                     {4, 512, false}, {5, 1024, true}, {6, 1024, true}};

struct AccountError {
  int32_t code;
  const char* text;
  const char* more;  // appended directly, or null
};
constexpr AccountError kAccountErrors[] = {
    {NETSDK_ERR_GROUP_USERS_FULL, "User number is full in current group, cann't continue.", nullptr},
    {NETSDK_ERR_GROUPS_FULL, "The total group number is full, cannot add anymore!", nullptr},
    {NETSDK_ERR_NO_RIGHT, "No Right", "to Modify other group member"},
    {NETSDK_ERR_OLD_PASSWORD, "Old Password is wrong.", nullptr},
};

constexpr const char* kOemBrivaro = "Brivaro";
constexpr uint8_t kBrivaroLength = 12;

bool AllZero(const uint8_t* bytes, size_t size) {
  return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

}  // namespace

CHostConfigTable::CHostConfigTable(const HostSdkApi& sdk) : sdk_(sdk) {}

bool CHostConfigTable::QueryLongTimeouts(const HostSdkApi& sdk, int32_t login) {
  if (login <= 0) return false;
  uint8_t state[4] = {};
  uint32_t length = 0;
  if (!sdk.QueryDevState(login, 258, state, sizeof state, &length, kLongWait) || length != sizeof state) return false;
  return ReadI32(state) == 1;
}

void CHostConfigTable::SetSession(int32_t login, bool longTimeouts, const std::string& oemTag) {
  std::lock_guard<std::mutex> hold(lock_);
  session_.login = login > 0 ? login : 0;
  session_.longTimeouts = longTimeouts;
  session_.wait = longTimeouts ? kLongWait : kWait;
  session_.wait3 = longTimeouts ? kLongWait : kWait3;
  session_.brivaro = oemTag == kOemBrivaro;
}

int32_t CHostConfigTable::Login() const {
  std::lock_guard<std::mutex> hold(lock_);
  return session_.login;
}

void CHostConfigTable::SetNotice(Notice notice) {
  std::lock_guard<std::mutex> hold(lock_);
  notice_ = std::move(notice);
}

void CHostConfigTable::SetTranslate(Translate translate) {
  std::lock_guard<std::mutex> hold(lock_);
  translate_ = std::move(translate);
}

int32_t CHostConfigTable::Get(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t extra1,
                              intptr_t /*extra2*/) {
  std::lock_guard<std::mutex> hold(lock_);
  if (session_.login <= 0 || !buffer || size <= 0) return 0;
  return GetLocked(session_, command, channel, static_cast<uint8_t*>(buffer), size, extra1);
}

int32_t CHostConfigTable::Save(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t /*extra1*/,
                               intptr_t /*extra2*/) {
  Message message;
  int32_t result = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (session_.login <= 0 || size < 0 || (!buffer && command != 101)) return 0;
    result = SaveLocked(session_, command, channel, static_cast<uint8_t*>(buffer), size, &message);
  }
  // Shown without the lock: the notice may run other calls of the table meanwhile.
  if (message.text) Show(message);
  return result;
}

int32_t CHostConfigTable::JsonGet(const char* name, int32_t channel, char* text, int32_t size, int32_t* error,
                                  int32_t waitMs) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!name || !text || !error || size <= 0 || session_.login <= 0) return 0;
  const int32_t result =
      sdk_.GetJsonConfig(session_.login, name, channel, text, static_cast<uint32_t>(size), error, waitMs);
  (void)sdk_.GetLastError();
  return result;
}

int32_t CHostConfigTable::JsonSet(const char* name, int32_t channel, const char* text, int32_t size, int32_t* error,
                                  int32_t* restart, int32_t waitMs) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!name || !text || !error || !restart || size <= 0 || session_.login <= 0) return 0;
  const int32_t result =
      sdk_.SetJsonConfig(session_.login, name, channel, text, static_cast<uint32_t>(size), error, restart, waitMs);
  (void)sdk_.GetLastError();
  return result;
}

int32_t CHostConfigTable::GetLocked(const Session& s, int32_t command, int32_t channel, uint8_t* buffer,
                                    int32_t size, intptr_t extra1) {
  const uint32_t usize = static_cast<uint32_t>(size);
  uint32_t length = 0;

  // Every binary record is read aside and copied only when the read holds, so a refused,
  // short or long answer leaves the caller's bytes as they were.
  std::vector<uint8_t> scratch;
  const auto holds = [&](bool done, Length rule) {
    return done && (rule == Length::Exact ? length == usize : length >= usize);
  };
  const auto aside = [&](Length rule, auto&& read) {
    scratch.assign(usize, 0);
    length = 0;
    if (!holds(read(scratch.data()), rule)) return 0;
    std::memcpy(buffer, scratch.data(), usize);
    return 1;
  };
  const auto channelConfig = [&](int32_t wire, int32_t wait, Length rule) {
    return aside(rule, [&](uint8_t* into) {
      return sdk_.GetChannelConfig(s.login, command, wire, into, usize, &length, wait) != 0;
    });
  };
  if (command == 16) {
    if (channel == 10) return channelConfig(10, s.wait, Length::Exact);
    // The platform access records: their size follows the device (some are texts written
    // at their length), so a shorter answer is taken with the rest of the caller's record
    // zeroed, never left as it was; an empty answer is a failed read.
    scratch.assign(usize, 0);
    if (!sdk_.GetDevConfigEx(s.login, kPlatformEx, channel, 0, scratch.data(), usize, &length, s.wait) ||
        length == 0 || length > usize) {
      return 0;
    }
    std::memcpy(buffer, scratch.data(), usize);
    return 1;
  }
  if (IsChannelConfigRead(command)) {
    const bool slow = command == 5 || command == 22 || command == 48 || command == 71;
    // Command 3 holds 340 bytes for each channel the device reports: its size follows the
    // device, so a longer answer is taken (cut to the caller's channels), a shorter one is not.
    return channelConfig(ConfigChannel(command, channel), slow && !s.longTimeouts ? kWait3 : s.wait,
                         command == 3 ? Length::AtLeast : Length::Exact);
  }
  if (command == 55 || command == 75) return channelConfig(kDevice, s.wait3, Length::Exact);
  if (In(command, 57, 63) || command == 72) return channelConfig(kDevice, s.wait, Length::Exact);
  if (command == 73) return channelConfig(kDevice, s.wait == kLongWait ? 5000 : s.wait, Length::Exact);

  for (const BlockRow& row : kBlocks) {
    if (row.command != command) continue;
    const int32_t wait = row.wait == Wait::T    ? s.wait
                         : row.wait == Wait::T3 ? s.wait3
                         : row.wait == Wait::Ms3000 ? 3000
                                                    : 1000;
    if (command == kCameraCapability && usize == kCameraCapabilitySize) {
      // The camera page reads one channel's capability, the device holds one a channel:
      // the first entry of the whole record.
      std::vector<uint8_t> whole(kCameraCapabilitySize * kCameraCapabilityChannels);
      if (!sdk_.GetDevConfig(s.login, row.block, whole.data(), static_cast<uint32_t>(whole.size()), &length, wait) ||
          length < usize || length % usize != 0)
        return 0;
      std::memcpy(buffer, whole.data(), usize);
      return 1;
    }
    const auto read = [&](uint8_t* into) { return sdk_.GetDevConfig(s.login, row.block, into, usize, &length, wait) != 0; };
    if (row.alwaysDone) {
      // Answers 1 whatever happened; an answer that does not hold leaves zeros, never a part
      // of a record.
      if (!aside(row.length, read)) std::memset(buffer, 0, usize);
      return 1;
    }
    return aside(row.length, read);
  }
  if (command == 100) {
    // Disks: both forms, each into its half.
    if (size % 2 != 0) return 0;
    const uint32_t half = usize / 2;
    // Each half is taken only whole.
    const auto form = [&](int32_t block, uint8_t* into, int32_t wait) {
      std::vector<uint8_t> part(half, 0);
      uint32_t got = 0;
      if (!sdk_.GetDevConfig(s.login, block, part.data(), half, &got, wait) || got != half) return false;
      std::memcpy(into, part.data(), half);
      return true;
    };
    const bool a = form(4, buffer, s.wait3);
    const bool b = form(10, buffer + half, s.wait);
    return a || b ? 1 : 0;
  }

  for (const StateRow& row : kStates) {
    if (row.command != command) continue;
    return aside(row.length, [&](uint8_t* into) {
      return sdk_.QueryDevState(s.login, row.type, into, usize, &length, s.wait) != 0;
    });
  }
  if (command == 209) {
    // Answers 1 whatever happened: the list holds only an answer of its whole size, else zeros.
    std::memset(buffer, 0, usize);
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (aside(Length::Exact, [&](uint8_t* into) {
            return sdk_.QueryDevState(s.login, 26, into, usize, &length, s.wait) != 0;
          }))
        break;
    }
    return 1;
  }

  if (const JsonRow* row = JsonRowOf(command)) {
    uint8_t* record = buffer;
    if (row->perChannel) {
      // One channel's record of the caller's buffer, which must hold it.
      if (!In(channel, 0, kChannels - 1) ||
          static_cast<uint64_t>(channel + 1) * row->recordSize > static_cast<uint64_t>(usize)) {
        return 0;
      }
      record = buffer + static_cast<size_t>(channel) * row->recordSize;
    } else if (usize < row->recordSize) {
      return 0;
    }
    const int32_t jsonChannel = row->perChannel ? channel : kDevice;
    const int32_t wait = row->shortWait ? 500 : s.wait;
    if (command == 413) {
      std::array<uint8_t, kSystemAttrSize> system{};
      const bool systemRead = ReadJson(s, "SystemAttr", kDevice, system.data(), kSystemAttrSize, wait) != 0;
      const int32_t result = ReadJson(s, row->name, jsonChannel, record, row->recordSize, wait);
      if (result && systemRead) record[kDspEncodeCapByte] = system[kSystemAttrByte];
      return result;
    }
    return ReadJson(s, row->name, jsonChannel, record, row->recordSize, wait);
  }
  if (command == 405) {
    if (usize < kStorageSize) return 0;
    bool all = true;
    for (const StoragePart& part : kStorageParts) {
      all = ReadJson(s, part.name, kDevice, buffer + part.offset, part.size, s.wait) != 0 && all;
    }
    return all ? 1 : 0;
  }
  return GetOther(s, command, channel, buffer, size, extra1);
}

int32_t CHostConfigTable::GetOther(const Session& s, int32_t command, int32_t channel, uint8_t* buffer,
                                   int32_t size, intptr_t extra1) {
  const uint32_t usize = static_cast<uint32_t>(size);
  uint32_t length = 0;
  switch (command) {
    case 82: {
      if (usize < kUpnpRecordSize) return 0;
      std::vector<char> text(kUpnpTextSize + 1, '\0');  // a terminator past what the device may fill
      if (!sdk_.GetDevConfigEx(s.login, kUpnpEx, channel, 0, text.data(), kUpnpTextSize, &length, s.wait)) return 0;
      int32_t error = 0;
      return sdk_.ParseData("UPNP", text.data(), buffer, kUpnpRecordSize, &error) ? 1 : 0;
    }
    case 101:
      if (size == kLogBlockSize) {
        return sdk_.Ordinal112(s.login, 0, buffer, usize, &length, nullptr, s.wait) ? 1 : 0;
      }
      return ReadLog(s, true, buffer, size, extra1);
    case 450:
      return ReadLog(s, false, buffer, size, extra1);
    case 102:
    case 103:
    case 109: {
      const int32_t type = command == 102 ? 2 : command == 103 ? 1 : 7;
      const int64_t entry = command == 109 ? 32 : 4;
      int32_t count = 0;
      if (!sdk_.Ordinal78(s.login, type, buffer, usize, &count, s.wait)) return 0;
      return count >= 0 && count * entry <= size ? 1 : 0;
    }
    case 104:
      return sdk_.QueryRecordState(s.login, buffer, usize, &length, s.wait) && length == usize ? 1 : 0;
    case 121: {
      // The whole log always comes in 98,304 bytes.
      if (size < kLogAllSize) return 0;
      int32_t flag = 1;
      return sdk_.Ordinal112(s.login, 0, buffer, kLogAllSize, &length, &flag, s.wait) ? 1 : 0;
    }
    case 500:
      return ReadAccounts(s, buffer, size);
    case 501: {
      if (usize != sizeof(GpsCallbackRecord)) return 0;
      GpsCallbackRecord record;
      std::memcpy(&record, buffer, sizeof record);
      sdk_.Ordinal114(record.callback, record.user);
      return 0;
    }
    case 502: {
      if (usize != sizeof(GpsReportRecord)) return 0;
      GpsReportRecord record;
      std::memcpy(&record, buffer, sizeof record);
      return sdk_.Ordinal117(s.login, channel, record.keepSeconds, record.intervalSeconds) ? 1 : 0;
    }
    case 2000:
      return sdk_.GetDevConfigEx(s.login, 43, channel, 0, buffer, usize, &length, s.wait) && length <= usize ? 1 : 0;
    case 2001:
      // Reject or shield the listed users: a write, though the page asks through the get.
      for (const UserControl& control : kUserControls) {
        if (control.channel != channel) continue;
        if (size != control.size) return 0;
        const int32_t count = ReadI32(buffer);
        if (!In(count, 0, kUserControlEntries)) return 0;
        return sdk_.SetDevConfigEx(s.login, kUserControlEx, channel, 0, buffer, usize, s.wait) ? 1 : 0;
      }
      return 0;
    case 2002:
      if (usize == kVideoAnalyseSize) {
        if (!In(channel, 0, kChannels - 1)) return 0;
        return ReadJson(s, "VideoAnalyseSource", channel, buffer, kVideoAnalyseSize, 500);
      }
      if (size == kOnlineUsersSize) {
        if (!sdk_.GetDevConfig(s.login, kOnlineUsersBlock, buffer, usize, &length, s.wait) || length != usize) {
          return 0;
        }
        return In(ReadI32(buffer), 0, kOnlineUserEntries) ? 1 : 0;
      }
      return 0;
    case 2004: {
      const int32_t record = ControlRecordSize(channel);
      if (size < record) return 0;
      return sdk_.ControlDevice(s.login, channel, record > 0 ? buffer : nullptr, s.wait) ? 1 : 0;
    }
    default:
      return 0;
  }
}

int32_t CHostConfigTable::ReadLog(const Session& s, bool keepTotal, uint8_t* buffer, int32_t size,
                                  intptr_t extra1) {
  if (extra1 == 0) return 0;
  auto* query = reinterpret_cast<NetSdkLogQuery*>(extra1);
  auto* bytes = reinterpret_cast<uint8_t*>(query);
  int32_t found = 0;
  if (!sdk_.QueryDeviceLog(s.login, query, buffer, static_cast<uint32_t>(size), &found, s.wait)) return 0;
  const int64_t entry = query->detailedEntries ? kLogEntryDetailed : kLogEntry;
  // The paged log (450) asks only what its buffer holds; the 108-byte log asks one entry
  // more than fits to learn whether a next page exists: its count may pass the buffer.
  if (found < 0 || (!keepTotal && found * entry > size)) return 0;
  WriteI32(bytes + kLogTotalAfter, keepTotal ? ReadI32(bytes + kLogTotalBefore) + found : found);
  return 1;
}

int32_t CHostConfigTable::ReadAccounts(const Session& s, uint8_t* buffer, int32_t size) {
  const bool full = static_cast<size_t>(size) == host::kAccountsSize;
  if (!full && static_cast<size_t>(size) != host::kAccountsShortSize) return 0;
  if (!(full ? sdk_.Ordinal124(s.login, buffer, s.wait) : sdk_.Ordinal57(s.login, buffer, s.wait))) return 0;
  // Counts past what the record holds are refused, so no reader walks off its end.
  const int64_t usersHeld =
      std::min<int64_t>(host::kMaxUsers, (size - static_cast<int64_t>(host::kUsersAt)) / host::kUserEntrySize);
  if (!In(ReadI32(buffer + host::kRightCountAt), 0, host::kMaxRights) ||
      !In(ReadI32(buffer + host::kGroupCountAt), 0, host::kMaxGroups) ||
      !In(ReadI32(buffer + host::kUserCountAt), 0, static_cast<int32_t>(usersHeld))) {
    return 0;
  }
  if (full && s.brivaro) {
    buffer[host::kMaxNameLengthAt] = kBrivaroLength;
    buffer[host::kMaxPasswordLengthAt] = kBrivaroLength;
  }
  return 1;
}

int32_t CHostConfigTable::ReadJson(const Session& s, const char* name, int32_t channel, uint8_t* record,
                                   uint32_t recordSize, int32_t waitMs) {
  std::vector<char> text(kJsonCapacity, '\0');
  int32_t error = 0;
  const int32_t read = sdk_.GetJsonConfig(s.login, name, channel, text.data(), kJsonCapacity, &error, waitMs);
  if (!read) return read;
  text.back() = '\0';
  int32_t parseError = 0;
  return sdk_.ParseData(name, text.data(), record, recordSize, &parseError) ? 1 : 0;
}

int32_t CHostConfigTable::WriteJson(const Session& s, const char* name, int32_t channel, const uint8_t* record,
                                    uint32_t recordSize, int32_t waitMs) {
  std::vector<char> text(kJsonCapacity, '\0');
  // Only a packed text is sent.
  if (!sdk_.PacketData(name, record, recordSize, text.data(), kJsonCapacity)) return 0;
  int32_t error = 0;
  int32_t restart = 0;
  return sdk_.SetJsonConfig(s.login, name, channel, text.data(), kJsonCapacity, &error, &restart, waitMs) ? 1 : 0;
}

int32_t CHostConfigTable::SavePerChannelJson(const Session& s, const char* name, uint32_t slice, uint8_t* buffer,
                                             int32_t size) {
  if (static_cast<uint64_t>(size) < static_cast<uint64_t>(slice) * kChannels) return 0;
  const size_t channelWord = std::strcmp(name, "Ptz") == 0 ? 4 : 0;
  bool filled = false;
  bool all = true;
  for (int32_t channel = 0; channel < kChannels; ++channel) {
    uint8_t* record = buffer + static_cast<size_t>(channel) * slice;
    if (AllZero(record, slice)) continue;
    filled = true;
    WriteI32(record + channelWord, channel + 1);
    all = WriteJson(s, name, channel, record, slice, s.wait) != 0 && all;
  }
  return !filled || all ? 1 : 0;
}

int32_t CHostConfigTable::SaveLocked(const Session& s, int32_t command, int32_t channel, uint8_t* buffer,
                                     int32_t size, Message* message) {
  const uint32_t usize = static_cast<uint32_t>(size);
  if (command == 16) {
    if (channel == 10) return sdk_.SetChannelConfig(s.login, 16, 10, buffer, usize, s.wait) ? 1 : 0;
    return sdk_.SetDevConfigEx(s.login, kPlatformEx, channel, 0, buffer, usize, s.wait) ? 1 : 0;
  }
  if (IsChannelConfigSave(command)) {
    return sdk_.SetChannelConfig(s.login, command, ConfigChannel(command, channel), buffer, usize, s.wait3) ? 1 : 0;
  }
  if (command == 55 || command == 75) {
    return sdk_.SetChannelConfig(s.login, command, kDevice, buffer, usize, s.wait3) ? 1 : 0;
  }
  if (command == 73) {
    const int32_t wait = s.wait == kLongWait ? 5000 : s.wait;
    return sdk_.SetChannelConfig(s.login, command, kDevice, buffer, usize, wait) ? 1 : 0;
  }
  for (const PerChannelSave& row : kPerChannelSaves) {
    if (row.command == command) return SavePerChannelJson(s, row.name, row.slice, buffer, size);
  }
  if (const JsonRow* row = JsonRowOf(command); row && !row->perChannel) {
    if (usize < row->recordSize) return 0;
    return WriteJson(s, row->name, kDevice, buffer, row->recordSize, s.wait);
  }
  if (command == 405) {
    if (usize < kStorageSize) return 0;
    bool all = true;
    for (const StoragePart& part : kStorageParts) {
      all = WriteJson(s, part.name, kDevice, buffer + part.offset, part.size, s.wait) != 0 && all;
    }
    return all ? 1 : 0;
  }
  if (command == 2002) {
    if (usize != kVideoAnalyseSize || !In(channel, 0, kChannels - 1)) return 0;
    return WriteJson(s, "VideoAnalyseSource", channel, buffer, kVideoAnalyseSize, 500);
  }
  if (command == 500) return OperateAccounts(s, channel, buffer, size, message);
  return SaveOther(s, command, channel, buffer, size);
}

int32_t CHostConfigTable::SaveOther(const Session& s, int32_t command, int32_t channel, uint8_t* buffer,
                                    int32_t size) {
  const uint32_t usize = static_cast<uint32_t>(size);
  // A device control reads its type's whole record from the buffer.
  const auto control = [&](int32_t type, int32_t wait) {
    if (size < ControlRecordSize(type)) return 0;
    return sdk_.ControlDevice(s.login, type, buffer, wait) ? 1 : 0;
  };
  switch (command) {
    case 101: {
      const int32_t zero = 0;
      return sdk_.ControlDevice(s.login, 112, &zero, s.wait) ? 1 : 0;
    }
    case 102:
    case 103:
    case 107:
    case 109: {
      const int32_t type = command == 102 ? 2 : command == 103 ? 1 : command == 107 ? 5 : 7;
      return sdk_.Ordinal77(s.login, type, buffer, usize) ? 1 : 0;
    }
    case 104:
      return sdk_.SetRecordState(s.login, buffer, usize) ? 1 : 0;
    case 105:
      if (channel == 0) return control(2, kLongWait);
      if (channel == 1) return control(103, kLongWait);
      return 0;
    case 106:
      return control(110, s.wait);
    case 122:
      return control(210, s.wait);
    case 123:
      return control(211, s.wait);
    case 2000:
      return sdk_.SetDevConfigEx(s.login, 43, channel, 0, buffer, usize, s.wait) ? 1 : 0;
    case 82: {
      std::vector<char> text(kUpnpTextSize, '\0');
      if (!sdk_.PacketData("UPNP", buffer, usize, text.data(), kUpnpTextSize)) return 0;
      return sdk_.SetDevConfigEx(s.login, kUpnpEx, channel, 0, text.data(), kUpnpTextSize, 1000) ? 1 : 0;
    }
    default:
      return 0;
  }
}

int32_t CHostConfigTable::OperateAccounts(const Session& s, int32_t channel, uint8_t* buffer, int32_t size,
                                          Message* message) {
  const int32_t type = static_cast<int16_t>(channel & 0xFFFF);
  const int32_t call = (channel >> 16) & 0xFFFF;
  if (call != 0 && call != 1) return 0;
  const AccountOp* op = nullptr;
  for (const AccountOp& candidate : kAccountOps) {
    if (candidate.type == type) op = &candidate;
  }
  // The SDK reads the type's entries whole: a buffer of another size is refused.
  if (!op || size != op->size) return 0;
  const uint8_t* second = op->two ? buffer + size / 2 : nullptr;
  const int32_t done = call == 0 ? sdk_.OperateUser(s.login, type, buffer, second, s.wait)
                                 : sdk_.OperateUserEx(s.login, type, buffer, second, s.wait);
  const int32_t error = sdk_.GetLastError();
  if (done) return 1;
  for (const AccountError& known : kAccountErrors) {
    if (known.code != error) continue;
    message->text = known.text;
    message->more = known.more;
    return 1;
  }
  return 0;
}

void CHostConfigTable::Show(const Message& message) {
  Notice notice;
  Translate translate;
  {
    std::lock_guard<std::mutex> hold(lock_);
    notice = notice_;
    translate = translate_;
  }
  if (!notice) return;
  const auto tr = [&](const std::string& key) { return translate ? translate(key) : key; };
  notice(tr("Info"), tr(message.text) + (message.more ? tr(message.more) : std::string()));
}

}  // namespace tavix::optionhost
