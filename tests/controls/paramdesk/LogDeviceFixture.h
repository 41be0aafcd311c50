#pragma once
// The log pages' test host: a devsim device with its log history (1,080 entries in 2024
// and 2025) and the layout with a time span (function entry 19), logged in as "admin",
// the page tree built and its "LOG" node selected until the page of the node type shows.
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/controls/paramdesk/ParamdeskFixture.h"
#include "tests/support/Await.h"
#include "tests/support/ConfigPageHost.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/ReportListView.h"
#include "ui/kit/ScriptedModalService.h"

namespace tavix::paramdesk::test {

template <class Page>
class LogDeviceTest : public ParamdeskTest {
 protected:
  // values: the host's configuration values (null: none).
  void Open(int nodeType, ConfigValueBackcall values = nullptr) {
    devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
    profile.logHistory = true;
    profile.functionEntries[19] = 1;
    device_ = std::make_unique<tavix::test::ConfigPageHost>(profile);
    ASSERT_TRUE(device_->Start());
    previous_ = ui::SetModalService(&modal_);
    ParamdeskTest::SetUp();
    ctrl_->SetSourceForTest(nullptr);
    ctrl_->RegisterGetParmBackcall({tavix::test::ConfigPageHost::GetCallback(), device_->user()});
    ctrl_->RegisterSaveParmBackcall({tavix::test::ConfigPageHost::SaveCallback(), device_->user()});
    if (values) {
      const ConfigValueRecord record{values};
      Call(kRegisterGetConfigValue, {ui::RecordOf(record)});
    }
    ctrl_->SetConfigControlLimit("admin");
    ctrl_->UpdateTreeview(0, 0);
    const QList<QTreeWidgetItem*> found = ctrl_->Tree()->findItems("LOG", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    ctrl_->Tree()->setCurrentItem(found[0]);
    page_ = dynamic_cast<Page*>(ctrl_->Pages().Existing(nodeType));
    ASSERT_NE(page_, nullptr);
    ASSERT_TRUE(tavix::test::Await([&] { return page_->Loads() > 0 && page_->isVisible(); }));
    list_ = page_->template Item<ui::ReportListView>(Page::kList);
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override {
    ParamdeskTest::TearDown();
    ui::SetModalService(previous_);
    device_.reset();
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& call : modal_.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    return texts;
  }
  bool Enabled(int id) const { return page_->GetDlgItem(id)->isEnabled(); }
  devsim::DeviceLog& DeviceLog() { return device_->device().deviceLog(); }

  std::unique_ptr<tavix::test::ConfigPageHost> device_;
  ui::ScriptedModalService modal_;
  ui::IModalService* previous_ = nullptr;
  Page* page_ = nullptr;
  ui::ReportListView* list_ = nullptr;
};

}  // namespace tavix::paramdesk::test
