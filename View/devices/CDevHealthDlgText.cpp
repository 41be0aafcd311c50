/*
 * Turns one device record into the translated texts of its report row, plus the header and legend
 * that explain the recording symbols. MakeRow is the entry point: it calls the text builders for a
 * logged-in device and leaves the state cells empty otherwise. The builders keep no state, and
 * counts from the record are clamped before they index its arrays.
 */
#include "View/devices/CDevHealthDlgText.h"

#include <algorithm>
#include <ctime>

namespace tavix::devhealth {

namespace {

// Removes every trailing c, not just one, and leaves an empty text alone.
void DropTrailing(std::string& text, char c) {
  while (!text.empty() && text.back() == c) text.pop_back();
}

}  // namespace

std::string RecordStateSymbol(int code) {
  switch (code) {
    case 1:
      return "[\u25B2]";
    case 2:
      return "[\u25A0]";
    case 3:
      return "[\u25C7]";
    default:
      return "[\u25CB]";
  }
}

// With no channels the loop does not run and the text is "No Channel Recording". Codes other than
// 1 to 3 are listed as not recording but do not count towards "any".
std::string RecordStateText(const DeviceInfo& device, const Translate& tr) {
  const int channels = std::clamp(device.channelCount, 0, kMaxDeviceChannels);
  std::string text;
  bool any = false;
  for (int n = 1; n <= channels; ++n) {
    const int code = device.recordState[n - 1];
    any = any || (code >= 1 && code <= 3);
    text += std::to_string(n) + RecordStateSymbol(code) + ",";
  }
  if (!any) return tr("No Channel Recording");
  DropTrailing(text, ',');
  return text;
}

// The full-disk word carries a ";" in case disk numbers follow; with none, "Disk Full;" loses it
// at the end. The "no error" and "no disk" texts appear only when neither a full disk nor an error
// of exactly 1 was found.
std::string DiskText(const DeviceInfo& device, const Translate& tr) {
  std::string text = device.alarmState.diskFull != 0 ? tr("Disk Full") + ";" : std::string();
  std::string list;
  for (int n = 1; n <= kMaxAlarmStateDisks; ++n) {
    if (device.alarmState.diskError[n - 1] == 1) list += std::to_string(n) + ",";
  }
  DropTrailing(list, ',');
  text += list;
  if (text.empty()) text = device.diskCount > 0 ? tr("Disk is no Error") : tr("No Disk");
  DropTrailing(text, ';');
  return text;
}

std::string StorageText(const DeviceInfo& device) {
  return std::to_string(device.diskFreeMB) + " / " + std::to_string(device.diskTotalMB);
}

std::string LocalTimeText(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  tm local{};
  // localtime_r gives null when the time cannot be represented, and the text is then empty.
  if (localtime_r(&t, &local) == nullptr) return {};
  char buffer[64];
  const size_t n = strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(buffer, n);
}

// flags and times run in parallel and must both hold count entries. Flags 1,0,1 with times
// 50,90,70 list "1,3" and take 70, as the 90 belongs to an unflagged entry.
std::string AlarmText(const int32_t* flags, const int64_t* times, int count, const Translate& tr) {
  count = std::clamp(count, 0, 256);
  std::string list;
  int64_t latest = 0;
  for (int n = 1; n <= count; ++n) {
    if (flags[n - 1] != 1) continue;
    list += std::to_string(n) + ",";
    latest = std::max(latest, times[n - 1]);
  }
  if (list.empty()) return tr("No Alarm");
  DropTrailing(list, ',');
  return tr("Channel") + list + tr("Alarm") + "/" + LocalTimeText(latest);
}

std::string RecordStateHeader(const Translate& tr) {
  return tr("Record State") + " [\u25A0]:" + tr("Secheme Record") + "; [\u25B2]:" + tr("Manual Record") +
         "; [\u25CB]:" + tr("No Recording") + "; [\u25C7]:" + tr("In secheme but not records") + ";";
}

std::string Legend(const Translate& tr) {
  return "    [\u25A0]:" + tr("Secheme Record") + "; [\u25B2]:" + tr("Manual Record") + "; [\u25CB]:" +
         tr("No Recording") + "; [\u25C7]:" + tr("In secheme but not records") + ";";
}

// Without a login handle only name, description, address and "No" are filled, so stale states are
// not shown as current.
RowTexts MakeRow(const DeviceInfo& device, const Translate& tr) {
  RowTexts row;
  row.cells[1] = GetText(device.title);
  row.cells[2] = GetText(device.desc);
  row.cells[3] = GetText(device.ip);
  if (device.loginHandle != 0) {
    const AlarmStateBlock& a = device.alarmState;
    const int channels = std::clamp(device.channelCount, 0, 256);
    row.cells[4] = tr("Yes");
    row.cells[5] = RecordStateText(device, tr);
    row.cells[6] = DiskText(device, tr);
    row.cells[7] = StorageText(device);
    // Alarm inputs have a count of their own, apart from the video channels.
    row.cells[8] = AlarmText(a.externalAlarm, a.externalAlarmTime, std::clamp(device.alarmInCount, 0, 256), tr);
    row.cells[9] = AlarmText(a.motion, a.motionTime, channels, tr);
    row.cells[10] = AlarmText(a.videoLoss, a.videoLossTime, channels, tr);
    row.cells[11] = AlarmText(a.videoCover, a.videoCoverTime, channels, tr);
  } else {
    row.cells[4] = tr("No");
  }
  return row;
}

}  // namespace tavix::devhealth
