// The alarm road of the core: device messages become alarm records; record-plan actions
// are queued; armed alarms become link actions, enter the recent alarm list, are logged and
// announced, and their sound plays in a loop.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "core/alarms/CAlarmLinkVideoOutput.h"
#include "core/decoders/CNvdManager.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "platform/SoundPlayer.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

namespace {

// A text cut to at most the byte count, never inside a UTF-8 sequence.
std::string CutUtf8(std::string text, size_t bytes) {
  // A text of exactly the limit counts as fitting, so past this test text[bytes] exists and the
  // loop below may read it.
  if (text.size() <= bytes) return text;
  // text[end] is the first byte that would be dropped. While it is a continuation byte (10xxxxxx)
  // the cut would split a character, so it moves back to that character's first byte. The bytes 61
  // C3 A9 cut to 2 start at A9, step back to C3 and leave just 61.
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

// Turns a device alarm code into the type number that the arming flags, link settings and record
// plans are keyed by. Type 0 means the code has none of these: FilterArmedAlarms keeps such a
// record untested and QueueAlarmRecordPlans skips it. The numbers must stay in step with the
// switches in IsAlarmArmed and GetAlarmTypeName.
int CClientCore::AlarmTypeOfCode(int code) {
  switch (code) {
    case 0x2101: return 2;
    case 0x2102: return 3;
    case 0x2103: return 1;
    case 0x2104: return 4;
    default: return 0;
  }
}

// The sub types do not follow the order of the type numbers: 0x2101 is type 2 but sub type 3003,
// while 0x2102 is type 3 and 3000. One cannot be computed from the other, so a new code needs a
// case in both switches.
int CClientCore::AlarmLogSubType(int code) {
  switch (code) {
    case 0x2101: return 3003;
    case 0x2102: return 3000;
    case 0x2103: return 3001;
    case 0x2104: return 3002;
    default: return 3200;
  }
}

// Holds messageLock_ from start to end, so messages are handled one at a time. The alarm
// configuration and sound locks are taken inside it; code that holds either of those must not wait
// for messageLock_, or the two threads could block each other.
void CClientCore::HandleDeviceMessage(int command, int login, const uint8_t* buffer, uint32_t length) {
  CScopedLock lock(messageLock_);
  if (command == 0x210f) {
    const NvdDeviceInfo decoder = decoders_.FindByLoginHandle(login);
    if (decoder.id != 0 && buffer != nullptr && length > 0) {
      // Just the first byte of the buffer is used, and it is posted as a signed value: 0xFF
      // arrives as -1.
      platform::PostToMainWindow(platform::WM_DECODE_ABILITY, decoder.id, static_cast<int8_t>(buffer[0]));
    }
    // Leaves even when no decoder matched, so this command does not reach the alarm parser.
    return;
  }
  std::vector<AlarmInfoRecord> records;
  if (devices_.ParseAlarmMessage(login, command, buffer, length, records) == -1) return;
  // Must run before the handling switch and the filter below: record plans are queued for disarmed
  // alarms too, and also while alarm handling is off.
  QueueAlarmRecordPlans(records);
  if (alarmHandling_.load() == 0) return;
  // Rewrites the list in place: disarmed records are gone or have state 0 afterwards, and the loop
  // below relies on that.
  FilterArmedAlarms(records);

  std::string pendingSound;
  bool began = false;
  for (const AlarmInfoRecord& record : records) {
    // Records of every state go into the recent list, not just those that begin. When several of
    // them return a sound, the last non-empty one is played.
    const std::string sound = recentAlarms_.Add(record.alarmCode, record);
    if (!sound.empty()) pendingSound = sound;
    // A disarmed record kept by the filter has state 0, so it stops at the recent list and is
    // neither logged, published nor sent to the map.
    if (record.state == 1) {
      LogAlarm(record);
      PublishAlarm(record);
      platform::PostToMainWindow(platform::WM_EMAP_ALARM, record.alarmCode, record.channelKey);
      began = true;
    }
  }
  // Without a beginning alarm no sound is started, even if the recent list returned one.
  if (!began) return;
  if (!pendingSound.empty()) {
    CScopedLock soundGuard(soundLock_);
    // A repeated alarm with the sound that is already looping leaves it running instead of
    // restarting it from the beginning.
    if (pendingSound != alarmSoundPath_) {
      soundPlayer_.Stop();
      soundPlayer_.PlayLoop(pendingSound);
      alarmSoundPath_ = pendingSound;
    }
  }
  platform::PostToMainWindow(platform::WM_ALARMS_ARRIVED, 0, 0);
}

// Splits the records three ways: those without a type are kept as they are, armed ones are kept
// and add their link actions, and disarmed ones are dropped or, if the configuration asks for it,
// kept with a note and state 0. The actions are gathered first and queued after the loop.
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
      // The source kind becomes part of the link device's key, so an alarm with code 0x2101 and a
      // channel alarm with the same index find different link settings.
      CollectLinkActions(record.deviceId, record.index, record.alarmCode == 0x2101 ? 1 : 0, type, actions);
      kept.push_back(record);
    } else if (keepDisarmed != 0) {
      const std::string note = CInitLanguage::GetInstance()->GetString("Alarm isn't defend");
      // The limit covers description and note together, so a description that already fills it
      // loses the note, not its own text.
      record.description = CutUtf8(record.description + " " + note, kAlarmDescriptionMax);
      record.state = 0;
      kept.push_back(record);
    }
  }
  int changeWndNum = 0;
  {
    // Read once in a scope of its own, so the configuration lock is free again before actions are
    // queued and messages posted.
    CScopedLock guard(alarmConfigLock_);
    changeWndNum = alarmGlobal_.Settings().changeWndNum;
  }
  for (const AlarmLinkAction& action : actions) {
    // Queued before the message is posted, so the window that handles the message finds the action
    // waiting in TakeLinkAction.
    linkActions_.Push(action);
    platform::PostToMainWindow(platform::WM_ALARM_LINK_ACTION, 0, action[AlarmLinkAction::kAction] == 1 ? 1 : changeWndNum);
  }
  records = std::move(kept);
}

