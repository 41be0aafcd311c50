// The alarm page's rules without a window: which linkage rows an event type shows, and
// that a stored linkage keeps every action bit the page shows no control for.
#include <gtest/gtest.h>

#include <array>

#include "controls/paramdesk/model/AlarmPageModel.h"

namespace tavix::paramdesk::alarm {
namespace alarm_page_model_test {
namespace {

// The base from which the cases change single facts. functionWord1 has to be 1 for the mail row:
// the abnormity test sets it to 0 and loses that row.
Facts NewDevice() {
  Facts f;
  f.protocolLevel = 5;
  f.deviceType = 5;
  f.alarmOutCount = 4;
  f.videoChannelCount = 8;
  f.snapshotSupported = true;
  f.functionWord1 = 1;
  return f;
}

// Each case starts from all rows false and switches on the ones it expects, so a row left unnamed
// must be hidden.
TEST(AlarmPageModelTest, RowsFollowTheEventTypeTheProtocolLevelAndTheSwitches) {
  struct Case {
    const char* why;
    Facts facts;
    Switches switches;
    Group group;
    // other names the event within kOther and is -1 for the remaining groups; position is the
    // place in the list of event types, 0 being the first.
    int other, position;
    Rows (*expect)(Rows);  // the expected rows, from all false
  };
  Facts old = NewDevice();
  old.protocolLevel = 4;
  Facts vehicle = NewDevice();
  vehicle.deviceType = 21;
  Facts abnormity = NewDevice();
  abnormity.mode = 2;
  Switches upload;
  upload.alarmUpload = true;
  Switches hidden;
  hidden.hideEventLatch = true;
  hidden.hideRecord = true;
  hidden.hideTour = true;
  const Case cases[] = {
      {"new local input", NewDevice(), {}, kLocalIn, -1, 0, [](Rows r) {
         r.enable = r.period = r.type = r.eventLatch = r.alarmOut = r.alarmLatch = r.record = r.recordLatch = true;
         r.localTip = r.mail = r.tour = r.ptz = r.capture = true;
         return r;
       }},
      {"level 4 motion", old, {}, kMotion, -1, 0, [](Rows r) {
         // Protocol level 4 leaves four rows for motion: no enable, period, latches, tip or mail.
         r.type = r.region = r.alarmOut = r.record = true;
         return r;
       }},
      {"vehicle recorder", vehicle, {}, kLoss, -1, 0, [](Rows r) {
         // Type 21 has neither the local tip nor the tour, which the type 5 device shows for its
         // alarm inputs.
         r.enable = r.period = r.alarmOut = r.alarmLatch = r.record = r.recordLatch = true;
         r.mail = r.ptz = r.capture = true;
         return r;
       }},
      {"low disk space", abnormity, {}, kOther, kLowDisk, 0, [](Rows r) {
         // The lower limit belongs to this event; no other case in the table expects it, and there
         // are no record rows.
         r.enable = r.lowerLimit = r.alarmOut = r.alarmLatch = r.localTip = r.mail = true;
         return r;
       }},
      {"net error, upload switch", abnormity, upload, kOther, kNetError, 0, [](Rows r) {
         r.enable = r.alarmOut = r.alarmLatch = r.record = r.recordLatch = r.localTip = r.mail = true;
         return r;  // mail possible: no alarm upload for the network error
       }},
      {"second alarm event type", NewDevice(), upload, kNetIn, -1, 1, [](Rows r) {
         // Unlike the local input, the network input has no type or event latch row.
         r.enable = r.period = r.alarmOut = r.alarmLatch = r.record = r.recordLatch = true;
         r.localTip = r.mail = r.tour = r.ptz = r.capture = true;
         return r;  // no alarm upload at position 1
       }},
      {"first alarm event type", NewDevice(), upload, kLocalIn, -1, 0, [](Rows r) {
         // The first case again with the upload switch on: at position 0 that adds alarmUpload and
         // changes nothing else.
         r.enable = r.period = r.type = r.eventLatch = r.alarmOut = r.alarmLatch = r.record = r.recordLatch = true;
         r.localTip = r.mail = r.tour = r.ptz = r.capture = r.alarmUpload = true;
         return r;
       }},
      {"hidden rows", NewDevice(), hidden, kStatic, -1, 0, [](Rows r) {
         // The three switches take away the event latch, record and tour rows. The record latch
         // stays although the record row is hidden, and static events have a latch row of their
         // own.
         r.enable = r.period = r.type = r.region = r.staticLatch = r.alarmOut = r.alarmLatch = r.recordLatch = true;
         r.localTip = r.mail = r.ptz = r.capture = true;
         return r;
       }},
  };
  for (const Case& c : cases) {
    const Rows got = VisibleRows(c.facts, c.switches, c.group, c.other, c.position);
    Rows want = c.expect(Rows{});
    // Pairs of got and wanted, numbered from 0 from left to right and down, so "flag 9" in a
    // failure message means the record row. The box counts are not compared here.
    const bool flags[][2] = {
        {got.enable, want.enable},           {got.period, want.period},           {got.type, want.type},
        {got.lowerLimit, want.lowerLimit},   {got.eventLatch, want.eventLatch},   {got.volume, want.volume},
        {got.region, want.region},           {got.alarmOut, want.alarmOut},       {got.alarmLatch, want.alarmLatch},
        {got.record, want.record},           {got.recordLatch, want.recordLatch}, {got.localTip, want.localTip},
        {got.uploadCenter, want.uploadCenter}, {got.mail, want.mail},             {got.alarmUpload, want.alarmUpload},
        {got.tour, want.tour},               {got.ptz, want.ptz},                 {got.capture, want.capture},
        {got.wireless, want.wireless},       {got.staticLatch, want.staticLatch},
    };
    for (size_t i = 0; i < std::size(flags); ++i) EXPECT_EQ(flags[i][0], flags[i][1]) << c.why << " flag " << i;
  }
}

// First finds the bits the operator may change, from the rows shown and the supported mask, then
// checks how they are merged into a stored value.
TEST(AlarmPageModelTest, OnlyShownAndSupportedActionsChange) {
  Rows rows = VisibleRows(NewDevice(), {}, kLocalIn, -1, 0);
  // Bits 0 to 6 and 8 to 10; bit 7 is left out and so counts as not supported.
  const uint32_t all = 0x77F;
  // Every supported action with a control shown: not the alarm centre's bit 0, not bit 9,
  // not the buzzer (its switch is off).
  EXPECT_EQ(EditableActions(rows, all, true), all & ~(kActionUploadCenter | kActionBit9 | kActionBuzzer));
  // A supported bit missing from the mask is not the operator's.
  EXPECT_EQ(EditableActions(rows, kActionRecord, true), kActionRecord);
  // Level 4: the record and output masters only show what is supported.
  Facts old = NewDevice();
  old.protocolLevel = 4;
  EXPECT_EQ(EditableActions(VisibleRows(old, {}, kMotion, -1, 0), all, false), 0u);

  // Bits that are not editable come from the stored value, editable ones from the operator's
  // choice. Bit 9 and the upload centre therefore stay, record is cleared because it was editable
  // and not chosen, and PTZ is set. With a choice of 0 just the two protected bits remain.
  const uint32_t stored = kActionBit9 | kActionUploadCenter | kActionRecord;
  const uint32_t editable = EditableActions(rows, all, true);
  EXPECT_EQ(StoreActions(stored, editable, kActionPtz), kActionBit9 | kActionUploadCenter | kActionPtz);
  EXPECT_EQ(StoreActions(stored, editable, 0), kActionBit9 | kActionUploadCenter);
}

}  // namespace
}  // namespace alarm_page_model_test
}  // namespace tavix::paramdesk::alarm

