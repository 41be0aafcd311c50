// The period, time sheet and storage dialogs on their own: what each writes back on OK,
// that Cancel writes nothing, and their look.
#include <QAbstractButton>
#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>

#include "controls/configkit/CDayBarWnd.h"
#include "controls/paramdesk/model/ScheduleModel.h"
#include "controls/paramdesk/pages/CPeriodDlg.h"
#include "controls/paramdesk/pages/CStorageSettingDlg.h"
#include "controls/paramdesk/pages/CTimeSheetDlg.h"
#include "tests/support/Artefacts.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/ModalService.h"
#include "tests/support/ScriptedModalService.h"
#include "tests/support/PageDriving.h"

namespace tavix::paramdesk {
namespace schedule_dialogs_test {
namespace {

using namespace tavix::test::operate;
using tavix::test::KeepPicture;

// Each test queues a driver on the scripted modal service, and DoModal runs it in place of a user:
// it inspects the controls, clicks, and returns the dialog's result. The dialogs work on plain
// schedule or storage records owned by the test, so once DoModal returns, the assertions read
// those records directly. The setters must run before DoModal, and a driver must be queued before
// the call or click that opens its dialog. The fixture owns the scripted service and swaps it in
// for the length of one test.
class ScheduleDialogsTest : public ::testing::Test {
 protected:
  // SetModalService returns the service it replaces; keeping that pointer is what lets TearDown
  // undo the swap.
  void SetUp() override { previous_ = ui::SetModalService(&modal_); }
  // Must run before modal_ is destroyed with the fixture, or the global service pointer would
  // dangle into the next test.
  void TearDown() override { ui::SetModalService(previous_); }
  ui::ScriptedModalService modal_;
  ui::IModalService* previous_ = nullptr;
  PageContext context_;
};

// Covers the time sheet and the period dialog it opens for one day. The edit passes through two
// OKs: the inner one updates the sheet, the outer one finishes the sheet, and only then is the
// caller's week checked.
TEST_F(ScheduleDialogsTest, TimeSheetDrawsEnabledSectionsAndSetsADayInEnableOnlyMode) {
  WeekSchedule week{};
  week.days[1][0] = TimeSection{1, 8, 0, 0, 12, 0, 0};
  week.days[1][1] = TimeSection{3, 13, 0, 0, 14, 0, 0};  // not exactly 1: not drawn
  // Periods from the third on get the full day with no flags, so they have a valid range yet
  // nothing to draw.
  for (int d = 0; d < kDays; ++d)
    for (int k = 2; k < kSectionsPerDay; ++k) week.days[d][k] = TimeSection{0, 0, 0, 0, 24, 0, 0};
  // Taken before the first dialog changes week; the Cancel half below starts from this copy and
  // compares against it.
  const WeekSchedule original = week;

  bool motionHidden = false;
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* sheet = dynamic_cast<CTimeSheetDlg*>(dialog);
    // A driver returns int, so the ASSERT macros, which return nothing, cannot be used here. An
    // unexpected dialog is rejected instead, and the check on DoModal's result then fails.
    if (!sheet) return int(QDialog::Rejected);
    // A cell covers two minutes: 08:00 is cell 240 and 12:00 is cell 360, so 359 is the last one
    // painted. Cell 400 is 13:20, inside the second period, and stays white because its flags are
    // 3.
    EXPECT_EQ(sheet->Bar(1)->GetCell(240), schedule::kRegularColour);
    EXPECT_EQ(sheet->Bar(1)->GetCell(359), schedule::kRegularColour);
    EXPECT_EQ(sheet->Bar(1)->GetCell(400), 0xFFFFFFu);
    KeepPicture(sheet, "paramdesk", "time-sheet-dialog");
    // The inner driver has to be queued while the outer one is running, ahead of the click that
    // opens the period dialog.
    modal_.QueueDialogDriver([&](QDialog* inner) {
      auto* period = dynamic_cast<CPeriodDlg*>(inner);
      if (!period) return int(QDialog::Rejected);
      motionHidden = !period->GetDlgItem(CPeriodDlg::kMotionBase + 1)->isVisibleTo(period);
      KeepPicture(period, "paramdesk", "period-dialog-enable-only");
      // Control numbers count periods from one, so StartId(2) edits days[1][1]. Only the time of
      // day reaches the section; the date is a filler.
      period->Item<ui::DateTimePicker>(CPeriodDlg::StartId(2))->SetDate(QDateTime(QDate(2000, 9, 9), QTime(15, 0)));
      period->Item<ui::DateTimePicker>(CPeriodDlg::EndId(2))->SetDate(QDateTime(QDate(2000, 9, 9), QTime(16, 0)));
      period->CheckDlgButton(CPeriodDlg::kRegularBase + 2, 1);
      Click(*period, platform::IDOK);
      return period->result();
    });
    Click(*sheet, CTimeSheetDlg::kFirstSet + 1);
    // Cell 460 is 15:20, inside the new 15:00-16:00 period, which spans cells 450 to 479.
    EXPECT_EQ(sheet->Bar(1)->GetCell(460), schedule::kRegularColour) << "15:00 drawn after the day was set";
    Click(*sheet, platform::IDOK);
    return sheet->result();
  });
  CTimeSheetDlg sheet(nullptr, context_);
  sheet.SetSections(&week);
  sheet.SetMode(schedule::kEnableOnly);
  EXPECT_EQ(sheet.DoModal(), platform::IDOK);
  EXPECT_TRUE(motionHidden);
  // The flags were 3 before the edit. A result of 1 shows that the second bit did not survive,
  // unlike in the two period mode, which keeps foreign bits.
  EXPECT_EQ(week.days[1][1].flags, 1u) << "enable only writes the whole word";
  EXPECT_EQ(week.days[1][1].beginHour, 15u);
  EXPECT_EQ(week.days[1][2].endHour, 24u) << "23:59:59 goes back as 24:00:00";