// Returns the device's own flag, non-zero when armed. An unknown device, an index outside 0 to 255
// or an unknown type counts as not armed. The lock stays held to the end because the flags are
// read through a pointer into the shared configuration.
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

// Appends one action per policy to out and leaves earlier entries alone, so one list can collect
// several alarms. The result is 0 on every path; having no settings shows just as nothing added.
int CClientCore::CollectLinkActions(int deviceId, int index, int sourceKind, int alarmType,
                                    std::vector<AlarmLinkAction>& out) {
  CScopedLock guard(alarmConfigLock_);
  char key[48];
  // The index is padded to three digits: device 12, source kind 1 and index 3 give "121003". The
  // link configuration must be stored under keys built the same way, or FindDevice misses them.
  std::snprintf(key, sizeof key, "%d%d%03d", deviceId, sourceKind, index);
  AlarmLinkDevice* device = alarmLink_.FindDevice(key);
  if (device == nullptr) return 0;
  AlarmLinkTypeConfig* type = device->GetTypeConfig(alarmType);
  if (type == nullptr) return 0;
  for (const AlarmLinkEntry& policy : type->Policies()) {
    // A camera id packs device and channel as device * 10000 + channel: "120003" gives device 12
    // and channel 3. A text without leading digits reads as 0, which gives device 0 and channel 0.
    const long long camera = std::strtoll(policy.cameraId.c_str(), nullptr, 10);
    AlarmLinkAction action;
    action[AlarmLinkAction::kDevice] = static_cast<int32_t>(camera / 10000);
    action[AlarmLinkAction::kChannel] = static_cast<int32_t>(camera % 10000);
    // The policy's first number is the preset and its second, a few lines down, the window.
    action[AlarmLinkAction::kPreset] = policy.first;
    action[AlarmLinkAction::kStaySeconds] = policy.stay;
    action[AlarmLinkAction::kWindow] = policy.second;
    // Resuming, notice and view belong to the alarm type, so all actions of one alarm carry the
    // same values; camera, preset, stay, window and action come from the single policy.
    action[AlarmLinkAction::kResumeTask] = type->resumeTask;
    action[AlarmLinkAction::kNotice] = type->notice;
    action[AlarmLinkAction::kView] = type->view;
    action[AlarmLinkAction::kStay] = policy.stay;
    action[AlarmLinkAction::kAction] = policy.policyAction;
    // The alarm's source travels beside the camera to show, which may be a different device and
    // channel.
    action[AlarmLinkAction::kAlarmDevice] = deviceId;
    action[AlarmLinkAction::kAlarmChannel] = index;
    action[AlarmLinkAction::kAlarmType] = alarmType;
    out.push_back(action);
  }
  return 0;
}

