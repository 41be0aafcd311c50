// The extended pages in the whole program: "Device Config" on the first demonstration
// device lists the platform pages the device names, the two its rule file switches on and
// the pages of its capabilities, each a page of the extended pages control; a platform
// page's edit reaches devsim and shows again in the reopened window.
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "View/devices/CDevConfigDlg.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "tests/support/EditInput.h"
#include "tests/system/DeviceConfigFixture.h"
#include "ui/kit/IpAddressEdit.h"

namespace tavix {
namespace {

using test::Await;

class DeviceConfigExtraPagesProgramTest : public test::DeviceConfigFixture {
 protected:
  static std::set<std::string> TreeNames(QTreeWidget* tree) {
    std::set<std::string> names;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) names.insert((*it)->text(0).toStdString());
    return names;
  }
  // The first demonstration device's text of the channel address page (type 33).
  std::string ChannelIpText() {
    const auto record = demo_->server(0).config().Get(
        devproto::extended::kCommandBase + devproto::extended::kPlatformRecord, 33);
    if (!record) return {};
    return std::string(reinterpret_cast<const char*>(record->data()), strnlen(reinterpret_cast<const char*>(record->data()), record->size()));
  }
  static QWidget* ShownExtraPage(QWidget* window, const char* className) {
    QWidget* control = window->findChild<QWidget*>("ExtrapagesCtrl");
    for (QWidget* widget : window->findChildren<QWidget*>(QString::fromLatin1(className))) {
      if (widget->isVisible() && control && widget->parentWidget() != control) return widget;
    }
    return nullptr;
  }
};

TEST_F(DeviceConfigExtraPagesProgramTest, TheTreeListsThePlatformPagesAndAPlatformPageSavesAndShowsAgain) {
  CDevConfigDlg* window = OpenConfig();
  ASSERT_NE(window, nullptr);
  QTreeWidget* tree = nullptr;
  // The platform pages the device lists under their names ("12:lufen", "30:MeriKol"), the
  // rule file's two and, translated, the pages its "hide" switches leave in.
  const std::set<std::string> wanted = {"lufen", "MeriKol", "Remote license", "dorvelinta", "IP Filter", "Talk Encode"};
  const bool listed = Await([&] {
    tree = window->findChild<QTreeWidget*>("PageTree");
    if (!tree) return false;
    const std::set<std::string> names = TreeNames(tree);
    for (const std::string& name : wanted) {
      if (!names.count(name)) return false;
    }
    return true;
  }, 15000);
  if (!listed) Save(window, "DeviceConfigNoPlatformPages");
  ASSERT_TRUE(listed) << (tree ? tree->topLevelItemCount() : -1);
  // The "Remote license" page: the per-channel address list (type 33). Its first channel's
  // first address is changed and saved.
  constexpr int kFirstAddress = 1007, kSave = 431;
  QWidget* page = nullptr;
  ASSERT_TRUE(ShowPage(window, "Remote license", [&] {
    page = ShownExtraPage(window, "CChannelIpListAccessPage");
    return page != nullptr && Control<ui::IpAddressEdit>(page, kFirstAddress) &&
           Control<ui::IpAddressEdit>(page, kFirstAddress)->GetAddress() != 0;
  }, "DeviceConfigNoRemoteLicense"));
  EXPECT_GT(page->width(), 200);
  Control<ui::IpAddressEdit>(page, kFirstAddress)->SetAddress(0x0A090807);
  QWidget* save = Control(page, kSave);
  ASSERT_NE(save, nullptr);
  test::editinput::Click(save, Qt::LeftButton, save->rect().center());
  ASSERT_TRUE(Await([&] { return ChannelIpText().find("ChannelIP:10.9.8.7&&") != std::string::npos; }, 15000))
      << ChannelIpText();
  Save(window, "DeviceConfigPlatformPage");
  window->Close();

  window = OpenConfig();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ShowPage(window, "Remote license", [&] {
    page = ShownExtraPage(window, "CChannelIpListAccessPage");
    auto* address = page ? Control<ui::IpAddressEdit>(page, kFirstAddress) : nullptr;
    return address && address->GetAddress() == 0x0A090807;
  }, "DeviceConfigPlatformPageNotShownAgain"));
  window->Close();
}

}  // namespace
}  // namespace tavix
