// The general page through the real manager, the host's command table and devsim on
// loopback: what the page shows, what a save leaves in devsim's records, and the rights
// of the login user in the tree.
#include <QAbstractButton>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>

#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/GeneralPageModel.h"
#include "controls/paramdesk/model/OnlineUserModel.h"
#include "controls/paramdesk/model/VersionPageModel.h"
#include "controls/paramdesk/pages/CDstDlg.h"
#include "controls/paramdesk/pages/CGeneralPage.h"
#include "ui/kit/DateTimePicker.h"
#include "controls/paramdesk/pages/COnlineUserPage.h"
#include "controls/paramdesk/pages/CVersionPage.h"
#include "ui/kit/ReportListView.h"
#include "tests/BuildPaths.h"
#include "tests/support/ConfigPageHost.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "ui/kit/ModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::paramdesk::test {
namespace general_page_test {
namespace {

// Each test starts with devsim running under the guest profile and a control made for the user
// admin. The controls share the recording sleeper, so a test checks which waits were asked for
// without spending the time.
class GeneralPageTest : public DeviceControlTest {
 protected:
  void SetUp() override {
    StartDevice(GuestProfile());
    // A failed ASSERT inside StartDevice returns from that function alone, so the failure has to
    // be asked for here, or MakeControl would run without a device.
    if (HasFatalFailure()) return;
    MakeControl("admin", Waits());
  }
  // The manager's waits kept instead of slept.
  Sleeper Waits() {
    return [this](std::chrono::milliseconds wait) { waits_.push_back(wait); };
  }
  // Hides the base overload so that a control connected again in the middle of a test gets the
  // recording sleeper as well.
  void Connect(CParamdeskCtrl& control, const std::string& user) { DeviceControlTest::Connect(control, user, Waits()); }
  // Selects page type 10 by its tree caption and waits until it is both loaded and visible. A
  // timeout gives null, so callers assert on the result before they use it.
  CGeneralPage* OpenGeneral(CParamdeskCtrl& control) {
    auto* page = SelectPage<CGeneralPage>(control, "GENERAL", 10);
    if (!page || !tavix::test::Await([&] { return page->Loaded() && page->isVisible(); })) return nullptr;
    return page;
  }
  // A record that devsim does not hold comes back as an empty vector. Callers therefore check the
  // size before they index into the bytes.
  std::vector<uint8_t> Record(int32_t command) { return device_->Stored(command, -1).value_or(std::vector<uint8_t>{}); }

  // Filled in the order of the calls, by whatever part of the control waits. A test clears it
  // right before the action it wants to measure.
  std::vector<std::chrono::milliseconds> waits_;
};

TEST_F(GeneralPageTest, ADateFormatSavedChangesOneByteAndAFreshControlShowsIt) {
  // The tree's and the page's texts in the configuration controls' English wording.
  Call(kSetLanguageIniFilePath, {std::string(TAVIX_SOURCE_DIR) + "/resources/Skin/English/DevConfig.lng"});
  CGeneralPage* page = OpenGeneral(*ctrl_);
  ASSERT_NE(page, nullptr);
  Save(ctrl_, "general-page");
  const std::vector<uint8_t> before = Record(1);
  // The size check guards the fixed offsets used below: byte 204 holds the video standard and byte
  // 205 the date format.
  ASSERT_EQ(before.size(), 212u);
  EXPECT_EQ(page->GetCurSel(CGeneralPage::kDateFormat), before[205]);
  // The host shows the device's standards (the switch left empty) and devsim offers both.
  auto* standards = page->Item<QComboBox>(CGeneralPage::kVideoStandard);
  ASSERT_NE(standards, nullptr);
  ASSERT_EQ(standards->count(), 2);
  EXPECT_EQ(standards->itemText(0), "PAL");
  EXPECT_EQ(standards->itemData(0).toInt(), 0);
  EXPECT_EQ(standards->itemText(1), "NTSC");
  EXPECT_EQ(standards->itemData(1).toInt(), 1);
  // The combo is compared by its item data, not by its row, because the data is what matches the
  // device's byte: 0 for PAL, 1 for NTSC.
  EXPECT_EQ(standards->currentData().toInt(), before[204]);

  // Drops the waits collected while the control was made and the page opened, so the comparison
  // after the save sees the save's own.
  waits_.clear();
  ASSERT_TRUE(page->SetCurSel(CGeneralPage::kDateFormat, 2));
  page->OnSave();
  const std::vector<uint8_t> after = Record(1);
  ASSERT_EQ(after.size(), before.size());
  // A save sends back the whole record, so a field the page misreads or resets would show up here
  // as a changed byte other than 205.
  for (size_t i = 0; i < after.size(); ++i) {
    if (i != 205) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(after[205], 2);
  EXPECT_EQ(waits_, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(400)}));