// Uses neither the arming flags nor the record's state, so each typed record that matches a plan
// queues its actions. These go to alarmListActions_, apart from the link actions, and are fetched
// with TakeAlarmListAction.
int CClientCore::QueueAlarmRecordPlans(const std::vector<AlarmInfoRecord>& records) {
  for (const AlarmInfoRecord& record : records) {
    const int type = AlarmTypeOfCode(record.alarmCode);
    if (type == 0) continue;
    std::vector<AlarmLinkAction> actions;
    GetAlarmRecordPlanActions(record.deviceId, record.index, type, actions);
    for (const AlarmLinkAction& action : actions) {
      // Push comes before the post, so the receiver of the message does not look into a queue that
      // still lacks the action.
      alarmListActions_.Push(action);
      platform::PostToMainWindow(platform::WM_ALARM_RECORD_ACTION, 0, 1);
    }
  }
  return 0;
}

// Matches the plans against the local time of this call, not a time carried by the alarm. Returns
// -1 when no plan matched; QueueAlarmRecordPlans can ignore that because the list is then empty.
int CClientCore::GetAlarmRecordPlanActions(int deviceId, int index, int alarmType, std::vector<AlarmLinkAction>& out) {
  const time_t now = platform::WallTime();
  struct tm local {};
  localtime_r(&now, &local);
  std::vector<AlarmRecordTarget> targets;
  // tm_wday counts from Sunday as 0, so the plans' weekdays must be numbered that way.
  alarmRecordPlans_.MatchTime(deviceId, index, alarmType, local.tm_wday, local.tm_hour, local.tm_min, local.tm_sec,
                              targets);
  for (const AlarmRecordTarget& target : targets) {
    AlarmLinkAction action;
    action[AlarmLinkAction::kDevice] = target.deviceId;
    action[AlarmLinkAction::kChannel] = target.channelIndex;
    action[AlarmLinkAction::kPreset] = target.preset;
    action[AlarmLinkAction::kStaySeconds] = target.stay;
    action[AlarmLinkAction::kStay] = target.stay;
    // Record-plan actions all have action 1. Window, resume, notice and view are not set here and
    // keep the values a new action starts with.
    action[AlarmLinkAction::kAction] = 1;
    action[AlarmLinkAction::kAlarmDevice] = deviceId;
    action[AlarmLinkAction::kAlarmChannel] = index;
    action[AlarmLinkAction::kAlarmType] = alarmType;
    out.push_back(action);
  }
  return targets.empty() ? -1 : 0;
}

void CClientCore::LogAlarm(const AlarmInfoRecord& record) {
  // One reading serves all three time arguments, so they cannot differ; it is the time of logging.
  const int64_t now = platform::WallTime();
  WriteAlarmLog(2, AlarmLogSubType(record.alarmCode), record.description, std::string(), record.deviceId, record.index,
                0, 0, now, now, now);
}

