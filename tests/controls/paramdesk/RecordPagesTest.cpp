// The schedule, record control and snapshot pages through the real manager, the host's
// command table and devsim on loopback: an operator's edits reach devsim's records and a
// re-read shows them.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstring>

#include "controls/configkit/CChannelCopyDlg.h"
#include "controls/configkit/CScheduleBarWnd.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/ScheduleModel.h"
#include "controls/paramdesk/model/SnapRecords.h"
#include "controls/paramdesk/pages/CPeriodDlg.h"
#include "controls/paramdesk/pages/CRecordControlPage.h"
#include "controls/paramdesk/pages/CSchedulePage.h"
#include "controls/paramdesk/pages/CSnapPage.h"
#include "controls/paramdesk/pages/CStorageSettingDlg.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/ConfigPageHost.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/ModalService.h"
#include "tests/support/ScriptedModalService.h"
#include "tests/support/PageDriving.h"

namespace tavix::paramdesk::test {
namespace record_pages_test {
namespace {

using namespace tavix::test::operate;

// The colour a schedule bar cell holds where no period covers it. GetCell returns the cell's
// colour, so the tests tell an empty cell from a recorded one by comparing with this value.
constexpr uint32_t kEmpty = 0xFFFFFFu;

// Copies 32-bit words out of a raw record with memcpy, so the offset needs no alignment. If the
// wanted range runs past the end of the record, nothing is copied and the result is all zeros, so
// a short record fails a comparison with non-zero words instead of being read out of bounds.
std::vector<uint32_t> Words(const std::vector<uint8_t>& bytes, size_t at, size_t count) {
  std::vector<uint32_t> words(count);
  if (at + 4 * count <= bytes.size()) std::memcpy(words.data(), bytes.data() + at, 4 * count);
  return words;
}

// The date is only filler for the picker. The period words the tests compare hold a flag word and
// hour, minute and second for both ends, and no date.
void SetTime(CPeriodDlg& dialog, int id, int hour, int minute, int second) {
  dialog.Item<ui::DateTimePicker>(id)->SetDate(QDateTime(QDate(2000, 9, 9), QTime(hour, minute, second)));
}

// Start comes first in each test: the helpers below use the device and the control it creates.
// Config reads devsim's store directly, while HostRecord goes through the host's get callback, so
// a test can check both what was stored and what the control would be given.
class RecordPagesTest : public DeviceControlTest {
 protected:
  void Start(devsim::DeviceProfile profile) {
    StartDevice(std::move(profile));
    // A fatal assertion inside StartDevice only leaves that function, so the check here keeps
    // MakeControl from running without a device.
    if (HasFatalFailure()) return;
    MakeControl();
  }
  template <typename Page>
  Page* Open(const char* label, int type) {
    return OpenPage<Page>(*ctrl_, label, type);
  }
  // A record as the host's get callback hands it to the control.
  std::vector<uint8_t> HostRecord(int32_t command, int32_t channel, size_t size) {
    // The buffer starts zeroed, so bytes the callback leaves alone read as 0. A result of 0 from
    // the callback means the read failed, and the test goes on after recording that.
    std::vector<uint8_t> record(size, 0);
    const int32_t got = tavix::test::ConfigPageHost::GetCallback()(command, channel, record.data(),
                                                                  static_cast<int32_t>(size), device_->user(), 0, 0);
    EXPECT_NE(got, 0) << "command " << command;
    return record;
  }
  // A record the device does not hold comes back as an empty vector. Two missing records would
  // therefore compare equal, which is why the tests check a size or emptiness where the comparison
  // depends on it.
  std::vector<uint8_t> Config(uint16_t command, int channel) {
    return device_->device().config().Get(command, channel).value_or(std::vector<uint8_t>{});
  }
  // The next period dialog: every period the default day, period 1 regular from one whole
  // hour to another, then OK.
  void QueueRegularPeriod(int fromHour, int toHour) {
    // The driver runs later, when a click opens the dialog and this function has returned, so the
    // hours are captured by value.
    modal_.QueueDialogDriver([=](QDialog* dialog) {
      auto* period = dynamic_cast<CPeriodDlg*>(dialog);
      // Another kind of dialog is rejected rather than driven. The edit is then missing and the
      // checks that follow in the test fail.
      if (!period) return int(QDialog::Rejected);
      // The default day has to come first, because it rewrites the times of every period and would
      // undo the hours set for period 1 below.
      Click(*period, CPeriodDlg::kDefaultTime);
      SetTime(*period, CPeriodDlg::StartId(1), fromHour, 0, 0);
      SetTime(*period, CPeriodDlg::EndId(1), toHour, 0, 0);
      period->CheckDlgButton(CPeriodDlg::kRegularBase + 1, 1);
      Click(*period, platform::IDOK);
      // The dialog's own result is passed on, so an OK that the dialog refuses is not reported to
      // the page as accepted.
      return period->result();
    });
  }
};

devsim::DeviceProfile HolidayDevice() {
  devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
  profile.functionEntries[34] = 1;  // holiday schedules
  return profile;
}

TEST_F(RecordPagesTest, MondayPeriodHolidayAndStorageReachTheDeviceAndComeBack) {
  Start(HolidayDevice());
  auto* page = Open<CSchedulePage>("SCHEDULE", 12);
  ASSERT_NE(page, nullptr);
  // Seven weekdays and the holiday row. The same page has seven rows on the default profile, which
  // lacks the holiday entry.
  ASSERT_EQ(page->RowCount(), 8);
  EXPECT_EQ(page->Item<QComboBox>(CSchedulePage::kChannel)->count(), 4);
  // The records are taken before any edit, so that the comparisons after the save show exactly
  // which bytes changed.
  const std::vector<uint8_t> planBefore = Config(5, devproto::kAllChannels);
  const std::vector<uint8_t> storageBefore = Config(31, devproto::kDeviceWide);
  ASSERT_EQ(planBefore.size(), 4u * 1184);
  // A configuration kept as named text is addressed by its place in the name table plus
  // kCommandBase, and so is read from the store like a numbered one.
  const uint16_t holidayText = static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf("HolidaySchedule"));
  const std::vector<uint8_t> holidayBefore = Config(holidayText, devproto::kDeviceWide);
  uint32_t cell = 0;
  ASSERT_TRUE(page->RecordBar(1)->GetCell(0, 0, &cell));
  EXPECT_EQ(cell, schedule::kRegularColour) << "devsim records all day by schedule";

