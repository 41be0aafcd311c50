// The alarm event page over devsim: its three nodes load devsim's alarm record, Save
// unchanged keeps it byte for byte, edits change only their own bytes (the action bit
// without a control included), the channel copy and period rules, and a refused save
// reported without the restart notice.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstring>

#include "controls/configkit/CChannelCopyDlg.h"
#include "controls/configkit/CPtzLinkDlg.h"
#include "controls/paramdesk/model/AlarmPageModel.h"
#include "controls/paramdesk/pages/CAlarmInputPage.h"
#include "controls/paramdesk/pages/CAlarmPage.h"
#include "controls/paramdesk/pages/CDetectExPage.h"
#include "controls/paramdesk/pages/CTimeSheetDlg.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigLayouts.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sim/devsim/AlarmPageRecords.h"
#include "tests/BuildPaths.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/PageDriving.h"

namespace tavix::paramdesk::test {
namespace alarm_page_test {
namespace {

using namespace tavix::test::operate;

namespace l = devproto::layout::alarm;
using P = CAlarmPage;
using alarm::Group;

// Reads four bytes in the host's byte order; memcpy makes an unaligned offset harmless. Nothing
// checks the range, so at + 4 must not pass the end of the record.
uint32_t U32(const std::vector<uint8_t>& r, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, r.data() + at, 4);
  return v;
}

// A named record's command is the base plus the name's index in the name table, so the name has to
// be spelled as the table has it.
uint16_t NamedCommand(const char* name) {
  return static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf(name));
}

// The default device with the channels, four alarm inputs and two alarm outputs.
devsim::DeviceProfile AlarmDevice(int channels) {
  devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
  profile.channels = channels;
  profile.alarmInputs = 4;
  profile.alarmOutputs = 2;
  return profile;
}

// Function entry 30 together with 24 channels is what makes the page answer PerChannel(), so each
// channel's detection has a record of its own instead of a place in record 7.
devsim::DeviceProfile PerChannel24() {
  devsim::DeviceProfile profile = AlarmDevice(24);
  profile.functionEntries[30] = 1;
  return profile;
}

// Device type 31 gets other page classes for the same two nodes: CAlarmInputPage as type 40 and
// CDetectExPage as type 41, working on commands 57 to 61 instead of 7.
devsim::DeviceProfile Recorder31() {
  devsim::DeviceProfile profile = AlarmDevice(8);
  profile.deviceType = 31;
  return profile;
}

devsim::DeviceProfile Legacy8() { return AlarmDevice(8); }

// The tests compare the device's record before and after a save instead of trusting what the page
// shows. Open waits for a fresh load, and Alarm gives the bytes the simulator holds.
class AlarmPageTest : public HostValueControlTest {
 protected:
  // The page after a load that began with this selection.
  template <class Page = P>
  Page* Open(const char* node, int type, bool build = true) {
    // The load count is taken before the node is selected. A page that already exists may have
    // loaded earlier, and without the count the wait below would end at once on its old values.
    Page* existing = dynamic_cast<Page*>(ctrl_->Pages().Existing(type));
    const int loads = existing ? existing->Loads() : 0;
    // The tests pass build as true for the first node of a control and as false for the nodes
    // selected after it.
    Page* page = SelectPage<Page>(*ctrl_, node, type, build);
    // A page of another class, a failed selection and a load that does not come in time all give
    // nullptr, so callers assert on the result before using it.
    if (!page || !tavix::test::Await([&] { return page->Loads() > loads && page->isVisible(); })) return nullptr;
    return page;
  }
  // The device's record: as written, or the default it answers until then.
  std::vector<uint8_t> Alarm(int32_t command = 7) {
    // Nothing is stored until something has written the record, so the fallback computes the
    // default from the same profile. Byte comparisons thus work before the first save as well as
    // after it.
    if (auto stored = device_->Stored(command, -1)) return *stored;
    return devsim::AlarmDefaultRecord(static_cast<uint16_t>(command), devproto::kDeviceWide, profile_)
        .value_or(std::vector<uint8_t>{});
  }
};

// The three nodes edit different parts of the same record 7. Comparing with the one original after
// each save also catches a node that spoils a part another node shows.
TEST_F(AlarmPageTest, EachNodeShowsDevsimsAlarmRecordAndSaveUnchangedKeepsItByteForByte) {
  Start(Legacy8());
  const std::vector<uint8_t> original = Alarm();
  // Checks that the helper's fallback is really the simulator's default; the comparisons below
  // rest on it.
  ASSERT_EQ(original, devsim::DefaultAlarmRecord(Legacy8()));
  struct Case {
    const char* node;
    int type;
    int mode;
    std::vector<std::string> events;
    std::string first;
  };
  const Case cases[] = {
      {"ALARM", 24, 0, {"Local Input", "Net Input"}, "Input 01"},
      {"DETECT", 25, 1, {"Motion Detect", "Video Loss", "Camera Mask Detect"}, "Channel 01"},
      {"ABNORMITY", 32, 2, {"Other Event"}, "No Disk"},
  };
  bool build = true;
  for (const Case& c : cases) {
    P* page = Open(c.node, c.type, build);
    build = false;
    ASSERT_NE(page, nullptr) << c.node;
    EXPECT_EQ(page->Mode(), c.mode) << c.node;
    std::vector<std::string> events = Items(page, P::kEventType);
    // A fourth detection event is optional, but if there is one it has to be the audio alarm.
    if (c.mode == 1 && events.size() == 4) {
      EXPECT_EQ(events.back(), "Audio Alarm");
    }
    // Cuts off that optional event. The minimum keeps a list that is too short from being padded
    // with empty strings, so the mismatch shows as it is.
    events.resize(std::min(events.size(), c.events.size()));
    EXPECT_EQ(events, c.events) << c.node;
    ASSERT_FALSE(Items(page, P::kSource).empty()) << c.node;
    EXPECT_EQ(Items(page, P::kSource)[0], c.first) << c.node;
    EXPECT_TRUE(page->GetDlgItem(P::kSave)->isEnabled());
    if (c.mode == 0) {
      EXPECT_EQ(page->IsDlgButtonChecked(P::kEnable), 1);
      EXPECT_EQ(page->IsDlgButtonChecked(P::kRecordMaster), 1);
      EXPECT_EQ(page->IsDlgButtonChecked(P::kFirstRecord), 1);
      EXPECT_EQ(page->IsDlgButtonChecked(P::kFirstRecord + 1), 0);
      EXPECT_EQ(page->IsDlgButtonChecked(P::kFirstAlarmOut), 1);
      EXPECT_EQ(page->GetItemText(P::kAlarmLatch), "10");
      // kSensor serves two purposes: here it holds the contact type of an input, and on the
      // detection node it holds the sensitivity.
      EXPECT_EQ(page->GetCurSel(P::kSensor), 1) << "normally open";
    }
    if (c.mode == 1) {
      // The list counts its rows from 0, so sensitivity 3 is row 2.
      EXPECT_EQ(page->GetCurSel(P::kSensor), 2) << "sensitivity 3";
      EXPECT_FALSE(page->GetDlgItem(P::kRegion)->isHidden());
    }
    Save(page, std::string("alarm-page-") + std::to_string(c.mode));
    modal_.ClearCalls();
    page->OnSave();
    EXPECT_TRUE(Boxes().empty()) << c.node << ": " << (Boxes().empty() ? "" : Boxes()[0]);
    EXPECT_EQ(Differences(original, Alarm()), std::vector<size_t>{}) << c.node;
  }
}

TEST_F(AlarmPageTest, RecordingChannelThreeForInputTwoChangesOnlyThatLinkageAndKeepsBitNine) {
  Start(Legacy8());
  const std::vector<uint8_t> before = Alarm();
  // Inputs count from 0 in the record, so input 2 is one whole entry past kInputs. Its linkage
  // part starts at kInputLinkage within that entry.
  const size_t link = l::kInputs + l::kInputEntry * 1 + l::kInputLinkage;
  // The bit must be set at the start, or finding it after the save would prove nothing.
  ASSERT_NE(U32(before, link + l::kLinkFlags) & l::kActionBit9, 0u) << "devsim's bit 9";
  P* page = Open("ALARM", 24);
  ASSERT_NE(page, nullptr);
  Choose(page, P::kSource, 1);
  ASSERT_EQ(page->ShownBlock(), 1);
  // Record boxes count from 0 as well: kFirstRecord + 2 is channel 3, and its byte in the record
  // is kLinkRecord + 2.
  Click(page, P::kFirstRecord + 2);
  page->OnSave();
  const std::vector<uint8_t> after = Alarm();
  // An exact list of offsets is stronger than checking the new byte, because a change anywhere
  // else in the record fails here too.
  EXPECT_EQ(Differences(before, after), std::vector<size_t>{link + l::kLinkRecord + 2});
  EXPECT_NE(U32(after, link + l::kLinkFlags) & l::kActionBit9, 0u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AlarmPageTest, ClearingAnActionChangesOnlyItsBit) {
  Start(Legacy8());
  const std::vector<uint8_t> before = Alarm();
  P* page = Open("ALARM", 24);
  ASSERT_NE(page, nullptr);
  Choose(page, P::kSource, 1);
  // One action is taken away and another added in the same flags word, so a save that rebuilt the
  // word from the visible boxes alone would lose the other bits.
  Click(page, P::kRecordMaster);  // record off
  Click(page, P::kPtz);           // PTZ on
  page->OnSave();
  const size_t flags = l::kInputs + l::kInputEntry * 1 + l::kInputLinkage + l::kLinkFlags;
  const std::vector<uint8_t> after = Alarm();
  // Both bits lie in the first byte of the word, so two clicks still give a single differing
  // offset.
  EXPECT_EQ(Differences(before, after), std::vector<size_t>{flags});
  // The expected word is built from the old one, which holds each bit other than these two to its
  // former value.
  EXPECT_EQ(U32(after, flags), (U32(before, flags) & ~l::kActionRecord) | l::kActionPtz);
}

TEST_F(AlarmPageTest, ThePtzDialogOpenedForInputTwoChangesOnlyTheRowTyped) {
  Start(Legacy8());
  const std::vector<uint8_t> before = Alarm();
  P* page = Open("ALARM", 24);
  ASSERT_NE(page, nullptr);
  Choose(page, P::kSource, 1);
  bool opened = false;
  // The driver has to be queued before OnPtzSet, since the dialog is modal and is operated from
  // inside that call.
  modal_.QueueDialogDriver([&opened](QDialog* d) {
    auto* ptz = dynamic_cast<configkit::CPtzLinkDlg*>(d);
    // With any other dialog the flag stays false, and the assertion after OnPtzSet stops the test.
    if (!ptz) return int(QDialog::Rejected);
    opened = true;
    auto* number = ptz->Item<QLineEdit>(configkit::CPtzLinkDlg::kFirstNumber + 2);
    number->setText("9");
    // QLineEdit sends textEdited only for the user's own typing and not for setText, so the signal
    // is sent by hand to let the dialog see an edit.
    emit number->textEdited(number->text());
    ptz->Item<QAbstractButton>(platform::IDOK)->click();
    return ptz->result();
  });
  page->OnPtzSet();
  ASSERT_TRUE(opened);
  page->OnSave();
  // A PTZ row takes 8 bytes, with the number in its second half. The third row's number therefore
  // starts 8 * 2 + 4 = 20 bytes past kLinkPtz.
  const size_t at = l::kInputs + l::kInputEntry * 1 + l::kInputLinkage + l::kLinkPtz + 8 * 2 + 4;
  const std::vector<uint8_t> after = Alarm();
  EXPECT_EQ(U32(after, at), 9u);
  // The number is four bytes wide, but a small value such as 9 need not change all four.
  // Differences are therefore only required to lie inside the field.
  for (size_t offset : Differences(before, after)) EXPECT_TRUE(offset >= at && offset < at + 4) << offset;
}

// Schedule byte 4 serves as a marker. It is planted in the motion schedule of channel 2 and then
// looked for wherever Period, Copy and Save should or should not have carried it.
TEST_F(AlarmPageTest, CopyGivesTheTargetChannelTheBlockAndTheMotionScheduleAndPeriodCopiesOnlyOnOk) {
  Start(Legacy8());
  P* page = Open("DETECT", 25);
  ASSERT_NE(page, nullptr);
  Choose(page, P::kSource, 1);  // "Channel 02"
  ASSERT_EQ(page->ShownBlock(), 1);
  // This refers to the page's own record, so the marker written through it reaches OnPeriod and
  // OnCopy without passing through a control.
  AlarmPageRecord& r = page->Record();
  // The time sheet cancelled: the channel's other schedules stay as they were.
  r.motionDetect[1].schedule[4] = 5;
  // OnPeriod runs first with the sheet rejected and then with it accepted. The marker is in place
  // both times, so only the dialog's result can make the difference.
  modal_.QueueDialogDriver([](QDialog* d) { return d ? int(QDialog::Rejected) : 0; });
  page->OnPeriod();
  EXPECT_EQ(r.videoLoss[1].schedule[4], 0) << "Cancel copies nothing";
  // Confirmed: loss, blind and static follow the motion schedule.
  modal_.QueueDialogDriver([](QDialog* d) {
    auto* sheet = dynamic_cast<CTimeSheetDlg*>(d);
    if (!sheet) return int(QDialog::Rejected);
    // The sheet is accepted without an edit and hands back the schedule it was given, marker
    // included.
    sheet->done(QDialog::Accepted);
    return int(QDialog::Accepted);
  });
  page->OnPeriod();
  EXPECT_EQ(r.videoLoss[1].schedule[4], 5);
  EXPECT_EQ(r.blindDetect[1].schedule[4], 5);

  // Copy from channel 2 to channel 3.
  modal_.QueueDialogDriver([](QDialog* d) {
    auto* copy = dynamic_cast<configkit::CChannelCopyDlg*>(d);
    if (!copy) return int(QDialog::Rejected);
    // Target boxes count from 0, so + 2 ticks channel 3; the source is the channel chosen on the
    // page.
    copy->CheckDlgButton(configkit::CChannelCopyDlg::kFirstChannel + 2, 1);
    copy->Item<QAbstractButton>(platform::IDOK)->click();
    return copy->result();
  });
  page->OnCopy();
  // The motion block is copied whole, whereas loss and blind detection are compared only by
  // schedule, and with the source's motion schedule.
  EXPECT_EQ(std::memcmp(&r.motionDetect[2], &r.motionDetect[1], sizeof(AlarmEventBlock)), 0);
  for (const AlarmEventBlock* b : {&r.videoLoss[2], &r.blindDetect[2]})
    EXPECT_EQ(std::memcmp(b->schedule, r.motionDetect[1].schedule, kScheduleSize), 0);
  EXPECT_EQ(r.motionDetect[3].schedule[4], 0) << "channel 4 untouched";
  modal_.ClearCalls();
  page->OnSave();
  EXPECT_TRUE(Boxes().empty());
  const std::vector<uint8_t> after = Alarm();
  // The same result in the stored bytes. Motion entries have a size of their own while loss uses
  // the general event entry, so the two offsets are built from different constants.
  EXPECT_EQ(after[l::kMotion + l::kMotionEntry * 2 + l::kMotionSchedule + 4], 5);
  EXPECT_EQ(after[l::kLoss + l::kEventEntry * 2 + l::kEventSchedule + 4], 5);
  EXPECT_EQ(after[l::kMotion + l::kMotionEntry * 3 + l::kMotionSchedule + 4], 0);
}

// Marks tells which channels have been read for a group. A save sends those channels, changed or
// not, and leaves the unread ones alone so that no empty block overwrites the device's settings.
TEST_F(AlarmPageTest, PerChannelDetectionReadsAChannelWhenChosenAndSavesOnlyTheChannelsRead) {
  Start(PerChannel24());
  P* page = Open("DETECT", 25);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->PerChannel());
  // Loading reads only the channel shown first, which is index 0; index 5 stays unread until it is
  // chosen.
  EXPECT_EQ(page->Marks(alarm::kMotion)[0], 1u);
  EXPECT_EQ(page->Marks(alarm::kMotion)[5], 0u);
  const char* const names[] = {"MotionDetect", "LossDetect", "BlindDetect"};
  const std::string getMotion = "config " + std::to_string(NamedCommand("MotionDetect"));
  const size_t reads = Count(getMotion);
  Choose(page, P::kSource, 5);
  EXPECT_EQ(Count(getMotion), reads + 1);
  // Choosing a channel reads its three detection records together, although only one event is
  // shown.
  for (Group g : {alarm::kMotion, alarm::kLoss, alarm::kBlind}) EXPECT_EQ(page->Marks(g)[5], 1u);
  Choose(page, P::kSource, 0);
  Choose(page, P::kSource, 5);
  EXPECT_EQ(Count(getMotion), reads + 1) << "a channel read once stays read";
  // Edits only index 5, so index 0 goes out as a channel that was read but not changed.
  Click(page, P::kFirstRecord + 7);

  std::vector<std::vector<uint8_t>> before;
  // Channels the simulator has no stored record for give an empty vector here. They must still
  // give one after the save, which shows that nothing was sent for them.
  for (int c = 0; c < 24; ++c) before.push_back(device_->Stored(NamedCommand("MotionDetect"), c).value_or(std::vector<uint8_t>{}));
  std::map<std::string, size_t> sets;
  for (const char* name : names) sets[name] = Count("set config " + std::to_string(NamedCommand(name)));
  modal_.ClearCalls();
  page->OnSave();
  EXPECT_TRUE(Boxes().empty());
  // Two more writes for each of the three commands: one for index 0 and one for index 5. Loss and
  // blind detection are sent too, though only a motion setting was edited.
  for (const char* name : names) EXPECT_EQ(Count("set config " + std::to_string(NamedCommand(name))), sets[name] + 2) << name;
  for (int c = 0; c < 24; ++c) {
    const std::vector<uint8_t> now = device_->Stored(NamedCommand("MotionDetect"), c).value_or(std::vector<uint8_t>{});
    if (c == 5) {
      EXPECT_NE(now, before[static_cast<size_t>(c)]);
    } else if (c == 0) {
      // Saved unchanged: the text devsim answered before.
      EXPECT_EQ(now, devsim::AlarmDefaultRecord(NamedCommand("MotionDetect"), 0, profile_).value_or(std::vector<uint8_t>{}));
    } else {
      EXPECT_EQ(now, before[static_cast<size_t>(c)]) << "channel " << c;
    }
  }
}

TEST_F(AlarmPageTest, ValuesOutsideTheirBoundsAreShownAndSavedWithinThemAndManyOutputsPage) {
  devsim::DeviceProfile profile = Legacy8();
  profile.alarmOutputs = 20;
  Start(profile);
  std::vector<uint8_t> record = Alarm();
  const size_t link0 = l::kInputs + l::kInputLinkage;
  // The value lies above the upper bound of 600, as a device may already hold it. It goes in
  // before the page opens so that the page has to load it.
  devproto::WriteU32(&record[link0 + l::kLinkEventLatch], 900);
  // This byte belongs to the other node's page. The first save below must leave it at 150, and
  // only the abnormity page brings it down to 99.
  record[l::kLowDisk + l::kEventSensitivity] = 150;
  device_->Put(7, -1, record);
  P* page = Open("ALARM", 24);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetItemText(P::kEventLatch), "600") << "default bounds 0..600";
  // Twenty outputs: boxes 1..16 with the pager, 17..20 after ">".
  EXPECT_FALSE(page->GetDlgItem(P::kFirstAlarmOut + 15)->isHidden());
  // The pager shows 16 boxes at a time. After ">" indexes 16 to 19 are visible, and index 20 stays
  // hidden because the device has only 20 outputs.
  EXPECT_TRUE(page->GetDlgItem(P::kFirstAlarmOut + 16)->isHidden());
  EXPECT_FALSE(page->GetDlgItem(P::kFirstForward)->isHidden());
  Click(page, P::kFirstForward);
  EXPECT_TRUE(page->GetDlgItem(P::kFirstAlarmOut)->isHidden());
  EXPECT_FALSE(page->GetDlgItem(P::kFirstAlarmOut + 19)->isHidden());
  EXPECT_TRUE(page->GetDlgItem(P::kFirstAlarmOut + 20)->isHidden());
  Click(page, P::kFirstBack);
  EXPECT_FALSE(page->GetDlgItem(P::kFirstAlarmOut)->isHidden());
  page->OnSave();
  std::vector<uint8_t> after = Alarm();
  // 900 is 0x384 and 600 is 0x258, so the low two bytes change from 84 03 to 58 02 and the upper
  // two stay zero.
  EXPECT_EQ(Differences(record, after), (std::vector<size_t>{link0 + l::kLinkEventLatch, link0 + l::kLinkEventLatch + 1}));
  EXPECT_EQ(U32(after, link0 + l::kLinkEventLatch), 600u);