namespace tavix::paramdesk::alarm {
namespace alarm_page_model_test {
namespace {

// The abnormity page of types 28 and 31: rows by event, protocol level, outputs and switches.
TEST(AlarmPageModelTest, AbnormityRowsFollowTheEventTheLevelAndTheDevice) {
  // The other facts are copies of this one with a single value changed, so a difference between
  // two cases has one cause. Copies are taken after the counts are set to 40, so they carry those
  // too.
  Facts level5 = NewDevice();
  level5.deviceType = 28;
  level5.videoChannelCount = 40;  // more than the boxes
  level5.alarmOutCount = 40;
  Facts level4 = level5;
  level4.protocolLevel = 4;
  Facts noOutputs = level5;
  noOutputs.alarmOutCount = 0;
  Facts type31 = level5;
  type31.deviceType = 31;
  Facts noMail = level5;
  noMail.functionWord1 = 0;
  // The expected rows are positional, in the order given above the array; upload is handed over on
  // its own and is not part of Switches.
  struct Case {
    const char* why;
    Facts facts;
    bool upload;
    int event;
    // enable, lowerLimit, alarmOut, alarmLatch, record, recordMaster, recordLatch, localTip, mail, alarmUpload
    std::array<bool, 10> rows;
    int outBoxes, channelBoxes;
  };
  // The 40 outputs and channels are cut to 32 boxes, and rows that are hidden have 0. With upload
  // on, just the disk error and low space events offer it. The record row and its channel boxes
  // come with the network error alone, and without outputs the output row goes while the alarm
  // latch stays.
  const Case cases[] = {
      {"no disk, level 5", level5, true, kEventNoDisk, {1, 0, 1, 1, 0, 0, 0, 1, 1, 0}, 32, 0},
      {"disk error offers the upload", level5, true, kEventDiskError, {1, 0, 1, 1, 0, 0, 0, 1, 1, 1}, 32, 0},
      {"low space: the limit and the upload", level5, true, kEventLowDisk, {1, 1, 1, 1, 0, 0, 0, 1, 1, 1}, 32, 0},
      {"upload switched off", level5, false, kEventLowDisk, {1, 1, 1, 1, 0, 0, 0, 1, 1, 0}, 32, 0},
      {"network error: record row and latch", level5, true, kEventNetError, {1, 0, 1, 1, 1, 1, 1, 1, 1, 0}, 32, 32},
      {"type 31: record boxes without the master", type31, true, kEventNetError, {1, 0, 1, 1, 1, 0, 1, 1, 1, 0}, 32, 32},
      {"IP conflict: no upload", level5, true, kEventIpConflict, {1, 0, 1, 1, 0, 0, 0, 1, 1, 0}, 32, 0},
      {"level 4: no enable, latches, tip or mail", level4, true, kEventNetError, {0, 0, 1, 0, 1, 1, 0, 0, 0, 0}, 32, 32},
      {"no outputs: no output row", noOutputs, true, kEventNoDisk, {1, 0, 0, 1, 0, 0, 0, 1, 1, 0}, 0, 0},
      {"no mail function", noMail, true, kEventNoDisk, {1, 0, 1, 1, 0, 0, 0, 1, 0, 0}, 32, 0},
  };
  for (const Case& c : cases) {
    // The result wraps the ordinary Rows and adds recordMaster, which type 31 hides while its
    // record boxes stay visible.
    const AbnormityRows a = AbnormityVisibleRows(c.facts, Switches{}, c.upload, c.event);
    const Rows& r = a.rows;
    const std::array<bool, 10> got = {r.enable, r.lowerLimit, r.alarmOut, r.alarmLatch, r.record, a.recordMaster,
                                      r.recordLatch, r.localTip, r.mail, r.alarmUpload};
    // Compared as one array, so a failure prints all ten flags of both sides together.
    EXPECT_EQ(got, c.rows) << c.why;
    EXPECT_EQ(r.alarmOutBoxes, c.outBoxes) << c.why;
    EXPECT_EQ(r.channelBoxes, c.channelBoxes) << c.why;
    EXPECT_FALSE(r.ptz || r.tour || r.capture || r.matrix || r.period) << c.why;
    // Only the shown rows' bits are the page's: PTZ, snapshot, tour and upload stay.
    const uint32_t editable = EditableActions(r, 0x77F, c.facts.NewLayout());
    // A bit outside the editable mask is kept by StoreActions as the device sent it, so saving
    // this page can't wipe actions set elsewhere.
    EXPECT_EQ(editable & (kActionPtz | kActionSnapshot | kActionTour | kActionUploadCenter | kActionBit9), 0u) << c.why;
  }
}

}  // namespace
}  // namespace alarm_page_model_test
}  // namespace tavix::paramdesk::alarm
