// The host with the real configuration and extended pages controls, loaded from their
// control files, over devsim on loopback: a build with UI mode 256 puts the device's
// platform pages and the pages its rule file switches on into the page tree, each an
// extended page that shows when its node is chosen.
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <set>

#include "platform/Folders.h"
#include "platform/com/ControlRegistration.h"
#include "tests/controls/optionhost/HostFixture.h"

namespace tavix::optionhost::test {
namespace {

using tavix::test::Await;

class HostPairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
    for (const char* file : {"paramdesk.dsx", "extrapages.dsx"}) {
      const com::ControlRegistrationResult result = com::RegisterControlFile(platform::ModuleFolder() + file);
      ASSERT_TRUE(result.Ok()) << file << ": " << result.detail;
    }
    devsim::DeviceProfile profile;
    profile.serial = "TVX0065";
    profile.channels = 4;
    profile.user = "admin";
    profile.password = "12345";
    // Platforms 13 and 23 have pages (types 3 and 15); 2 gives type 1 and 35 type 35,
    // which have none; 4 gives no page type.
    profile.platformList = "13:bokta&&2:qumo&&23:ruve&&35:PoDam&&4:x";
    profile.ruleFile = std::string(devsim::DeviceProfile::kDefaultRuleFile) + "Insert_Volmar=1\r\n";
    devsim::DeviceServer::Settings settings;  // 127.0.0.1, port 0
    settings.webPort = 0;
    server_ = std::make_unique<devsim::DeviceServer>(settings, profile);
    ASSERT_TRUE(server_->Start());
    int32_t error = 0;
    login_ = NetSdk_LoginEx("127.0.0.1", server_->port(), "admin", "12345", 0, nullptr, nullptr, &error);
    ASSERT_GT(login_, 0);
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (login_ > 0) NetSdk_Logout(login_);
    if (server_) server_->Stop();
    NetSdk_Cleanup();
  }
  static std::set<std::string> Names(QTreeWidget* tree) {
    std::set<std::string> names;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) names.insert((*it)->text(0).toStdString());
    return names;
  }

  std::unique_ptr<devsim::DeviceServer> server_;
  int32_t login_ = 0;
};

TEST_F(HostPairTest, PlatformPagesOfTheDeviceEnterTheTreeAndShow) {
  HostWindow host;
  host.Call(kShowCfgUI, {int64_t{0}, int64_t{256}});
  ASSERT_EQ(host.Call(kSetLoginHandleIni, {int64_t{login_}, std::string("admin"), std::string(), WindowParams("")}),
            1);
  host.Call(kShowCfgUI, {int64_t{1}, int64_t{256}});
  QTreeWidget* tree = nullptr;
  ASSERT_TRUE(Await([&] {
    tree = host.window.findChild<QTreeWidget*>("PageTree");
    return tree && Names(tree).count("Remote license");
  }, 15000));
  const std::set<std::string> names = Names(tree);
  EXPECT_TRUE(names.count("bokta"));
  EXPECT_TRUE(names.count("ruve"));
  EXPECT_FALSE(names.count("qumo"));
  EXPECT_FALSE(names.count("PoDam"));
  EXPECT_FALSE(names.count("PlatForm"));
  QWidget* extra = host.window.findChild<QWidget*>("ExtrapagesCtrl");
  ASSERT_NE(extra, nullptr);
  const auto found = tree->findItems("bokta", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(found.size(), 1);
  tree->setCurrentItem(found.front());
  QWidget* page = nullptr;
  ASSERT_TRUE(Await([&] {
    page = host.window.findChild<QWidget*>("CAcsAccessPage");
    return page && page->isVisible();
  }, 5000));
  // Lent to the configuration control, shown beside its tree.
  EXPECT_NE(page->parentWidget(), extra);
  EXPECT_GT(page->x(), tree->x() + tree->width() - 1);
  // The page read the device's record through the host.
  bool read = false;
  for (QLineEdit* edit : page->findChildren<QLineEdit*>()) read = read || edit->text() == "http://127.0.0.1:7547/acs";
  EXPECT_TRUE(read);
  host.Call(kShowCfgUI, {int64_t{0}, int64_t{-1}});
}

}  // namespace
}  // namespace tavix::optionhost::test
