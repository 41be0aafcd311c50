// The event linkage and alarm decoder pages with their PTZ, copy, time sheet and period
// dialogs, over records as the simulated device starts with them.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "controls/configkit/CDayBarWnd.h"
#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CAlarmDecoderPage.h"
#include "controls/extrapages/pages/CEventLinkPage.h"
#include "controls/extrapages/pages/CInterPeriodDlg.h"
#include "controls/extrapages/pages/PtzLinkOptions.h"
#include "controls/extrapages/pages/CInterSaveAsDlg.h"
#include "controls/extrapages/pages/CInterTimeSheetDlg.h"
#include "controls/extrapages/pages/LinkRowControls.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "platform/MessageBox.h"
#include "sim/devsim/LinkagePageRecords.h"
#include "tests/support/Artefacts.h"
#include "ui/kit/DateTimePicker.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"
#include "tests/support/PageDriving.h"

namespace tavix::extrapages {
namespace linkage_pages_test {
namespace {

using namespace tavix::test::operate;
using tavix::test::SavePicture;

namespace el = devproto::eventlink;

// Runs the linkage and decoder pages in a real CExtrapagesCtrl whose host is three callbacks:
// HostGet and HostSave read and store byte records kept by command in a Host, and HostValue
// answers configuration keys from g_values. SetUp fills the records, copies them to defaults_ and
// registers the callbacks. A test changes records or keys before Page() reads them, works the
// controls, then compares the saved bytes with the baseline. Dialogs opened by a page are worked
// by drivers queued beforehand, and the wait after a save is stepped by hand through clock_. Some
// tests open a dialog directly, without a page.
struct Host {
  std::map<int32_t, std::vector<uint8_t>> records;
  std::map<int32_t, int> reads, saves;
};

// Global because HostValue gets no user pointer through which it could find the fixture. SetUp
// assigns the whole map anew, so keys a test adds or clears do not reach the next one.
std::map<std::string, std::string> g_values;

// The user argument is the address of the fixture's Host. The read is counted before the record is
// looked up, so a failed read counts too. The unnamed arguments are ignored: there is one record
// for each command.
int32_t HostGet(int32_t command, int32_t, void* buffer, int32_t size, intptr_t user, intptr_t, intptr_t) {
  auto* host = reinterpret_cast<Host*>(user);
  ++host->reads[command];
  auto it = host->records.find(command);
  // A record is served only when the caller asks for exactly its size. Otherwise the read fails
  // and the buffer is left as it was.
  if (it == host->records.end() || it->second.size() != static_cast<size_t>(size)) return 0;
  std::memcpy(buffer, it->second.data(), it->second.size());
  return 1;
}

// Takes the bytes as given, whatever their size, and creates the record if the command had none. A
// later read therefore succeeds only with the size that was saved. It accepts each save; the test
// of a refusal registers another callback.
int32_t HostSave(int32_t command, int32_t, void* buffer, int32_t size, intptr_t user, intptr_t, intptr_t) {
  auto* host = reinterpret_cast<Host*>(user);
  ++host->saves[command];
  host->records[command].assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  return 1;
}

void HostValue(char* buffer, int32_t size, const char*, const char* key) {
  auto it = g_values.find(key);
  // A key that is not in the map reads as empty text. snprintf cuts a long value to the buffer and
  // still ends it with a null.
  std::snprintf(buffer, static_cast<size_t>(size), "%s", it == g_values.end() ? "" : it->second.c_str());
}

// Copies the bytes into a typed record, so the vector needs no particular alignment. The vector
// must hold at least sizeof(R) bytes; this is not checked here.
template <class R>
R As(const std::vector<uint8_t>& bytes) {
  R record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

class LinkagePagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Four keys set to "1" offer the PTZ link types. Tests that need fewer replace the map before
    // they open the dialog.
    g_values = {{"Key_PTZLink_Never", "1"}, {"Key_PTZLink_Preset", "1"}, {"Key_PTZLink_Auto", "1"},
                {"Key_PTZLink_Pattern", "1"}};
    profile_.channels = 4;
    profile_.alarmOutputs = 2;
    std::vector<uint8_t> system(212, 0);
    // Bytes 181 and 187 of the system record repeat the channel and alarm output counts of
    // profile_, from which the linkage records are built. A test that changes one side has to
    // change the other as well.
    system[181] = 4;
    system[187] = 2;
    host_.records[1] = system;
    host_.records[50] = devsim::DefaultEventLinkRecord(profile_);
    host_.records[51] = devsim::DefaultEventLinkRecord(profile_);
    host_.records[52] = devsim::DefaultAlarmDecoderRecord();
    // The baseline for byte comparisons. A test that prepares a record of its own and wants to
    // compare against it must copy it here again.
    defaults_ = host_.records;
    window_.resize(700, 500);
    control_ = new CExtrapagesCtrl(&window_);
    control_->resize(700, 500);
    control_->RegisterGetParmBackCall({&HostGet, reinterpret_cast<intptr_t>(&host_)});
    control_->RegisterSaveParmBackcall({&HostSave, reinterpret_cast<intptr_t>(&host_)});
    control_->RegisterGetConfigValue({&HostValue});
    window_.show();
    control_->show();
    previous_ = platform::SetClockSource(&clock_);
  }
  void TearDown() override {
    // clock_ is a member of the fixture, so the source in use before has to be put back before the
    // fixture is destroyed.
    platform::SetClockSource(previous_);
    // The control is a child of window_, which would delete it later. Deleting it here is allowed,
    // since Qt then removes it from its parent, and it ends the pages while host_ and modal_ still
    // exist.
    delete control_;
    QApplication::processEvents();
  }
  // Has the control create the page, then sizes it and makes it read through PageMessage. Records
  // and keys must be in place before the call. Returns null when the page is of another class than
  // P, which the tests assert against.
  template <class P>
  P* Page(int type) {
    const int32_t handle = control_->GetWndInterDlg(type, 0);
    EXPECT_NE(handle, 0);
    auto* page = dynamic_cast<P*>(control_->Page(type));
    if (page) {
      page->resize(control_->size());
      page->PageMessage(0, 0);
    }
    return page;
  }

