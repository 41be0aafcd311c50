// The auto maintenance page against devsim: a reboot on Sundays at 03:00 changes two
// bytes of the device's record, and a fresh control shows it.
#include <QComboBox>
#include <QLineEdit>

#include <chrono>

#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/pages/CAutoMaintainPage.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/ConfigPageHost.h"
#include "ui/kit/ModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::paramdesk::test {
namespace auto_maintain_page_test {
namespace {

constexpr int32_t kMaintain = 10;

class AutoMaintainPageTest : public DeviceControlTest {
 protected:
  // StartDevice uses fatal assertions, which leave only that function; SetUp has to look for a
  // failure itself. The record is put before the control is made so that the page loads it.
  void SetUp() override {
    StartDevice();
    if (HasFatalFailure()) return;
    std::vector<uint8_t> record(20, 0);
    // Each byte gets a different value, so a byte the page moves, clears or swaps shows up in the
    // comparison.
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(0x40 + i);
    record[4] = 0;   // never
    record[5] = 7;
    record[6] = 45;  // older than 45 days
    device_->Put(kMaintain, -1, record);
    MakeControl();
  }
  CAutoMaintainPage* Open(CParamdeskCtrl& control) { return OpenPage<CAutoMaintainPage>(control, "AUTO MAINTAIN", 39); }
  std::vector<uint8_t> Stored() { return device_->Stored(kMaintain, -1).value_or(std::vector<uint8_t>{}); }

};

TEST_F(AutoMaintainPageTest, ARebootOnSundaysAtThreeChangesTwoBytesAndAFreshControlShowsIt) {
  CAutoMaintainPage* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->Loaded());
  // 45 days from the device show as "Custom" with 31; the hour list waits for a day.
  EXPECT_EQ(page->GetCurSel(CAutoMaintainPage::kDelete), 1);
  // The record says 45, but the edit holds at most 31, so the page shows the nearest value it
  // allows.
  EXPECT_EQ(page->GetItemText(CAutoMaintainPage::kDays), "31");
  EXPECT_FALSE(page->GetDlgItem(CAutoMaintainPage::kRebootHour)->isEnabled());
  const std::vector<uint8_t> before = Stored();
  ASSERT_EQ(before.size(), 20u);

  page->SetCurSel(CAutoMaintainPage::kRebootDay, 2);
  page->SetCurSel(CAutoMaintainPage::kRebootHour, 3);
  page->SetCurSel(CAutoMaintainPage::kDelete, 0);
  page->OnSave();
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
  // The expectation starts from the old record and replaces bytes 4, 5 and 6 for day, hour and
  // deletion; the other 17 must come back as they were.
  std::vector<uint8_t> expected = before;
  expected[4] = 2;
  expected[5] = 3;
  expected[6] = 0;  // "NEVER" chosen
  EXPECT_EQ(Stored(), expected);
  Save(page, "auto-maintain");

  // The first control is dropped so that its cache cannot supply the values; what the second one
  // shows has to come from the device.
  handle_.reset();
  // The host widget is declared before the control and is therefore destroyed after it.
  auto host = std::make_unique<QWidget>();
  host->resize(900, 600);
  ui::DispatchedControl<CParamdeskCtrl> fresh(new CParamdeskCtrl(host.get()), CParamdeskCtrl::Dispatch());
  auto* control = static_cast<CParamdeskCtrl*>(fresh.Widget());
  control->setGeometry(0, 0, 900, 600);
  host->show();
  Connect(*control);
  CAutoMaintainPage* again = Open(*control);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetCurSel(CAutoMaintainPage::kRebootDay), 2);
  EXPECT_EQ(again->GetCurSel(CAutoMaintainPage::kRebootHour), 3);
  EXPECT_EQ(again->GetCurSel(CAutoMaintainPage::kDelete), 0);
  EXPECT_TRUE(again->GetDlgItem(CAutoMaintainPage::kRebootHour)->isEnabled());
  EXPECT_TRUE(again->GetDlgItem(CAutoMaintainPage::kDays)->isHidden());
}

TEST_F(AutoMaintainPageTest, TheDaysEditHoldsItsNumberToOneToThirtyOne) {
  CAutoMaintainPage* page = Open(*ctrl_);
  ASSERT_NE(page, nullptr);
  auto* edit = page->Item<QLineEdit>(CAutoMaintainPage::kDays);
  // One value above the range, one below and one inside: 45 becomes 31, 0 becomes 1 and 12 stays.
  for (const auto& [typed, shown] : {std::pair{"45", "31"}, std::pair{"0", "1"}, std::pair{"12", "12"}}) {
    edit->setText(typed);
    EXPECT_EQ(edit->text().toStdString(), shown) << typed;
  }
}

}  // namespace
}  // namespace auto_maintain_page_test
}  // namespace tavix::paramdesk::test
