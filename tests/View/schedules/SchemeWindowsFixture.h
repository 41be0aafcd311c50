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

struct LogRow {
  int type = 0, subType = 0;
  std::string info;
};

class FakeSchedulesCore : public ISchedulesCore {
 public:
  FakeSchedulesCore() {
    AddDevice(1001, "Gate", 4);
    AddDevice(1003, "Yard", 2);
  }
  void AddDevice(int id, const std::string& title, int channels) {
    DeviceInfo& d = devices[id];
    d.id = id;
    SetText(d.title, title);
    d.channelCount = channels;
  }
  DeviceInfo GetDevice(int id) override {
    auto it = devices.find(id);
    return it == devices.end() ? DeviceInfo{} : it->second;
  }
  DeviceInfo FindDeviceByAddress(const std::string&, uint16_t) override { return {}; }
  ChannelInfo GetChannelInfo(int key) override {
    ChannelInfo c;
    if (devices.count(key / 10000) == 0) return c;
    SetText(c.name, "Cam" + std::to_string(key % 10000 + 1));
    c.key = key;
    return c;
  }
  int ListDevices(std::vector<DeviceInfo>& out) override {
    out.clear();
    for (auto& [id, d] : devices) out.push_back(d);
    return 0;
  }
  int ListLoggedInDevices(std::vector<DeviceInfo>& out) override { return ListDevices(out); }
  int ListDeviceSummaries(std::vector<DeviceSummary>& out) override { out.clear(); return 0; }
  int ListLoggedInDeviceSummaries(std::vector<DeviceSummary>& out) override { out.clear(); return 0; }
  void VisitDevices(const std::function<void(const DeviceInfo&)>& visit) override {
    for (auto& [id, d] : devices) visit(d);
  }
  void ListDeviceTypes(std::vector<std::string>& out) override { out.clear(); }
  int IsDeviceTypeShown(const std::string&) override { return 1; }
  NvdDeviceInfo GetDecoder(int) override { return {}; }
  int ListDecoders(std::vector<NvdDeviceInfo>& out) override { out.clear(); return 0; }
  int ListLoggedInDecoders(std::vector<NvdDeviceInfo>& out) override { out.clear(); return 0; }
  VornServerInfo GetVornServer(int) override { return {}; }
  int ListVornServers(std::vector<VornServerInfo>& out) override { out.clear(); return 0; }
  int ListLoggedInVornServers(std::vector<VornServerInfo>& out) override { out.clear(); return 0; }
  int WindowCount() const override { return 64; }
  void WriteAppLog(int logType, int subType, const std::string& info, const std::string&, int, int, int, int, int64_t,
                   int64_t, int64_t) override {
    logs.push_back({logType, subType, info});
  }
  CRecordScheme& RecordSchedule() override { return records; }
  CMonitorSchemeStore& MonitorSchemes() override { return schemes; }
  void RunScheme(const MonitorTask&) override {}
  void StopScheme() override {}
  int RunRecordPlan(int) override { return 0; }
  int GetWindowInfo(int, VideoWndInfo&) override { return -1; }
  int PtzControl(int, int, int, int, int, int) override { return 0; }

  std::map<int, DeviceInfo> devices;
  std::vector<LogRow> logs;
  CRecordScheme records;
  CMonitorSchemeStore schemes;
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