  // Monday: every period gets the default day, period 1 08:00-12:00 regular.
  QueueRegularPeriod(8, 12);
  Click(*page, CSchedulePage::kFirstSet + 1);
  // A cell is two minutes wide. 08:00 is minute 480, cell 240; 12:00 is minute 720, cell 360,
  // which is already outside. The list checks the cell on each side of both edges: 239 and 360
  // empty, 240 and 359 coloured.
  const std::pair<int, uint32_t> cells[] = {{239, kEmpty}, {240, schedule::kRegularColour}, {359, schedule::kRegularColour},
                                            {360, kEmpty}};
  // Nothing has been saved yet, so this shows that accepting the dialog alone redraws the bar from
  // the page's working plan.
  for (const auto& [at, colour] : cells) {
    ASSERT_TRUE(page->RecordBar(1)->GetCell(at, 0, &cell));
    EXPECT_EQ(cell, colour) << "cell " << at;
  }
  // Holidays: 10:00-11:00 regular, on for channel 1.
  QueueRegularPeriod(10, 11);
  Click(*page, CSchedulePage::kHolidaySet);
  // The tick belongs to the channel shown, channel 0. After the save entry 0 is enabled and entry
  // 1 is not.
  page->CheckDlgButton(CSchedulePage::kHolidayEnable, 1);
  // Storage: regular recordings also to the network.
  modal_.QueueDialogDriver([](QDialog* dialog) {
    auto* storage = dynamic_cast<CStorageSettingDlg*>(dialog);
    if (!storage) return int(QDialog::Rejected);
    // The box in row 0, column 1 stands for bit 1 of the first storage word, which is what the
    // save is expected to add.
    Click(*storage, CStorageSettingDlg::kBoxes[0][1]);
    Click(*storage, platform::IDOK);
    return storage->result();
  });
  Click(*page, CSchedulePage::kStorage);
  Save(ctrl_, "schedule-page");

