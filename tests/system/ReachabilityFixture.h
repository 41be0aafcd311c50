#pragma once
// The whole program walked from its entry points: the fixture of the reachability walk
// (the program logged in on the device simulator, its bars and panels found) with the
// helpers that press its buttons, answer its menus and find the windows they open.
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QDialog>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "View/devices/CDeviceDlg.h"
#include "View/devices/DeviceTreeMenus.h"
#include "View/devices/DeviceTreeTags.h"
#include "View/liveview/CVideoDisplay.h"
#include "View/liveview/RightBarMenus.h"
#include "View/liveview/RightBarPanels.h"
#include "View/alarms/CAlarmLinkVideoDlg.h"
#include "View/alarms/CDeviceAlarmPopupDlg.h"
#include "View/records/CRecordManageDlg.h"
#include "View/schedules/CSchemeDlg.h"
#include "View/schedules/CSchemeManageDlg.h"
#include "View/schedules/CSchemeTaskDlg.h"
#include "View/schedules/CTaskEditDlg.h"
#include "config/AlarmTypes.h"
#include "config/CMonitorSchemeStore.h"
#include "app/CBottomBar.h"
#include "app/CTopBar.h"
#include "app/ProgramPanels.h"
#include "tests/system/ProgramFixture.h"
#include "tests/support/EditInput.h"
#include "platform/Folders.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ControlRegistration.h"
#include "platform/com/OptionHostContract.h"
#include "platform/com/ParamdeskContract.h"
#include "ui/CMyTreeCtrl.h"
#include "ui/kit/ReportListView.h"
#include "ui/ControlIds.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/CDialogControls.h"
#include "ui/kit/MenuModel.h"

namespace tavix::test {

// What a row's action must bring up.
enum class Shows {
  kWindow,       // a window of the program's own class
  kModal,        // a dialog of that class run through the modal seam
  kChooser,      // a file or folder chooser
  kEffect,       // no window: the check holds
};

struct Entry {
  std::string where;
  Shows shows;
  std::string name;  // the class that must appear (empty for an effect)
  std::function<void()> act;
  std::function<bool()> check = {};
};

class ReachabilityTest : public test::ProgramFixture {
 protected:
  explicit ReachabilityTest(ProgramOptions options = {}) : ProgramFixture(std::move(options)) {}

  void SetUp() override {
    ASSERT_TRUE(started_);
    // Every offer of the menus, and the health report among them.
    platform::WritePrivateProfileString("Login_Info", "Tavix_ShowAllDevHealthDlg", "1",
                                        Config().ProgramDir + "UserLogin.ini");
    // The built controls the program registers at start.
    ASSERT_TRUE(com::RegisterControlFile(platform::ModuleFolder() + "optionhost.dsx").Ok());
    ASSERT_TRUE(com::RegisterControlFile(platform::ModuleFolder() + "paramdesk.dsx").Ok());
    ASSERT_TRUE(com::RegisterControlFile(platform::ModuleFolder() + "extrapages.dsx").Ok());
    QueueAdminLogin();
    dlg_ = MakeMainDlg();
    ASSERT_TRUE(dlg_->OnInitDialog());
    ASSERT_TRUE(Await([&] { return Core().GetDevice(1001).loggedIn == 1; }, 20000));
    dlg_->setGeometry(0, 0, 1280, 900);
    bottom_ = dynamic_cast<CBottomBar*>(dlg_->Panels().bottomBar.get());
    tree_ = dynamic_cast<CDeviceDlg*>(&dlg_->Panels().rightBar->Devices());
    ASSERT_NE(bottom_, nullptr);
    ASSERT_NE(tree_, nullptr);
  }
  void TearDown() override {
    if (dlg_) {
      dlg_->CloseAllPopups();
      dlg_->ExitProgram();
      dlg_->OnDestroy();
    }
    TavixUnregisterClass(optionhost::kClassId);
    TavixUnregisterClass(paramdesk::kClassId);
  }

  IRightBar& Right() { return *dlg_->Panels().rightBar; }


  // A click on the control of the window (found by id).
  static void ClickControl(QWidget* window, int id) {
    QWidget* control = window ? ui::CDialogControls::FindControl(window, id) : nullptr;
    ASSERT_NE(control, nullptr) << "control " << id;
    ASSERT_TRUE(control->isEnabled()) << "control " << id;
    ASSERT_TRUE(control->isVisible() && !control->size().isEmpty()) << "control " << id << " is not on the screen";
    test::editinput::Click(control, Qt::LeftButton, control->rect().center());
  }

