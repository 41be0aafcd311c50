// The IP filter page in the whole program: "Device Config" on the first demonstration
// device, an address added to the white list and saved reaches devsim's filter record,
// and the reopened window lists it.
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "View/devices/CDevConfigDlg.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/NetFunctionRecords.h"
#include "tests/support/EditInput.h"
#include "tests/system/DeviceConfigFixture.h"

namespace tavix {
namespace {

using test::Await;
namespace nf = devproto::netfunc;

// Checks the white list at three points: the rows the page shows, the record devsim stores, and
// the rows shown once the window is opened again. PageControl finds the widgets, WhiteRows reads
// the shown list and StoredWhite decodes the stored record. The steps depend on their order, since
// the added row must be in the list before Save is clicked, and the stored record must hold it
// before the window closes.
class DeviceConfigIpFilterProgramTest : public test::DeviceConfigFixture {
 protected:
  static constexpr int kWhiteAddress = 322;
  static constexpr int kWhiteAdd = 318;
  static constexpr int kWhiteList = 1314;
  static constexpr int kSave = 1;
  static constexpr const char* kNode = "IP Filter";  // "EXTEND_CFG_IP Filter" translated
  static constexpr const char* kAdded = "172.16.9.9";

  // A control of the shown filter page (the window has buttons of its own).
  static QWidget* PageControl(QWidget* window, int id) {
    // Hidden instances of the page are skipped, so an id is looked up only inside the filter page
    // on screen.
    for (QWidget* page : window->findChildren<QWidget*>(QStringLiteral("CIpFilterPage"))) {
      if (!page->isVisible()) continue;
      if (QWidget* control = ui::CDialogControls::FindControl(page, id)) return control;
    }
    return nullptr;
  }
  static std::vector<std::string> WhiteRows(QWidget* window) {
    std::vector<std::string> rows;
    // A page not yet shown gives an empty vector, the same as an empty list, so callers can poll
    // this while the page loads.
    if (auto* list = dynamic_cast<QTreeWidget*>(PageControl(window, kWhiteList))) {
      for (int i = 0; i < list->topLevelItemCount(); ++i) rows.push_back(list->topLevelItem(i)->text(0).toStdString());
    }
    return rows;
  }
  std::vector<std::string> StoredWhite() {
    const auto bytes = demo_->server(0).config().Get(nf::kIpFilterConfig, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
    std::vector<std::string> rows;
    // An absent record becomes an empty byte vector and fails this size test, so the memcpy below
    // runs only on a complete record.
    if (bytes.size() != sizeof(nf::IpFilterRecord)) return rows;
    nf::IpFilterRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    // The count comes from the stored bytes, so it is capped at the array's size; strnlen likewise
    // stops at the field's end when an address has no terminator.
    for (int i = 0; i < std::min(record.whiteCount, nf::kFilterAddresses); ++i)
      rows.emplace_back(record.white[i], strnlen(record.white[i], sizeof record.white[i]));
    return rows;
  }
};

TEST_F(DeviceConfigIpFilterProgramTest, AnAddedWhiteAddressReachesDevsimAndTheReopenedWindowListsIt) {
  CDevConfigDlg* window = OpenConfig();
  ASSERT_NE(window, nullptr);
  // Two rows are the device's starting list. Waiting for them means the edit begins on loaded
  // data, and gives the three expected after the add.
  ASSERT_TRUE(ShowPage(window, kNode, [&] { return WhiteRows(window).size() == 2; }, "DeviceConfigNo_IpFilter"));
  auto* address = dynamic_cast<QLineEdit*>(PageControl(window, kWhiteAddress));
  ASSERT_NE(address, nullptr);
  address->selectAll();
  test::editinput::Type(address, QString::fromLatin1(kAdded));
  QWidget* add = PageControl(window, kWhiteAdd);
  ASSERT_NE(add, nullptr);
  test::editinput::Click(add, Qt::LeftButton, add->rect().center());
  // The page puts a new address in the first row, ahead of the two already there.
  ASSERT_TRUE(Await([&] { return !WhiteRows(window).empty() && WhiteRows(window).front() == kAdded; }, 10000));
  QWidget* save = PageControl(window, kSave);
  ASSERT_NE(save, nullptr);
  test::editinput::Click(save, Qt::LeftButton, save->rect().center());
  ASSERT_TRUE(Await([&] {
    const auto stored = StoredWhite();
    return stored.size() == 3 && stored.front() == kAdded;
  }, 15000));
  Save(window, "DeviceConfigIpFilter");
  window->Close();

  window = OpenConfig();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(ShowPage(window, kNode, [&] {
    const auto rows = WhiteRows(window);
    return rows.size() == 3 && rows.front() == kAdded;
  }, "DeviceConfigNo_IpFilterAgain"));
  window->Close();
}

}  // namespace
}  // namespace tavix