  Click(*page, CSchedulePage::kSave);
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
  const std::vector<uint8_t> plan = Config(5, devproto::kAllChannels);
  // Channel 0's plan begins with one 4-byte word, then days of six 28-byte periods with Sunday
  // first. Monday therefore starts at 4 + 168 = 172 and ends before 340. A later channel would add
  // 1184 for each channel before it.
  const size_t monday = 4 + 28 * 6;
  for (size_t at : Differences(planBefore, plan)) {
    EXPECT_GE(at, monday);
    EXPECT_LT(at, monday + 28 * 6) << "only channel 0's Monday changes";
  }
  // The seven words of a period are its flags, then begin hour, minute, second, then end hour,
  // minute, second. The regular box sets flag 4, so 08:00-12:00 reads 4, 8, 0, 0, 12, 0, 0.
  EXPECT_EQ(Words(plan, monday, 7), (std::vector<uint32_t>{4, 8, 0, 0, 12, 0, 0}));
  // The other five periods carry the default day: no flags, and an end written as 24:00:00 rather
  // than 23:59:59.
  for (size_t k = 1; k < 6; ++k) EXPECT_EQ(Words(plan, monday + 28 * k, 7), (std::vector<uint32_t>{0, 0, 0, 0, 24, 0, 0}));

  const std::vector<uint8_t> storage = Config(31, devproto::kDeviceWide);
  // The word at offset 16 is little-endian and was zero in its upper bytes, so setting bit 1
  // changes only its lowest byte.
  EXPECT_EQ(Differences(storageBefore, storage), (std::vector<size_t>{16}));
  EXPECT_EQ(Words(storage, 16, 1)[0], 1u << 1);

  // The holidays went to the device as its "HolidaySchedule" text, and read back from it.
  EXPECT_NE(Config(holidayText, devproto::kDeviceWide), holidayBefore);
  // Read through the host, the stored text comes back as the binary record. Channel -1 asks for
  // the record of the whole device.
  const std::vector<uint8_t> holidays = HostRecord(84, -1, kHolidayRecordBytes);
  HolidayEntry entries[kHolidayEntries];
  std::memcpy(entries, holidays.data(), sizeof entries);
  EXPECT_EQ(entries[0].enable, 1u);
  EXPECT_EQ(entries[1].enable, 0u);
  EXPECT_EQ(entries[0].sections[0].flags, 4u);
  EXPECT_EQ(entries[0].sections[0].beginHour, 10u);
  EXPECT_EQ(entries[0].sections[0].endHour, 11u);
  // The device has four channels. Entries 0 to 3 carry that count, and the remaining entries of
  // the fixed-size array stay at 0.
  for (int c = 0; c < kHolidayEntries; ++c) EXPECT_EQ(entries[c].channelCount, c < 4 ? 4u : 0u) << c;

