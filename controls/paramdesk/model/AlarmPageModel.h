#pragma once
// The alarm event pages' rules without a window: the event groups of AlarmPageRecord, the
// host switches, which linkage rows an event type shows, and how a stored linkage's action
// bits change: only those whose control the page shows and enables, every other bit (9,
// the alarm centre's 0) kept as the device sent it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "controls/paramdesk/model/AlarmRecords.h"

namespace tavix::paramdesk {

class CCfgManager;

namespace alarm {

enum Group : int { kLocalIn, kNetIn, kInfrared, kMotion, kLoss, kBlind, kStatic, kAudio, kOther, kGroups };

size_t GroupOffset(Group group);
AlarmEventBlock* BlockOf(AlarmPageRecord& record, Group group, int index);
// Motion, loss, blind and static detection: sensitivities from 1.
bool IsDetection(Group group);
// The English name the event type list shows.
const char* GroupName(Group group);

struct Switches {
  bool alarmUpload = false, snapshotTimes = false, mms = false, hideEventLatch = false, staticDetect = false;
  bool recShow = true, otherErr = true, hideTour = false, ipConflictMail = false, streamRegion = true;
  bool sensitive = true, netErrLatch = true, netErrRecord = true, noDiskUpload = true, buzzer = false;
  bool linkMask = true, showEventLatch = false, hideRecord = false, email = true, emailNet = true;
  int eventLatchLow = 0, eventLatchHigh = 600;
  int alarmLatchLow = 1, alarmLatchHigh = 300;
  int recordLatchLow = 10, recordLatchHigh = 300;
};
Switches ReadSwitches(CCfgManager& manager);

// The device facts and page state the rows depend on.
struct Facts {
  int mode = 0;  // 0 alarm inputs, 1 detection, 2 abnormities
  int protocolLevel = 5;
  int deviceType = 0;
  int alarmOutCount = 0;
  int wirelessOutCount = 0;
  int videoChannelCount = 0;
  bool snapshotSupported = false;
  int32_t functionWord1 = 0, functionWord21 = 0, functionWord24 = 0;
  bool matrixAvailable = false;
  int matrixOutputs = 0;
  bool noPtz = false;
  bool typeComboAllowed = true;
  bool alarmLatchLocked = false;  // type 32 without the latch bytes of the identity record
  bool nve = false;
  bool NewLayout() const { return protocolLevel >= 5; }
  bool MailPossible(const Switches& s) const { return functionWord1 != 0 && s.email; }
};

// The linkage rows shown for an event type (other: the abnormity number; position: the
// event type's position in its list).
struct Rows {
  bool enable = false, period = false, type = false, lowerLimit = false, eventLatch = false, volume = false;
  bool region = false, matrix = false, alarmOut = false, wirelessOut = false, alarmLatch = false;
  bool alarmLatchEnabled = true, record = false, recordLatch = false, localTip = false, uploadCenter = false;
  bool sms = false, snapshotTimes = false, mail = false, alarmUpload = false, tour = false, ptz = false;
  bool capture = false, buzzer = false, wireless = false, staticLatch = false;
  int alarmOutBoxes = 0, wirelessOutBoxes = 0, channelBoxes = 0, matrixBoxes = 0;
};
Rows VisibleRows(const Facts& facts, const Switches& s, Group group, int other, int position);

// The rows of the per-entry pages of devices of types 28 and 31 (the alarm input page, or
// with detection the detection page; local: the source is a local channel).
Rows EntryRows(const Facts& facts, const Switches& s, Group group, bool local, int position, bool detection);

// The abnormity page of devices of types 28 and 31: its events in list order.
enum AbnormityEvent : int { kEventNoDisk, kEventDiskError, kEventLowDisk, kEventNetError, kEventIpConflict, kAbnormityEvents };
const char* AbnormityEventName(int event);
// Its rows for an event (alarmUpload: the host offers the upload, on unless given as 0).
// The record row's boxes are shown for the network error; its master check only off type 31
// (recordMaster).
struct AbnormityRows {
  Rows rows;
  bool recordMaster = false;
};
AbnormityRows AbnormityVisibleRows(const Facts& facts, const Switches& s, bool alarmUpload, int event);

// The action bits whose control is shown and enabled for a linkage supporting `mask`.
uint32_t EditableActions(const Rows& rows, uint32_t mask, bool newLayout);
// The stored flags with the editable bits taken from the checks.
inline uint32_t StoreActions(uint32_t stored, uint32_t editable, uint32_t checked) {
  return (stored & ~editable) | (checked & editable);
}

template <class T>
T Clamp(T value, T low, T high) {
  if (high < low) high = low;
  return value < low ? low : (value > high ? high : value);
}

}  // namespace alarm
}  // namespace tavix::paramdesk
