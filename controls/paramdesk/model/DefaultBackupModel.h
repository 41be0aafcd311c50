#pragma once
// The default/backup page without a window: the restore mask of its section boxes, which
// boxes the device and the host allow, the records of a configuration file and their keys,
// the file's text and its reading with every check. Qt-free.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavix::platform {
class ProfileText;
}

namespace tavix::paramdesk::backup {

// The page commands of a configuration file, in file order (position 1 first).
inline constexpr std::array<int32_t, 40> kExportList = {15, 17, 27, 21, 62, 19, 22, 23, 38, 28, 29, 26, 30, 31,
                                                        32, 25, 33, 34, 36, 43, 44, 42, 79, 80, 81, 82, 83, 84,
                                                        60, 61, 57, 70, 71, 72, 73, 74, 75, 76, 40, 41};
inline constexpr int32_t kPageSystem = 15;   // checked against the device's own record
inline constexpr int32_t kPageNetwork = 26;  // read from a file but never sent
inline constexpr const char* kSection = "Basic Info";
// The key text written; a file of the older form may carry its translation instead.
inline constexpr const char* kFixedCfg = "Cfg";

// Restore mask bits: section n at bit n; bit 31 alone restores everything.
inline constexpr uint32_t kRestoreAll = 0x80000000u;
inline constexpr int kSections = 10;  // GENERAL .. Channel Name
enum Section : int {
  kGeneral = 0,
  kEncode = 1,
  kSchedule = 2,
  kSerial = 3,
  kNetwork = 4,
  kAlarm = 5,
  kDetect = 6,
  kPtz = 7,
  kDisplay = 8,
  kChannelName = 9,
};

// Identity record bytes the page reads (page command 6).
inline constexpr size_t kVersionBytes = 1212;
inline constexpr size_t kVersionDeviceType = 52;
inline constexpr size_t kVersionAlarmIn = 137;
inline constexpr size_t kVersionAlarmOut = 138;
inline constexpr size_t kVersionSerialPorts = 145;
inline constexpr uint8_t kTypeNoEncodeRestore = 31;
inline constexpr uint8_t kTypeNoPtz = 20;
inline constexpr int kUnknownDeviceType = 255;
// Function list entries: device-side export and import, per-channel records, PTZ restore
// barred (bit 0).
inline constexpr int kFunctionDeviceSide = 18;
inline constexpr int kFunctionPerChannel = 30;
inline constexpr int kFunctionNoPtzRestore = 31;

// What the page learns each time it is shown.
struct ShowFacts {
  bool versionRead = false;
  std::array<uint8_t, kVersionBytes> version{};  // zero when not read
  std::array<int32_t, 512> functions{};          // zero when not read
  // Host switches of "CfgFunction" (each on unless 0).
  bool serialSwitch = true, displaySwitch = true, detectSwitch = true, encodeSwitch = true;
  bool nve = false;
  int rawChannels = -1;
};

// The boxes "Select all" (index 0) and the ten sections (index 1 + section).
inline constexpr int kBoxes = 1 + kSections;
struct Boxes {
  std::array<bool, kBoxes> checked{};
  std::array<bool, kBoxes> enabled{};
  std::array<bool, kBoxes> visible{};
};

struct Capabilities {
  int deviceType = kUnknownDeviceType;
  bool defaultVisible = false;          // the identity record was read
  std::array<bool, kBoxes> barred{};    // sections the device or host does not restore
  std::array<bool, kBoxes> visible{};
  bool deviceSide = false;              // export and import by the device itself
  bool perChannel = false;
};

Capabilities Evaluate(const ShowFacts& facts);
// The boxes as a show leaves them: barred sections disabled and unchecked (unless "Select
// all" holds them all), the others enabled.
void ApplyCapabilities(const Capabilities& caps, Boxes& boxes);
// A click on box `index` whose check state is already the new one.
void OnClick(const Capabilities& caps, int index, Boxes& boxes);
// "Default" is enabled exactly when a box is checked.
bool DefaultEnabled(const Boxes& boxes);
// 0x80000000 with "Select all", else a bit per checked section (0: nothing to restore).
uint32_t RestoreMask(const Boxes& boxes);

// One get of the prefetch: page command, channel and the alarm part text (or null).
struct Prefetch {
  int32_t pageCommand;
  int32_t channel;
  const char* part;
  bool operator==(const Prefetch&) const = default;
};
// Per-channel records are read for the device's channels only (at most 32): a channel it
// does not have fails, and a failed read drops the whole cached record.
std::vector<Prefetch> PrefetchList(bool perChannel, int channels = 32);

// "%02d%s_%02d": position (1-based), key text, page command ("01Cfg_15").
std::string BaseKey(int position, const std::string& cfg, int32_t pageCommand);

// A record of the file: its page command and the cached config record's bytes.
struct FileRecord {
  int32_t pageCommand = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const FileRecord&) const = default;
};
// The whole file: section "Basic Info", each record of the list in list order under its
// base key with the fixed key text, as profile chunks. Records of page commands not in the
// list and empty records are left out.
std::string FileText(const std::vector<FileRecord>& records);

enum class ReadOutcome { Read, Refused };
struct ImportPlan {
  ReadOutcome outcome = ReadOutcome::Refused;
  std::vector<FileRecord> records;  // every record read, in list order
  // The records to send: all read but the system and network records.
  std::vector<FileRecord> ToSend() const;
};
// The size of the device's cached record of a page command (0: none cached).
using CachedSize = std::function<size_t(int32_t pageCommand)>;
// Whether a system record read from the file is this device's.
using SameDevice = std::function<bool(const std::vector<uint8_t>& system)>;
// Reads the file: for each list entry with a cached record, its record of exactly that size
// under the fixed key text or else the translated one; entries missing or damaged in the
// file are skipped. Refused (nothing to send) unless the system record is there and is
// this device's.
ImportPlan ReadFile(const platform::ProfileText& file, const std::string& translatedCfg, const CachedSize& cachedSize,
                    const SameDevice& sameDevice);

}  // namespace tavix::paramdesk::backup
