// The alarm road of the core: device messages become alarm records; record-plan actions
// are queued; armed alarms become link actions, enter the recent alarm list, are logged and
// announced, and their sound plays in a loop.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

namespace {

// A text cut to at most the byte count, never inside a UTF-8 sequence.
std::string CutUtf8(std::string text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

int CClientCore::AlarmTypeOfCode(int code) {
  switch (code) {
    case 0x2101: return 2;
    case 0x2102: return 3;
    case 0x2103: return 1;
    case 0x2104: return 4;
    default: return 0;
  }
}

int CClientCore::AlarmLogSubType(int code) {
  switch (code) {
    case 0x2101: return 3003;
    case 0x2102: return 3000;
    case 0x2103: return 3001;
    case 0x2104: return 3002;
    default: return 3200;
  }
}

void CClientCore::HandleDeviceMessage(int command, int login, const uint8_t* buffer, uint32_t length) {
  CScopedLock lock(messageLock_);
  if (command == 0x210f) {
    const NvdDeviceInfo decoder = decoders_.FindByLoginHandle(login);
    if (decoder.id != 0 && buffer != nullptr && length > 0) {
      platform::PostToMainWindow(platform::WM_DECODE_ABILITY, decoder.id, static_cast<int8_t>(buffer[0]));
    }
    return;
  }
  std::vector<AlarmInfoRecord> records;
  if (devices_.ParseAlarmMessage(login, command, buffer, length, records) == -1) return;
  QueueAlarmRecordPlans(records);
  if (alarmHandling_.load() == 0) return;
  FilterArmedAlarms(records);

  std::string pendingSound;
  bool began = false;
  for (const AlarmInfoRecord& record : records) {
    const std::string sound = recentAlarms_.Add(record.alarmCode, record);
    if (!sound.empty()) pendingSound = sound;
    if (record.state == 1) {
      LogAlarm(record);
      PublishAlarm(record);
      platform::PostToMainWindow(platform::WM_EMAP_ALARM, record.alarmCode, record.channelKey);
      began = true;
    }
  }
  if (!began) return;
  if (!pendingSound.empty()) {
    CScopedLock soundGuard(soundLock_);
    if (pendingSound != alarmSoundPath_) {
      soundPlayer_.Stop();
      soundPlayer_.PlayLoop(pendingSound);
      alarmSoundPath_ = pendingSound;
    }
  }
  platform::PostToMainWindow(platform::WM_ALARMS_ARRIVED, 0, 0);
}

void CClientCore::FilterArmedAlarms(std::vector<AlarmInfoRecord>& records) {
  const int keepDisarmed = config_.Snapshot()->AddNotDefendAlarmInfoToRecord;
  std::vector<AlarmInfoRecord> kept;
  std::vector<AlarmLinkAction> actions;
  for (AlarmInfoRecord& record : records) {
    const int type = AlarmTypeOfCode(record.alarmCode);
    if (type == 0) {
      kept.push_back(record);
      continue;
    }
    if (IsAlarmArmed(record.deviceId, record.index, type) != 0) {
      CollectLinkActions(record.deviceId, record.index, record.alarmCode == 0x2101 ? 1 : 0, type, actions);
      kept.push_back(record);
    } else if (keepDisarmed != 0) {
      const std::string note = CInitLanguage::GetInstance()->GetString("Alarm isn't defend");
      record.description = CutUtf8(record.description + " " + note, kAlarmDescriptionMax);
      record.state = 0;
      kept.push_back(record);
    }
  }
  int changeWndNum = 0;
  {
    CScopedLock guard(alarmConfigLock_);
    changeWndNum = alarmGlobal_.Settings().changeWndNum;
  }
  for (const AlarmLinkAction& action : actions) {
    linkActions_.Push(action);
    platform::PostToMainWindow(platform::WM_ALARM_LINK_ACTION, 0, action[AlarmLinkAction::kAction] == 1 ? 1 : changeWndNum);
  }
  records = std::move(kept);
}

int CClientCore::IsAlarmArmed(int deviceId, int index, int alarmType) {
  CScopedLock guard(alarmConfigLock_);
  // A type switched off (0) is not armed; any other flag leaves it to the device's flags.
  if (alarmEnable_.IsTypeEnabled(alarmType) == 0) return 0;
  const AlarmEnableDevice* device = alarmEnable_.FindDevice(std::to_string(deviceId));
  if (device == nullptr || index < 0 || index > 255) return 0;
  switch (alarmType) {
    case 2: return device->InputArmed(index);
    case 1: return device->Channel(index).lost;
    case 3: return device->Channel(index).motion;
    case 4: return device->Channel(index).cover;
    default: return 0;
  }
}

int CClientCore::CollectLinkActions(int deviceId, int index, int sourceKind, int alarmType,
                                    std::vector<AlarmLinkAction>& out) {
  CScopedLock guard(alarmConfigLock_);
  char key[48];
  std::snprintf(key, sizeof key, "%d%d%03d", deviceId, sourceKind, index);
  AlarmLinkDevice* device = alarmLink_.FindDevice(key);
  if (device == nullptr) return 0;
  AlarmLinkTypeConfig* type = device->GetTypeConfig(alarmType);
  if (type == nullptr) return 0;
  for (const AlarmLinkEntry& policy : type->Policies()) {
    const long long camera = std::strtoll(policy.cameraId.c_str(), nullptr, 10);
    AlarmLinkAction action;
    action[AlarmLinkAction::kDevice] = static_cast<int32_t>(camera / 10000);
    action[AlarmLinkAction::kChannel] = static_cast<int32_t>(camera % 10000);
    action[AlarmLinkAction::kPreset] = policy.first;
    action[AlarmLinkAction::kStaySeconds] = policy.stay;
    action[AlarmLinkAction::kWindow] = policy.second;
    action[AlarmLinkAction::kResumeTask] = type->resumeTask;
    action[AlarmLinkAction::kNotice] = type->notice;
    action[AlarmLinkAction::kView] = type->view;
    action[AlarmLinkAction::kStay] = policy.stay;
    action[AlarmLinkAction::kAction] = policy.policyAction;
    action[AlarmLinkAction::kAlarmDevice] = deviceId;
    action[AlarmLinkAction::kAlarmChannel] = index;
    action[AlarmLinkAction::kAlarmType] = alarmType;
    out.push_back(action);
  }
  return 0;
}

int CClientCore::QueueAlarmRecordPlans(const std::vector<AlarmInfoRecord>& records) {
  for (const AlarmInfoRecord& record : records) {
    const int type = AlarmTypeOfCode(record.alarmCode);
    if (type == 0) continue;
    std::vector<AlarmLinkAction> actions;
    GetAlarmRecordPlanActions(record.deviceId, record.index, type, actions);
    for (const AlarmLinkAction& action : actions) {
      alarmListActions_.Push(action);
      platform::PostToMainWindow(platform::WM_ALARM_RECORD_ACTION, 0, 1);
    }
  }
  return 0;
}

int CClientCore::GetAlarmRecordPlanActions(int deviceId, int index, int alarmType, std::vector<AlarmLinkAction>& out) {
  const time_t now = platform::WallTime();
  struct tm local {};
  localtime_r(&now, &local);
  std::vector<AlarmRecordTarget> targets;
  alarmRecordPlans_.MatchTime(deviceId, index, alarmType, local.tm_wday, local.tm_hour, local.tm_min, local.tm_sec,
                              targets);
  for (const AlarmRecordTarget& target : targets) {
    AlarmLinkAction action;
    action[AlarmLinkAction::kDevice] = target.deviceId;
    action[AlarmLinkAction::kChannel] = target.channelIndex;
    action[AlarmLinkAction::kPreset] = target.preset;
    action[AlarmLinkAction::kStaySeconds] = target.stay;
    action[AlarmLinkAction::kStay] = target.stay;
    action[AlarmLinkAction::kAction] = 1;
    action[AlarmLinkAction::kAlarmDevice] = deviceId;
    action[AlarmLinkAction::kAlarmChannel] = index;
    action[AlarmLinkAction::kAlarmType] = alarmType;
    out.push_back(action);
  }
  return targets.empty() ? -1 : 0;
}

void CClientCore::LogAlarm(const AlarmInfoRecord& record) {
  const int64_t now = platform::WallTime();
  WriteAlarmLog(2, AlarmLogSubType(record.alarmCode), record.description, std::string(), record.deviceId, record.index,
                0, 0, now, now, now);
}

void CClientCore::StopAlarmSound() {
  CScopedLock guard(soundLock_);
  soundPlayer_.Stop();
  alarmSoundPath_.clear();
}

std::string CClientCore::LastAlarmSound() {
  CScopedLock guard(soundLock_);
  return alarmSoundPath_;
}

int CClientCore::GetAlarmNotice(int alarmType, std::string& soundFile) {
  CScopedLock guard(alarmConfigLock_);
  soundFile.clear();
  const AlarmNotice* notice = alarmGlobal_.GetTypeSetting(alarmType);
  if (notice == nullptr) return 1;
  if (notice->sound) soundFile = notice->file;
  return notice->view;
}

int CClientCore::GetAlarmLinkPriority(int alarmType) {
  CScopedLock guard(alarmConfigLock_);
  const AlarmNotice* notice = alarmGlobal_.GetTypeSetting(alarmType);
  return notice == nullptr ? 0 : notice->linkPriority;
}

std::string CClientCore::GetAlarmTypeName(const AlarmLinkAction& action) {
  switch (action[AlarmLinkAction::kAlarmType]) {
    case 1: return "VideoLost";
    case 2: return "OutAlarm";
    case 3: return "Motion";
    case 4: return "VideoShelter";
    default: return "OtherAlarm";
  }
}

int CClientCore::TakeLinkAction(AlarmLinkAction& out) { return linkActions_.Take(out); }
int CClientCore::TakeAlarmListAction(AlarmLinkAction& out) { return alarmListActions_.Take(out); }

}  // namespace tavix