  P* abnormity = Open("ABNORMITY", 32, false);
  ASSERT_NE(abnormity, nullptr);
  Choose(abnormity, P::kSource, 2);  // low disk space
  EXPECT_FALSE(abnormity->GetDlgItem(P::kLowerLimit)->isHidden());
  EXPECT_EQ(abnormity->GetItemText(P::kLowerLimit), "99");
  abnormity->OnSave();
  EXPECT_EQ(Alarm()[l::kLowDisk + l::kEventSensitivity], 99);
}

TEST_F(AlarmPageTest, ProtocolLevelFourShowsMotionOnlyAndSharesTheMailSwitchOfAChannelsDetections) {
  devsim::DeviceProfile profile = Legacy8();
  profile.protocolLevel = 4;
  Start(profile);
  std::vector<uint8_t> record = Alarm();
  // No entry index is added, so this is the flags word of channel 1.
  const size_t motionFlags = l::kMotion + l::kMotionLinkage + l::kLinkFlags;
  // Mail is switched on for motion only, which makes its spread to loss and blind detection
  // visible after the save.
  devproto::WriteU32(&record[motionFlags], U32(record, motionFlags) | l::kActionMail);
  device_->Put(7, -1, record);
  P* page = Open("DETECT", 25);
  ASSERT_NE(page, nullptr);
  std::vector<std::string> events = Items(page, P::kEventType);
  std::erase(events, "Audio Alarm");  // devsim answers the audio record too
  EXPECT_EQ(events, std::vector<std::string>{"Motion Detect"});
  for (int id : {int(P::kEnable), int(P::kPeriod), int(P::kAlarmLatch), int(P::kRecordLatch), int(P::kTourMaster),
                 int(P::kPtz), int(P::kCaptureMaster), int(P::kLocalTip), int(P::kMail)})
    EXPECT_TRUE(page->GetDlgItem(id)->isHidden()) << id;
  // The action boxes stay visible but locked; recording shows as ticked although it cannot be
  // changed here.
  EXPECT_FALSE(page->GetDlgItem(P::kRecordMaster)->isEnabled());
  EXPECT_EQ(page->IsDlgButtonChecked(P::kRecordMaster), 1) << "the supported actions";
  EXPECT_FALSE(page->GetDlgItem(P::kAlarmOutMaster)->isEnabled());
  modal_.ClearCalls();
  page->OnSave();
  EXPECT_TRUE(Boxes().empty());
  const std::vector<uint8_t> after = Alarm();
  // Older devices keep one enable and one mail switch for a channel's detections: blind
  // detection (off in devsim) follows motion's enable, loss and blind its mail bit.
  const size_t lossFlags = l::kLoss + l::kEventLinkage + l::kLinkFlags;
  const size_t blindFlags = l::kBlind + l::kEventLinkage + l::kLinkFlags;
  // Three offsets and no more: the mail bit in two flags words and blind detection's enable. The
  // other channels must come through untouched.
  EXPECT_EQ(Differences(record, after), (std::vector<size_t>{lossFlags, l::kBlind + l::kEventEnable, blindFlags}));
  for (size_t at : {lossFlags, blindFlags}) EXPECT_EQ(U32(after, at), U32(record, at) | l::kActionMail);
  EXPECT_EQ(after[l::kBlind + l::kEventEnable], 1);
}