  // Cancel leaves the caller's week as it was.
  WeekSchedule other = original;
  // The second dialog needs a driver of its own; this one presses Cancel at once.
  modal_.QueueDialogDriver([](QDialog* dialog) {
    Click(*dynamic_cast<ui::CDialogControls*>(dialog), platform::IDCANCEL);
    return dialog->result();
  });
  CTimeSheetDlg cancelled(nullptr, context_);
  cancelled.SetSections(&other);
  EXPECT_EQ(cancelled.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(std::memcmp(&other, &original, sizeof other), 0);
}

// The block has an eighth row, but the dialog is told of seven. The test shows that a copy to the
// whole week respects the bound it was given, not the number of day boxes it ticks.
TEST_F(ScheduleDialogsTest, AllWeekCopiesTheDayToEveryRowTheBlockHas) {
  HolidayWeekSchedule block{};
  for (auto& day : block.days)
    for (auto& s : day) s = TimeSection{0, 0, 0, 0, 24, 0, 0};
  // Both flag bits have to arrive in each of the seven rows, along with the 06:00 start.
  block.days[2][0] = TimeSection{(1u << 2) | 1u, 6, 0, 0, 7, 0, 0};
  block.days[7][0] = TimeSection{0, 1, 0, 0, 2, 0, 0};  // past the 7 rows bound: untouched
  modal_.QueueDialogDriver([](QDialog* dialog) {
    auto* period = dynamic_cast<CPeriodDlg*>(dialog);
    if (!period) return int(QDialog::Rejected);
    KeepPicture(period, "paramdesk", "period-dialog-new-types");
    Click(*period, CPeriodDlg::kAllWeek);
    // The eighth day's box is ticked too, though no eighth row was bound; OK must therefore skip
    // that day.
    EXPECT_EQ(period->IsDlgButtonChecked(CPeriodDlg::kHolidayDay), 1);
    Click(*period, platform::IDOK);
    return period->result();
  });
  CPeriodDlg period(nullptr, context_);
  // Day 8 is refused with 0. The next call selects day 2, the row that holds the period to copy.
  EXPECT_EQ(period.SetDay(8), 0);
  EXPECT_EQ(period.SetDay(2), 1);
  // The sections go in as a flat pointer to the first one plus a row count, so the dialog relies
  // on the caller for the bound.
  period.SetSections(&block.days[0][0], 7);
  period.SetMode(schedule::kNewTypes, true);
  EXPECT_EQ(period.DoModal(), platform::IDOK);
  for (int d = 0; d < kDays; ++d) {
    EXPECT_EQ(block.days[d][0].flags, (1u << 2) | 1u) << d;
    EXPECT_EQ(block.days[d][0].beginHour, 6u) << d;
  }
  EXPECT_EQ(block.days[7][0].beginHour, 1u);
}

TEST_F(ScheduleDialogsTest, TwoPeriodModeChecksAndStoresOnlyTheTwoPeriodsItShows) {
  WeekSchedule week{};  // every period 00:00:00-00:00:00
  // 0x20001 is bit 17 plus bit 0. Unticking regular for period 1 clears bit 17 and leaves 1.
  week.days[0][0] = TimeSection{0x20001u, 1, 0, 0, 2, 0, 0};
  week.days[0][1] = TimeSection{0, 3, 0, 0, 4, 0, 0};
  modal_.QueueDialogDriver([](QDialog* dialog) {
    auto* period = dynamic_cast<CPeriodDlg*>(dialog);
    if (!period) return int(QDialog::Rejected);
    EXPECT_FALSE(period->GetDlgItem(CPeriodDlg::StartId(3))->isVisibleTo(period));
    period->CheckDlgButton(CPeriodDlg::kRegularBase + 1, 0);
    // Ticking alarm for period 2 sets bit 19 in a word that was zero, so the regular, motion and
    // alarm flags sit in bits 17 to 19 in this mode.
    period->CheckDlgButton(CPeriodDlg::kAlarmBase + 2, 1);
    Click(*period, platform::IDOK);
    return period->result();
  });
  CPeriodDlg period(nullptr, context_);
  period.SetDay(0);
  period.SetSections(&week.days[0][0], 7);
  period.SetMode(schedule::kTwoPeriods, false);
  EXPECT_EQ(period.DoModal(), platform::IDOK);
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty()) << "hidden empty periods do not block OK";
  EXPECT_EQ(week.days[0][0].flags, 1u) << "bits outside 17..19 stay";
  EXPECT_EQ(week.days[0][1].flags, 1u << 19);
  // The third period is not shown and keeps its 00:00:00 end.
  EXPECT_EQ(week.days[0][2].endHour, 0u);
}

// Follows one record through the box rules to OK, then a second one through Cancel.
TEST_F(ScheduleDialogsTest, StorageDialogFollowsItsRulesAndCancelWritesNothing) {
  RecordStorageRecord record{};
  // Bits 1 and 2 belong to the first two box rows. Bit 17 is touched by no click here and has to
  // come back unchanged.
  record.localMask = (1u << 1) | (1u << 2) | (1u << 17);
  record.exigencyMask = 1u << 1;  // beside local: dropped when shown
  record.storageCaps = 1;
  std::strcpy(record.remotePath, "/share/rec");
  modal_.QueueDialogDriver([](QDialog* dialog) {
    auto* storage = dynamic_cast<CStorageSettingDlg*>(dialog);
    if (!storage) return int(QDialog::Rejected);
    using D = CStorageSettingDlg;
    EXPECT_FALSE(storage->GetDlgItem(D::kBoxes[0][2])->isEnabled()) << "emergency off beside local";
    EXPECT_TRUE(storage->GetDlgItem(D::kRemotePath)->isVisibleTo(storage));
    KeepPicture(storage, "paramdesk", "storage-setting-dialog");
    // The first box index is the row, the second the column: local, net, emergency. This click
    // moves bit 2 from localMask to netMask, and with local off the emergency box may be ticked.
    Click(*storage, D::kBoxes[1][0]);  // motion: local off, net comes on
    EXPECT_EQ(storage->IsDlgButtonChecked(D::kBoxes[1][1]), 1);
    Click(*storage, D::kBoxes[1][2]);  // and the emergency storage, now allowed
    Click(*storage, platform::IDOK);
    return storage->result();
  });
  CStorageSettingDlg full(nullptr, context_);
  // Channel 32 is refused, so valid channels end at 31 at the latest; the dialog is then bound to
  // channel 0.
  EXPECT_EQ(full.SetRecord(&record, 32, true), 0);
  ASSERT_EQ(full.SetRecord(&record, 0, true), 1);
  ASSERT_TRUE(full.SnapshotPart());
  EXPECT_EQ(full.DoModal(), platform::IDOK);
  EXPECT_EQ(record.localMask, (1u << 1) | (1u << 17));
  EXPECT_EQ(record.netMask, 1u << 2);
  // Bit 1 is gone although its row was never clicked: the dialog dropped it on loading because
  // local was set beside it.
  EXPECT_EQ(record.exigencyMask, 1u << 2);
  EXPECT_STREQ(record.remotePath, "/share/rec");

  // Without the snapshot part and without a remote path; Cancel keeps the record.
  RecordStorageRecord bare{};
  // A first byte of 0xFF marks the remote path as not available, and the dialog hides the field.
  bare.remotePath[0] = static_cast<char>(0xFF);
  const RecordStorageRecord before = bare;
  modal_.QueueDialogDriver([](QDialog* dialog) {
    auto* storage = dynamic_cast<CStorageSettingDlg*>(dialog);
    if (!storage) return int(QDialog::Rejected);
    EXPECT_FALSE(storage->GetDlgItem(CStorageSettingDlg::kSnapGroup)->isVisibleTo(storage));
    EXPECT_FALSE(storage->GetDlgItem(CStorageSettingDlg::kRemotePath)->isVisibleTo(storage));
    KeepPicture(storage, "paramdesk", "storage-setting-dialog-record-only");
    // A box is changed before Cancel, so the byte comparison below proves that the edit was
    // discarded.
    Click(*storage, CStorageSettingDlg::kBoxes[0][0]);
    Click(*storage, platform::IDCANCEL);
    return storage->result();
  });
  CStorageSettingDlg small(nullptr, context_);
  // The same call with channel 3 gives no snapshot part, which hides that group.
  ASSERT_EQ(small.SetRecord(&bare, 3, true), 1);
  EXPECT_FALSE(small.SnapshotPart());
  EXPECT_EQ(small.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(std::memcmp(&bare, &before, sizeof bare), 0);
}

}  // namespace
}  // namespace schedule_dialogs_test
}  // namespace tavix::paramdesk
