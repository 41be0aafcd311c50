/*
 * Decides which linkage rows an alarm event type shows and which stored action bits the operator
 * may change through them. ReadSwitches gathers the host's settings; VisibleRows, EntryRows and
 * AbnormityVisibleRows combine them with the device facts into Rows for their kind of page.
 * EditableActions then reduces those Rows and the linkage's own mask to the bits StoreActions may
 * replace. Nothing is remembered between calls, so Rows have to be built again when the event type
 * or a fact changes.
 */
#include "controls/paramdesk/model/AlarmPageModel.h"

#include <algorithm>

#include "controls/paramdesk/model/CCfgManager.h"

namespace tavix::paramdesk::alarm {

// The 0 for an unknown group is the record's start, not an event block, so callers must check the
// group first, as BlockOf does.
size_t GroupOffset(Group group) {
  switch (group) {
    case kLocalIn: return offsetof(AlarmPageRecord, localAlarmIn);
    case kNetIn: return offsetof(AlarmPageRecord, netAlarmIn);
    case kInfrared: return offsetof(AlarmPageRecord, wirelessAlarmIn);
    case kMotion: return offsetof(AlarmPageRecord, motionDetect);
    case kLoss: return offsetof(AlarmPageRecord, videoLoss);
    case kBlind: return offsetof(AlarmPageRecord, blindDetect);
    case kStatic: return offsetof(AlarmPageRecord, staticDetect);
    case kAudio: return offsetof(AlarmPageRecord, audioAlarm);
    case kOther: return offsetof(AlarmPageRecord, abnormity);
    default: return 0;
  }
}

// Returns a pointer into the caller's record, or null when group or index is out of range. Each
// group is an array of 32 blocks of 2776 bytes: kMotion with index 2 lies at 457532 + 2 * 2776 =
// 463084.
AlarmEventBlock* BlockOf(AlarmPageRecord& record, Group group, int index) {
  if (group < 0 || group >= kGroups || index < 0 || index >= 32) return nullptr;
  auto* base = reinterpret_cast<uint8_t*>(&record) + GroupOffset(group);
  return reinterpret_cast<AlarmEventBlock*>(base) + index;
}

bool IsDetection(Group group) { return group == kMotion || group == kLoss || group == kBlind || group == kStatic; }

const char* GroupName(Group group) {
  // The order must follow the Group enum, which indexes this table directly.
  static constexpr const char* kNames[] = {"Local Input", "Net Input",   "Infrared",    "Motion Detect", "Video Loss",
                                           "Camera Mask Detect", "Static Detect", "Audio Alarm", "Other Event"};
  return group >= 0 && group < kGroups ? kNames[group] : "";
}

Switches ReadSwitches(CCfgManager& m) {
  const std::string f = "CfgFunction";
  auto off = [&](const char* key) { return m.GetSwitchDefaultOff(f, key) != 0; };
  auto on = [&](const char* key) { return m.GetSwitchDefaultOn(f, key) != 0; };
  Switches s;
  s.alarmUpload = off("FUNC_Alarm_Upload");
  s.snapshotTimes = off("FUNC_AlarmConfig_Snapshot_Time");
  s.mms = off("FUNC_AlarmConfig_MMS");
  s.eventLatchLow = m.GetConfigInt(f, "FUNC_Latch_Time_Low", 0);
  s.eventLatchHigh = m.GetConfigInt(f, "FUNC_Latch_Time", 600);
  s.hideEventLatch = off("FUNC_Hide_Inurelatch");
  s.staticDetect = off("FUNC_Static_Detect_Show");
  s.recShow = on("FUNC_Rec_Show");
  s.otherErr = on("FUNC_Other_Err");
  // Bounds the host leaves out (or gives as nothing) fall back to the defaults: never 0..0.
  auto bound = [&](const char* key, int fallback) {
    const int v = m.GetConfigInt(f, key, fallback);
    return v > 0 ? v : fallback;
  };
  s.alarmLatchLow = bound("FUNC_Alarm_LowBound", 1);
  // The upper bound is raised to the lower one so the range is never reversed: a low bound of 400
  // with the default high of 300 gives 400..400.
  s.alarmLatchHigh = std::max(bound("FUNC_Alarm_HighBound", 300), s.alarmLatchLow);
  s.recordLatchLow = bound("FUNC_Rec_Latch_LowBound", 10);
  s.recordLatchHigh = std::max(bound("FUNC_Rec_Latch_HighBound", 300), s.recordLatchLow);
  // The event latch is read without the bound helper because 0 is a valid lower limit here; only
  // the order of the two limits is enforced.
  s.eventLatchHigh = std::max(s.eventLatchHigh, s.eventLatchLow);
  s.hideTour = off("FUNC_Alarm_Hide_Tour");
  s.ipConflictMail = off("FUNC_IPConfilct_Show_Mail");
  s.streamRegion = on("FUNC_Show_Detect_StreamRegion");
  s.sensitive = on("FUNC_Show_Detect_Sensitive");
  s.netErrLatch = on("FUNC_Exception_NetErr_Latch_Show");
  s.netErrRecord = on("FUNC_Exception_NetErr_RecordChannel_Show");
  s.noDiskUpload = on("FUNC_Exception_NoDisk_Upload_Show");
  s.buzzer = off("FUNC_Configpage_Show_BUZZER") || m.GetConfigInt(f, "FUNC_Show_Vehicle_TYPE", 0) == 1;
  s.linkMask = on("Alarm_Link_Mask");
  s.showEventLatch = off("FUNC_Show_Inurelatch");
  s.hideRecord = off("Hide_Record_Channel");
  s.email = on("Email");
  s.emailNet = on("FUNC_Email_NET");
  return s;
}

// Most rows need the new layout (protocol level 5 or more), and kOther loses those that make no
// sense without a channel or input. Device types 20 to 24 get neither the local tip nor the tour
// row.
Rows VisibleRows(const Facts& f, const Switches& s, Group g, int other, int position) {
  Rows r;
  const bool isNew = f.NewLayout(), isOther = g == kOther;
  const bool netErr = isOther && other == kNetError;
  const bool vehicle = f.deviceType >= 20 && f.deviceType <= 24;
  const int channels = std::clamp(f.videoChannelCount, 0, 32);
  r.enable = isNew;
  r.period = isNew && !isOther;
  // The mask event shows its type on the old layout regardless of linkMask; the switch counts only
  // on the new one.
  r.type = f.typeComboAllowed &&
           (g == kLocalIn || g == kMotion || g == kStatic || (g == kBlind && (!isNew || s.linkMask)));
  r.lowerLimit = isOther && other == kLowDisk;
  // hideEventLatch overrides everything else, including showEventLatch, which applies to kBlind
  // alone.
  r.eventLatch = !s.hideEventLatch && ((isNew && (g == kLocalIn || g == kMotion || g == kStatic || g == kInfrared)) ||
                                       (g == kBlind && s.showEventLatch));
  r.volume = g == kAudio;
  r.region = (g == kMotion || g == kStatic) && s.streamRegion;
  r.staticLatch = g == kStatic;
  r.matrix = f.matrixAvailable && !isOther && g != kLoss && g != kBlind;
  r.matrixBoxes = r.matrix ? std::clamp(f.matrixOutputs, 0, 16) : 0;
  r.alarmOut = f.alarmOutCount > 0;
  // Box counts are held to 0..32 because the linkage's arrays have 32 entries: a count of 40 gives
  // 32 boxes.
  r.alarmOutBoxes = std::clamp(f.alarmOutCount, 0, 32);
  r.wirelessOut = f.wirelessOutCount >= 1;
  r.wirelessOutBoxes = isNew ? std::clamp(f.wirelessOutCount, 0, 32) : 0;
  r.alarmLatch = isNew;
  r.alarmLatchEnabled = !f.alarmLatchLocked;
  // Of the abnormities only the network error can show the record rows, each under its own host
  // switch.
  r.record = !s.hideRecord && (!isOther || (netErr && s.netErrRecord));
  r.recordLatch = isNew && (!isOther || (netErr && s.netErrLatch));
  r.localTip = isNew && s.recShow && s.otherErr && !vehicle;
  r.uploadCenter = false;
  r.sms = (f.functionWord21 & 4) != 0 && s.mms;
  r.snapshotTimes = (f.functionWord24 & 1) != 0 && s.snapshotTimes;
  if (f.MailPossible(s) && isNew) {
    r.mail = !(isOther && other == kIpConflict) || s.ipConflictMail;
    if (f.mode == 2 && netErr && !s.emailNet) r.mail = false;
  }
  // Starts from the host's switch; the conditions below only take the row away, so their order
  // does not matter.
  r.alarmUpload = s.alarmUpload;
  if (f.mode == 2 && f.MailPossible(s) && isOther && (other == kNetError || other == kIpConflict || other == kMacConflict))
    r.alarmUpload = false;
  if (f.mode == 0 && position == 1) r.alarmUpload = false;
  if (!s.otherErr && netErr) r.alarmUpload = false;
  if (f.mode == 2 && isOther && other == kNoDisk && !s.noDiskUpload) r.alarmUpload = false;
  r.tour = isNew && !isOther && !s.hideTour && !vehicle;
  r.ptz = isNew && !isOther && !f.noPtz;
  r.capture = isNew && f.snapshotSupported && !isOther;
  r.channelBoxes = channels;
  r.buzzer = s.buzzer;
  r.wireless = g == kInfrared;
  return r;
}

// Differs from VisibleRows in offering at most 16 alarm output and channel boxes, and in always
// showing the record row. With detection set, position is ignored and types 20 to 24 keep the
// local tip and tour rows.
Rows EntryRows(const Facts& f, const Switches& s, Group g, bool local, int position, bool detection) {
  Rows r;
  const bool isNew = f.NewLayout();
  const bool vehicle = !detection && f.deviceType >= 20 && f.deviceType <= 24;
  const bool motion = g == kMotion;
  r.enable = r.period = isNew;
  if (detection) {
    r.type = (motion && local) || (g == kBlind && (!isNew || s.linkMask));
    r.eventLatch = motion && isNew;
    r.region = motion && local;
    r.matrix = f.matrixAvailable && motion;
  } else {
    r.type = g == kLocalIn;
    r.eventLatch = g == kLocalIn && isNew;
    r.matrix = f.matrixAvailable;
  }
  r.matrixBoxes = r.matrix ? std::clamp(f.matrixOutputs, 0, 16) : 0;
  r.alarmOut = f.alarmOutCount > 0;
  r.alarmOutBoxes = std::clamp(f.alarmOutCount, 0, 16);
  r.alarmLatch = isNew;
  r.record = true;
  r.recordLatch = isNew;
  r.localTip = isNew && !vehicle;
  r.sms = s.mms && f.functionWord24 != 0;
  r.snapshotTimes = s.snapshotTimes && f.functionWord24 != 0;
  r.mail = isNew && f.MailPossible(s);
  r.alarmUpload = s.alarmUpload && (detection || position != 1);
  r.tour = isNew && !vehicle;
  r.ptz = isNew && !f.noPtz;
  r.capture = isNew && f.snapshotSupported;
  r.channelBoxes = std::clamp(f.videoChannelCount, 0, 16);
  return r;
}

const char* AbnormityEventName(int event) {
  static constexpr const char* kNames[] = {"IDE None", "IDE Err", "IDE Low", "Net Err", "IP Conflict"};
  return event >= 0 && event < kAbnormityEvents ? kNames[event] : "";
}

// Uses the alarmUpload argument, not the switch of the same name in s, and offers the upload for
// disk error and low disk only. Channel boxes stay at 0 unless the event is the network error.
AbnormityRows AbnormityVisibleRows(const Facts& f, const Switches& s, bool alarmUpload, int event) {
  AbnormityRows out;
  Rows& r = out.rows;
  const bool isNew = f.NewLayout(), netErr = event == kEventNetError;
  r.enable = isNew;
  r.lowerLimit = event == kEventLowDisk;
  r.alarmOut = f.alarmOutCount > 0;
  r.alarmOutBoxes = std::clamp(f.alarmOutCount, 0, 32);
  r.alarmLatch = isNew;
  r.record = netErr;
  r.channelBoxes = netErr ? std::clamp(f.videoChannelCount, 0, 32) : 0;
  r.recordLatch = netErr && isNew;
  r.localTip = isNew;
  r.mail = isNew && f.MailPossible(s);
  r.alarmUpload = alarmUpload && (event == kEventDiskError || event == kEventLowDisk);
  out.recordMaster = netErr && f.deviceType != 31;
  return out;
}

// A bit is editable only if its row is shown and the linkage's mask supports it. With stored
// 0x202, editable 0x22 and checked 0x20, StoreActions gives 0x220: record is cleared, local tip
// set and bit 9 kept.
uint32_t EditableActions(const Rows& r, uint32_t mask, bool newLayout) {
  uint32_t bits = 0;
  auto add = [&](bool shown, uint32_t bit) {
    if (shown && (mask & bit) != 0) bits |= bit;
  };
  // Record, alarm output and buzzer rows can also show on the old layout, so newLayout is tested
  // here; the row builders already tie local tip, tour, mail, PTZ and capture to it.
  add(r.record && newLayout, kActionRecord);
  add((r.alarmOut || r.wirelessOut) && newLayout, kActionAlarmOut);
  add(r.buzzer && newLayout, kActionBuzzer);
  add(r.localTip, kActionLocalTip);
  add(r.tour, kActionTour);
  add(r.mail, kActionMail);
  // The row builders leave uploadCenter false, so the stored bit 0 passes through a save
  // unchanged.
  add(r.uploadCenter, kActionUploadCenter);
  add(r.ptz, kActionPtz);
  add(r.capture, kActionSnapshot);
  return bits;
}

}  // namespace tavix::paramdesk::alarm