  devsim::DeviceProfile profile_;
  Host host_;
  std::map<int32_t, std::vector<uint8_t>> defaults_;
  QWidget window_;
  CExtrapagesCtrl* control_ = nullptr;
  ui::ScriptedModalService modal_;
  // Takes the address of modal_, so it must stay declared after it: members are destroyed in
  // reverse order, and the service is then withdrawn before the object goes.
  ui::ScopedModalService scoped_{&modal_};
  platform::ManualClock clock_{1000};
  platform::IClockSource* previous_ = nullptr;
};

TEST_F(LinkagePagesTest, PanoramaSwitchShowsTheDevicesChannelsAndSavesOneTickedBox) {
  auto* page = Page<CEventLinkPage>(517);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), QStringLiteral("CPanoramaSwitchPage"));
  auto* list = page->Item<QComboBox>(CEventLinkPage::kChannelList);
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->itemText(0), QStringLiteral("Channel 01"));
  EXPECT_EQ(list->itemText(3), QStringLiteral("Channel 04"));
  // There are controls for sixteen, but the device has two alarm outputs and four channels, so the
  // rest must be hidden.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(Visible(*page, linkui::kFirstAlarmOut + i), i < 2) << i;
    EXPECT_EQ(Visible(*page, linkui::kFirstRecord + i), i < 4) << i;
    EXPECT_EQ(Visible(*page, linkui::kFirstTour + i), i < 4) << i;
  }
  SavePicture(page, "extrapages", "panorama-switch-page");

  Choose(*page, CEventLinkPage::kChannelList, 1);
  EXPECT_EQ(page->ShownChannel(), 1);
  Click(*page, linkui::kRecordMaster);
  Click(*page, linkui::kFirstRecord + 2);
  // Taken before Save, so that the read which follows the wait can be told from those made while
  // opening.
  const int reads = host_.reads[50];
  Click(*page, linkui::kSave);
  ASSERT_EQ(host_.saves[50], 1);
  // Offsets are counted from the start of the whole record: entry 1 lies one entry behind the
  // start of entries. Since the expected list is exact, it also shows that no other channel and no
  // other field changed. The master box accounts for the byte in actionFlags, the third channel
  // box for record[2].
  const size_t entry1 = offsetof(el::EventLinkRecord, entries) + sizeof(el::EventLinkEntry);
  const size_t handler = entry1 + offsetof(el::EventLinkEntry, handler);
  EXPECT_EQ(Differences(defaults_[50], host_.records[50]),
            (std::vector<size_t>{handler + offsetof(el::EventHandler, actionFlags),
                                 handler + offsetof(el::EventHandler, record) + 2}));
  // One read, after the wait.
  EXPECT_FALSE(page->GetDlgItem(linkui::kSave)->isEnabled());
  // The wait lasts 2000 ms: no read at 1999, exactly one at 2000, and Save is enabled again with
  // it.
  clock_.Advance(1999);
  page->CheckSaveWait();
  EXPECT_EQ(host_.reads[50], reads);
  clock_.Advance(1);
  page->CheckSaveWait();
  EXPECT_EQ(host_.reads[50], reads + 1);
  EXPECT_TRUE(page->GetDlgItem(linkui::kSave)->isEnabled());

  control_->DeleteDvrData();
  page->hide();
  page->PageMessage(0, 0);
  // The reopened page returns to the channel it showed before, not to the first one, and its ticks
  // match the record that was saved.
  EXPECT_EQ(page->ShownChannel(), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(linkui::kFirstRecord + 2), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(linkui::kRecordMaster), 1);
}

