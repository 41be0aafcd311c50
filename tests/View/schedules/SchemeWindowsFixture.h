#pragma once
// The scheme windows' fixture: the generated skin with its configuration, the modal double,
// a real monitor scheme store on a temporary "monitorscheme.xml", a device table of two
// devices (1001 with 4 channels, 1003 with 2), an operator holding the scheme right, and a
// run state the test sets as the run panel would.
#include <QCursor>
#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/CMonitorSchemeStore.h"
#include "config/CUserStore.h"
#include "config/OperatorRights.h"
#include "core/ISchedulesCore.h"
#include "tests/View/schedules/SchedulesCoreDouble.h"
#include "core/schedules/SchemeRunState.h"
#include "core/schedules/SchemeStepper.h"
#include "platform/AppMessages.h"
#include "platform/MessageBox.h"
#include "tests/support/GeneratedSkin.h"
#include "tests/support/SkinShots.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {

namespace test {

// A grid of 64 empty windows for starting a task.
class EmptyGrid : public ISchemeGrid {
 public:
  int WindowCount() const override { return 64; }
  bool FirstPicture(int, int32_t&, int32_t&, int32_t&) const override { return false; }
};

// The scheme windows' core: devices 1001 "Gate" (four channels) and 1003 "Yard" (two).
class FakeSchedulesCore : public SchedulesCoreDouble {
 public:
  FakeSchedulesCore() {
    AddDevice(1001, "Gate", 4);
    AddDevice(1003, "Yard", 2);
  }
};

class SchemeWindowsTest : public ::testing::Test {
 protected:
  SchemeWindowsTest() : users_(skin_.Config()) {
    dir_ = MakeTempDir("schemes");
    path_ = (dir_ / "monitorscheme.xml").string();
    core_.schemes.Load(path_);
    users_.Load(skin_.Config().ProgramDir + "UserInfo.XML");
    UserInfo op;
    op.id = "op1";
    op.psw = "pw";
    op.rights = std::to_string(RIGHT_SCHEME_TASK_CONFIG);
    users_.AddUser(op);
    EXPECT_EQ(users_.Login("op1", "pw"), 0);
    SetRightsSource(&users_, &skin_.Config());
  }
  ~SchemeWindowsTest() override { SetRightsSource(nullptr, nullptr); }

  CClientConfig& Config() { return skin_.Config(); }
  ui::ScriptedModalService& Script() { return skin_.script; }
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const ui::ModalCall& call : Script().CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    return texts;
  }
  std::string LastBox() {
    const std::vector<std::string> texts = Boxes();
    return texts.empty() ? std::string() : texts.back();
  }
  MonitorTask StoredTask(const std::string& name) {
    std::vector<MonitorTask> list;
    core_.schemes.GetTasks(name, list);
    return list.empty() ? MonitorTask{} : list.front();
  }
  // The channel's tree value dropped with the pointer on the window's control.
  static void DropOn(QWidget& window, QWidget* field, intptr_t value) {
    QCursor::setPos(field->mapToGlobal(field->rect().center()));
    platform::AppMessageEvent message(platform::WM_TREE_DROP_ON_CONTROL, value, 0);
    QCoreApplication::sendEvent(&window, &message);
  }
  // Starts the stored task as the run panel would.
  void RunTask(const std::string& name) {
    SchemeStepper stepper(core_.schemes, run_, -1, 64);
    stepper.StartTask(StoredTask(name), EmptyGrid());
  }
  static void Shot(QWidget& window, const std::string& name) {
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(SaveSkinArtefact(GrabShaped(window), name)) << name;
  }

  GeneratedSkin skin_;
  FakeSchedulesCore core_;
  CUserStore users_;
  SchemeRunState run_;
  std::filesystem::path dir_;
  std::string path_;
};

}  // namespace test
}  // namespace tavix