void CClientCore::StopAlarmSound() {
  CScopedLock guard(soundLock_);
  soundPlayer_.Stop();
  // Forgetting the path matters: HandleDeviceMessage compares against it, and with the old path
  // left in place the next alarm with the same sound would stay silent.
  alarmSoundPath_.clear();
}

std::string CClientCore::LastAlarmSound() {
  CScopedLock guard(soundLock_);
  return alarmSoundPath_;
}

// Returns the view setting and fills soundFile when the type's sound is on. A type without
// settings gives 1 and an empty file name; a sound switched off also gives an empty name.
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

// Switches on the type number stored in the action, as produced by AlarmTypeOfCode, not on the
// device's alarm code.
std::string CClientCore::GetAlarmTypeName(const AlarmLinkAction& action) {
  switch (action[AlarmLinkAction::kAlarmType]) {
    case 1: return "VideoLost";
    case 2: return "OutAlarm";
    case 3: return "Motion";
    case 4: return "VideoShelter";
    default: return "OtherAlarm";
  }
}

namespace {

// The alarm-linked video output's view of the core: the alarm-link windows, the camera
// devices, and the decoders and decoder servers with their calls.
class CoreAlarmOutputHost : public IAlarmLinkVideoOutputHost {
 public:
  explicit CoreAlarmOutputHost(CClientCore& core) : core_(core) {}
  int ExclusiveAlarmWindow() override { return core_.ExclusiveAlarmWindow(); }
  int AlarmWindowCount() override { return core_.AlarmWindowCount(); }
  AlarmOutputWindow AlarmWindow(int index) override {
    VideoWndInfo info;
    AlarmOutputWindow out;
    // A failed read returns a window record as constructed, so the caller gets no error of its
    // own.
    if (core_.GetAlarmWindowInfo(index, info) != 0) return out;
    const SubWndInfo& picture = info.pictures[0];
    out.showsVideo = picture.HasStream();
    out.deviceId = picture.deviceId;
    out.channel = picture.channel;
    out.streamType = picture.streamType;
    return out;
  }
  AlarmOutputCamera Camera(int deviceId) override {
    const DeviceInfo device = core_.GetDevice(deviceId);
    AlarmOutputCamera out;
    // An id of 0 marks a device that was not found; the camera then goes back with nothing filled
    // in.
    if (device.id == 0) return out;
    out.id = device.id;
    out.address = GetText(device.ip);
    out.port = device.port;
    out.user = GetText(device.user);
    out.password = GetText(device.password);
    out.loginType = device.loginType;
    return out;
  }
  AlarmOutputDecoder Decoder(int id) override { return ToOutput(core_.GetDecoder(id)); }
  int SetDecodeChannel(int decoderId, int decodeChannel, const DecodeChannelSource& source) override {
    NvdDeviceInfo decoder = core_.GetDecoder(decoderId);
    // Checked before anything is sent: an unknown decoder or one that is not logged in is refused
    // with -1.
    if (decoder.id != decoderId || decoder.loggedIn == 0) return -1;
    if (core_.SetDecoder(decoderId, decoder) != 0) return -1;
    // The decode channel takes the camera as the only source of its tour.
    DecodeChannelBlock block{};
    block.entryCount = 1;
    DecodeTourEntry& entry = block.entries[0];
    // snprintf ends the text within the field, so one that is too long is cut rather than written
    // past the end.
    std::snprintf(entry.ip, sizeof entry.ip, "%s", source.address.c_str());
    entry.port = source.port;
    // The entry's channel is one higher than the source's: channel 0 is sent as 1.
    entry.channel = source.channel + 1;
    entry.subStream = source.streamType;
    std::snprintf(entry.user, sizeof entry.user, "%s", source.user.c_str());
    std::snprintf(entry.password, sizeof entry.password, "%s", source.password.c_str());
    return core_.Decoders().SetConfig(decoderId, decodeChannel, block, core_.SdkWaitTime()) == 0 ? 0 : -1;
  }
  AlarmOutputServer Server(int id) override { return ToOutput(core_.GetVornServer(id)); }
  // Texts too long for a record are cut here, while BuildVornTaskRecord refuses them. An item with
  // an empty address is later given the server's local address by MakeVornTask, and an empty list
  // is refused by SetVornPlan.
  int SetServerPlan(int serverId, int display, const std::vector<ServerWindowItem>& items) override {
    std::vector<VornTaskRecord> records;
    for (const ServerWindowItem& item : items) {
      VornTaskRecord r;
      std::snprintf(r.address, sizeof r.address, "%s", item.address.c_str());
      r.port = item.port;
      std::snprintf(r.user, sizeof r.user, "%s", item.user.c_str());
      std::snprintf(r.password, sizeof r.password, "%s", item.password.c_str());
      r.channel = item.channel;
      r.streamType = item.streamType;
      r.stayTime = item.stayTime;
      r.preset = item.preset;
      r.reserved = item.reserved;
      r.windowCount = item.windowCount;
      r.window = item.window;
      records.push_back(r);
    }
    // Every non-zero answer, including a positive refusal code, becomes -1 for the output.
    return core_.SetVornPlan(serverId, display, std::move(records)) == 0 ? 0 : -1;
  }
  std::vector<AlarmOutputDecoder> Decoders() override {
    std::vector<NvdDeviceInfo> all;
    core_.ListDecoders(all);
    std::vector<AlarmOutputDecoder> out;
    for (const NvdDeviceInfo& d : all) out.push_back(ToOutput(d));
    return out;
  }
  std::vector<AlarmOutputServer> Servers() override {
    std::vector<VornServerInfo> all;
    core_.ListVornServers(all);
    std::vector<AlarmOutputServer> out;
    for (const VornServerInfo& s : all) out.push_back(ToOutput(s));
    return out;
  }
  void Log(const std::string& line) override { core_.WriteDebugLog(line); }