// The page brings stored latches into range when it shows them: 5 becomes 10, 400 becomes 300 and
// 20 becomes 15. A Save without an edit then writes the shown values back.
TEST_F(LinkagePagesTest, LatchesOutOfRangeAreShownAndSavedInRange) {
  auto record = As<el::EventLinkRecord>(host_.records[51]);
  record.entries[0].handler.alarmOutLatch = 5;
  record.entries[0].handler.recordLatch = 400;
  record.entries[0].handler.eventLatch = 20;
  std::memcpy(host_.records[51].data(), &record, sizeof record);
  auto* page = Page<CEventLinkPage>(516);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), QStringLiteral("CLostFocusPage"));
  EXPECT_EQ(page->GetItemText(CEventLinkPage::kTitle), "Lost Focus");
  EXPECT_EQ(page->GetItemText(linkui::kAlarmLatch), "10");
  EXPECT_EQ(page->GetItemText(linkui::kRecordLatch), "300");
  EXPECT_EQ(page->GetItemText(linkui::kEventLatch), "15");
  Click(*page, linkui::kSave);
  const auto saved = As<el::EventLinkRecord>(host_.records[51]);
  EXPECT_EQ(saved.entries[0].handler.alarmOutLatch, 10);
  EXPECT_EQ(saved.entries[0].handler.recordLatch, 300);
  EXPECT_EQ(saved.entries[0].handler.eventLatch, 15);
  // A latch typed out of range blocks the save with the range message.
  Type(*page, linkui::kAlarmLatch, "9");
  // Unlike a stored value, a typed 9 is not corrected. The answer is queued first because Save()
  // asks inside the call.
  modal_.QueueMessageBoxAnswer(platform::IDOK);
  EXPECT_FALSE(page->Save());
  ASSERT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox).size(), 1u);
  EXPECT_NE(modal_.CallsOf(ui::ModalKind::MessageBox)[0].text.find("10"), std::string::npos);
  // Still the one save made by the click above: the blocked one did not reach the host.
  EXPECT_EQ(host_.saves[51], 1);
}

TEST_F(LinkagePagesTest, CopyTakesChannelOnesSettingsToTheChosenChannelsAndKeepsTheirMasks) {
  auto record = As<el::EventLinkRecord>(host_.records[50]);
  // Gives each channel a mask of its own: 0x147E, 0x247E, 0x447E and 0x847E for channels 0 to 3.
  // With equal masks, a copy that took the mask along would go unnoticed.
  for (int k = 0; k < 4; ++k) record.entries[k].handler.actionMask = 0x47Eu | (0x1000u << k);
  std::memcpy(host_.records[50].data(), &record, sizeof record);
  // The baseline has to contain the new masks, since the saved ones are compared with it below.
  defaults_[50] = host_.records[50];
  auto* page = Page<CEventLinkPage>(517);
  ASSERT_NE(page, nullptr);
  Click(*page, linkui::kEnable);
  Click(*page, linkui::kTourMaster);
  Click(*page, linkui::kFirstTour + 1);
  modal_.QueueDialogDriver([](QDialog* dialog) {
    auto* copy = dynamic_cast<CInterSaveAsDlg*>(dialog);
    if (!copy) return int(QDialog::Rejected);
    SavePicture(copy, "extrapages", "save-as-dialog");
    // The boxes count from 0, so these two are the channels with index 2 and 3, the ones checked
    // after the save.
    Click(*copy, CInterSaveAsDlg::kFirstChannel + 2);
    Click(*copy, CInterSaveAsDlg::kFirstChannel + 3);
    Click(*copy, platform::IDOK);
    return copy->result();
  });
  // Copy takes the shown channel 0 with its unsaved edits. The result reaches the host with the
  // Save that follows.
  page->Copy();
  Click(*page, linkui::kSave);
  const auto saved = As<el::EventLinkRecord>(host_.records[50]);
  const auto before = As<el::EventLinkRecord>(defaults_[50]);
  for (int k : {2, 3}) {
    EXPECT_EQ(saved.entries[k].enable, 1);
    EXPECT_EQ(saved.entries[k].handler.actionFlags, el::kActionTour);
    EXPECT_EQ(saved.entries[k].handler.tour[1], 1);
    EXPECT_EQ(std::memcmp(&saved.entries[k].schedule, &saved.entries[0].schedule, sizeof(el::WeekSchedule)), 0);
    EXPECT_EQ(saved.entries[k].handler.actionMask, before.entries[k].handler.actionMask);
  }
  // Channel 1 was not ticked, so its entry must come back byte for byte.
  EXPECT_EQ(std::memcmp(&saved.entries[1], &before.entries[1], sizeof(el::EventLinkEntry)), 0);
}

// Hiding a row must not count as unticking it: the tour flag and tour[2], set on the device
// beforehand, have to survive a Save made while their controls cannot be seen.
TEST_F(LinkagePagesTest, HideAllTourHidesTheTourRowAndKeepsItsValues) {
  g_values["Hide_ALL_TOUR"] = "1";
  auto record = As<el::EventLinkRecord>(host_.records[50]);
  record.entries[0].handler.actionFlags = el::kActionTour;
  record.entries[0].handler.tour[2] = 1;
  std::memcpy(host_.records[50].data(), &record, sizeof record);
  auto* page = Page<CEventLinkPage>(517);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(Visible(*page, linkui::kTourMaster));
  EXPECT_FALSE(Visible(*page, linkui::kFirstTour + 2));
  EXPECT_TRUE(Visible(*page, linkui::kRecordMaster));
  Click(*page, linkui::kSave);
  const auto saved = As<el::EventLinkRecord>(host_.records[50]);
  EXPECT_EQ(saved.entries[0].handler.actionFlags, el::kActionTour);
  EXPECT_EQ(saved.entries[0].handler.tour[2], 1);
}