  // A fresh control (the window reopened) reads it from the device.
  RemakeControl();
  // RemakeControl replaces ctrl_, so the new control has to be connected before a page is opened,
  // and the page pointer from above is not used again.
  Connect(*ctrl_, "admin");
  CGeneralPage* fresh = OpenGeneral(*ctrl_);
  ASSERT_NE(fresh, nullptr);
  // Row 2 was chosen, value 2 was stored at byte 205, and the new page turns that 2 back into this
  // text.
  EXPECT_EQ(fresh->GetItemText(CGeneralPage::kDateFormat), "DD MM YYYY");
}

TEST_F(GeneralPageTest, SyncPcSetsTheDevicesClockAndARefusedSaveSaysSo) {
  CGeneralPage* page = OpenGeneral(*ctrl_);
  ASSERT_NE(page, nullptr);
  const QDateTime now(QDate(2026, 3, 29), QTime(2, 30, 15));
  // The page's source of the PC time is replaced before OnSaveTime(true) reads it, which makes the
  // time sent a known value. In Central European time 2:30 on this date lies in the hour skipped
  // by the change to summer time, so the fields have to travel as plain numbers.
  page->SetClock([now] { return now; });
  page->OnSaveTime(true);
  // devsim's clock runs on from the time sent.
  int32_t fields[6] = {};
  // Command 8 read through the host's own callback fills six integers in the order year, month,
  // day, hour, minute, second. A return of 1 means the read succeeded.
  ASSERT_EQ(tavix::test::ConfigPageHost::GetCallback()(8, -1, fields, sizeof fields, device_->user(), 0, 0), 1);
  const QDateTime read(QDate(fields[0], fields[1], fields[2]), QTime(fields[3], fields[4], fields[5]));
  EXPECT_GE(now.secsTo(read), 0) << read.toString().toStdString();
  EXPECT_LE(now.secsTo(read), 2) << read.toString().toStdString();

  // The device refuses: the failure box, no restart notice, nothing stored.
  const std::vector<uint8_t> before = Record(1);
  // Logging out behind the control's back leaves the page open with its data, so the refusal is
  // met by the save itself and not by the load.
  device_->Logout();
  modal_.ClearCalls();
  ASSERT_TRUE(page->SetCurSel(CGeneralPage::kDateFormat, 1));
  page->OnSave();
  const std::vector<ui::ModalCall> boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
  // Exactly one box means the failure text came alone: a restart notice would be a second message
  // box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Operation failed!");
  EXPECT_EQ(boxes[0].caption, "Error!");
  EXPECT_EQ(Record(1), before);
}

TEST_F(GeneralPageTest, TheClockTicksBoundsTheEditsAndHoldsWhileAPickerIsEdited) {
  CGeneralPage* page = OpenGeneral(*ctrl_);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->ClockRunning());
  auto* date = page->Item<ui::DateTimePicker>(CGeneralPage::kDatePicker);
  auto* time = page->Item<ui::DateTimePicker>(CGeneralPage::kTimePicker);
  ASSERT_TRUE(date && time);

  // What the operator typed, as each edit keeps it by the next tick.
  struct Case {
    int id;
    const char* typed;
    // The text right after setText, where characters that are not digits are gone but no bound is
    // applied yet: "2x5-0" reads "250".
    const char* filtered;
    // The text after one tick, which applies the bounds: pack duration 250 drops to 120, 0 and the
    // empty text rise to 1, and device number 999 drops to 998.
    const char* ticked;
  };
  const Case cases[] = {
      {CGeneralPage::kPackDuration, "0", "0", "1"},
      {CGeneralPage::kPackDuration, "", "", "1"},
      {CGeneralPage::kPackDuration, "2x5-0", "250", "120"},
      {CGeneralPage::kPackDuration, "45", "45", "45"},
      {CGeneralPage::kDeviceNumber, "999", "999", "998"},
      {CGeneralPage::kDeviceNumber, "a7", "7", "7"},
  };
  for (const Case& c : cases) {
    auto* edit = page->Item<QLineEdit>(c.id);
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(page->GetItemText(c.id), c.filtered) << c.id << " " << c.typed;
    page->OnClockTimer();
    EXPECT_EQ(page->GetItemText(c.id), c.ticked) << c.id << " " << c.typed;
  }

  // A tick shows the device time and moves it one second on.
  const QDateTime shown(date->GetDate().date(), time->GetDate().time());
  // The loop above has already ticked the clock several times, so the expected value is taken from
  // the pickers just before this tick instead of from a fixed time.
  page->OnClockTimer();
  EXPECT_EQ(QDateTime(date->GetDate().date(), time->GetDate().time()), shown.addSecs(1));