  // A re-read from the device draws the saved day (Refresh is back at the next tick).
  ASSERT_TRUE(tavix::test::Await([&] { return page->GetDlgItem(CSchedulePage::kRefresh)->isEnabled(); }));
  Click(*page, CSchedulePage::kRefresh);
  ASSERT_EQ(page->CurrentChannel(), 0);
  for (const auto& [at, colour] : cells) {
    ASSERT_TRUE(page->RecordBar(1)->GetCell(at, 0, &cell));
    EXPECT_EQ(cell, colour) << "cell " << at << " after the re-read";
  }
  // Bar 7 is the holiday row. Cell 300 is minute 600, the first cell of 10:00-11:00.
  ASSERT_TRUE(page->RecordBar(7)->GetCell(300, 0, &cell));
  EXPECT_EQ(cell, schedule::kRegularColour);
  EXPECT_EQ(page->IsDlgButtonChecked(CSchedulePage::kHolidayEnable), 1);
}

TEST_F(RecordPagesTest, APeriodThatDoesNotBeginBeforeItEndsKeepsTheDialogOpen) {
  Start(tavix::test::ConfigPageHost::DefaultProfile());
  auto* page = Open<CSchedulePage>("SCHEDULE", 12);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->RowCount(), 7);
  // A copy of the page's working plan, kept to show that the rejected dialog leaves it alone.
  const std::vector<uint8_t> working = page->Plan();
  bool stayedOpen = false;
  // Both answers are queued before the click on the Set button, because the period dialog and the
  // message box inside it open while that click is still being handled.
  modal_.QueueMessageBoxAnswer(platform::IDOK);
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* period = dynamic_cast<CPeriodDlg*>(dialog);
    if (!period) return int(QDialog::Rejected);
    // devsim's periods 2..6 run from 00:00:00 to 00:00:00.
    Click(*period, platform::IDOK);
    // Read straight after OK: a dialog that had accepted the periods would already be closed. The
    // driver then rejects it itself.
    stayedOpen = period->isVisible();
    return int(QDialog::Rejected);
  });
  Click(*page, CSchedulePage::kFirstSet + 3);
  EXPECT_TRUE(stayedOpen);
  const auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
  // Periods 2 to 6 are all wrong, yet one box appears. Checking stops at the first bad period, and
  // equal begin and end times count as bad.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Period 2 TimeSetting Error!");
  EXPECT_EQ(page->Plan(), working) << "a cancelled dialog changes nothing";
}

TEST_F(RecordPagesTest, ManualOnChannelTwoSetsItsStateByteOnly) {
  Start(tavix::test::ConfigPageHost::DefaultProfile());
  std::vector<uint8_t> state = Config(3, devproto::kDeviceWide);
  // The record has one state byte for each channel and is 256 bytes long whatever the device's
  // channel count, so most of it lies beyond this page's four channels.
  ASSERT_EQ(state.size(), 256u);
  state[2] = 2;
  state[10] = 7;  // past the channels: not the page's
  // The prepared state has to be stored before the page opens, since the page reads the record as
  // it loads.
  device_->device().config().Put(3, devproto::kDeviceWide, state);
  auto* page = Open<CRecordControlPage>("r_record", 34);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->IsLoaded());
  using P = CRecordControlPage;
  EXPECT_EQ(page->IsDlgButtonChecked(P::RadioId(2, P::kScheduleRow)), 1);
  // isVisibleTo asks whether the control would show if the page did, so the result does not depend
  // on the page window being on screen. Channel 3 is the last of four, and channel 4's buttons are
  // hidden.
  EXPECT_TRUE(page->GetDlgItem(P::RadioId(3, P::kStopRow))->isVisibleTo(page));
  EXPECT_FALSE(page->GetDlgItem(P::RadioId(4, P::kStopRow))->isVisibleTo(page));
  EXPECT_FALSE(page->GetDlgItem(603)->isVisibleTo(page)) << "no second block for 4 channels";
  Save(ctrl_, "record-control-page");

  Click(*page, P::RadioId(1, P::kManualRow));
  Click(*page, P::kSave);
  const std::vector<uint8_t> after = Config(3, devproto::kDeviceWide);
  // A single differing byte also proves that the 7 at index 10 went back unchanged, so the page
  // writes the record it read and not a fresh one.
  EXPECT_EQ(Differences(state, after), (std::vector<size_t>{1}));
  EXPECT_EQ(after[1], 1);
  EXPECT_EQ(page->IsDlgButtonChecked(P::RadioId(1, P::kManualRow)), 1) << "read back after the save";
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());

  // "All" on the Stop row stops every channel.
  Click(*page, P::kAllStop);
  // Only the buttons are checked here. No save follows, so the device still has the earlier
  // states.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(page->IsDlgButtonChecked(P::RadioId(c, P::kStopRow)), 1) << c;
}

