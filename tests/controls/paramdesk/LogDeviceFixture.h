#pragma once
// The log pages' test host: a devsim device with its log history (1,080 entries in 2024
// and 2025) and the layout with a time span (function entry 19), logged in as "admin",
// the page tree built and its "LOG" node selected until the page of the node type shows.
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/Await.h"
#include "tests/support/ConfigPageHost.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/ReportListView.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::paramdesk::test {

template <class Page>
class LogDeviceTest : public DeviceControlTest {
 protected:
  // values: the host's configuration values (null: none).
  void Open(int nodeType, ConfigValueBackcall values = nullptr) {
    devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
    profile.logHistory = true;
    profile.functionEntries[19] = 1;
    StartDevice(profile);
    if (HasFatalFailure()) return;
    MakeControl("admin", nullptr);
    if (HasFatalFailure()) return;
    if (values) {
      const ConfigValueRecord record{values};
      Call(kRegisterGetConfigValue, {ui::RecordOf(record)});
    }
    page_ = OpenPage<Page>(*ctrl_, "LOG", nodeType);
    ASSERT_NE(page_, nullptr);
    list_ = page_->template Item<ui::ReportListView>(Page::kList);
    ASSERT_NE(list_, nullptr);
  }
  // The same with one host switch on: "CfgFunction/<key>" answers "1", every other value "".
  void OpenSwitched(int nodeType, const char* key) {
    SwitchKey() = key;
    Open(nodeType, &SwitchValue);
  }
  bool Enabled(int id) const { return page_->GetDlgItem(id)->isEnabled(); }
  devsim::DeviceLog& DeviceLog() { return device_->device().deviceLog(); }

  Page* page_ = nullptr;
  ui::ReportListView* list_ = nullptr;

 private:
  static std::string& SwitchKey() {
    static std::string key;
    return key;
  }
  static void SwitchValue(char* buffer, int32_t size, const char* section, const char* key) {
    const bool on = std::strcmp(section, "CfgFunction") == 0 && SwitchKey() == key;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", on ? "1" : "");
  }
};

}  // namespace tavix::paramdesk::test