  // Editing a picker holds the clock; leaving it takes the pickers' value.
  QFocusEvent in(QEvent::FocusIn);
  // sendEvent delivers the event before it returns, so the clock's state can be checked on the
  // next line without running the event loop.
  QApplication::sendEvent(time, &in);
  EXPECT_FALSE(page->ClockRunning());
  // Both pickers are set while the clock is held. A running clock would write its own time over
  // them at the next tick.
  ASSERT_TRUE(date->SetDate(QDateTime(QDate(2024, 12, 31), QTime(0, 0))));
  ASSERT_TRUE(time->SetDate(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))));
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(time, &out);
  EXPECT_TRUE(page->ClockRunning());
  // Two ticks are needed to see midnight: the first shows the 23:59:59 taken from the pickers and
  // moves the held time on, the second shows 00:00:00 of the next day.
  page->OnClockTimer();
  page->OnClockTimer();
  EXPECT_EQ(date->GetDate().date(), QDate(2025, 1, 1));
  EXPECT_EQ(time->GetDate().time(), QTime(0, 0, 0));

  // The DVR ID never holds more than 63 UTF-8 bytes, cut at a character's end.
  auto* dvrId = page->Item<QLineEdit>(CGeneralPage::kDvrId);
  ASSERT_NE(dvrId, nullptr);
  // 62 letters and a two-byte character make 64 bytes, one too many. Cutting at byte 63 would
  // split the character, so it goes as a whole and 62 bytes remain.
  dvrId->setText(QString::fromUtf8(std::string(62, 'a') + "\xc3\xa9"));
  EXPECT_EQ(page->GetItemText(CGeneralPage::kDvrId), std::string(62, 'a'));
  // 61 letters and the same two-byte character make exactly 63 bytes, so nothing is cut.
  dvrId->setText(QString::fromUtf8(std::string(61, 'a') + "\xc3\xa9"));
  EXPECT_EQ(page->GetItemText(CGeneralPage::kDvrId), std::string(61, 'a') + "\xc3\xa9");

  page->hide();
  EXPECT_FALSE(page->ClockRunning());
}

// A device ID the device refuses fails the save: the failure box, no restart notice, and
// the general record stays as it was.
class GeneralPageDvrIdTest : public DeviceControlTest {};

TEST_F(GeneralPageDvrIdTest, ARefusedDeviceIdFailsTheSave) {
  devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
  // The profile is changed before StartDevice, which is why this test has a fixture of its own:
  // GeneralPageTest starts its device in SetUp.
  profile.deviceType = 27;
  StartDevice(profile);
  if (HasFatalFailure()) return;
  MakeControl();
  if (HasFatalFailure()) return;
  // Stands in for the host's settings and is registered before the page is opened. Two switches of
  // the section CfgFunction answer "1"; snprintf keeps the answer within the caller's buffer and
  // ends it with a zero.
  ctrl_->RegisterGetConfigValue(ConfigValueRecord{[](char* buffer, int32_t size, const char* section, const char* key) {
    const bool on = std::string(section) == "CfgFunction" &&
                    (std::string(key) == "FUNC_Save_Notice" || std::string(key) == "FUNC_DVR_Base_2_608");
    std::snprintf(buffer, static_cast<size_t>(size), "%s", on ? "1" : "");
  }});
  auto* page = SelectPage<CGeneralPage>(*ctrl_, "GENERAL", 10);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(tavix::test::Await([&] { return page->Loaded() && page->isVisible(); }));
  auto* id = page->Item<QLineEdit>(CGeneralPage::kDvrId);
  ASSERT_NE(id, nullptr);
  const std::vector<uint8_t> general = device_->Stored(1, -1).value_or(std::vector<uint8_t>{});
  // Writes of command 74, the device ID, are refused while command 1 stays writable. The unchanged
  // general record below therefore shows that the refused ID holds the rest of the save back.
  device_->device().config().RefuseWrites(74, true);
  id->setText("north-gate");
  ASSERT_TRUE(page->SetCurSel(CGeneralPage::kDateFormat, 2));
  modal_.ClearCalls();
  page->OnSave();
  const std::vector<ui::ModalCall> boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Operation failed!");
  EXPECT_EQ(device_->Stored(1, -1).value_or(std::vector<uint8_t>{}), general);

  // Taken again: the same save goes through and announces the restart.
  device_->device().config().RefuseWrites(74, false);
  modal_.ClearCalls();
  // Neither the ID nor the date format is entered again: the second save works from the edits that
  // the page kept after the refusal.
  page->OnSave();
  const std::vector<ui::ModalCall> after = modal_.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0].text.find("restart"), std::string::npos) << after[0].text;
  const std::vector<uint8_t> stored = device_->Stored(74, -1).value_or(std::vector<uint8_t>{});
  // "north-gate" is ten bytes and its closing zero the eleventh, so this size has to hold before
  // the bytes are read as a C string.
  ASSERT_GE(stored.size(), 11u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data())), "north-gate");
}

