#pragma once
// The alarm pop-up and the alarm record plan dialog over a core that reaches no device:
// the schedule windows' device table and log, a real recent alarm list and a real plan
// store on a temporary file, logins the test switches, the generated skin with the modal
// double, an operator whose rights the test chooses, and helpers that work the controls
// as the operator does.
#include <QAbstractButton>
#include <QComboBox>
#include <QTreeWidget>

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "config/CAlarmRecordList.h"
#include "config/CAlarmRecordPlanStore.h"
#include "config/CUserStore.h"
#include "config/OperatorRights.h"
#include "core/IAlarmPopupCore.h"
#include "tests/View/schedules/PlanWindowsFixture.h"

namespace tavix::test {

class AlarmCoreDouble : public SchedulesCoreDouble, public IAlarmPopupCore {
 public:
  AlarmCoreDouble() {
    plans.SetDeviceLookup([this](int id, PlanDeviceInfo& out) {
      const DeviceInfo d = GetDevice(id);
      if (d.id == 0) return false;
      out.channelCount = d.channelCount;
      out.alarmInCount = d.alarmInCount;
      return true;
    });
  }
  // Logged in: the devices of the set, in the table's order.
  int ListLoggedInDevices(std::vector<DeviceInfo>& out) override {
    out.clear();
    for (const DeviceInfo& d : devices) {
      if (loggedIn.count(d.id) != 0) out.push_back(d);
    }
    return 0;
  }
  void QueryRecentAlarms(int selector, int deviceId, std::vector<AlarmInfoRecord>& out) override {
    recent.Query(selector, deviceId, out);
  }
  CAlarmRecordPlanStore& AlarmRecordPlans() override { return plans; }
  // The schedule windows' store when the test names one.
  CRecordScheme& RecordSchedule() override { return schedule != nullptr ? *schedule : records; }

  // An alarm that began at the local time, as the core lists it.
  void Alarm(int deviceId, int channel, int code, time_t when, const std::string& description) {
    AlarmInfoRecord r;
    r.deviceId = deviceId;
    r.index = channel;
    r.alarmCode = code;
    r.state = 1;
    r.channelKey = deviceId * 10000 + channel;
    r.time = when;
    struct tm local {};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    r.timeText = text;
    r.description = description;
    recent.Add(code, r);
  }

  std::set<int> loggedIn;
  CAlarmRecordList recent;
  CAlarmRecordPlanStore plans;
  CRecordScheme* schedule = nullptr;
};

class AlarmPopupPlanFixture : public PlanWindowsFixture {
 public:
  AlarmPopupPlanFixture() : users_(Config()) {
    EXPECT_EQ(users_.Load((Folder() / "users.xml").string()), 0);
    alarms.schedule = &core.records;
    // The source tree's pictures, as the program folder ships them.
    for (const int id : {183, 171, 214, 198, 202, 227, 232, 236}) {
      const std::string name = "icon_" + std::to_string(id) + ".png";
      std::error_code ec;
      fs::copy_file(kBuiltResources / name, fs::path(Config().ProgramDir) / name, ec);
      EXPECT_FALSE(ec) << name;
    }
    alarms.AddDevice(1001, "Gate", {"Door", "Yard", "Lane", "Dock"});
    alarms.AddDevice(1002, "Hall", {"Lobby", "Stairs"});
    EXPECT_EQ(alarms.plans.LoadFile((Folder() / "AlarmRecordPlan.xml").string()), 0);
    UserInfo op;
    op.id = "op";
    op.psw = "pw";
    op.rights = std::to_string(static_cast<long>(RIGHTS_ALL));
    EXPECT_EQ(users_.AddUser(op), 0);
    UserInfo viewer;
    viewer.id = "viewer";
    viewer.psw = "pw";
    viewer.rights = std::to_string(static_cast<long>(RIGHTS_ALL & ~RIGHT_ALARM_RECORD_CONFIG));
    EXPECT_EQ(users_.AddUser(viewer), 0);
    EXPECT_EQ(users_.Login("op", "pw"), 0);
    SetRightsSource(&users_, &Config());
  }
  ~AlarmPopupPlanFixture() override { SetRightsSource(nullptr, nullptr); }

  void LoginOperator(const std::string& id) { ASSERT_EQ(users_.Login(id, "pw"), 0); }
  std::string PlanPath() const { return (Folder() / "AlarmRecordPlan.xml").string(); }

  // Presses a push button as a click does.
  static void Press(ui::CDialogControls& dialog, int id) { Click(dialog, id); }
  // Selects the combo entry at the index as a choice in its list does.
  static void ChooseIndex(ui::CDialogControls& dialog, int id, int index) {
    auto* combo = dialog.Item<QComboBox>(id);
    ASSERT_NE(combo, nullptr);
    ASSERT_LT(index, combo->count());
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  // The child of a top-level tree item, by their texts.
  static QTreeWidgetItem* Child(QTreeWidget* tree, const std::string& parent, const std::string& child) {
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* top = tree->topLevelItem(i);
      if (top->text(0).toStdString() != parent) continue;
      for (int c = 0; c < top->childCount(); ++c) {
        if (top->child(c)->text(0).toStdString() == child) return top->child(c);
      }
    }
    return nullptr;
  }

  AlarmCoreDouble alarms;

 private:
  CUserStore users_;
};

}  // namespace tavix::test
