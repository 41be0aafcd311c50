#pragma once
// The shell's prompts on the generated skin: a configuration object over a fresh program
// folder (tests/support/GeneratedSkin.h), a core double that records what the prompts
// ask of it over a real user store, the manual clock, and screenshots in
// artefacts/shell/ beside the test binary.
#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/IShellCore.h"
#include "config/CClientConfig.h"
#include "config/CUserStore.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "platform/MessageBox.h"
#include "platform/ProfileIni.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Artefacts.h"
#include "tests/support/GeneratedSkin.h"
#include "tests/support/EditInput.h"
#include "ui/CxSkinButton.h"

namespace tavix::test {

inline std::string ShellArtefactDir() {
  // TAVIX_SHELL_ARTEFACTS moves them (the run under a real X server keeps its own).
  return ArtefactFolder("shell", "TAVIX_SHELL_ARTEFACTS").string();
}

struct LogRow {
  int logType;
  int subType;
  std::string info;
};

// The core as the prompts see it: the real user store of the configuration's program
// folder; reloads and log rows are counted.
class RecordingShellCore : public IShellCore {
 public:
  explicit RecordingShellCore(CClientConfig& config) : config_(config), users_(config) {
    users_.Load(config.UserInfoFile);
    config.SetUserLookup([this](const std::string& id) { return users_.FindUser(id); });
  }
  ~RecordingShellCore() override { config_.SetUserLookup(nullptr); }

  CUserStore& Users() override { return users_; }
  int LoadUserConfig() override {
    ++reloads;
    return 0;
  }
  void WriteAppLog(int logType, int subType, const std::string& info, const std::string&) override {
    logs.push_back({logType, subType, info});
  }

  int reloads = 0;
  std::vector<LogRow> logs;

 private:
  CClientConfig& config_;
  CUserStore users_;
};

// The generated skin, a recording core with the super user ("admin", "qelvo") and one
// operator ("op1", "Secret_1", rights 0x5), the manual clock and the screenshot folder.
class ShellFixture : public ::testing::Test {
 protected:
  ShellFixture() {
    platform::SetClockSource(&clock);
    UserInfo op;
    op.id = "op1";
    op.name = "Operator One";
    op.psw = "Secret_1";
    op.rights = "5";
    op.systemdir = "./op1";
    core.Users().AddUser(op);
    EXPECT_EQ(core.Users().Save(""), 0);
  }
  ~ShellFixture() override { platform::SetClockSource(nullptr); }

  std::string MainIni() { return skin.Config().ProgramDir + "Tavix_Config.ini"; }
  std::string IniValue(const std::string& section, const std::string& key) {
    return platform::GetPrivateProfileString(section, key, "<none>", 1024, MainIni());
  }

  // Expects the next recorded call to be a box with the text, captioned "Tavix".
  void ExpectBox(size_t index, const std::string& text) {
    const std::vector<ui::ModalCall> boxes = skin.script.CallsOf(ui::ModalKind::MessageBox);
    ASSERT_GT(boxes.size(), index) << "no box " << index << " (" << text << ")";
    EXPECT_EQ(boxes[index].text, text);
    EXPECT_EQ(boxes[index].caption, Translated("Tavix"));
  }
  size_t BoxCount() const { return skin.script.CallsOf(ui::ModalKind::MessageBox).size(); }

  ScopedEnv artefacts_{"TAVIX_SKIN_ARTEFACTS", ShellArtefactDir()};
  platform::ManualClock clock{1'000'000, 1'700'000'000'000};
  GeneratedSkin skin;
  RecordingShellCore core{skin.Config()};
};

inline void ClickButton(CxSkinButton& button) { editinput::Click(&button, Qt::LeftButton); }

}  // namespace tavix::test
