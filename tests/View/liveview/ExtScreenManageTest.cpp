// The extended screens' management dialog over a fake set of monitors: names, ticks and
// the saved result.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "View/liveview/CExtScreenManageDlg.h"
#include "config/CClientConfig.h"
#include "core/liveview/CExtScreenWndTable.h"
#include "tests/core/liveview/ExtScreenFakeHost.h"
#include "tests/support/FakeMonitorEnumerator.h"
#include "tests/support/TestEnvironment.h"
#include "ui/kit/ReportListView.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {
namespace {

// Drives the management dialog through its own buttons, over a window table whose monitors come
// from a fake enumerator. Load turns the fake displays into configured monitors and ReloadConfig
// puts them into the dialog. The tests then compare three places: the dialog's list, the saved
// file and the table's running configuration, where the file must not change before OK. Message
// boxes go to a scripted service, so no box waits for a user. The dialog is the last member and so
// is destroyed first, before the table, configuration and modal service it works with.
class ExtScreenManageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = MakeTempDir("extmanage").string() + "/";
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    monitors_ = std::make_shared<FakeMonitorEnumerator>();
    // Rectangles are left, top, right, bottom, so both displays are 640 x 480, side by side from x
    // = 800.
    monitors_->displays = {{"B", "", {800, 0, 1440, 480}}, {"C", "", {1440, 0, 2080, 480}}};
    table_.SetHost(&host_);
    table_.GetExtScreenConfig().SetMonitorEnumerator(monitors_);
    // The enumerator has to be in place by now, or the monitors would not be B and C.
    ASSERT_EQ(table_.Load(config_->ExtScrCfgFile, config_->ExtScrLastStateFile), 0);
    dialog_ = std::make_unique<CExtScreenManageDlg>(table_, *config_);
    dialog_->ReloadConfig();
  }
  void Click(int id) { dialog_->Item<QAbstractButton>(id)->click(); }
  // Hands over the box texts and forgets the recorded calls, so each use sees just the boxes since
  // the last one.
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const ui::ModalCall& c : modal_.CallsOf(ui::ModalKind::MessageBox)) out.push_back(c.text);
    modal_.ClearCalls();
    return out;
  }

  std::string program_;
  std::unique_ptr<CClientConfig> config_;
  std::shared_ptr<FakeMonitorEnumerator> monitors_;
  ExtScreenFakeHost host_;
  CExtScreenWndTable table_;
  ui::ScriptedModalService modal_;
  ui::ScopedModalService scope_{&modal_};
  std::unique_ptr<CExtScreenManageDlg> dialog_;
};

TEST_F(ExtScreenManageTest, NamesAndTicksAreSavedByOk) {
  auto* name = dialog_->Item<QLineEdit>(CExtScreenManageDlg::kName);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text().toStdString(), "Extend Screen 1");
  EXPECT_EQ(dialog_->GetItemText(CExtScreenManageDlg::kNumber), "1");
  name->clear();
  Click(CExtScreenManageDlg::kUpdate);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Title is empty!"}));
  name->setText("Hall \xC3\xA9");
  Click(CExtScreenManageDlg::kUpdate);
  EXPECT_EQ(dialog_->List().GetItemText(0, 1), "Hall \xC3\xA9");
  // Not saved before OK.
  EXPECT_EQ(ReadFile(config_->ExtScrCfgFile).find("Hall"), std::string::npos);
  // List rows count from 0 and the saved Index from 1, so this is the screen saved as Index 2.
  dialog_->List().SetCheck(1, false);
  EXPECT_EQ(dialog_->TickedCount(), 1);
  Click(CExtScreenManageDlg::kOk);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"The new configuration does not take effect until you restart Tavix!(*item)"}));
  const std::string saved = ReadFile(config_->ExtScrCfgFile);
  EXPECT_NE(saved.find("Index=\"1\" Name=\"Hall \xC3\xA9\" Enable=\"1\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("Index=\"2\" Name=\"Extend Screen 2\" Enable=\"0\""), std::string::npos) << saved;
  // The running configuration has the change too, so that the exit's save keeps it.
  EXPECT_EQ(table_.GetExtScreenConfig().GetMonitors()[1].enable, 0);
}

TEST_F(ExtScreenManageTest, SearchAddsNewDisplaysAndCancelChangesNothing) {
  // Added after Load, so only a new search can find it; its row then comes third and ticked.
  monitors_->displays.push_back({"D", "", {2080, 0, 2720, 480}});
  Click(CExtScreenManageDlg::kSearch);
  ASSERT_EQ(dialog_->List().GetItemCount(), 3);
  EXPECT_TRUE(dialog_->List().GetCheck(2));
  const std::string before = ReadFile(config_->ExtScrCfgFile);
  Click(CExtScreenManageDlg::kCancel);
  EXPECT_EQ(ReadFile(config_->ExtScrCfgFile), before);
  EXPECT_EQ(table_.GetExtScreenConfig().GetMonitors().size(), 2u);
}

TEST_F(ExtScreenManageTest, TheNameRefusesQuotesAndStopsAt32Characters) {
  auto* name = dialog_->Item<QLineEdit>(CExtScreenManageDlg::kName);
  name->clear();
  name->setFocus();
  // 43 characters are typed: the quote is dropped, and the cap of 32 leaves "ab" and 30 of the 40
  // c's.
  for (QChar ch : QString::fromStdString("a\"b" + std::string(40, 'c'))) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(name, &press);
  }
  EXPECT_EQ(name->text().toStdString(), "ab" + std::string(30, 'c'));
}

}  // namespace
}  // namespace tavix::test
