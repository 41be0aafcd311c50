// The census of the device configuration on the demonstration set, through the program and
// devsim: every node of every demonstration device's page tree shows its page (not empty,
// no raw language key, no "not available"), every control of a page lies inside the
// visible page area or the area scrolls to it, and between them the devices show every
// page the configuration control's factory and the extended pages control's type table
// can make, but the ones the page tree never inserts (listed with the reason). Each page's
// picture goes to artefacts/system/census.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "View/devices/CDevConfigDlg.h"
#include "platform/MessageBox.h"
#include "sim/devsim/ConfigStore.h"
#include "tests/support/EditInput.h"
#include "controls/extrapages/model/PageTypes.h"
#include "tests/system/DeviceConfigFixture.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

using test::Await;

// The configuration control's page factory: node type and page class.
struct FactoryRow {
  int type;
  const char* className;
};
constexpr FactoryRow kFactory[] = {
    {3, "CVersionPage"},        {5, "CHddInfoPage"},        {6, "CLogPage"},           {7, "CLogExPage"},
    {8, "CPlaceholderPage"},    {10, "CGeneralPage"},       {11, "CEncodePage"},       {12, "CSchedulePage"},
    {13, "CSerialPortPage"},    {14, "CCommSettingPage"},   {15, "CNetworkPage"},      {16, "CNetAdvancedPage"},
    {17, "CMultiDdnsPage"},     {18, "CNasPage"},           {19, "CEmailPage"},        {20, "CNtpPage"},
    {21, "CAlarmCenterPage"},   {22, "CUpnpPage"},          {23, "CSyslogPage"},       {24, "CAlarmPage"},
    {26, "CPtzPage"},           {27, "CDefaultBackupPage"}, {28, "CMatrixPage"},       {29, "CMatrixSpotPage"},
    {31, "CHddManagePage"},     {33, "CAlarmControlPage"},  {34, "CRecordControlPage"}, {35, "CSnapPage"},
    {36, "CAccountPage"},       {37, "COnlineUserPage"},    {39, "CAutoMaintainPage"}, {40, "CAlarmInputPage"},
    {41, "CDetectExPage"},      {42, "CAbnormityPage"},     {43, "CVehiclePage"},      {44, "CRemoteDevicePage"},
};
// Rows no page tree ever shows, and why.
const std::map<std::string, const char*> kNeverInserted = {
    {"CPlaceholderPage", "node 8: the tree never adds it and its page cannot be made"},
};
// Types 25 and 32 ("DETECT", "ABNORMITY" of an ordinary device) share the alarm page.
std::string ClassOfNode(int type) {
  if (type == 25 || type == 32) return "CAlarmPage";
  for (const FactoryRow& row : kFactory) {
    if (row.type == type) return row.className;
  }
  return {};
}
constexpr int kFirstForeignType = 45;  // "EXTEND FUNCTION" (slot 0's page) and the inserted pages

std::set<std::string> PageClasses() {
  std::set<std::string> all;
  for (const FactoryRow& row : kFactory) all.insert(row.className);
  for (const extrapages::PageType& row : extrapages::PageTypes()) all.insert(row.className);
  return all;
}

std::string Text(const QWidget* w) {
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->text().toStdString();
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text().toStdString();
  if (auto* group = qobject_cast<const QGroupBox*>(w)) return group->title().toStdString();
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text().toStdString();
  if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText().toStdString();
  return {};
}