TEST_F(RecordPagesTest, SnapshotListsWebSettingsAndCopyKeepingOtherChannelsEdits) {
  Start(tavix::test::ConfigPageHost::DefaultProfile());
  auto* page = Open<CSnapPage>("SNAP.", 35);
  ASSERT_NE(page, nullptr);
  using P = CSnapPage;
  auto* rates = page->Item<QComboBox>(P::kFrameRate);
  ASSERT_EQ(rates->count(), 2);
  EXPECT_EQ(rates->itemData(0).toInt(), 1);
  // A positive value counts sheets per second and a negative one counts seconds per sheet, so -5
  // is one sheet every five seconds.
  EXPECT_EQ(rates->itemData(1).toInt(), -5);
  EXPECT_TRUE(rates->itemText(0).startsWith("1")) << rates->itemText(0).toStdString();
  EXPECT_TRUE(rates->itemText(1).startsWith("5")) << rates->itemText(1).toStdString();
  EXPECT_EQ(page->Item<QComboBox>(P::kQuality)->currentText(), "80%");
  EXPECT_EQ(page->Item<QComboBox>(P::kResolution)->currentText(), "CIF");
  EXPECT_EQ(page->GetItemText(P::kPort), "8080");
  Save(ctrl_, "snapshot-page");
  const std::vector<uint8_t> snapsBefore = Config(13, devproto::kDeviceWide);
  const std::vector<uint8_t> webBefore = Config(14, devproto::kDeviceWide);
  ASSERT_EQ(snapsBefore.size(), 4u * 56);

  // Channel 1: one sheet every five seconds, unsaved; then channel 2 at 50 % is copied to 3.
  rates->setCurrentIndex(1);
  page->SetCurSel(P::kChannel, 1);
  // The handler is called directly after the selection is set. It has to take channel 1's form
  // into the page's working copy before it shows channel 2, or the rate chosen above would be
  // lost.
  page->OnChannelChange();
  page->Item<QComboBox>(P::kQuality)->setCurrentIndex(page->Item<QComboBox>(P::kQuality)->findData(50));
  modal_.QueueDialogDriver([](QDialog* dialog) {
    auto* copy = dynamic_cast<configkit::CChannelCopyDlg*>(dialog);
    if (!copy) return int(QDialog::Rejected);
    // The boxes are counted from 0, so this ticks the fourth channel. The source is the channel
    // shown, index 1.
    copy->CheckDlgButton(configkit::CChannelCopyDlg::kFirstChannel + 3, 1);
    Click(*copy, platform::IDOK);
    return copy->result();
  });
  Click(*page, P::kCopy);
  // The port belongs to the device-wide web record, command 14, so one save has to write two
  // records.
  page->SetItemText(P::kPort, "9090");
  Click(*page, P::kSave);
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());

  const std::vector<uint8_t> snaps = Config(13, devproto::kDeviceWide);
  SnapEntry entries[4];
  ASSERT_EQ(snaps.size(), sizeof entries);
  std::memcpy(entries, snaps.data(), sizeof entries);
  // The rate is stored in one byte. The cast to a signed type makes the stored 0xFB read as -5.
  EXPECT_EQ(static_cast<int8_t>(entries[0].timing.frameRate), -5) << "channel 1's unsaved edit is kept";
  EXPECT_EQ(entries[1].timing.quality, 50);
  EXPECT_EQ(entries[3].timing.quality, 50);
  EXPECT_EQ(entries[2].timing.quality, 80);
  for (size_t at : Differences(snapsBefore, snaps)) {
    // Splits an offset into entry and field. Byte 69, for example, is entry 1, field 13, the
    // quality; field 10 is the frame rate. Any other changed byte fails the test.
    const size_t entry = at / 56, field = at % 56;
    EXPECT_TRUE((entry == 0 && field == 8 + 2) || ((entry == 1 || entry == 3) && field == 8 + 5)) << at;
  }
  const std::vector<uint8_t> web = Config(14, devproto::kDeviceWide);
  // The port is a little-endian 16-bit value at offset 28. From 8080 (0x1F90) to 9090 (0x2382)
  // both bytes change.
  EXPECT_EQ(Differences(webBefore, web), (std::vector<size_t>{28, 29}));
  EXPECT_EQ(web[28] | web[29] << 8, 9090);

  // A save the device does not take is reported.
  device_->Logout();
  modal_.QueueMessageBoxAnswer(platform::IDOK);
  Click(*page, P::kSave);
  const auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
  // The save covers two records, but the operator is told of the failure once.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Operation failed!");
}