  // The menu answer that picks the command, only when the menu offers it enabled.
  void AnswerMenu(uint32_t command) {
    skin_.script.QueueMenuAnswer([command](const ui::MenuModel& menu) -> uint32_t {
      const ui::MenuItem* item = const_cast<ui::MenuModel&>(menu).FindCommand(command);
      return item && (item->flags & ui::MF_GRAYED) == 0 ? command : 0;
    });
  }
  std::function<void()> MainMenu(uint32_t command) {
    return [this, command] {
      AnswerMenu(command);
      dlg_->ShowMainMenu(0, 0, dlg_.get());
    };
  }
  std::function<void()> TrayMenu(uint32_t command) {
    return [this, command] {
      AnswerMenu(command);
      dlg_->ShowTrayMenu(0, 0, dlg_.get());
    };
  }
  std::function<void()> BottomButton(int id, uint32_t menuAnswer = 0) {
    return [this, id, menuAnswer] {
      if (menuAnswer != 0) AnswerMenu(menuAnswer);
      ClickControl(bottom_, id);
    };
  }
  QWidget* Panel(const char* name) { return Right().Window()->findChild<QWidget*>(name); }
  std::function<void()> ToolButton(int id) {
    return [this, id] { ClickControl(Panel("CMenuToolDlg"), id); };
  }
  std::function<void()> ManageButton(int id) {
    return [this, id] { ClickControl(Panel("CMenuManageSettingDlg"), id); };
  }

  // The tree item of the device (channel -1) or of its channel; a device id of 0 gives the
  // first group.
  QTreeWidgetItem* TreeItem(int deviceId, int channel) {
    QTreeWidget& tree = tree_->Tree();
    if (deviceId == 0) return tree.topLevelItem(0);
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
      const intptr_t packed = devtree::PackItemValues(CDeviceDlg::ValuesOf(*it));
      int device = 0, stream = 0, resolved = -1;
      if (channel < 0) {
        const devtree::TreeItemValues values = CDeviceDlg::ValuesOf(*it);
        const uint32_t kind = devtree::KindOf(values.tag);
        const bool deviceNode = values.depth == 2 && (kind == devtree::kKindPlain || kind == devtree::kKindServerDevice);
        if (deviceNode && devtree::DeviceIdOfItem(values) == deviceId) return *it;
      } else if (tree_->ResolveChannelItem(packed, device, resolved, stream) == 0 && device == deviceId &&
                 resolved == channel) {
        return *it;
      }
    }
    return nullptr;
  }
  std::function<void()> TreeMenu(int deviceId, int channel, uint32_t command) {
    return [this, deviceId, channel, command] {
      QTreeWidgetItem* item = TreeItem(deviceId, channel);
      ASSERT_NE(item, nullptr) << deviceId << "/" << channel;
      QTreeWidget& tree = tree_->Tree();
      for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
      tree.scrollToItem(item);
      tree.setCurrentItem(item);
      AnswerMenu(command);
      tree_->OnRClickTree(tree.visualItemRect(item).center());
    };
  }

  // Runs the row and checks that what it names appeared.
  void Walk(const Entry& row) {
    SCOPED_TRACE(row.where + " -> " + (row.name.empty() ? "effect" : row.name));
    dlg_->CloseAllPopups();
    test::Await([] { return false; }, 30);
    skin_.script.ClearCalls();
    std::string modalSeen;
    if (row.shows == Shows::kModal) {
      skin_.script.QueueDialogDriver([this, &modalSeen](QDialog* shown) {
        modalSeen = shown->objectName().toStdString();
        Save(shown, modalSeen);
        return static_cast<int>(platform::IDCANCEL);
      });
    }
    if (row.shows == Shows::kChooser) {
      skin_.script.QueueFile("");
      skin_.script.QueueFolderCancel();
    }
    row.act();
    test::Await([] { return false; }, 50);
    switch (row.shows) {
      case Shows::kWindow: {
        QWidget* shown = VisibleNamed(row.name);
        ASSERT_NE(shown, nullptr) << "no visible " << row.name;
        Save(shown, row.name);
        break;
      }
      case Shows::kModal:
        EXPECT_EQ(modalSeen, row.name);
        break;
      case Shows::kChooser: {
        const size_t choosers =
            skin_.script.CallsOf(ui::ModalKind::File).size() + skin_.script.CallsOf(ui::ModalKind::Folder).size();
        EXPECT_GE(choosers, 1u);
        break;
      }
      case Shows::kEffect:
        EXPECT_TRUE(row.check && Await(row.check, 5000));
        break;
    }
  }

  void Save(QWidget* window, const std::string& name) {
    if (!saved_.insert(name).second) return;
    // The window manager, the task bar and the operator's window list name it.
    if (window->isWindow()) {
      EXPECT_FALSE(window->windowTitle().isEmpty()) << name << " has no window title";
    }
    const QImage shot = window->grab().toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(ArtefactDir("reach") + "/" + name + ".png"))) << name;
  }

  CBottomBar* bottom_ = nullptr;
  CDeviceDlg* tree_ = nullptr;
  std::set<std::string> saved_;
};

}  // namespace tavix::test