TEST_F(LinkagePagesTest, TimeSheetAndPeriodDialog) {
  el::WeekSchedule week;
  std::memset(&week, 0, sizeof week);
  for (auto& day : week.sections) {
    // The fields are the enable flag, then hour, minute and second of the begin and of the end.
    // This section runs from 00:00:00 to 00:01:00; one that begins where it ends would be refused
    // by the period dialog's OK.
    for (auto& section : day) section = {0, 0, 0, 0, 0, 1, 0};  // off, but valid
  }
  week.sections[0][0] = {1, 8, 0, 0, 24, 0, 0};
  week.sections[3][0] = {1, 1, 0, 0, 2, 0, 0};
  CInterTimeSheetDlg sheet(control_, control_);
  sheet.SetSections(&week);
  sheet.show();
  ASSERT_NE(sheet.Bar(0), nullptr);
  // The bar has 30 cells an hour, two minutes each. A section from 08:00 to 24:00 starts at cell 8
  // * 30 = 240, ends with cell 719 and colours 16 * 30 = 480 cells.
  EXPECT_EQ(sheet.Bar(0)->GetCell(239), configkit::kEmptyCell);
  EXPECT_EQ(sheet.Bar(0)->GetCell(240), configkit::kSectionColour);
  EXPECT_EQ(sheet.Bar(0)->GetCell(719), configkit::kSectionColour);
  EXPECT_EQ(sheet.Bar(0)->CountValue(configkit::kSectionColour), 480);
  SavePicture(&sheet, "extrapages", "time-sheet-dialog");

  // Sunday: shown 23:59:59, stored 24:00:00 again.
  modal_.QueueDialogDriver([](QDialog* dialog) {
    auto* period = dynamic_cast<CInterPeriodDlg*>(dialog);
    if (!period) return int(QDialog::Rejected);
    EXPECT_EQ(period->windowTitle(), QStringLiteral("Sunday"));
    const auto* end = period->Item<ui::DateTimePicker>(CInterPeriodDlg::EndId(1));
    EXPECT_EQ(end->GetDate().time(), QTime(23, 59, 59));
    SavePicture(period, "extrapages", "period-dialog");
    Click(*period, platform::IDOK);
    EXPECT_FALSE(period->isVisible());
    return period->result();
  });
  // Day 0 is Sunday and day 3 Wednesday. The driver queued above runs inside this click, so
  // Working() already holds the result on the next line.
  Click(sheet, CInterTimeSheetDlg::kFirstSet + 0);
  EXPECT_EQ(sheet.Working().sections[0][0].endHour, 24);
  EXPECT_EQ(sheet.Working().sections[0][0].endSecond, 0);

  // Wednesday with a section ending before it begins: the message, the dialog stays.
  modal_.QueueDialogDriver([this](QDialog* dialog) {
    auto* period = dynamic_cast<CInterPeriodDlg*>(dialog);
    if (!period) return int(QDialog::Rejected);
    configkit::SetPickerSeconds(*period, CInterPeriodDlg::BeginId(2), 10 * 3600);
    configkit::SetPickerSeconds(*period, CInterPeriodDlg::EndId(2), 9 * 3600);
    // Resets the sections, including the two times just set, which is why they are set again
    // below. The reset remains visible in section 0: Wednesday's 01:00 to 02:00 begins at 0
    // afterwards.
    configkit::DefaultTimes(*period, CInterPeriodDlg::BeginId, CInterPeriodDlg::EndId);
    configkit::SetPickerSeconds(*period, CInterPeriodDlg::BeginId(2), 10 * 3600);
    configkit::SetPickerSeconds(*period, CInterPeriodDlg::EndId(2), 9 * 3600);
    modal_.QueueMessageBoxAnswer(platform::IDOK);
    Click(*period, platform::IDOK);
    EXPECT_TRUE(period->isVisible());
    const auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
    EXPECT_EQ(boxes.size(), 1u);
    if (!boxes.empty()) {
      // Periods are numbered from 1 in the ids and in the message, so period 2 is sections[d][1]
      // in the record.
      EXPECT_EQ(boxes[0].text, "Period 2 TimeSetting Error!");
    }
    configkit::SetPickerSeconds(*period, CInterPeriodDlg::EndId(2), 11 * 3600);
    // Ticks Monday and Friday as further targets. Wednesday, for which the dialog was opened, is
    // included already, so the OK below writes the same sections to days 1, 3 and 5.
    Click(*period, CInterPeriodDlg::kFirstDay + 1);
    Click(*period, CInterPeriodDlg::kFirstDay + 5);
    Click(*period, platform::IDOK);
    return period->result();
  });
  Click(sheet, CInterTimeSheetDlg::kFirstSet + 3);
  for (int d : {1, 3, 5}) {
    EXPECT_EQ(sheet.Working().sections[d][1].beginHour, 10) << d;
    EXPECT_EQ(sheet.Working().sections[d][1].endHour, 11) << d;
    EXPECT_EQ(sheet.Working().sections[d][0].beginHour, 0) << d;  // "Default Time"
  }
  // Tuesday was not ticked and keeps the times it had.
  EXPECT_EQ(sheet.Working().sections[2][1].beginHour, 0);
  // Cell 300 is 10:00 at 30 cells an hour. Bar 1 is Monday's, so the sheet also redraws days that
  // were reached through the dialog's day boxes.
  EXPECT_EQ(sheet.Bar(1)->GetCell(300), configkit::kSectionColour);
  // Cancel leaves the caller's week.
  Click(sheet, platform::IDCANCEL);
  EXPECT_EQ(week.sections[3][1].beginHour, 0);
  EXPECT_EQ(week.sections[1][1].beginHour, 0);
}