 private:
  static AlarmOutputDecoder ToOutput(const NvdDeviceInfo& d) {
    AlarmOutputDecoder out;
    out.id = d.id;
    out.name = d.title;
    out.loggedIn = d.loggedIn != 0;
    out.displayCount = d.DisplayCount;
    out.decodeChannelCount = d.DecodeChannelCount();
    // Bounded by the size of the title array as well as the reported count, so displayNames can
    // hold fewer entries than displayCount says.
    for (int i = 0; i < d.DisplayCount && i < kMaxNvdDisplays; ++i) out.displayNames.emplace_back(d.displayTitles[i]);
    return out;
  }
  static AlarmOutputServer ToOutput(const VornServerInfo& s) {
    AlarmOutputServer out;
    out.id = s.id;
    out.name = s.title;
    out.loggedIn = s.loggedIn != 0;
    out.displayCount = s.displayCount;
    for (int i = 0; i < s.displayCount && i < kMaxVornDisplays; ++i) out.displayNames.emplace_back(s.displayNames[i]);
    return out;
  }

  // Held by reference: the core must outlive the host made by MakeAlarmOutputHost.
  CClientCore& core_;
};

}  // namespace

std::unique_ptr<IAlarmLinkVideoOutputHost> CClientCore::MakeAlarmOutputHost(CClientCore& core) {
  return std::make_unique<CoreAlarmOutputHost>(core);
}

// The receiving ends of the two queues: link actions pushed by FilterArmedAlarms here, record-plan
// actions on the next line.
int CClientCore::TakeLinkAction(AlarmLinkAction& out) { return linkActions_.Take(out); }
int CClientCore::TakeAlarmListAction(AlarmLinkAction& out) { return alarmListActions_.Take(out); }

}  // namespace tavix
