/*
 * Lets tests work the real alarm dialog while everything around it is replaced or kept in a
 * temporary folder. Opening the dialog copies the core double's stores into the pages; a save
 * copies them back, writes the files and counts the call. Message boxes and file choices are
 * answered from the skin's script, so a test queues its answers before the click that needs them.
 * Notices end up in the host recorder, and rights come from a user store installed globally for
 * the life of the fixture.
 */
#pragma once
// The alarm configuration dialog over a core that reaches no device: a device table the
// test fills (with alarm inputs), the three alarm stores and the information output rules
// on files of a temporary folder, an output rule fake with decoders and servers, an
// operator who holds the alarm configuration right, the generated skin with the modal
// double, and a notice recorder.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "View/alarms/CAlarmConfigDlg.h"
#include "View/alarms/IAlarmConfigHost.h"
#include "View/alarms/IAlarmOutputRules.h"
#include "config/CUserStore.h"
#include "config/OperatorRights.h"
#include "core/IAlarmConfigCore.h"
#include "platform/MessageBox.h"
#include "tests/View/schedules/SchedulesCoreDouble.h"
#include "tests/support/GeneratedSkin.h"
#include "tests/support/SkinShots.h"
#include "tests/support/TestEnvironment.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::test {

namespace fs = std::filesystem;

// Decoder A (4 displays, the second unnamed), decoder B (1), a decoder without displays
// and a server (2 displays).
class FakeOutputRules : public IAlarmOutputRules {
 public:
  FakeOutputRules() {
    decoders.push_back(Decoder(501, "Decoder A", {"Wall 1", "", "Wall 3", "Wall 4"}));
    decoders.push_back(Decoder(502, "Decoder B", {"Front"}));
    decoders.push_back(Decoder(503, "Decoder Empty", {}));
    VornServerInfo server;
    server.id = 700;
    std::strncpy(server.title, "Server", sizeof server.title - 1);
    server.displayCount = 2;
    std::strncpy(server.displayNames[0], "Left", sizeof server.displayNames[0] - 1);
    std::strncpy(server.displayNames[1], "Right", sizeof server.displayNames[1] - 1);
    servers.push_back(server);
  }
  // The display names go straight into the record's fixed table without a count check, so callers
  // must pass no more names than it holds.
  static NvdDeviceInfo Decoder(int id, const std::string& title, const std::vector<std::string>& displays) {
    NvdDeviceInfo d;
    d.id = id;
    std::strncpy(d.title, title.c_str(), sizeof d.title - 1);
    d.DisplayCount = static_cast<int32_t>(displays.size());
    for (size_t i = 0; i < displays.size(); ++i) std::strncpy(d.displayTitles[i], displays[i].c_str(), kNvdTitleSize - 1);
    return d;
  }
  AlarmVideoOutputRule GetOutput() override { return rule; }
  int SetOutput(const AlarmVideoOutputRule& r) override {
    // Setting the rule already held succeeds but is not counted, so the counter reflects real
    // changes only.
    if (r == rule) return 0;
    rule = r;
    ++changes;
    return 0;
  }
  int GetDevices(std::vector<NvdDeviceInfo>& out) override {
    out = decoders;
    return 0;
  }
  int GetServers(std::vector<VornServerInfo>& out) override {
    out = servers;
    return 0;
  }
  AlarmVideoOutputRule rule;
  int changes = 0;
  std::vector<NvdDeviceInfo> decoders;
  std::vector<VornServerInfo> servers;
};

// Stands for the running system: its public stores are what the dialog loads from and saves to,
// and tests read or preset them directly.
class AlarmConfigCoreDouble : public SchedulesCoreDouble, public IAlarmConfigCore {
 public:
  explicit AlarmConfigCoreDouble(fs::path folder) : folder_(std::move(folder)) {
    rules.LoadFile(File("AlarmInfoOutPutConfig.xml"));
    // Gives types 1 to 7 an explicit off state, so the first click on a type switch turns it on.
    for (int type = 1; type <= 7; ++type) enable.SetTypeEnabled(type, 0);  // as a loaded file holds them
  }
  std::string File(const std::string& name) const { return (folder_ / name).string(); }