TEST_F(LinkagePagesTest, PtzDialogRowsHeadersAndStoredTypes) {
  using configkit::CPtzLinkDlg;
  namespace ptzlink = configkit::ptzlink;
  el::EventHandler handler;
  std::memset(&handler, 0, sizeof handler);
  // The pairs are type and number: both rows hold type 3, the stored pattern, with numbers 6 and
  // 7.
  handler.ptz[0] = {3, 6};
  handler.ptz[1] = {3, 7};
  // Four channels fit the first column of eight rows; twelve need the second one, whose headers
  // appear from nine channels on.
  for (int count : {4, 12}) {
    CPtzLinkDlg dialog(control_, PtzLinkOptions(control_, 0));
    dialog.SetLinks(ptzlink::ReadTable(reinterpret_cast<uint8_t*>(handler.ptz), el::kChannels));
    dialog.SetChannelCount(count);
    dialog.show();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Visible(dialog, CPtzLinkDlg::kFirstAction + i), i < count) << i;
    EXPECT_EQ(Visible(dialog, CPtzLinkDlg::kColumnHeaders[1][1]), count >= 9);
    EXPECT_EQ(Visible(dialog, CPtzLinkDlg::kColumnHeaders[0][1]), true);
    if (count == 12) SavePicture(&dialog, "extrapages", "ptz-link-dialog");
  }
  // Only presets offered: a stored pattern stays unless its row is changed.
  g_values = {{"Key_PTZLink_Preset", "1"}};
  CPtzLinkDlg dialog(control_, PtzLinkOptions(control_, 0));
  dialog.SetLinks(ptzlink::ReadTable(reinterpret_cast<uint8_t*>(handler.ptz), el::kChannels));
  dialog.SetChannelCount(4);
  dialog.show();
  EXPECT_EQ(dialog.Item<QComboBox>(CPtzLinkDlg::kFirstAction)->count(), 1);
  // A number above the range is cut to 255 as it is typed, so OK accepts it. The edit also makes
  // row 1 a changed row, which row 0 is not.
  Type(dialog, CPtzLinkDlg::kFirstNumber + 1, "300");
  EXPECT_EQ(dialog.GetItemText(CPtzLinkDlg::kFirstNumber + 1), "255");
  Click(dialog, platform::IDOK);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  ptzlink::WriteTable(reinterpret_cast<uint8_t*>(handler.ptz), dialog.Links());
  EXPECT_EQ(handler.ptz[0].type, 3);
  EXPECT_EQ(handler.ptz[0].number, 6);
  // The changed row takes the one type on offer, 1, while the untouched row 0 keeps its type 3
  // although the dialog could not show it.
  EXPECT_EQ(handler.ptz[1].type, 1);
  EXPECT_EQ(handler.ptz[1].number, 255);
  // None offered: nothing becomes -1.
  g_values.clear();
  CPtzLinkDlg none(control_, PtzLinkOptions(control_, 0));
  none.SetLinks(ptzlink::ReadTable(reinterpret_cast<uint8_t*>(handler.ptz), el::kChannels));
  none.SetChannelCount(4);
  none.show();
  Click(none, platform::IDOK);
  ptzlink::WriteTable(reinterpret_cast<uint8_t*>(handler.ptz), none.Links());
  EXPECT_EQ(handler.ptz[0].type, 3);
  EXPECT_EQ(handler.ptz[1].type, 1);
  EXPECT_EQ(handler.ptz[5].type, 0);
}