TEST_F(GeneralPageTest, TheClockStopsAtTheLastSupportedMomentAndThePickersStayOnIt) {
  CGeneralPage* page = OpenGeneral(*ctrl_);
  ASSERT_NE(page, nullptr);
  auto* date = page->Item<ui::DateTimePicker>(CGeneralPage::kDatePicker);
  auto* time = page->Item<ui::DateTimePicker>(CGeneralPage::kTimePicker);
  ASSERT_TRUE(date && time);
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(date, &in);
  ASSERT_TRUE(date->SetDate(QDateTime(QDate(2037, 12, 31), QTime(0, 0))));
  ASSERT_TRUE(time->SetDate(QDateTime(QDate(2037, 12, 31), QTime(23, 59, 58))));
  // The pickers take no date past the supported ones.
  EXPECT_FALSE(date->SetDate(QDateTime(QDate(2038, 1, 1), QTime(0, 0))));
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(date, &out);
  // From 23:59:58 the first tick shows 58 and moves the held time to 59, the second shows 59, and
  // the third finds no later moment and stays there.
  for (int tick = 0; tick < 3; ++tick) page->OnClockTimer();
  EXPECT_EQ(date->GetDate().date(), QDate(2037, 12, 31));
  EXPECT_EQ(time->GetDate().time(), QTime(23, 59, 59));
  // The page's own record is checked beside the pickers, because a clock that ran past the end
  // unseen would still hold a wrong time behind a correct display.
  const DeviceTimeRecord& held = page->Record().deviceTime;
  EXPECT_EQ(std::vector<int32_t>({held.year, held.month, held.day, held.hour, held.minute, held.second}),
            std::vector<int32_t>({2037, 12, 31, 23, 59, 59}));
}

TEST_F(GeneralPageTest, TheDaylightSavingRuleEditedInItsDialogReachesTheDeviceWithSave) {
  CGeneralPage* page = OpenGeneral(*ctrl_);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->Item<QWidget>(CGeneralPage::kDstSet)->isVisible());
  const std::vector<uint8_t> before = Record(33);
  // The page's record is later copied into a DstRecord as raw bytes, which needs the stored size
  // to match the struct's.
  ASSERT_EQ(before.size(), sizeof(DstRecord));

  // The operator picks 14 March (a date rule) and 2:30 for the start.
  modal_.QueueDialogDriver([this](QDialog* shown) {
    auto* dialog = dynamic_cast<CDstDlg*>(shown);
    // The cast keeps the lambda's two returns of one type: dialog->result() is an int, and a bare
    // QDialog::Rejected would make the deduced return types differ.
    if (!dialog) return static_cast<int>(QDialog::Rejected);
    Save(dialog, "general-dst-dialog");
    // The date rule is picked before the start date is set. It is stored as dstMode 0, and
    // dayOrWeekDay then holds the day of the month, here 14.
    dialog->Item<QAbstractButton>(CDstDlg::kByDay)->click();
    dialog->Item<ui::DateTimePicker>(CDstDlg::kStartDate)->SetDate(QDateTime(QDate(2027, 3, 14), QTime(0, 0)));
    dialog->SetCurSel(CDstDlg::kStartHour, 2);
    dialog->SetCurSel(CDstDlg::kStartMinute, 30);
    dialog->Item<QAbstractButton>(1)->click();
    return dialog->result();
  });
  // The driver has to be queued before this click, since the click opens the dialog and the edits
  // are made while it is shown.
  page->Item<QAbstractButton>(CGeneralPage::kDstSet)->click();
  EXPECT_EQ(Record(33), before);  // only Save sends it
  page->OnSave();
  DstRecord stored{};
  const std::vector<uint8_t> after = Record(33);
  ASSERT_EQ(after.size(), sizeof stored);
  std::memcpy(&stored, after.data(), sizeof stored);
  EXPECT_EQ(stored.dstMode, 0);
  EXPECT_EQ(stored.dstStart.year, 2027);
  EXPECT_EQ(stored.dstStart.month, 3);
  EXPECT_EQ(stored.dstStart.dayOrWeekDay, 14);
  EXPECT_EQ(stored.dstStart.hour, 2);
  EXPECT_EQ(stored.dstStart.minute, 30);
  // The dialog changed the start alone, so the 64 bytes from offset 120 have to come back as the
  // device sent them.
  EXPECT_EQ(std::memcmp(after.data() + 120, before.data() + 120, 64), 0);
}