// A language key shown as it is: the prefixes the language files give their keys.
bool RawKey(const std::string& text) {
  for (const char* prefix : {"C_", "F_", "r_", "EXTEND_CFG_", "FUNC_", "Func_"}) {
    if (text.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

bool NotAvailable(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("not available") != std::string::npos;
}

class DeviceConfigCensusProgramTest : public test::DeviceConfigFixture {
 protected:
  using Path = std::vector<std::string>;

  static Path PathOf(const QTreeWidgetItem* item) {
    Path path;
    for (; item; item = item->parent()) path.insert(path.begin(), item->text(0).toStdString());
    return path;
  }
  static QTreeWidgetItem* Find(QTreeWidget* tree, const Path& path) {
    if (!tree) return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      if (PathOf(*it) == path) return *it;
    }
    return nullptr;
  }
  // The outermost visible widget under the configuration control named after a page class.
  static QWidget* ShownPage(QWidget* control, const std::set<std::string>& classes) {
    for (QWidget* w : control->findChildren<QWidget*>()) {
      if (!w->isVisible() || !classes.count(w->objectName().toStdString())) continue;
      bool nested = false;
      for (QWidget* up = w->parentWidget(); up && up != control; up = up->parentWidget()) {
        nested = nested || classes.count(up->objectName().toStdString()) != 0;
      }
      if (!nested) return w;
    }
    return nullptr;
  }
  // The controls of a page: its visible widgets, item views, combos and spin boxes taken
  // whole (their insides are theirs to scroll).
  static void Controls(QWidget* parent, std::vector<QWidget*>& out) {
    for (QObject* child : parent->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (!w || !w->isVisible() || w->isWindow() || w->size().isEmpty()) continue;
      out.push_back(w);
      const bool whole = qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLineEdit*>(w);
      if (!whole) Controls(w, out);
    }
  }

  struct Census {
    std::set<std::string> classes;    // page classes shown
    std::vector<std::string> faults;  // what a page got wrong, one line each
    int pages = 0;
    std::set<std::string> lastInserted;  // the inserted pages of the device walked last
  };

  // Walks every node of the device's tree.
  void Walk(int deviceId, Census& census) {
    CDevConfigDlg* window = OpenConfig(deviceId);
    ASSERT_NE(window, nullptr) << deviceId;
    QWidget* control = nullptr;
    QTreeWidget* tree = nullptr;
    // The device's tree is whole once its inserted pages are in it: another list than the
    // last device's (each device lists platform pages of its own).
    std::set<std::string> names;
    const bool listed = Await([&] {
      control = window->findChild<QWidget*>("ParamdeskCtrl");
      tree = control ? control->findChild<QTreeWidget*>("PageTree") : nullptr;
      if (!tree) return false;
      names.clear();
      for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() > kFirstForeignType) names.insert((*it)->text(0).toStdString());
      }
      return !names.empty() && names != census.lastInserted;
    }, 20000);
    ASSERT_TRUE(listed) << deviceId << ": the tree does not list the device's inserted pages";
    census.lastInserted = names;
    const std::set<std::string> classes = PageClasses();
    // The version page shows this device's serial number: the control reads this device.
    const std::string serial = demo_->device(static_cast<size_t>(deviceId - 1001)).profile.serial;
    const bool read = Await([&] {
      tree = control->findChild<QTreeWidget*>("PageTree");
      QTreeWidgetItem* version = nullptr;
      for (QTreeWidgetItemIterator it(tree); *it && !version; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == 3) version = *it;
      }
      if (!version) return false;
      if (tree->currentItem() != version) tree->setCurrentItem(version);
      QWidget* page = ShownPage(control, classes);
      auto* list = page ? page->findChild<ui::ReportListView*>() : nullptr;
      for (int row = 0; list && row < list->GetItemCount(); ++row) {
        for (int column = 0; column < list->GetColumnCount(); ++column) {
          if (list->GetItemText(row, column) == serial) return true;
        }
      }
      return false;
    }, 20000);
    EXPECT_TRUE(read) << deviceId << ": the version page does not show " << serial;
    const std::string dir = test::ArtefactDir("census");
    // Every node of the tree as it stands once the walk ends (a tree built again while it
    // is walked adds its new nodes to the walk).
    std::set<Path> walked;
    for (bool more = true; more;) {
      more = false;
      std::vector<Path> nodes;
      tree = control->findChild<QTreeWidget*>("PageTree");
      for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const Path path = PathOf(*it);
        if (walked.insert(path).second) nodes.push_back(path);
      }
      for (const Path& path : nodes) {
        more = true;
        WalkNode(deviceId, path, window, control, classes, dir, census);
      }
    }
    window->Close();
  }

  void WalkNode(int deviceId, const Path& path, CDevConfigDlg* window, QWidget* control,
                const std::set<std::string>& classes, const std::string& dir, Census& census) {
    QTreeWidget* tree = nullptr;
    {
      const std::string text = path.back();
      if (RawKey(text) || NotAvailable(text)) census.faults.push_back(std::to_string(deviceId) + " tree: " + text);
    }
    {
      std::string name = std::to_string(deviceId);
      for (const std::string& part : path) name += "_" + part;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '-';
      }
      QWidget* page = nullptr;
      int type = 0;
      bool gone = false;  // the tree was built again without the node
      const bool shown = Await([&] {
        tree = control->findChild<QTreeWidget*>("PageTree");
        QTreeWidgetItem* item = Find(tree, path);
        if (!item) return gone = true;
        if (tree->currentItem() != item) tree->setCurrentItem(item);
        // A node without a page of its own shows its first child's.
        while (item && item->data(0, Qt::UserRole).toInt() < kFirstForeignType &&
               ClassOfNode(item->data(0, Qt::UserRole).toInt()).empty()) {
          item = item->childCount() > 0 ? item->child(0) : nullptr;
        }
        if (!item) return false;
        type = item->data(0, Qt::UserRole).toInt();
        page = ShownPage(control, classes);
        if (!page) return false;
        const std::string cls = page->objectName().toStdString();
        const bool factoryPage = std::any_of(std::begin(kFactory), std::end(kFactory),
                                             [&](const FactoryRow& r) { return cls == r.className; });
        return type >= kFirstForeignType ? !factoryPage : cls == ClassOfNode(type);
      }, 20000);
      if (gone) return;
      if (!shown) {
        census.faults.push_back(name + ": no page shown");
        window->grab().save(QString::fromStdString(dir + "/" + name + ".png"));
        return;
      }
      ++census.pages;
      census.classes.insert(page->objectName().toStdString());
      Check(name, control, page, census);
      window->grab().save(QString::fromStdString(dir + "/" + name + ".png"));
    }
  }

  // Not empty, no raw key, no "not available", every control inside the visible page area
  // or in the scrolled area's reach.
  static void Check(const std::string& name, QWidget* control, QWidget* page, Census& census) {
    std::vector<QWidget*> controls;
    Controls(page, controls);
    int texts = 0;
    const QRect visible = control->rect();
    for (QWidget* w : controls) {
      const std::string text = Text(w);
      if (!text.empty()) ++texts;
      if (auto* view = qobject_cast<QTreeWidget*>(w); view && view->topLevelItemCount() > 0) ++texts;
      if (RawKey(text)) census.faults.push_back(name + ": raw key \"" + text + "\"");
      if (NotAvailable(text)) census.faults.push_back(name + ": \"" + text + "\"");
      const QRect at(w->mapTo(control, QPoint(0, 0)), w->size());
      QScrollArea* scroller = nullptr;
      for (QWidget* up = w->parentWidget(); up && up != control; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget()) scroller = area;
      }
      if (scroller) {
        // Reachable: inside the scrolled widget, which the bars move across.
        const QRect inWidget(w->mapTo(scroller->widget(), QPoint(0, 0)), w->size());
        const QWidget* viewport = scroller->viewport();
        const bool reach = scroller->widget()->rect().contains(inWidget) &&
                           scroller->horizontalScrollBar()->maximum() + viewport->width() >= inWidget.right() &&
                           scroller->verticalScrollBar()->maximum() + viewport->height() >= inWidget.bottom();
        if (!reach) census.faults.push_back(name + ": " + w->metaObject()->className() + " \"" + text + "\" beyond the scrolled area");
        continue;
      }
      if (!visible.contains(at)) {
        census.faults.push_back(name + ": " + w->metaObject()->className() + " \"" + text + "\" at " +
                                std::to_string(at.x()) + "," + std::to_string(at.y()) + " " +
                                std::to_string(at.width()) + "x" + std::to_string(at.height()) +
                                " outside the page area " + std::to_string(visible.width()) + "x" +
                                std::to_string(visible.height()));
      }
    }
    if (controls.empty() || texts == 0) census.faults.push_back(name + ": an empty page");
  }
};