TEST_F(LinkagePagesTest, ThePageOpensThePtzDialogOnItsChannelAndSavesOnlyTheTouchedRow) {
  auto record = As<el::EventLinkRecord>(host_.records[50]);
  // Each row gets a number that tells which row it is. Row 4 showing 44 in the dialog then proves
  // that it was opened on channel 1's table.
  for (int i = 0; i < el::kChannels; ++i) record.entries[1].handler.ptz[i] = {3, 40 + i};
  std::memcpy(host_.records[50].data(), &record, sizeof record);
  auto* page = Page<CEventLinkPage>(517);
  ASSERT_NE(page, nullptr);
  Choose(*page, CEventLinkPage::kChannelList, 1);
  // A dialog of another class is rejected without a failure in the driver. The flag makes that
  // case, and a dialog that never opened, fail the test.
  bool opened = false;
  modal_.QueueDialogDriver([&opened](QDialog* dialog) {
    auto* ptz = dynamic_cast<configkit::CPtzLinkDlg*>(dialog);
    if (!ptz) return int(QDialog::Rejected);
    opened = true;
    SavePicture(ptz, "extrapages", "ptz-link-dialog-from-page");
    EXPECT_EQ(ptz->GetItemText(configkit::CPtzLinkDlg::kFirstNumber + 4), "44");
    Type(*ptz, configkit::CPtzLinkDlg::kFirstNumber + 2, "7");
    Click(*ptz, platform::IDOK);
    return ptz->result();
  });
  // The master box is clicked only while the set button is disabled. A click on a box already
  // ticked would untick it.
  if (!page->GetDlgItem(linkui::kPtzSet)->isEnabled()) Click(*page, linkui::kPtz);
  Click(*page, linkui::kPtzSet);
  ASSERT_TRUE(opened);
  ASSERT_TRUE(page->Save());
  const auto saved = As<el::EventLinkRecord>(host_.records[50]);
  // The check covers the whole table, including rows beyond the device's four channels, which the
  // save must carry over unchanged.
  for (int i = 0; i < el::kChannels; ++i) {
    EXPECT_EQ(saved.entries[1].handler.ptz[i].type, 3) << i;
    EXPECT_EQ(saved.entries[1].handler.ptz[i].number, i == 2 ? 7 : 40 + i) << i;
  }
  EXPECT_EQ(std::memcmp(&saved.entries[0], &record.entries[0], sizeof record.entries[0]), 0);
}

TEST_F(LinkagePagesTest, SaveAsWithAllChannels) {
  CInterSaveAsDlg dialog(control_, control_);
  dialog.SetRange(2, 4, 0xFFFFFFFFu, 1);
  dialog.show();
  Click(dialog, CInterSaveAsDlg::kAllChannels);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(dialog.IsDlgButtonChecked(CInterSaveAsDlg::kFirstChannel + k), 1) << k;
  // The box at index 2, the first argument of SetRange, cannot be changed by the user but is
  // ticked by "all channels" and counts in the result.
  EXPECT_FALSE(dialog.GetDlgItem(CInterSaveAsDlg::kFirstChannel + 2)->isEnabled());
  EXPECT_FALSE(Visible(dialog, CInterSaveAsDlg::kFirstChannel + 4));
  Click(dialog, platform::IDOK);
  int option = 0;
  // Channel 0 is the highest bit, so four ticked channels give 0xF0000000 and not 0xF. The fourth
  // argument of SetRange comes back as the option.
  EXPECT_EQ(dialog.GetResult(&option), 0xF0000000u);
  EXPECT_EQ(option, 1);
  CInterSaveAsDlg empty(control_, control_);
  // A range of no channels is valid: no box is shown, and OK returns an empty mask.
  empty.SetRange(0, 0, 0xFFFFFFFFu, 1);
  empty.show();
  EXPECT_FALSE(Visible(empty, CInterSaveAsDlg::kFirstChannel));
  Click(empty, platform::IDOK);
  EXPECT_EQ(empty.GetResult(), 0u);
}

