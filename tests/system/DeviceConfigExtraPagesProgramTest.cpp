// The extended pages in the whole program: "Device Config" on the first demonstration
// device lists the two platform pages its rule file switches on and the pages of its
// capabilities, each a page of the extended pages control; a page not built yet says so.
// (The window shows its pages with UI mode 0, so the device's own platform list is not
// asked for.)
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "View/devices/CDevConfigDlg.h"
#include "tests/system/DeviceConfigFixture.h"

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
  static QWidget* ShownExtraPage(QWidget* window, const char* className) {
    QWidget* control = window->findChild<QWidget*>("ExtrapagesCtrl");
    for (QWidget* widget : window->findChildren<QWidget*>(QString::fromLatin1(className))) {
      if (widget->isVisible() && control && widget->parentWidget() != control) return widget;
    }
    return nullptr;
  }
};

TEST_F(DeviceConfigExtraPagesProgramTest, TheTreeListsThePlatformPagesAndAStandInPageShows) {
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
  // The "Remote license" page (the per-channel address list, type 33) is a stand-in for now.
  QWidget* page = nullptr;
  ASSERT_TRUE(ShowPage(window, "Remote license", [&] {
    page = ShownExtraPage(window, "CChannelIpListAccessPage");
    return page != nullptr;
  }, "DeviceConfigNoRemoteLicense"));
  bool lineShown = false;
  for (QLabel* label : page->findChildren<QLabel*>()) {
    if (label->isVisible() && label->text() == QStringLiteral("This window is not built yet.")) lineShown = true;
  }
  EXPECT_TRUE(lineShown);
  EXPECT_GT(page->width(), 200);
  Save(window, "DeviceConfigPlatformStandIn");
  window->Close();
}

}  // namespace
}  // namespace tavix
