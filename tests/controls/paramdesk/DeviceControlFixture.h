#pragma once
// The configuration control over a devsim device on loopback: the device started from a
// profile, a scripted modal service in place, the control made in its host and handed the
// device's callbacks the way the host control does, and a page of the tree opened.
#include <QApplication>
#include <QList>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/paramdesk/model/CCfgManager.h"
#include "tests/BuildPaths.h"
#include "tests/controls/paramdesk/ParamdeskFixture.h"
#include "tests/support/Await.h"
#include "tests/support/ConfigPageHost.h"
#include "ui/kit/ModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::paramdesk::test {

class DeviceControlTest : public ParamdeskTest {
 protected:
  using Sleeper = std::function<void(std::chrono::milliseconds)>;
  static void NoWait(std::chrono::milliseconds) {}

  // Tests start the device and the control themselves (StartDevice, MakeControl).
  void SetUp() override {}
  void TearDown() override {
    if (!device_) return;
    ParamdeskTest::TearDown();
    ui::SetModalService(previous_);
    device_.reset();
  }

  // The default device whose guest account has the password "guest1".
  static devsim::DeviceProfile GuestProfile() {
    devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
    profile.guestPassword = "guest1";
    return profile;
  }
  // beforeStart: what must be set on the host before the device listens.
  void StartDevice(devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile(),
                   const std::function<void(tavix::test::ConfigPageHost&)>& beforeStart = {}) {
    device_ = std::make_unique<tavix::test::ConfigPageHost>(std::move(profile));
    if (beforeStart) beforeStart(*device_);
    ASSERT_TRUE(device_->Start());
  }
  // The modal service in place, the control made and connected as the user.
  void MakeControl(const std::string& user = "admin", const Sleeper& sleeper = &NoWait) {
    previous_ = ui::SetModalService(&modal_);
    ParamdeskTest::SetUp();
    Connect(*ctrl_, user, sleeper);
  }
  // Registers the device's callbacks. An empty sleeper leaves the manager's own waits.
  void Connect(CParamdeskCtrl& control, const std::string& user = "admin", const Sleeper& sleeper = &NoWait) {
    control.SetSourceForTest(nullptr);
    control.RegisterGetParmBackcall(ParmCallbackRecord{tavix::test::ConfigPageHost::GetCallback(), device_->user()});
    control.RegisterSaveParmBackcall(ParmCallbackRecord{tavix::test::ConfigPageHost::SaveCallback(), device_->user()});
    control.SetConfigControlLimit(user);
    ASSERT_NE(control.Manager(), nullptr);
    if (sleeper) control.Manager()->SetSleeper(sleeper);
  }
  // Builds the tree (unless build is false), selects the node and hands back the page of
  // the node's type, null when the node is not there exactly once.
  template <class Page>
  static Page* SelectPage(CParamdeskCtrl& control, const char* node, int type, bool build = true) {
    if (build) control.UpdateTreeview(0, 0);
    // On a loaded machine the tree's node may come a moment later.
    QList<QTreeWidgetItem*> found;
    tavix::test::Await([&] {
      found = control.Tree()->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
      return found.size() == 1;
    }, 5000);
    if (found.size() != 1) return nullptr;
    control.Tree()->setCurrentItem(found[0]);
    Page* page = nullptr;
    tavix::test::Await([&] { return (page = dynamic_cast<Page*>(control.Pages().Existing(type))) != nullptr; }, 5000);
    return page;
  }
  // SelectPage, then the page once shown and read at least once.
  template <class Page>
  static Page* OpenPage(CParamdeskCtrl& control, const char* node, int type, bool build = true) {
    Page* page = SelectPage<Page>(control, node, type, build);
    if (!page || !tavix::test::Await([&] { return page->Loads() > 0 && page->isVisible(); })) return nullptr;
    return page;
  }

  // The texts of the message boxes shown so far.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& call : modal_.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    return texts;
  }
  // How many of them read the text.
  size_t Boxes(const std::string& text) const {
    size_t n = 0;
    for (const ui::ModalCall& call : modal_.CallsOf(ui::ModalKind::MessageBox)) n += call.text == text;
    return n;
  }
  // The configuration writes the device saw, by command.
  std::map<int, int> Writes() const {
    std::map<int, int> writes;
    for (const std::string& entry : device_->device().trace())
      if (entry.rfind("set config ", 0) == 0) ++writes[std::stoi(entry.substr(11))];
    return writes;
  }
  // How often the device's trace holds the entry.
  size_t Count(const std::string& entry) const {
    const auto trace = device_->device().trace();
    return static_cast<size_t>(std::count(trace.begin(), trace.end(), entry));
  }

  std::unique_ptr<tavix::test::ConfigPageHost> device_;
  ui::ScriptedModalService modal_;
  ui::IModalService* previous_ = nullptr;
};

// A control over devsim whose host answers configuration values ("section/key") from a
// table the test gives, with the program's English language file.
class HostValueControlTest : public DeviceControlTest {
 protected:
  void Start(devsim::DeviceProfile profile, std::map<std::string, std::string> values = {},
             const std::function<void(devsim::DeviceServer&)>& change = {}) {
    Values() = std::move(values);
    modal_.ClearCalls();
    profile_ = profile;
    StartDevice(std::move(profile));
    if (HasFatalFailure()) return;
    if (change) change(device_->device());
    MakeControl();
    if (HasFatalFailure()) return;
    ctrl_->RegisterGetConfigValue(ConfigValueRecord{&HostValue});
    ctrl_->SetLanguageIniFilePath(std::string(TAVIX_SOURCE_DIR) + "/resources/Skin/English/DevConfig.lng");
  }
  void TearDown() override {
    DeviceControlTest::TearDown();
    Values().clear();
  }
  static std::map<std::string, std::string>& Values() {
    static std::map<std::string, std::string> values;
    return values;
  }
  static void HostValue(char* buffer, int32_t size, const char* section, const char* key) {
    auto it = Values().find(std::string(section) + "/" + key);
    std::snprintf(buffer, static_cast<size_t>(size), "%s", it == Values().end() ? "" : it->second.c_str());
  }

  devsim::DeviceProfile profile_;
};

}  // namespace tavix::paramdesk::test