TEST_F(LinkagePagesTest, AlarmDecoderEditsDecoderTwoAndCopiesItToFiveAndSix) {
  auto* page = Page<CAlarmDecoderPage>(512);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Item<QComboBox>(CAlarmDecoderPage::kDecoderList)->count(), 8);
  EXPECT_EQ(page->Item<QComboBox>(CAlarmDecoderPage::kDecoderList)->itemText(0), QStringLiteral("ALARM Decoder 01"));
  EXPECT_EQ(page->ShownDecoder(), 0);
  // Three outputs are shown although the system record has two: the page goes by the decoder's own
  // output count.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Visible(*page, linkui::kFirstAlarmOut + i), i < 3) << i;
  SavePicture(page, "extrapages", "alarm-decoder-page");

  Choose(*page, CAlarmDecoderPage::kDecoderList, 1);
  // An address out of range blocks the save with a message and is left in the field, unlike the
  // PTZ number, which is cut to its limit. The next address typed replaces it.
  Type(*page, CAlarmDecoderPage::kAddress, "300");
  modal_.QueueMessageBoxAnswer(platform::IDOK);
  EXPECT_FALSE(page->Save());
  EXPECT_EQ(host_.saves[52], 0);
  EXPECT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox).size(), 1u);

  Type(*page, CAlarmDecoderPage::kAddress, "77");
  Click(*page, linkui::kEnable);
  // The output settings belong to one input of the decoder, so from here on the edits go to
  // inputs[1] of decoder 1.
  Choose(*page, CAlarmDecoderPage::kInputList, 1);
  Click(*page, linkui::kAlarmOutMaster);
  Click(*page, linkui::kFirstAlarmOut + 1);
  Type(*page, linkui::kAlarmLatch, "60");
  modal_.QueueDialogDriver([](QDialog* dialog) {
    auto* copy = dynamic_cast<CInterSaveAsDlg*>(dialog);
    if (!copy) return int(QDialog::Rejected);
    Click(*copy, CInterSaveAsDlg::kFirstChannel + 4);
    Click(*copy, CInterSaveAsDlg::kFirstChannel + 5);
    Click(*copy, platform::IDOK);
    return copy->result();
  });
  page->Copy();
  ASSERT_TRUE(page->Save());

  // Builds the expected record from the baseline by making the same edits in decoders 1, 4 and 5.
  // Comparing all bytes then also shows that the other decoders and the other inputs were left
  // alone.
  auto want = As<el::AlarmDecoderRecord>(defaults_[52]);
  for (int d : {1, 4, 5}) {
    el::AlarmDecoderEntry& e = want.decoders[d];
    e.address = 77;
    e.enable = 1;
    e.inputs[1].actionFlags = el::kActionAlarmOut;
    e.inputs[1].alarmOut[1] = 1;
    e.inputs[1].alarmOutLatch = 60;
  }
  std::vector<uint8_t> wantBytes(sizeof want);
  std::memcpy(wantBytes.data(), &want, sizeof want);
  EXPECT_EQ(Differences(wantBytes, host_.records[52]), std::vector<size_t>{});
  EXPECT_EQ(As<el::AlarmDecoderRecord>(host_.records[52]).decoders[5].outputCount, devsim::kDecoderOutputs);
}

TEST_F(LinkagePagesTest, DecoderSwitchKeepsTheEditsOfTheDecoderLeft) {
  auto* page = Page<CAlarmDecoderPage>(512);
  ASSERT_NE(page, nullptr);
  Type(*page, CAlarmDecoderPage::kAddress, "12");
  Choose(*page, CAlarmDecoderPage::kInputList, 1);
  Click(*page, linkui::kRecordMaster);
  Click(*page, linkui::kFirstRecord + 3);
  // Leaving a decoder has to store its fields in the page's record before the next one is loaded;
  // otherwise the address 12 and the record settings would be lost.
  Choose(*page, CAlarmDecoderPage::kDecoderList, 2);
  EXPECT_EQ(page->ShownDecoder(), 2);
  EXPECT_EQ(page->GetItemText(CAlarmDecoderPage::kAddress), "3");
  // Looks at the page's own record: no save has been made, so the host still has the old values.
  EXPECT_EQ(page->Record().decoders[0].address, 12u);
  EXPECT_EQ(page->Record().decoders[0].inputs[1].record[3], 1);
  EXPECT_EQ(page->Record().decoders[0].inputs[1].actionFlags, el::kActionRecord);
}

TEST_F(LinkagePagesTest, SwitchingChannelsKeepsTheEditsAndSaveSendsBoth) {
  auto record = As<el::EventLinkRecord>(host_.records[50]);
  // Takes the output action out of channel 2's mask while an output is still ticked in the record,
  // a combination the page has to clear up when it shows the channel.
  record.entries[2].handler.actionMask = 0x47Eu & ~el::kActionAlarmOut;
  record.entries[2].handler.alarmOut[0] = 1;
  std::memcpy(host_.records[50].data(), &record, sizeof record);
  auto* page = Page<CEventLinkPage>(517);
  ASSERT_NE(page, nullptr);
  Type(*page, linkui::kAlarmLatch, "120");
  Click(*page, linkui::kAlarmOutMaster);
  Click(*page, linkui::kFirstAlarmOut + 1);
  Choose(*page, CEventLinkPage::kChannelList, 1);
  Type(*page, linkui::kRecordLatch, "45");
  // A mask without the output action: the output boxes disabled and cleared.
  Choose(*page, CEventLinkPage::kChannelList, 2);
  EXPECT_FALSE(page->GetDlgItem(linkui::kAlarmOutMaster)->isEnabled());
  EXPECT_FALSE(page->GetDlgItem(linkui::kFirstAlarmOut)->isEnabled());
  EXPECT_EQ(page->IsDlgButtonChecked(linkui::kFirstAlarmOut), 0);
  // Back on channel 0 the values must come from the page's record, since nothing was saved or read
  // in between.
  Choose(*page, CEventLinkPage::kChannelList, 0);
  EXPECT_EQ(page->GetItemText(linkui::kAlarmLatch), "120");
  EXPECT_EQ(page->IsDlgButtonChecked(linkui::kFirstAlarmOut + 1), 1);
  ASSERT_TRUE(page->Save());
  const auto saved = As<el::EventLinkRecord>(host_.records[50]);
  EXPECT_EQ(saved.entries[0].handler.alarmOutLatch, 120);
  EXPECT_EQ(saved.entries[0].handler.actionFlags, el::kActionAlarmOut);
  EXPECT_EQ(saved.entries[0].handler.alarmOut[1], 1);
  EXPECT_EQ(saved.entries[1].handler.recordLatch, 45);
  // Showing channel 2 was enough to clear the output its mask does not allow, so the record sent
  // holds 0 where the device had 1.
  EXPECT_EQ(saved.entries[2].handler.alarmOut[0], 0);
}