TEST_F(AlarmPageTest, ARefusedSaveSaysOperationFailedAndShowsNoRestartNotice) {
  // The notice is switched on in the configuration, because only then does its absence after a
  // refused save mean anything.
  Start(Legacy8(), {{"CfgFunction/FUNC_Save_Notice", "1"}});
  P* page = Open("ALARM", 24);
  ASSERT_NE(page, nullptr);
  // A good save shows the notice.
  modal_.ClearCalls();
  page->OnSave();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("restart"), std::string::npos) << Boxes()[0];
  // Taken after the good save, so the comparison at the end covers the refused one alone.
  const std::vector<uint8_t> before = Alarm();
  device_->device().config().RefuseWrites(7, true);
  // Without this edit the refused record would equal the stored one, and the last check could not
  // tell a refusal from a write.
  Click(page, P::kFirstRecord + 3);
  modal_.ClearCalls();
  page->OnSave();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Operation failed!");
  EXPECT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox)[0].caption, "Error!");
  EXPECT_EQ(Alarm(), before);
}

}  // namespace
}  // namespace alarm_page_test
}  // namespace tavix::paramdesk::test

namespace tavix::paramdesk::test {
namespace alarm_page_test {
namespace {

namespace e = devproto::layout::alarm::entries;

TEST_F(AlarmPageTest, TypeThirtyOneInputAndDetectionPagesKeepTheirRecordsAndTheBitsWithoutControls) {
  Start(Recorder31());
  std::map<int32_t, std::vector<uint8_t>> before;
  // Commands 57 and 58 hold the local and network inputs; 59 to 61 hold the three detection
  // events. Each is compared by itself.
  for (int32_t c : {57, 58, 59, 60, 61}) {
    before[c] = Alarm(c);
    ASSERT_FALSE(before[c].empty()) << c;
  }
  auto* inputs = Open<CAlarmInputPage>("ALARM", 40);
  ASSERT_NE(inputs, nullptr);
  EXPECT_EQ(Items(inputs, P::kEventType), (std::vector<std::string>{"Local Input", "Net Input"}));
  EXPECT_EQ(Items(inputs, P::kSource).size(), 4u);
  Save(inputs, "alarm-input-page");
  modal_.ClearCalls();
  inputs->OnSave();
  EXPECT_TRUE(Boxes().empty());
  for (int32_t c : {57, 58}) EXPECT_EQ(Differences(before[c], Alarm(c)), std::vector<size_t>{}) << c;

  // Recording channel 3 for input 2 changes one byte; bits 8 and 9 stay.
  Choose(inputs, P::kSource, 1);
  Click(inputs, CAlarmInputPage::kFirstRecord + 2);
  // The tour action is clicked along with channel 3, so the flags byte changes as well as the
  // record byte and two offsets are expected below.
  Click(inputs, CLinkageControls::kTourMaster);
  inputs->OnSave();
  // The record under command 57 begins directly with its entries, so unlike in record 7 no base
  // offset is added.
  const size_t link = e::kInputEntry * 1 + e::kInputLinkage;
  const std::vector<uint8_t> after = Alarm(57);
  EXPECT_EQ(Differences(before[57], after), (std::vector<size_t>{link + e::kFlags, link + e::kRecord + 2}));
  EXPECT_EQ(U32(after, link + e::kFlags), U32(before[57], link + e::kFlags) | l::kActionTour);
  EXPECT_NE(U32(after, link + e::kFlags) & (l::kActionBuzzer | l::kActionBit9), 0u);
  EXPECT_EQ(Alarm(58), before[58]);

  auto* detect = Open<CDetectExPage>("DETECT", 41, false);
  ASSERT_NE(detect, nullptr);
  EXPECT_EQ(Items(detect, P::kEventType), (std::vector<std::string>{"Motion Detect", "Video Loss", "Camera Mask Detect"}));
  EXPECT_EQ(detect->GetCurSel(P::kSensor), 2) << "sensitivity 3";
  Save(detect, "detect-ex-page");
  // Changing the event swaps the block behind the controls. Saving after that shows that the swap
  // itself alters nothing.
  Choose(detect, P::kEventType, 2);
  modal_.ClearCalls();
  detect->OnSave();
  EXPECT_TRUE(Boxes().empty());
  for (int32_t c : {59, 60, 61}) EXPECT_EQ(Differences(before[c], Alarm(c)), std::vector<size_t>{}) << c;

  // A record that could not be read is neither shown nor sent.
  device_->device().config().RefuseReads(60, true);
  detect->OnRefresh();
  EXPECT_FALSE(detect->GetDlgItem(P::kSave)->isEnabled());
  // The trace is emptied so that the count below covers only this attempt to save.
  device_->device().ClearTrace();
  detect->OnSave();
  EXPECT_EQ(Count("set config 60"), 0u);
  device_->device().config().RefuseReads(60, false);
  detect->OnRefresh();
  EXPECT_TRUE(detect->GetDlgItem(P::kSave)->isEnabled());

  // A refused save says so and shows no notice.
  device_->device().config().RefuseWrites(61, true);
  // Only command 61 is refused, while 59 and 60 are still accepted. One failure among the three is
  // enough for the message, and it appears once.
  modal_.ClearCalls();
  detect->OnSave();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Operation failed!");
}

TEST_F(AlarmPageTest, TypeThirtyOneInputCopyAndPeriodUseTheLocalInputsSchedule) {
  Start(Recorder31());
  auto* inputs = Open<CAlarmInputPage>("ALARM", 40);
  ASSERT_NE(inputs, nullptr);
  const size_t schedule = e::kInputSchedule;
  // The pointer is worked out afresh on each call, so it stays right even if the page replaces the
  // buffer in between. Buffer 0 is the local record and buffer 1 the network record.
  auto entry = [&](size_t buffer, int i) { return inputs->Record(buffer).data() + e::kInputEntry * static_cast<size_t>(i); };
  // "Net Input" shown: the period edits the local input's schedule.
  Choose(inputs, P::kEventType, 1);
  ASSERT_EQ(inputs->CurrentBuffer(), 1);
  modal_.QueueDialogDriver([](QDialog* d) {
    auto* sheet = dynamic_cast<CTimeSheetDlg*>(d);
    if (!sheet) return int(QDialog::Rejected);
    sheet->done(QDialog::Accepted);
    return int(QDialog::Accepted);
  });
  entry(0, 0)[schedule + 4] = 6;  // seen by the time sheet as the local schedule
  // Kept as read, since the check after OnPeriod is that this value did not move.
  const uint8_t net = entry(1, 0)[schedule + 4];
  inputs->OnPeriod();
  EXPECT_EQ(entry(0, 0)[schedule + 4], 6);
  EXPECT_EQ(entry(1, 0)[schedule + 4], net) << "the network input's own schedule only through Copy";
  // Copy from input 1 to inputs 2 and 3: the local schedule in both records.
  modal_.QueueDialogDriver([](QDialog* d) {
    auto* copy = dynamic_cast<configkit::CChannelCopyDlg*>(d);
    if (!copy) return int(QDialog::Rejected);
    copy->CheckDlgButton(configkit::CChannelCopyDlg::kFirstChannel + 1, 1);
    copy->CheckDlgButton(configkit::CChannelCopyDlg::kFirstChannel + 2, 1);
    copy->Item<QAbstractButton>(platform::IDOK)->click();
    return copy->result();
  });
  inputs->OnCopy();
  // The source for both buffers is the local schedule, so the marker has to turn up in the network
  // record too, where it was not planted.
  for (int i : {1, 2})
    for (size_t buffer : {size_t{0}, size_t{1}}) EXPECT_EQ(entry(buffer, i)[schedule + 4], 6) << i << " " << buffer;
  EXPECT_EQ(entry(0, 3)[schedule + 4], 0) << "input 4 untouched";
  modal_.ClearCalls();
  inputs->OnSave();
  EXPECT_TRUE(Boxes().empty());
  // Index 2 is input 3. Finding the marker under both commands shows that the save sends both
  // records and not only the one on display.
  EXPECT_EQ(Alarm(57)[e::kInputEntry * 2 + schedule + 4], 6);
  EXPECT_EQ(Alarm(58)[e::kInputEntry * 2 + schedule + 4], 6);
}

}  // namespace
}  // namespace alarm_page_test
}  // namespace tavix::paramdesk::test