// Both record pages: a save that works shows the restart notice; one the device does not
// take says so and shows no notice.
TEST_F(RecordPagesTest, ARefusedSaveIsReportedAndShowsNoRestartNotice) {
  struct Row {
    const char* label;
    int type;
    int save;
  };
  const Row rows[] = {{"SCHEDULE", 12, CSchedulePage::kSave}, {"r_record", 34, CRecordControlPage::kSave}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Start(tavix::test::ConfigPageHost::DefaultProfile());
    // Stands in for the host's settings: the save notice is switched on and every other key reads
    // as an empty string.
    ctrl_->RegisterGetConfigValue(ConfigValueRecord{[](char* buffer, int32_t size, const char* section, const char* key) {
      const bool notice = std::strcmp(section, "CfgFunction") == 0 && std::strcmp(key, "FUNC_Save_Notice") == 0;
      std::snprintf(buffer, static_cast<size_t>(size), "%s", notice ? "1" : "");
    }});
    // The two pages have different pointer types. Casting the first arm to the shared base gives
    // the conditional expression one type.
    ui::CDialogControls* page = row.type == 12 ? static_cast<ui::CDialogControls*>(Open<CSchedulePage>(row.label, row.type))
                                               : Open<CRecordControlPage>(row.label, row.type);
    ASSERT_NE(page, nullptr);
    // Drops whatever opening the page recorded, so that the count below covers the save alone.
    modal_.ClearCalls();
    Click(*page, row.save);
    auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("restart"), std::string::npos) << boxes[0].text;

    device_->Logout();
    modal_.ClearCalls();
    Click(*page, row.save);
    boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
    // Exactly one box: the failure text takes the place of the restart notice and does not come in
    // addition to it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Operation failed!");
    EXPECT_EQ(boxes[0].caption, "Error!");
    // Each row needs its own device and control, so the fixture is taken down by hand. The
    // framework calls TearDown once more at the end of the test, so it has to bear a second call.
    TearDown();
  }
}

// With entry 30 set, the schedule and snapshot pages work with one record for each channel instead
// of one record for all of them.
devsim::DeviceProfile PerChannelDevice() {
  devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
  profile.channels = 24;
  profile.functionEntries[30] = 1;
  return profile;
}