TEST(GeneralPageModel, TheClockCarriesIntoTheCalendar) {
  // Each row is a time and the time expected one second later. Bounds come before the step: 31
  // April 10:00:75 becomes 30 April 10:00:59 and then 10:01:00, and 1999 is lifted to the first
  // second of 2000 and then moved to 0:00:01.
  const DeviceTimeRecord cases[][2] = {
      {{2009, 12, 31, 23, 59, 59}, {2010, 1, 1, 0, 0, 0}},
      {{2024, 2, 28, 23, 59, 59}, {2024, 2, 29, 0, 0, 0}},
      {{2023, 2, 28, 23, 59, 59}, {2023, 3, 1, 0, 0, 0}},
      {{2010, 4, 30, 12, 59, 59}, {2010, 4, 30, 13, 0, 0}},
      {{2010, 4, 31, 10, 0, 75}, {2010, 4, 30, 10, 1, 0}},  // bounded first
      {{2037, 12, 31, 23, 59, 58}, {2037, 12, 31, 23, 59, 59}},
      {{2037, 12, 31, 23, 59, 59}, {2037, 12, 31, 23, 59, 59}},  // the last supported moment holds
      {{2040, 6, 15, 8, 0, 0}, {2037, 12, 31, 23, 59, 59}},
      {{1999, 12, 31, 23, 59, 59}, {2000, 1, 1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    const DeviceTimeRecord next = general::NextSecond(c[0]);
    EXPECT_EQ(std::memcmp(&next, &c[1], sizeof next), 0)
        << c[0].year << "-" << c[0].month << "-" << c[0].day << " " << next.year << "-" << next.month << "-" << next.day
        << " " << next.hour << ":" << next.minute << ":" << next.second;
  }
  EXPECT_EQ(general::KeepDigits("1a2 3-"), "123");
}

TEST_F(GeneralPageTest, TheTreeFollowsTheLoginUsersRightsOnTheDevice) {
  ctrl_->UpdateTreeview(0, 0);
  const std::string admin = ctrl_->Tree()->Dump();
  // The leading spaces and the closing line break are part of the search, so a caption that merely
  // contains GENERAL, or another page number, does not match.
  EXPECT_NE(admin.find("    GENERAL | 10 | 0\n"), std::string::npos) << admin;
  EXPECT_NE(admin.find("    ACCOUNT. | 36 | 0\n"), std::string::npos) << admin;
  ctrl_->SetConfigControlLimit("guest");
  // The new user's rights show in the tree once it is rebuilt, so each change of the limit is
  // followed by this call before the dump.
  ctrl_->UpdateTreeview(0, 0);
  const std::string guest = ctrl_->Tree()->Dump();
  EXPECT_EQ(guest.find("GENERAL"), std::string::npos) << guest;
  EXPECT_EQ(guest.find("ACCOUNT."), std::string::npos) << guest;
  EXPECT_NE(guest.find("    VERSION | 3 | 3\n"), std::string::npos) << guest;
  // No login name: the listed rights are refused.
  ctrl_->SetConfigControlLimit("");
  ctrl_->UpdateTreeview(0, 0);
  EXPECT_EQ(ctrl_->Tree()->Dump().find("r_Sysinfo"), std::string::npos);
}

TEST(GeneralPageModel, ListsAndBoundsFollowTheDevice) {
  LanguageListRecord empty{};
  const auto one = general::LanguageItems(empty, 7);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], (general::Item{"FRENCH", 7}));
  // LanguageItems works on the caller's record: an empty list is filled with the current language,
  // here 7, and its count set to 1.
  EXPECT_EQ(empty.languageCount, 1u);
  LanguageListRecord many{};
  many.languageCount = 45;
  for (int i = 0; i < 45; ++i) many.languageIds[i] = static_cast<uint8_t>(i);
  const auto listed = general::LanguageItems(many, 0);
  // The record offers ids 0 to 44, but names exist for 0 to 37 alone, so 38 items remain and the
  // ids without a name are left out.
  ASSERT_EQ(listed.size(), 38u);
  EXPECT_EQ(listed[37].first, "BOSNIAN");
  EXPECT_EQ(general::LanguageName(38), "UNKNOWABLE");

  struct Case {
    uint8_t type;
    bool nve;
    bool separator;
    bool standard;
  };
  // Type 5 appears twice because its answer depends on the second argument: without it the video
  // standard is off, with it on.
  for (const Case& c : {Case{12, false, true, true}, Case{21, false, true, true}, Case{16, false, false, true},
                        Case{5, false, true, false}, Case{5, true, true, true}, Case{31, false, true, true}}) {
    const general::TypeRules rules = general::RulesOfDeviceType(c.type, c.nve);
    EXPECT_EQ(rules.separatorPackAndNumber, c.separator) << int(c.type);
    EXPECT_EQ(rules.videoStandard, c.standard) << int(c.type);
  }
  // The first argument says whether the second one limits the list. With a limit, 0 leaves nothing
  // and 2 leaves NTSC; without one, the same 0 still gives both standards.
  EXPECT_TRUE(general::VideoStandardItems(true, 0).empty());
  EXPECT_EQ(general::VideoStandardItems(false, 0).size(), 2u);
  EXPECT_EQ(general::VideoStandardItems(true, 2), (std::vector<general::Item>{{"NTSC", 1}}));
  EXPECT_EQ(general::BoundPackMinutes(0, 120), 1);
  EXPECT_EQ(general::BoundPackMinutes(250, 120), 120);
  EXPECT_EQ(general::BoundDeviceNumber(999), 998);
}