TEST_F(LinkagePagesTest, ARefusedSaveSaysSoAndKeepsTheEdits) {
  auto* page = Page<CEventLinkPage>(516);
  ASSERT_NE(page, nullptr);
  // Replaces the callback from SetUp by one that returns 0, a refusal, and does not touch the
  // Host. The lambda captures nothing, so it converts to the plain function pointer the
  // registration takes.
  control_->RegisterSaveParmBackcall({[](int32_t, int32_t, void*, int32_t, intptr_t, intptr_t, intptr_t) { return 0; }, 0});
  Click(*page, linkui::kEnable);
  modal_.QueueMessageBoxAnswer(platform::IDOK);
  EXPECT_FALSE(page->Save());
  const auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Operation failed!");
  // The wait after a save ends in a new read, which would replace the edits. After a refusal it
  // must not start.
  EXPECT_FALSE(page->SaveWaiting());
  EXPECT_EQ(page->Record().entries[0].enable, 1);
  EXPECT_EQ(host_.records[51], defaults_[51]);
}

TEST_F(LinkagePagesTest, AllWeekChecksAndFreesTheOtherDays) {
  el::WeekSchedule week;
  std::memset(&week, 0, sizeof week);
  CInterPeriodDlg period(control_, control_);
  // Days run from 0 to 6, so 7 is refused. A day has to be accepted before the sections are set.
  ASSERT_FALSE(period.SetDay(7));
  ASSERT_TRUE(period.SetDay(3));
  period.SetSections(&week);
  period.show();
  EXPECT_EQ(period.windowTitle(), QStringLiteral("Wednesday"));
  Click(period, CInterPeriodDlg::kAllWeek);
  for (int d = 0; d < 7; ++d) {
    EXPECT_EQ(period.IsDlgButtonChecked(CInterPeriodDlg::kFirstDay + d), 1) << d;
    EXPECT_EQ(period.GetDlgItem(CInterPeriodDlg::kFirstDay + d)->isEnabled(), false) << d;
  }
  Click(period, CInterPeriodDlg::kAllWeek);
  for (int d = 0; d < 7; ++d) {
    // Unticking "all week" goes back to the dialog's own day alone. That day stays ticked and
    // disabled, since the edit has to apply to it in any case.
    EXPECT_EQ(period.IsDlgButtonChecked(CInterPeriodDlg::kFirstDay + d), d == 3 ? 1 : 0) << d;
    EXPECT_EQ(period.GetDlgItem(CInterPeriodDlg::kFirstDay + d)->isEnabled(), d != 3) << d;
  }
  // A week of zeros: every section begins where it ends, so OK stays until "Default Time".
  modal_.QueueMessageBoxAnswer(platform::IDOK);
  Click(period, platform::IDOK);
  EXPECT_TRUE(period.isVisible());
  Click(period, CInterPeriodDlg::kDefaultTime);
  // Sections count from 1 here too: this ticks the first one, sections[3][0], and leaves section 5
  // off.
  Click(period, CInterPeriodDlg::kEnableBase + 1);
  Click(period, platform::IDOK);
  EXPECT_FALSE(period.isVisible());
  // OK writes into the caller's week through the pointer given to SetSections. Tuesday, not
  // ticked, keeps its zeros.
  EXPECT_EQ(week.sections[3][0].enable, 1);
  EXPECT_EQ(week.sections[3][0].endHour, 24);
  EXPECT_EQ(week.sections[3][5].enable, 0);
  EXPECT_EQ(week.sections[2][0].endHour, 0);
}

TEST_F(LinkagePagesTest, ADeviceOfMoreThanSixteenChannelsListsSixteen) {
  host_.records[1][181] = 24;
  host_.records[1][187] = 16;
  // SetUp built the record for four channels, so it is built again from the new counts, and before
  // the page reads it.
  profile_.channels = 24;
  profile_.alarmOutputs = 16;
  host_.records[50] = devsim::DefaultEventLinkRecord(profile_);
  auto* page = Page<CEventLinkPage>(517);
  ASSERT_NE(page, nullptr);
  // The list stops at sixteen although the device reports 24 channels; the outputs and record
  // boxes below are then all in use.
  EXPECT_EQ(page->Item<QComboBox>(CEventLinkPage::kChannelList)->count(), 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_TRUE(Visible(*page, linkui::kFirstAlarmOut + i)) << i;
    EXPECT_TRUE(Visible(*page, linkui::kFirstRecord + i)) << i;
  }
  SavePicture(page, "extrapages", "panorama-switch-page-16");
}

}  // namespace
}  // namespace linkage_pages_test
}  // namespace tavix::extrapages
