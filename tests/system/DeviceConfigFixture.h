// The device configuration window opened from the main window's device tree, and its pages
// found by the node of its page tree.
#pragma once

#include <QList>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <string>

#include "View/devices/CDevConfigDlg.h"
#include "tests/support/Await.h"
#include "tests/system/ReachabilityFixture.h"
#include "ui/kit/CDialogControls.h"

namespace tavix::test {

class DeviceConfigFixture : public ReachabilityTest {
 protected:
  explicit DeviceConfigFixture(ProgramOptions options = {}) : ReachabilityTest(std::move(options)) {}

  // The control of the id anywhere in the window (the pages lie deep inside it).
  template <class W = QWidget>
  static W* Control(QWidget* window, int id, bool visibleOnly = true) {
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      if (ui::CDialogControls::ControlId(widget) != id || (visibleOnly && !widget->isVisible())) continue;
      if (auto* typed = dynamic_cast<W*>(widget)) return typed;
    }
    return nullptr;
  }

  // "Device Config" from a demonstration device's tree menu, once that device is logged in
  // (the fixture waits for the first device only; the others log in meanwhile).
  CDevConfigDlg* OpenConfig(int deviceId = 1001) {
    if (!Await([&] { return Core().GetDevice(deviceId).loggedIn == 1; }, 20000)) return nullptr;
    TreeMenu(deviceId, -1, devtree::kCmdDeviceConfig)();
    return tree_->ConfigDialog();
  }

  // Selects the node of the page tree until shown() holds. The tree may be built again when
  // the first page's load ends, so the node is looked up in the tree shown each time. Saves
  // the window as failShot when the page does not come.
  bool ShowPage(QWidget* window, const char* node, const std::function<bool()>& shown, const std::string& failShot) {
    if (Await([&] {
          if (shown()) return true;
          QTreeWidget* pages = window->findChild<QTreeWidget*>("PageTree");
          const auto found = pages ? pages->findItems(node, Qt::MatchExactly | Qt::MatchRecursive)
                                   : QList<QTreeWidgetItem*>{};
          if (!found.isEmpty() && pages->currentItem() != found.front()) pages->setCurrentItem(found.front());
          return false;
        }, 15000)) {
      return true;
    }
    Save(window, failShot);
    return false;
  }

  // Opens the window and shows the node's page until the control of the id is shown.
  CDevConfigDlg* OpenPage(const char* node, int shownId) {
    CDevConfigDlg* window = OpenConfig();
    if (!window) return nullptr;
    const bool shown = ShowPage(window, node, [&] { return Control(window, shownId) != nullptr; },
                                std::string("DeviceConfigNo_") + node);
    return shown ? window : nullptr;
  }
};

}  // namespace tavix::test