TEST_F(RecordPagesTest, PerChannelScheduleReadsAChannelWhenShownAndSavesOnlyMarkedChannels) {
  Start(PerChannelDevice());
  auto* page = Open<CSchedulePage>("SCHEDULE", 12);
  ASSERT_NE(page, nullptr);
  // A mark means the channel has been read into the page and will be written by a save. Channel 0
  // is marked at once because it is the one shown on opening.
  EXPECT_EQ(page->Marks()[0], 1u);
  EXPECT_EQ(page->Marks()[3], 0u);
  const uint16_t record = static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf("Record"));
  const auto text = [&](int c) { return Config(record, c); };
  const std::vector<uint8_t> fiveBefore = text(5);
  // Without this check a missing record would be empty before and after, and the comparison for
  // channel 5 would prove nothing.
  ASSERT_FALSE(fiveBefore.empty());
  page->SetCurSel(CSchedulePage::kChannel, 3);
  page->OnChannelChange();
  EXPECT_EQ(page->Marks()[3], 1u);
  // The regular box is not touched here. The flag 4 expected below comes from the record as read,
  // so the default-day button changes the times of period 1 and keeps its flags.
  modal_.QueueDialogDriver([](QDialog* dialog) {
    auto* period = dynamic_cast<CPeriodDlg*>(dialog);
    if (!period) return int(QDialog::Rejected);
    Click(*period, CPeriodDlg::kDefaultTime);
    SetTime(*period, CPeriodDlg::StartId(1), 8, 0, 0);
    SetTime(*period, CPeriodDlg::EndId(1), 12, 0, 0);
    Click(*period, platform::IDOK);
    return period->result();
  });
  Click(*page, CSchedulePage::kFirstSet + 1);
  Click(*page, CSchedulePage::kSave);
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
  EXPECT_EQ(text(5), fiveBefore) << "an unshown channel is not written";
  // The host reads one channel's record into its place of a buffer of every channel.
  const std::vector<uint8_t> third = HostRecord(411, 3, 4u * 1192), first = HostRecord(411, 0, 1192);
  // A channel takes 1192 bytes in this record. Channel 3 starts at 3576, and its Monday at 3576 +
  // 4 + 168 = 3748.
  const size_t monday = 3u * 1192 + 4 + 28 * 6;
  EXPECT_EQ(Words(third, 3u * 1192, 1)[0], 4u) << "the channel word is the channel + 1";
  EXPECT_EQ(Words(third, monday, 7), (std::vector<uint32_t>{4, 8, 0, 0, 12, 0, 0}));
  // Channel 0 was marked by being shown, so it is written too, with its day still ending at
  // 23:59:59 and not at the dialog's 24:00:00.
  EXPECT_EQ(Words(first, 4 + 28 * 6, 7), (std::vector<uint32_t>{4, 0, 0, 0, 23, 59, 59})) << "channel 0 as read";
}

TEST_F(RecordPagesTest, PerChannelSnapshotQualityFiftyIsLevelThree) {
  Start(PerChannelDevice());
  auto* page = Open<CSnapPage>("SNAP.", 35);
  ASSERT_NE(page, nullptr);
  auto* quality = page->Item<QComboBox>(CSnapPage::kQuality);
  ASSERT_EQ(quality->count(), 6);
  EXPECT_EQ(quality->itemText(2), "50%");
  const uint16_t encode = static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf("Encode"));
  const std::vector<uint8_t> secondBefore = Config(encode, 2);  // the zero text until written
  quality->setCurrentIndex(2);
  Click(*page, CSnapPage::kSave);
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
  const std::vector<uint8_t> encodes = HostRecord(412, 0, 1572);
  // List index 2 is stored as level 3, not as the number 50 that the record for all channels
  // holds.
  EXPECT_EQ(Words(encodes, 448 + 48, 1)[0], 3u) << "50 % goes to the device as level 3";
  EXPECT_EQ(Config(encode, 2), secondBefore) << "channel 2 was never shown";
  // A fresh read shows 50 % again.
  Click(*page, CSnapPage::kRefresh);
  // The level read back has to be turned into its list entry again, so this covers the opposite
  // conversion.
  EXPECT_EQ(page->Item<QComboBox>(CSnapPage::kQuality)->currentText(), "50%");
}

}  // namespace
}  // namespace record_pages_test
}  // namespace tavix::paramdesk::test