  // A device with channels "Cam1".. and inputs "In1".. (counts beyond the record's tables
  // are reported all the same).
  void AddAlarmDevice(int id, const std::string& title, int channels, int inputs, const std::string& type = "DVR") {
    // The table is filled only up to its size, but the full count is reported below. That is how a
    // test gets a device claiming more channels than its record can describe.
    AddDevice(id, title, std::min(channels, kMaxDeviceChannels));
    DeviceInfo& d = devices.back();
    std::strncpy(d.type, type.c_str(), sizeof d.type - 1);
    d.channelCount = channels;
    // Channel keys are the device id times 10000 plus the channel from 0, so camera 0 of device
    // 1003 is 10030000. Tests search the camera list by this number.
    for (int c = 0; c < std::min(channels, kMaxDeviceChannels); ++c) d.channels[c].key = id * 10000 + c;
    d.alarmInCount = inputs;
    for (int a = 0; a < std::min(inputs, kMaxAlarmInputs); ++a) {
      std::snprintf(d.alarmIns[a].name, sizeof d.alarmIns[a].name, "In%d", a + 1);
    }
  }

  void CopyAlarmStores(CAlarmGlobalConfig& g, CAlarmEnableConfig& e, CAlarmLinkConfig& l) override {
    g.CopyFrom(&global);
    e.CopyFrom(&enable);
    l.CopyFrom(&link);
  }
  // The call is counted and the running stores are replaced before any file is written, so after a
  // failed write both already show the new state. Tests of failures should therefore look at the
  // return path, notices and log rather than at the counter.
  int SaveAlarmConfigStores(const CAlarmGlobalConfig& g, const CAlarmEnableConfig& e,
                            const CAlarmLinkConfig& l) override {
    ++saves;
    global.CopyFrom(&g);
    enable.CopyFrom(&e);
    link.CopyFrom(&l);
    // The chain stops at the first file that fails, so later files are not attempted and no log
    // entry is written.
    const bool ok = global.Save(File("AlarmGlobal.xml")) == 0 && enable.Save(File("AlarmEnable.xml")) == 0 &&
                    link.Save(File("AlarmLink.xml")) == 0;
    if (!ok) return -1;
    WriteAppLog(0, 2, Tr("AlarmConfig") + " " + Tr("Save succeed!"), "", 0, 0, 0, 0, 0, 0, 0);
    return 0;
  }
  CAlarmInfoOutput& AlarmInfoOutputRules() override { return rules; }
  int AlarmHandling() const override { return handling; }
  int SetAlarmHandling(int enabled) override {
    handling = enabled;
    return 0;
  }
  std::string DefaultAlarmSoundPath() override { return "/opt/tavix/AlarmSound.wav"; }
  int ExclusiveAlarmVideo() const override { return exclusive; }
  // The decoder records as the decoder managers hold them.
  NvdDeviceInfo GetDecoder(int id) override {
    // Without attached output rules the loop runs over an empty list, and an unknown id gives a
    // default record rather than an error.
    for (const NvdDeviceInfo& d : outputs ? outputs->decoders : std::vector<NvdDeviceInfo>{}) {
      if (d.id == id) return d;
    }
    return {};
  }
  VornServerInfo GetVornServer(int id) override {
    for (const VornServerInfo& v : outputs ? outputs->servers : std::vector<VornServerInfo>{}) {
      if (v.id == id) return v;
    }
    return {};
  }
  // Not owned; the fixture points it at its own rules, so the dialog's lists and these record
  // lookups agree.
  const FakeOutputRules* outputs = nullptr;

  CAlarmGlobalConfig global;
  CAlarmEnableConfig enable;
  CAlarmLinkConfig link;
  CAlarmInfoOutput rules;
  int handling = 1;
  int exclusive = 1;
  int saves = 0;

 private:
  fs::path folder_;
};

class NoticeHost : public IAlarmConfigHost {
 public:
  void PopupNotice(const std::string& title, const std::string& text) override { notices.push_back(title + "|" + text); }
  bool EditNameRule(std::string& rule, const std::array<int, 11>& enables) override {
    lastEnables = enables;
    // An empty next rule plays the user cancelling: the caller's rule stays untouched, though the
    // enables were already recorded.
    if (nextRule.empty()) return false;
    rule = nextRule;
    return true;
  }
  std::vector<std::string> notices;
  std::string nextRule;
  std::array<int, 11> lastEnables{};
};