TEST_F(GeneralPageTest, TheVersionPageListsTheDevicesIdentity) {
  ctrl_->UpdateTreeview(0, 0);
  auto* list = [&]() -> ui::ReportListView* {
    // The page may not exist yet, so the lambda hands on null for the assertion below instead of
    // calling Item on it.
    CParamPage* page = ctrl_->Pages().Existing(3);
    return page ? page->Item<ui::ReportListView>(CVersionPage::kList) : nullptr;
  }();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(tavix::test::Await([&] { return list->GetItemCount() > 0 && ctrl_->Pages().Existing(3)->isVisible(); }));
  Save(ctrl_, "version-page");
  std::map<std::string, std::string> shown;
  // Maps each subject in column 1 to its value in column 2. A missing row reads as an empty text
  // later and fails its comparison, so the row order does not matter.
  for (int row = 0; row < list->GetItemCount(); ++row) shown[list->GetItemText(row, 1)] = list->GetItemText(row, 2);
  const std::vector<uint8_t> system = Record(1);
  ASSERT_EQ(system.size(), 212u);
  // The expected output count is worked out from the device's own record: 16 at byte 148 means two
  // outputs, anything else one.
  const std::string outputs = system[148] == 16 ? "/2" : "/1";
  EXPECT_EQ(shown["VideoNo. I/O"], std::to_string(system[181]) + outputs);
  EXPECT_EQ(shown["Serial No."], std::string(reinterpret_cast<const char*>(system.data() + 100)));
  const std::string software = shown["Software Version"];
  EXPECT_NE(software.find(",Build:2024-5-17"), std::string::npos) << software;
}

