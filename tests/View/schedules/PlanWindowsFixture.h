#pragma once
// The record plan windows over a real record schedule store on a temporary file: a small
// schedules core with a device table of our own and a log that records its rows, the
// generated skin with the modal double, a notice recorder, and helpers that work the
// controls as the operator does.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "View/schedules/IRecordPlanHost.h"
#include "core/ISchedulesCore.h"
#include "tests/View/schedules/SchedulesCoreDouble.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "tests/support/Artefacts.h"
#include "tests/support/GeneratedSkin.h"
#include "tests/support/SkinShots.h"
#include "tests/support/TestEnvironment.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/CDialogControls.h"

namespace tavix::test {

namespace fs = std::filesystem;

using PlanCore = SchedulesCoreDouble;

class NoticeRecorder : public IRecordPlanHost {
 public:
  void PopupNotice(const std::string& title, const std::string& text) override { notices.push_back(title + "|" + text); }
  std::vector<std::string> notices;
};

class PlanWindowsFixture : public ::testing::Test {
 public:
  PlanWindowsFixture() : folder_(MakeTempDir("recplan")) {
    core.AddDevice(1001, "Gate", {"Door", "", "Yard", "Lane"});
    core.AddDevice(1002, "Hall", {"Lobby", "Stairs"});
    EXPECT_EQ(core.records.LoadFile(PlanFile()), 0);
    core.records.SetMaxPlanCount(Config().RecordPlanCount);
  }
  ~PlanWindowsFixture() override {
    platform::SetAtomicWriteHookForTesting(nullptr);
    std::error_code ec;
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
  }

  CClientConfig& Config() { return skin.Config(); }
  ui::ScriptedModalService& Script() { return skin.script; }
  std::string PlanFile() const { return (folder_ / "RecordPlan.xml").string(); }
  const fs::path& Folder() const { return folder_; }

  // A user template stored as the editor's OK stores it.
  int32_t StoreTemplate(const std::string& name, const RecordDayPeriods& periods) {
    RecordPlanTemplet t;
    t.name = name;
    t.periods = periods;
    EXPECT_EQ(core.records.SetTemplate(t), 0);
    return core.records.GetTemplates(name, found_) == 0 ? found_.back().id : 0;
  }
  static RecordDayPeriods OnePeriod(int fromHour, int fromMinute, int toHour, int toMinute) {
    RecordDayPeriods periods{};
    periods[0] = RecordPeriod{static_cast<uint8_t>(fromHour), static_cast<uint8_t>(fromMinute),
                              static_cast<uint8_t>(toHour), static_cast<uint8_t>(toMinute)};
    return periods;
  }

  // The messages the dialogs showed, in order.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const ui::ModalCall& call : skin.script.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    return texts;
  }

  // Makes every write of a file fail (the folder refuses it; root passes permission checks,
  // so the refusal is injected as well).
  void RefuseWrites() {
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    platform::SetAtomicWriteHookForTesting([](platform::AtomicWriteStep step, int, const std::string&) {
      return step == platform::AtomicWriteStep::Create ? EACCES : 0;
    });
  }

  // Operator actions on a dialog's controls.
  static void Click(ui::CDialogControls& dialog, int id) {
    auto* button = dialog.Item<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
  }
  // Replaces the text as typing it does (every key through the edit's filter).
  static void Type(QLineEdit* edit, const std::string& text) {
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    if (text.empty()) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
      QApplication::sendEvent(edit, &press);
      return;
    }
    for (const QChar ch : QString::fromStdString(text)) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(edit, &press);
    }
  }
  static void Type(ui::CDialogControls& dialog, int id, const std::string& text) {
    Type(dialog.Item<QLineEdit>(id), text);
  }
  // Picks the combo item with that data, as a choice in its list does.
  static void Choose(ui::CDialogControls& dialog, int id, int data) {
    auto* combo = dialog.Item<QComboBox>(id);
    ASSERT_NE(combo, nullptr);
    const int index = combo->findData(data);
    ASSERT_GE(index, 0) << data;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  // Clicks the tree item with that text.
  static void ClickTreeItem(QTreeWidget* tree, const std::string& text) {
    ASSERT_NE(tree, nullptr);
    const QList<QTreeWidgetItem*> found = tree->findItems(QString::fromStdString(text), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text;
    tree->setCurrentItem(found.front());
  }
  static std::vector<std::string> TreeTexts(const QTreeWidget* tree) {
    std::vector<std::string> texts;
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) texts.push_back(tree->topLevelItem(i)->text(0).toStdString());
    return texts;
  }
  static std::vector<std::string> ComboTexts(ui::CDialogControls& dialog, int id) {
    std::vector<std::string> texts;
    const auto* combo = dialog.Item<QComboBox>(id);
    for (int i = 0; combo && i < combo->count(); ++i) texts.push_back(combo->itemText(i).toStdString());
    return texts;
  }
  // The result a driver hands back: the dialog's own when it closed, else "still open".
  static int Outcome(QDialog* dialog) { return dialog->isVisible() ? kStillOpen : dialog->result(); }
  static constexpr int kStillOpen = -7;

  // Saves the window as artefacts/schedules/<name>.png.
  static fs::path Shot(QWidget& window, const std::string& name) {
    const fs::path path = ArtefactFolder("schedules") / (name + ".png");
    EXPECT_TRUE(GrabShaped(window).save(QString::fromStdString(path.string()), "PNG")) << path;
    return path;
  }

  GeneratedSkin skin;
  PlanCore core;
  NoticeRecorder host;

 private:
  fs::path folder_;
  std::vector<RecordPlanTemplet> found_;
};

}  // namespace tavix::test
