#pragma once
// The settings dialogs on the generated skin: a configuration object over a fresh program
// folder, a core that reaches no device (its user store holds the super user and two
// operators), the operators' rights for the checks, a host double that records every call,
// the modal double, and screenshots in artefacts/settings/ beside the test binary.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "View/settings/CSystemConfigDlg.h"
#include "View/settings/ISystemConfigHost.h"
#include "config/CClientConfig.h"
#include "config/OperatorRights.h"
#include "core/CClientCore.h"
#include "platform/MessageBox.h"
#include "platform/ProfileIni.h"
#include "tests/support/Artefacts.h"
#include "tests/support/GeneratedSkin.h"
#include "tests/support/QuietCoreParts.h"

namespace tavix::test {

inline std::string SettingsArtefactDir() { return ArtefactFolder("settings").string(); }

// Records what the dialog asks of the program.
class RecordingSystemConfigHost : public ISystemConfigHost {
 public:
  void RestartHealthJob(bool on) override { calls.push_back(std::string("RestartHealthJob ") + (on ? "on" : "off")); }
  void RefreshHealthViews() override { calls.push_back("RefreshHealthViews"); }
  bool EditFileNameRule(std::string& rule, const std::array<int, 11>& enables) override {
    ruleSeen = rule;
    enablesSeen = enables;
    calls.push_back("EditFileNameRule");
    if (!ruleAnswer) return false;
    rule = *ruleAnswer;
    return true;
  }
  void CloseFileNameRuleEditor() override { calls.push_back("CloseFileNameRuleEditor"); }
  void PopupNotice(const std::string& title, const std::string& text) override {
    calls.push_back("PopupNotice " + title + " " + text);
  }
  void HotKeysChanged() override { calls.push_back("HotKeysChanged"); }
  void LanguageChanged(int language) override { calls.push_back("LanguageChanged " + std::to_string(language)); }
  std::string ProgramPath() override { return "/opt/tavix/bin/tavix"; }

  size_t Count(const std::string& call) const {
    size_t n = 0;
    for (const std::string& c : calls) n += c == call ? 1 : 0;
    return n;
  }

  std::vector<std::string> calls;
  std::optional<std::string> ruleAnswer;
  std::string ruleSeen;
  std::array<int, 11> enablesSeen{};
};

class ConfigDialogsFixture : public ::testing::Test {
 public:
  ConfigDialogsFixture() {
    core = std::make_unique<CClientCore>(Config(), QuietCoreParts());
    Config().SetUserLookup([this](const std::string& id) { return core->Users().FindUser(id); });
    AddOperator("op1", "Secret_1", "2");                                   // system configuration
    AddOperator("op2", "Secret_2", std::to_string(RIGHT_SYSTEM_CONFIG | RIGHT_DEVICE_REBOOT));
    EXPECT_EQ(core->Users().Save(""), 0);
    SetRightsSource(&core->Users(), &Config());
  }
  ~ConfigDialogsFixture() override {
    dlg.reset();
    SetRightsSource(nullptr, nullptr);
    Config().SetUserLookup(nullptr);
    core.reset();
  }

  CClientConfig& Config() { return skin.Config(); }
  std::string Program() { return Config().ProgramDir; }
  std::string MainIni() { return Program() + "Tavix_Config.ini"; }
  std::string UserIni() { return Config().UserDataDir + "UserLogin.ini"; }
  std::string Value(const std::string& file, const std::string& section, const std::string& key) {
    return platform::GetPrivateProfileString(section, key, "<none>", 1024, file);
  }
  void Write(const std::string& file, const std::string& section, const std::string& key, const std::string& value) {
    ASSERT_TRUE(platform::WritePrivateProfileString(section, key, value, file));
  }

  void AddOperator(const std::string& id, const std::string& password, const std::string& rights) {
    UserInfo op;
    op.id = id;
    op.psw = password;
    op.rights = rights;
    op.systemdir = "./" + id;
    std::filesystem::create_directories(Program() + id);
    core->Users().AddUser(op);
  }
  // Logs the operator in and points the configuration at the operator's folder, as a
  // login does.
  void LoginAs(const std::string& id, const std::string& password) {
    ASSERT_EQ(core->Users().Login(id, password), 0);
    Config().SetUserDataDir(id == "admin" ? "" : id);
    core->LoadUserConfig();
  }
  // Rereads both settings files (the dialog fills from the object).
  void Reload() {
    Config().LoadAll(true);
    core->LoadUserConfig();
  }

  CSystemConfigDlg& Dlg() {
    if (!dlg) {
      dlg = std::make_unique<CSystemConfigDlg>(*core, core->MonitorSchemes(), Config(), host);
      dlg->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return *dlg;
  }
  void Open() {
    Dlg().Open();
    ASSERT_TRUE(Dlg().isVisible());
  }

  std::vector<ui::ModalCall> Boxes() const { return skin.script.CallsOf(ui::ModalKind::MessageBox); }

  GeneratedSkin skin;
  std::unique_ptr<CClientCore> core;
  RecordingSystemConfigHost host;
  std::unique_ptr<CSystemConfigDlg> dlg;
};

}  // namespace tavix::test
