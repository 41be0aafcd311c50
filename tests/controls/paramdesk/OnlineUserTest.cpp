// The online-user page against devsim: a rejected login leaves the device, a shielded
// address is refused on the device's shield clock until its seconds have passed.
#include <QLineEdit>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/pages/COnlineUserPage.h"
#include "sdk/netsdk/NetSdk.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/Await.h"
#include "tests/support/ConfigPageHost.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/ReportListView.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::paramdesk::test {
namespace online_user_test {
namespace {

// Each test sees the device from two sides: the page's list, read through Names, and the device's
// own user count, read through DeviceUsers. The admin login belongs to the control, while the
// guest logs in straight through the SDK.
class OnlineUserTest : public DeviceControlTest {
 protected:
  void SetUp() override {
    // The device takes its shield time from this callback, so a test moves time by adding to
    // clockMs_ instead of waiting.
    StartDevice(GuestProfile(), [this](tavix::test::ConfigPageHost& device) {
      device.shieldClockMs = [this] { return clockMs_.load(); };
    });
    // A fatal assertion in a helper only returns from that helper, so SetUp has to stop here
    // itself before it uses the device.
    if (HasFatalFailure()) return;
    MakeControl("admin", nullptr);
    page_ = dynamic_cast<COnlineUserPage*>(ctrl_->GetPageWnd(37));
    ASSERT_NE(page_, nullptr);
    list_ = page_->Item<ui::ReportListView>(COnlineUserPage::kList);
    ASSERT_NE(list_, nullptr);
  }
  int32_t LoginGuest() { return NetSdk_Login("127.0.0.1", device_->device().port(), "guest", "guest1", nullptr, nullptr); }
  // Joins column 0 in row order, with a comma before each row but the first; an empty list gives
  // an empty string.
  std::string Names() {
    std::string names;
    for (int row = 0; row < list_->GetItemCount(); ++row) names += (row ? "," : "") + list_->GetItemText(row, 0);
    return names;
  }
  // Checks the guest's row after a fresh read; false when the list has none.
  bool CheckGuest() {
    page_->Refresh();
    for (int row = 0; row < list_->GetItemCount(); ++row) {
      if (list_->GetItemText(row, 0) != "guest") continue;
      // The tick picks the row for the OnReject or OnShield that follows, so the tests call
      // CheckGuest first.
      list_->SetCheck(row, true);
      return true;
    }
    return false;
  }
  size_t DeviceUsers() { return device_->device().onlineUsers().size(); }

  // Atomic, so the callback may read it on another thread while a test adds to it.
  std::atomic<int64_t> clockMs_{1'000'000};
  COnlineUserPage* page_ = nullptr;
  ui::ReportListView* list_ = nullptr;
};

TEST_F(OnlineUserTest, TheShieldSecondsAreHeldToTheirRangeAsTyped) {
  auto* edit = page_->Item<QLineEdit>(COnlineUserPage::kSeconds);
  ASSERT_NE(edit, nullptr);
  // The text is read back right after setText: 70000 is cut to 65535, while 120 and the lower end
  // 0 stay as typed.
  for (const auto& [typed, shown] : {std::pair{"70000", "65535"}, std::pair{"120", "120"}, std::pair{"0", "0"}}) {
    SCOPED_TRACE(typed);
    edit->setText(typed);
    EXPECT_EQ(edit->text().toStdString(), shown);
  }
}

TEST_F(OnlineUserTest, RejectingTheGuestDropsItsLoginAndLeavesOneRow) {
  const int32_t guest = LoginGuest();
  ASSERT_GT(guest, 0);
  ASSERT_TRUE(CheckGuest());
  EXPECT_EQ(Names(), "admin,guest");
  page_->OnReject();
  EXPECT_EQ(Names(), "admin");
  // The device's count is polled, since it may drop the login a little after the page's list has
  // changed.
  EXPECT_TRUE(tavix::test::Await([&] { return DeviceUsers() == 1; }));
  page_->resize(720, 600);
  page_->show();  // showing reads the list again
  EXPECT_EQ(Names(), "admin");
  EXPECT_EQ(modal_.CallCount(), 0u);
  Save(page_, "online-users-after-reject");
  // A reject is no shield: the guest may come back at once.
  const int32_t again = LoginGuest();
  EXPECT_GT(again, 0);
  NetSdk_Logout(again);
  NetSdk_Logout(guest);
}

TEST_F(OnlineUserTest, AShieldRefusesTheAddressUntilItsSecondsHavePassedOnTheDeviceClock) {
  const int32_t guest = LoginGuest();
  ASSERT_GT(guest, 0);
  ASSERT_TRUE(CheckGuest());
  page_->SetItemText(COnlineUserPage::kSeconds, "60");
  page_->OnShield();
  EXPECT_EQ(Names(), "admin");
  // The old session must be gone first, so that the logins below are judged by the shield alone.
  ASSERT_TRUE(tavix::test::Await([&] { return DeviceUsers() == 1; }));
  struct Step {
    int64_t advanceMs;
    bool accepted;
  };
  // The advances add up: the 60 seconds are tried at 0, 59'999 and 61'000 ms after the shield, and
  // only the last login is accepted.
  for (const Step& step : {Step{0, false}, Step{59'999, false}, Step{1'001, true}}) {
    clockMs_ += step.advanceMs;
    SCOPED_TRACE(clockMs_.load());
    const int32_t login = LoginGuest();
    EXPECT_EQ(login > 0, step.accepted);
    if (login > 0) NetSdk_Logout(login);
  }
  NetSdk_Logout(guest);
}

}  // namespace
}  // namespace online_user_test
}  // namespace tavix::paramdesk::test