class AlarmConfigFixture : public ::testing::Test {
 public:
  // Members are initialised in the order they are declared, not as listed here: the skin must come
  // before the user store that takes its configuration, and the folder before the core that keeps
  // files in it.
  AlarmConfigFixture() : folder_(MakeTempDir("alarmcfg")), core(folder_), users_(skin.Config()) {
    core.AddAlarmDevice(1001, "Gate", 4, 2);
    core.AddAlarmDevice(1003, "Yard", 2, 0);
    users_.Load(skin.Config().ProgramDir + "UserInfo.XML");
    UserInfo op;
    op.id = "op1";
    op.psw = "pw";
    // op1 holds just the alarm configuration right, and viewer below holds none, so the two differ
    // in exactly what saving checks.
    op.rights = std::to_string(RIGHT_ALARM_CONFIG);
    users_.AddUser(op);
    UserInfo viewer;
    viewer.id = "viewer";
    viewer.psw = "pw";
    viewer.rights = "0";
    users_.AddUser(viewer);
    EXPECT_EQ(users_.Login("op1", "pw"), 0);
    SetRightsSource(&users_, &skin.Config());
    core.outputs = &outputRules;
  }
  ~AlarmConfigFixture() override {
    // The dialog goes first, while the core, rules, host and rights source it uses still exist.
    // The rights source is then detached, because it points at members about to be destroyed.
    dialog_.reset();
    SetRightsSource(nullptr, nullptr);
    std::error_code ec;
    // Undoes a read-only mode a test may have left; the error code form keeps a failure from
    // throwing out of the destructor.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
  }

  CClientConfig& Config() { return skin.Config(); }
  ui::ScriptedModalService& Script() { return skin.script; }
  const fs::path& Folder() const { return folder_; }
  void LoginAs(const std::string& id) { ASSERT_EQ(users_.Login(id, "pw"), 0); }

  // The dialog as the bottom bar makes it, reloaded and shown.
  CAlarmConfigDlg& Dialog() {
    // Built on first use and kept for the whole test, so settings read at construction must be
    // changed before the first call.
    if (!dialog_) dialog_ = std::make_unique<CAlarmConfigDlg>(core, outputRules, Config(), nullptr, &host);
    return *dialog_;
  }
  CAlarmConfigDlg& Open() {
    CAlarmConfigDlg& d = Dialog();
    // Reloading on each opening discards edits left in the pages by an earlier use of the same
    // dialog.
    d.ReloadPages();
    d.show();
    QApplication::processEvents();
    return d;
  }
  void Click(QWidget* page, int id) {
    auto* button = ui::CDialogControls::FindControl(page, id);
    // A failed assertion here returns from this helper only, and the calling test carries on. Qt
    // ignores click() on a disabled button, so the effect needs its own check.
    ASSERT_NE(button, nullptr) << id;
    auto* clickable = qobject_cast<QAbstractButton*>(button);
    ASSERT_NE(clickable, nullptr) << id;
    clickable->click();
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const ui::ModalCall& call : skin.script.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    return texts;
  }
  std::string LastBox() const {
    const std::vector<std::string> texts = Boxes();
    return texts.empty() ? std::string() : texts.back();
  }
  static std::string ReadText(const std::string& path) {
    // Binary mode keeps line endings as they are for byte comparisons; a file that cannot be
    // opened gives empty text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void SaveShot(QWidget& window, const std::string& name) {
    QApplication::processEvents();
    EXPECT_TRUE(SaveSkinArtefact(GrabShaped(window), name));
  }

  GeneratedSkin skin;

 private:
  // Placed between the skin and the core for the sake of initialisation order, which is why the
  // access sections alternate.
  fs::path folder_;

 public:
  AlarmConfigCoreDouble core;
  FakeOutputRules outputRules;
  NoticeHost host;

 private:
  CUserStore users_;
  std::unique_ptr<CAlarmConfigDlg> dialog_;
};

}  // namespace tavix::test