TEST(VersionPageModel, RowsFollowTheRecord) {
  VersionPageRecord record{};
  record.videoInCount = 8;
  record.videoOutCount = 2;
  record.netPortCount = 1;
  record.rs232Count = 1;
  record.parallelPortCount = 3;
  std::strcpy(record.versionInfo.softwareVersion, "2.6");
  // The date is packed with the year in the upper 16 bits, the month in the next 8 and the day in
  // the lowest 8, which the row shows as 2010-10-31.
  record.versionInfo.buildDate = (2010u << 16) | (10u << 8) | 31u;
  // Elements 1 and 2 become the infrared row "4/2" and element 3 the remote count "9".
  const uint32_t infrared[4] = {1, 4, 2, 9};
  const std::vector<version::Row> rows = version::Rows(record, infrared, true);
  const std::vector<version::Row> expected = {
      {"Serial No.", "", true},           {"Device Type", "NONE", true},   {"VideoNo. I/O", "8/2", false},
      {"AudioNo. I/O", "0/0", false},     {"AlarmNo. I/O", "0/0", false}, {"InfraredNo. I/O", "4/2", false},
      {"WIRemoteNo.", "9", false},        {"NetPort No.", "1", false},     {"RS232 No.", "1", false},
      {"ParallelPort No.", "3", false},   {"Software Version", "2.6,Build:2010-10-31", false},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(version::Rows(record, nullptr, false).size(), 8u);
  // Negative counts are not printed: the first falls back to 0 and the second is dropped together
  // with its slash.
  EXPECT_EQ(version::Numbers(-3, -1), "0");
}


TEST(OnlineUserModel, ListsAndRequestsOfAtMostElevenUsers) {
  std::vector<uint8_t> list(online::kListBytes, 0);
  const int32_t count = 2;
  std::memcpy(list.data(), &count, sizeof count);
  auto put = [&](int entry, size_t at, const char* text) {
    // An entry follows the four-byte count and holds the address at 0, the name at 16 and the
    // group at 48. The control request built further down has name and group the other way round,
    // so the two layouts cannot share offsets.
    std::memcpy(list.data() + 4 + entry * online::kEntryBytes + at, text, std::strlen(text));
  };
  put(0, 0, "127.0.0.1");
  put(0, 16, "admin");
  put(0, 48, "admin");
  put(1, 0, "127.0.0.2");
  put(1, 16, "guest");
  put(1, 48, "user");
  EXPECT_EQ(online::ParseList(list),
            (std::vector<online::User>{{"admin", "admin", "127.0.0.1"}, {"guest", "user", "127.0.0.2"}}));
  const int32_t tooMany = 40;
  std::memcpy(list.data(), &tooMany, sizeof tooMany);
  // The count comes from the device and is not taken at its word: 40 is cut to 32 entries.
  EXPECT_EQ(online::ParseList(list).size(), 32u);
  EXPECT_TRUE(online::ParseList(std::vector<uint8_t>(100, 0)).empty());

  std::vector<online::User> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back({"user" + std::to_string(i), "group", "127.0.0." + std::to_string(i)});
  const auto shields = online::ControlRequests(twelve, true, 60);
  // A request takes at most eleven users, so twelve are split into one of eleven and one of a
  // single user. The first four bytes of each request carry its own count.
  ASSERT_EQ(shields.size(), 2u);
  ASSERT_EQ(shields[0].size(), 1740u);
  uint32_t words[2] = {};
  std::memcpy(&words[0], shields[0].data(), 4);
  std::memcpy(&words[1], shields[1].data(), 4);
  EXPECT_EQ(words[0], 11u);
  EXPECT_EQ(words[1], 1u);
  // The twelfth user opens the second request: ip, group, name, seconds.
  const uint8_t* entry = shields[1].data() + 4;
  EXPECT_STREQ(reinterpret_cast<const char*>(entry), "127.0.0.11");
  EXPECT_STREQ(reinterpret_cast<const char*>(entry + 16), "group");
  EXPECT_STREQ(reinterpret_cast<const char*>(entry + 48), "user11");
  uint32_t seconds = 0;
  std::memcpy(&seconds, entry + 80, 4);
  EXPECT_EQ(seconds, 60u);
  const auto rejects = online::ControlRequests({{std::string(40, 'n'), "g", "127.0.0.1"}}, false, 0);
  ASSERT_EQ(rejects.size(), 1u);
  EXPECT_EQ(rejects[0].size(), 1700u);
  // The name field runs from 48 to 80 within the entry, 32 bytes with the closing zero, so a name
  // of 40 letters is cut to 31.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rejects[0].data() + 4 + 48)), std::string(31, 'n'));
}

TEST_F(GeneralPageTest, TheOnlineUserPageListsTheDevicesLogins) {
  auto* page = dynamic_cast<COnlineUserPage*>(ctrl_->GetPageWnd(37));
  ASSERT_NE(page, nullptr);
  page->Refresh();
  auto* list = page->Item<ui::ReportListView>(COnlineUserPage::kList);
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->GetItemCount(), 1);
  EXPECT_EQ(list->GetItemText(0, 0), "admin");
  page->show();
  page->resize(720, 600);
  Save(page, "online-users");
  // Nothing checked: nothing is sent and nothing leaves the list.
  const int rows = list->GetItemCount();
  page->OnReject();
  EXPECT_EQ(list->GetItemCount(), rows);
}


// The configuration controls' language file with every value marked, so a text the page
// shows either came through the file or stands out.
std::string MarkedLanguageFile(const QTemporaryDir& folder) {
  std::ifstream in(std::string(TAVIX_SOURCE_DIR) + "/resources/Skin/English/DevConfig.lng");
  const std::string path = folder.filePath("Marked.lng").toStdString();
  std::ofstream out(path);
  for (std::string line; std::getline(in, line);) {
    const size_t equals = line.find('=');
    // The mark goes behind the first equals sign, so keys stay findable and just the values
    // change. Comment and section lines pass through as they are.
    if (!line.empty() && line[0] != ';' && line[0] != '[' && equals != std::string::npos) line.insert(equals + 1, "~");
    out << line << "\n";
  }
  return path;
}

