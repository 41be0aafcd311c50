// The remote device page in the whole program: "Device Config" on the demonstration NVR
// (the device type that has remote channels) shows REMOTE DEVICE, and "IP Search" lists the
// demonstration devices that devsim's LAN search responder answers for, the program's search
// setting pointing at loopback.
#include <QAbstractButton>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "View/devices/CDevConfigDlg.h"
#include "platform/LanSearchTarget.h"
#include "controls/paramdesk/pages/CRemoteDevicePage.h"
#include "tests/system/DeviceConfigFixture.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using test::Await;
using RemotePage = paramdesk::CRemoteDevicePage;

test::ProgramOptions WithLanSearch() {
  test::ProgramOptions options;
  options.lanSearch = true;
  return options;
}

class DeviceConfigRemoteProgramTest : public test::DeviceConfigFixture {
 protected:
  DeviceConfigRemoteProgramTest() : DeviceConfigFixture(WithLanSearch()) {}
  static constexpr int kNvr = 1002;
};

TEST_F(DeviceConfigRemoteProgramTest, IpSearchListsTheDemonstrationDevices) {
  ASSERT_TRUE(Await([&] { return Core().GetDevice(kNvr).loggedIn == 1; }, 20000));
  TreeMenu(kNvr, -1, devtree::kCmdDeviceConfig)();
  CDevConfigDlg* window = tree_->ConfigDialog();
  ASSERT_NE(window, nullptr);
  QAbstractButton* search = nullptr;
  ASSERT_TRUE(ShowPage(window, "REMOTE DEVICE", [&] {
    search = Control<QAbstractButton>(window, RemotePage::kSearch);
    return search && search->isEnabled();
  }, "DeviceConfigNo_RemoteDevice"));
  auto* list = Control<ui::ReportListView>(window, RemotePage::kList);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetItemCount(), 0) << "nothing is searched before IP Search";
  const platform::LanSearchTarget target = platform::GetLanSearchTarget();
  // The core applied the program's search setting: loopback and devsim's search port.
  ASSERT_EQ(target.address, "127.0.0.1");
  ASSERT_EQ(target.ownPort, demo_->searchPort());
  search->click();
  ASSERT_TRUE(Await([&] { return list->GetItemCount() >= 4; }, 15000));
  std::set<std::string> names;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    names.insert(list->GetItemText(row, 1));
    EXPECT_EQ(list->GetItemText(row, 3), "127.0.0.1");
    EXPECT_EQ(list->GetItemText(row, 5), "Private");
  }
  EXPECT_EQ(names, (std::set<std::string>{"Demo DVR 4", "Demo NVR 16", "Demo Camera", "Demo DVR 32"}));
  EXPECT_EQ(list->GetItemCount(), 4);
  Save(window, "DeviceConfigRemoteDevice");
  window->Close();
}

}  // namespace
}  // namespace tavix