TEST_F(DeviceConfigCensusProgramTest, EveryNodeOfEveryDemonstrationDeviceShowsItsPage) {
  Census census;
  for (int id : {1001, 1002, 1003, 1004}) {
    SCOPED_TRACE(id);
    Walk(id, census);
  }
  std::string faults;
  for (const std::string& fault : census.faults) faults += fault + "\n";
  EXPECT_TRUE(census.faults.empty()) << census.faults.size() << " faults:\n" << faults;
  std::string missing;
  for (const std::string& cls : PageClasses()) {
    if (!census.classes.count(cls) && !kNeverInserted.count(cls)) missing += cls + " ";
  }
  EXPECT_TRUE(missing.empty()) << "pages no demonstration device shows: " << missing;
  for (const auto& [cls, why] : kNeverInserted) EXPECT_FALSE(census.classes.count(cls)) << cls << ": " << why;
  EXPECT_GT(census.pages, 150);
}

// Export, change the encode and schedule records on the device, import: the device holds
// what was exported again (the import sends no general or network record and says
// nothing).
TEST_F(DeviceConfigCensusProgramTest, AnImportRestoresTheExportedEncodeAndSchedule) {
  constexpr int kExport = 442, kImport = 443;
  devsim::ConfigStore& store = demo_->server(0).config();
  // The encode settings (3) and the record schedule (5), under the channel each is kept.
  const auto keyOf = [&](uint16_t command) {
    const std::vector<int> channels = store.Channels(command);
    return channels.empty() ? devproto::kAllChannels : channels.front();
  };
  CDevConfigDlg* window = OpenConfig(1001);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ShowPage(window, "DEFAULT/BACKUP", [&] {
    QWidget* button = Control(window, kExport);
    return button && button->isEnabled();
  }, "CensusNoDefaultBackup"));
  const std::string file = test::ArtefactDir("census") + "/Config.cfg";
  std::filesystem::remove(file);
  skin_.script.QueueFile(file);
  skin_.script.QueueMessageBoxAnswer(platform::IDOK);  // the file holds the device's passwords
  test::editinput::Click(Control(window, kExport), Qt::LeftButton, Control(window, kExport)->rect().center());
  const bool written = Await([&] { return std::filesystem::exists(file) && std::filesystem::file_size(file) > 0; }, 20000);
  if (!written) {
    for (const ui::ModalCall& call : skin_.script.Calls()) ADD_FAILURE() << "modal: " << call.text << " / " << call.caption;
    window->grab().save(QString::fromStdString(test::ArtefactDir("census") + "/export.png"));
  }
  ASSERT_TRUE(written);
  std::map<uint16_t, std::vector<uint8_t>> exported;
  for (uint16_t command : {uint16_t{3}, uint16_t{5}}) {
    const auto record = store.Get(command, keyOf(command));
    ASSERT_TRUE(record && !record->empty()) << command;
    exported[command] = *record;
    std::vector<uint8_t> changed = *record;
    changed[changed.size() / 2] ^= 0x01;
    store.Put(command, keyOf(command), changed);
  }
  demo_->server(0).ClearTrace();
  skin_.script.QueueFile(file);
  skin_.script.QueueMessageBoxAnswer(platform::IDOK);  // "Sure to save ?"
  test::editinput::Click(Control(window, kImport), Qt::LeftButton, Control(window, kImport)->rect().center());
  for (const auto& [command, record] : exported) {
    EXPECT_TRUE(Await([&, command = command, record = record] { return store.Get(command, keyOf(command)) == record; }, 20000))
        << "configuration " << command << " is not restored";
  }
  for (const std::string& entry : demo_->server(0).trace()) {
    EXPECT_NE(entry, "set config 1") << "the general record is not sent";
    EXPECT_NE(entry, "set config 2") << "the network record is not sent";
  }
  window->grab().save(QString::fromStdString(test::ArtefactDir("census") + "/import.png"));
  window->Close();
}

}  // namespace
}  // namespace tavix