// The texts of a window's labels, buttons and group boxes, and the items of the given lists.
std::vector<std::string> ShownTexts(ui::CTemplateDialog* window, std::initializer_list<int> lists = {}) {
  std::vector<std::string> texts{window->windowTitle().toStdString()};
  // children() gives direct children, so widgets nested deeper are not collected.
  for (QObject* child : window->children()) {
    if (auto* label = qobject_cast<QLabel*>(child)) texts.push_back(label->text().toStdString());
    if (auto* button = qobject_cast<QAbstractButton*>(child)) texts.push_back(button->text().toStdString());
    if (auto* group = qobject_cast<QGroupBox*>(child)) texts.push_back(group->title().toStdString());
  }
  for (int id : lists) {
    auto* box = window->Item<QComboBox>(id);
    // An id without a combo box adds nothing, because the loop's condition tests the pointer
    // first.
    for (int i = 0; box && i < box->count(); ++i) texts.push_back(box->itemText(i).toStdString());
  }
  return texts;
}

std::vector<std::string> Untranslated(const std::vector<std::string>& texts) {
  std::vector<std::string> missing;
  for (const std::string& text : texts) {
    // Empty texts are skipped: a label without a caption has nothing to translate.
    if (!text.empty() && text[0] != '~') missing.push_back(text);
  }
  return missing;
}

TEST_F(GeneralPageTest, ThePagesTextsComeFromTheLanguageFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  Call(kSetLanguageIniFilePath, {MarkedLanguageFile(folder)});
  ctrl_->UpdateTreeview(0, 0);
  const QList<QTreeWidgetItem*> found = ctrl_->Tree()->findItems("~GENERAL", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(found.size(), 1);
  // The tree's captions carry the mark as well, so the item is found by its marked text and made
  // current, which opens the page.
  ctrl_->Tree()->setCurrentItem(found[0]);
  auto* general = dynamic_cast<CGeneralPage*>(ctrl_->Pages().Existing(10));
  ASSERT_NE(general, nullptr);
  ASSERT_TRUE(tavix::test::Await([&] { return general->Loaded() && general->isVisible(); }));
  using G = CGeneralPage;
  const std::vector<std::string> shown =
      ShownTexts(general, {G::kDateFormat, G::kTimeFormat, G::kLanguage, G::kHddFull, G::kVideoStandard});
  // Makes sure there was something to check, since a page with few or no texts would pass the next
  // line without proving anything.
  EXPECT_GE(shown.size(), 30u);
  EXPECT_EQ(Untranslated(shown), std::vector<std::string>{});
  EXPECT_EQ(general->GetItemText(G::kDateSeparator), "' . '");  // not translated

  // The version page's subjects and headings.
  CParamPage* version = ctrl_->Pages().Existing(3);
  ASSERT_NE(version, nullptr);
  auto* rows = version->Item<ui::ReportListView>(CVersionPage::kList);
  ASSERT_NE(rows, nullptr);
  version->PostPageMessage(0, 0);
  ASSERT_TRUE(tavix::test::Await([&] { return rows->GetItemCount() > 0; }));
  std::vector<std::string> subjects{version->GetItemText(CVersionPage::kRefresh), version->GetItemText(CVersionPage::kTitle)};
  // Column 0 is left out, and of the rows just the subjects are taken, because the values beside
  // them come from the device and carry no mark.
  for (int column = 1; column < rows->GetColumnCount(); ++column) subjects.push_back(rows->GetColumnText(column));
  for (int row = 0; row < rows->GetItemCount(); ++row) subjects.push_back(rows->GetItemText(row, 1));
  EXPECT_EQ(Untranslated(subjects), std::vector<std::string>{});

  // The online-user page and the daylight-saving dialog.
  auto* online = dynamic_cast<COnlineUserPage*>(ctrl_->GetPageWnd(37));
  ASSERT_NE(online, nullptr);
  std::vector<std::string> users = ShownTexts(online);
  auto* list = online->Item<ui::ReportListView>(COnlineUserPage::kList);
  ASSERT_NE(list, nullptr);
  for (int column = 0; column < list->GetColumnCount(); ++column) users.push_back(list->GetColumnText(column));
  EXPECT_EQ(Untranslated(users), std::vector<std::string>{});

  CLangText lang;
  lang.SetFile(folder.filePath("Marked.lng").toStdString());
  PageContext context;
  // The context keeps a pointer to the text table, so lang is declared before the dialog and
  // outlives it.
  context.lang = &lang;
  CDstDlg dst(general, context);
  using D = CDstDlg;
  EXPECT_EQ(Untranslated(ShownTexts(&dst, {D::kStartWeek, D::kStartWeekDay})),
            (std::vector<std::string>{"1", "2", "3", "4"}));  // week numbers stay as they are
}

}  // namespace
}  // namespace general_page_test
}  // namespace tavix::paramdesk::test
