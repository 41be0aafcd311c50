// The channel rename dialog's checks, and the alarm-input and display rename dialog over a
// core with a devsim device: rows per record, in-place editing, names cut by whole
// characters to the byte limits, stores on the device-call worker, the host's reloads.
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "View/devices/CChangeChannelNameDlg.h"
#include "View/devices/CModifyAlarmChnlNameDlg.h"
#include "platform/MessageBox.h"
#include "tests/View/devices/DeviceWindowsFixture.h"
#include "tests/support/EditInput.h"
#include "ui/CEditableListCtrl.h"
#include "ui/CSupperEdit.h"
#include "ui/DeviceCallQueue.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {
namespace {

using test::DeviceWindowsFixture;
using ui::ModalKind;

// The count repeats the piece, not bytes: a two-byte UTF-8 piece taken 16 times gives 32 bytes. A
// count of zero gives an empty string.
std::string Repeat(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// ---- channel rename ----

class ChannelRenameTest : public DeviceWindowsFixture {
 protected:
  void SetUp() override {
    DeviceWindowsFixture::SetUp();
    MakeWindowsCore();
    dlg_ = std::make_unique<CChangeChannelNameDlg>(*config_);
  }
  // The dialog was built over config_, so it is destroyed before the base fixture takes its own
  // things down.
  void TearDown() override {
    dlg_.reset();
    DeviceWindowsFixture::TearDown();
  }
  CSupperEdit* NewEdit() { return dlg_->Item<CSupperEdit>(CChangeChannelNameDlg::kNewName); }
  std::unique_ptr<CChangeChannelNameDlg> dlg_;
  QWidget parent_;
};

TEST_F(ChannelRenameTest, OkTakesOneToThirtyTwoBytesAndOtherwiseStaysOpenWithItsMessage) {
  const std::string tooLong = Tr("Channel name length can not be more than") + " 32 (" + Tr("Wide Char") + ":16)!";
  struct Case {
    const char* what;
    std::string typed;
    bool accepted;
    std::string message;
  };
  // The limit is measured in UTF-8 bytes. Sixteen two-byte characters make exactly 32 and pass,
  // while 31 single bytes plus one two-byte character make 33 and are refused, although that is
  // just 32 characters.
  const Case cases[] = {
      {"empty", "", false, Tr("Channel name can not be empty!")},
      {"one byte", "a", true, ""},
      {"sixteen two-byte characters", Repeat("\xC3\xA9", 16), true, ""},
      {"32 bytes", Repeat("x", 32), true, ""},
      {"33 bytes", Repeat("x", 33), false, tooLong},
      {"31 bytes and a two-byte character", Repeat("x", 31) + "\xC3\xA9", false, tooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One dialog and one script serve the whole table, so the recorded calls are cleared and both
    // names set again. Otherwise the box count below would include boxes from earlier cases.
    script_.ClearCalls();
    dlg_->SetOldName("Gate");
    dlg_->SetNewName("Gate");
    bool openAfterOk = false;
    // The driver runs inside DoModal, while the dialog is open. That is the one moment when a
    // refused OK can be told from an accepted one, by whether the dialog is still visible.
    script_.QueueDialogDriver([&](QDialog*) {
      // The caller's text reaches OK as it is (only typing is filtered).
      NewEdit()->setText(QString::fromStdString(c.typed));
      dlg_->OnOk();
      openAfterOk = dlg_->isVisible();
      // After a refusal the dialog is still open, so the driver ends the run itself with Rejected,
      // which DoModal hands back as IDCANCEL. After an accepted OK the dialog's own result is
      // passed on.
      return openAfterOk ? static_cast<int>(QDialog::Rejected) : dlg_->result();
    });
    const int result = dlg_->DoModal();
    EXPECT_EQ(result, c.accepted ? platform::IDOK : platform::IDCANCEL);
    EXPECT_EQ(openAfterOk, !c.accepted);
    const std::vector<ui::ModalCall> boxes = script_.CallsOf(ModalKind::MessageBox);
    if (c.accepted) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(dlg_->NewName(), c.typed);
    } else {
      // The count is asserted, not just expected, because the lines after it read boxes[0].
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.message);
      EXPECT_EQ(boxes[0].caption, Tr("Tavix"));
      EXPECT_EQ(boxes[0].type, platform::MB_ICONINFORMATION);
      EXPECT_FALSE(boxes[0].popupsAllowed);
    }
  }
}

TEST_F(ChannelRenameTest, ShowsBothNamesAndRefusesQuotesEqualsAmpersandAndBackslash) {
  dlg_->SetOldName("Front door");
  dlg_->SetNewName("Front door");
  std::string oldShown, selected;
  bool oldReadOnly = false, focused = false;
  // Selection and focus belong to the open dialog, so they are copied out here and compared after
  // DoModal has returned.
  script_.QueueDialogDriver([&](QDialog*) {
    oldShown = dlg_->GetItemText(CChangeChannelNameDlg::kOldName);
    oldReadOnly = dlg_->Item<QLineEdit>(CChangeChannelNameDlg::kOldName)->isReadOnly();
    selected = NewEdit()->selectedText().toStdString();
    focused = dlg_->focusWidget() == NewEdit();
    // The old name is preselected in the edit. Clearing it first makes the final text show the
    // typing filter alone: eleven characters go in, the five refused ones drop out and "abcdef" is
    // left.
    NewEdit()->clear();
    test::editinput::Type(NewEdit(), QString::fromUtf8("a\"b'c=d&e\\f"));
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_EQ(dlg_->DoModal(), platform::IDCANCEL);
  EXPECT_EQ(oldShown, "Front door");
  EXPECT_TRUE(oldReadOnly);
  EXPECT_EQ(selected, "Front door");
  EXPECT_TRUE(focused);
  EXPECT_EQ(NewEdit()->text().toStdString(), "abcdef");
  // Typing stops at 32 bytes without splitting a character.
  NewEdit()->clear();
  // Twelve three-byte characters would be 36 bytes. Ten take 30, and the eleventh would reach 33,
  // so it is refused whole and two bytes of the limit stay unused.
  test::editinput::Type(NewEdit(), QString::fromUtf8(Repeat("\xE6\xB0\xB4", 12).c_str()));
  EXPECT_EQ(NewEdit()->text().toStdString(), Repeat("\xE6\xB0\xB4", 10));
}

// The device tree's road with this dialog: the accepted name goes to the core on the
// device-call worker, and reaches the device and "device.xml".
TEST_F(ChannelRenameTest, AnAcceptedNameReachesTheDeviceAndTheFileFromTheWorker) {
  devsim::DeviceServer& server = LoggedInDevice(1001, 0);
  // The space after the last hex escape ends it. A hex digit directly behind it would be read as
  // part of the escape and change the character.
  const std::string name = "Caf\xC3\xA9 door";
  dlg_->SetOldName("Channel 2");
  dlg_->SetNewName("Channel 2");
  script_.QueueDialogDriver([&](QDialog*) {
    NewEdit()->clear();
    test::editinput::Type(NewEdit(), QString::fromStdString(name));
    dlg_->OnOk();
    return dlg_->result();
  });
  // Everything after this needs an accepted name, so a different result ends the test here.
  ASSERT_EQ(dlg_->DoModal(), platform::IDOK);
  DeviceCallQueue calls("rename road");
  std::thread::id caller;
  // A starting value that differs from the expected 0 shows whether the result callback has run at
  // all.
  int result = -99;
  const std::string chosen = dlg_->NewName();
  // The first function runs on the worker and the second receives its return value. The name is
  // captured by value, so the worker uses its own copy and does not read the dialog; caller and
  // result are captured by reference and must outlive the call.
  calls.Post<int>(
      [&, chosen] {
        caller = std::this_thread::get_id();
        return core_->RenameChannel(1001, 1, chosen);
      },
      &parent_, [&](int r) { result = r; });
  ASSERT_TRUE(calls.WaitIdle(20000));
  // WaitIdle covers the worker's part. The result comes back to this thread as a posted event, so
  // without this call result would still hold its starting value.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(result, 0);
  EXPECT_NE(caller, std::this_thread::get_id());
  ASSERT_GE(server.channelNames().size(), 2u);
  // Channel indexes count from zero, so index 1 is the one labelled "Channel 2". The name is
  // checked in three places: on the simulated device, in the core's record and in the saved file.
  EXPECT_EQ(server.channelNames()[1], name);
  EXPECT_EQ(GetText(core_->GetDevice(1001).channels[1].name), name);
  EXPECT_NE(ReadText(DeviceFile()).find(name), std::string::npos);
}

TEST_F(ChannelRenameTest, Picture) {
  dlg_->SetOldName("Front door");
  dlg_->SetNewName("Front door");
  // The picture is taken in the driver because the dialog is on screen there; the returned
  // Rejected then ends the run.
  script_.QueueDialogDriver([&](QDialog*) {
    SavePicture(dlg_.get(), "ChangeChannelName.png");
    return static_cast<int>(QDialog::Rejected);
  });
  dlg_->DoModal();
}

// ---- alarm-input and display names ----

class RecordingNameHost : public IAlarmNameHost {
 public:
  // Both callbacks write into one list of strings, so a single comparison checks their arguments
  // as well as their order. Mode 0, id 1001 and two changed names become "stored 0 1001 2".
  void ReloadAlarmNameViews() override { calls.push_back("reload"); }
  void NamesStored(int mode, int id, int changed) override {
    calls.push_back("stored " + std::to_string(mode) + " " + std::to_string(id) + " " + std::to_string(changed));
  }
  std::vector<std::string> calls;
};

class AlarmNamesTest : public DeviceWindowsFixture {
 protected:
  void SetUp() override {
    DeviceWindowsFixture::SetUp();
    MakeWindowsCore();
  }
  void TearDown() override {
    // Queued stores work on the core, so the queue is closed before the base fixture takes its
    // turn.
    calls_.Close();
    DeviceWindowsFixture::TearDown();
  }
  // SetTarget goes before Fill because the rows depend on the id and the mode. In these tests mode
  // 0 stands for a device's alarm inputs, 1 for a decoder's displays and 2 for a decoder server's
  // displays.
  std::unique_ptr<CModifyAlarmChnlNameDlg> Dialog(int id, int mode) {
    auto dlg = std::make_unique<CModifyAlarmChnlNameDlg>(*core_, calls_, host_, &parent_);
    dlg->SetTarget(id, mode);
    dlg->Fill();
    return dlg;
  }
  static std::vector<std::string> Column(CModifyAlarmChnlNameDlg& dlg, int column) {
    std::vector<std::string> out;
    for (int row = 0; row < dlg.List().GetItemCount(); ++row) out.push_back(dlg.List().GetItemText(row, column));
    return out;
  }
  // Runs the queued stores and delivers their results.
  void Drain() {
    // An ASSERT in a helper leaves the helper alone, not the test that called it. After a timeout
    // the posted events are not sent, and the caller's own expectations still run.
    ASSERT_TRUE(calls_.WaitIdle(10000));
    QCoreApplication::sendPostedEvents();
  }

  DeviceCallQueue calls_{"rename test calls"};
  RecordingNameHost host_;
  QWidget parent_;
};

TEST_F(AlarmNamesTest, RowsFollowTheRecordOfEachMode) {
  LoggedInDevice(1001, 3);
  struct Case {
    const char* what;
    int id, mode;
    std::vector<std::string> rows;
    std::string caption, oldHeading, newHeading;
    int limit;
  };
  const std::string alarm = Tr("Alarm Channel");
  const std::string display = Tr("Display");
  // A record without a name shows a label with its number counted from 1, while a stored name such
  // as "Lobby wall" appears as it is. An unknown id gives an empty list, yet caption, headings and
  // byte limit still follow the mode.
  const Case cases[] = {
      {"alarm inputs", 1001, 0, {alarm + "1", alarm + "2", alarm + "3"}, Tr("Modify Alarm Channel's Name"),
       Tr("Old Channel Name"), Tr("New Channel Name"), 32},
      {"unknown device", 4242, 0, {}, Tr("Modify Alarm Channel's Name"), Tr("Old Channel Name"), Tr("New Channel Name"), 32},
      {"decoder displays", 7, 1, {display + "1", "Lobby wall", display + "3"}, Tr("Modify Display's Name"),
       Tr("Old Display Name"), Tr("New Display Name"), 256},
      {"unknown decoder", 8, 1, {}, Tr("Modify Display's Name"), Tr("Old Display Name"), Tr("New Display Name"), 256},
      {"server displays", 9, 2, {display + "1", display + "2"}, Tr("Modify Display's Name"), Tr("Old Display Name"),
       Tr("New Display Name"), 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto dlg = Dialog(c.id, c.mode);
    EXPECT_EQ(Column(*dlg, 0), c.rows);
    // The new-name column starts as a copy of the old one, which is what lets an untouched row
    // count as unchanged.
    EXPECT_EQ(Column(*dlg, 1), c.rows);
    EXPECT_EQ(dlg->windowTitle().toStdString(), c.caption);
    EXPECT_EQ(dlg->List().GetColumnText(0), c.oldHeading);
    EXPECT_EQ(dlg->List().GetColumnText(1), c.newHeading);
    EXPECT_EQ(dlg->NameLimit(), c.limit);
    EXPECT_EQ(dlg->List().GetSelectionMark(), c.rows.empty() ? -1 : 0);
  }
}

TEST_F(AlarmNamesTest, AlarmInputNamesAreCutByWholeCharactersAndStoredOffTheUiThread) {
  LoggedInDevice(1001, 3);
  auto dlg = Dialog(1001, 0);
  // 41 bytes: cut at 32 would split a two-byte character, so 31 bytes remain.
  const std::string longName = "a" + Repeat("\xC3\xA9", 20);
  // One byte plus fifteen two-byte characters is 31 bytes; a sixteenth would end at 33, past the
  // limit of 32.
  const std::string cut = "a" + Repeat("\xC3\xA9", 15);
  dlg->List().SetItemText(0, 1, Tr("Alarm Channel") + "1");  // typed back the same
  dlg->List().SetItemText(1, 1, longName);
  dlg->List().SetItemText(2, 1, "Back gate");
  // Three rows were written but one holds its former text, so the count is 2. The dialog closes at
  // once, without waiting for the stores, which is why the records are read after Drain.
  EXPECT_EQ(dlg->Apply(), 2);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  Drain();
  const DeviceInfo device = core_->GetDevice(1001);
  // The row showed a generated label and was left as it was, so the record's name stays empty.
  // Storing the label would turn it into a real name.
  EXPECT_EQ(GetText(device.alarmIns[0].name), "");
  EXPECT_EQ(GetText(device.alarmIns[1].name), cut);
  EXPECT_EQ(GetText(device.alarmIns[2].name), "Back gate");
  const std::string file = ReadText(DeviceFile());
  EXPECT_NE(file.find(cut), std::string::npos);
  EXPECT_NE(file.find("Back gate"), std::string::npos);
  // Two changed names lead to one reload and one report carrying the count, with the reload first.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"reload", "stored 0 1001 2"}));
  // The next run shows the stored names.
  auto again = Dialog(1001, 0);
  EXPECT_EQ(Column(*again, 0), (std::vector<std::string>{Tr("Alarm Channel") + "1", cut, "Back gate"}));
}

TEST_F(AlarmNamesTest, DisplayNamesReachTheirOwnersOnTheWorkerAndOnlyDecodersReloadAlarmViews) {
  const std::string longName = Repeat("\xE6\xB0\xB4", 100);  // 300 bytes
  // The limit for displays is 256 bytes. An 86th three-byte character would reach 258, so 85
  // remain and one byte is left over.
  const std::string cut = Repeat("\xE6\xB0\xB4", 85);       // 255 bytes
  struct Case {
    const char* what;
    int id, mode;
    test::NameRecorder* names;
    std::vector<std::string> host;
  };
  const Case cases[] = {
      {"decoder", 7, 1, &decoders_->names, {"reload", "stored 1 7 1"}},
      {"decoder server", 9, 2, &servers_->names, {"stored 2 9 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases share this host, so its list is emptied between them. The name recorders need no
    // clearing, as each case reads a different one.
    host_.calls.clear();
    auto dlg = Dialog(c.id, c.mode);
    dlg->List().SetItemText(1, 1, longName);
    EXPECT_EQ(dlg->Apply(), 1);
    Drain();
    const std::vector<test::NameCall> calls = c.names->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].id, c.id);
    EXPECT_EQ(calls[0].index, 1);
    EXPECT_EQ(calls[0].name, cut);
    // The recorder notes the thread of the call; a match with the test's own thread would mean
    // that the store had blocked the user interface.
    EXPECT_NE(calls[0].thread, std::this_thread::get_id());
    EXPECT_EQ(host_.calls, c.host);
  }
}

TEST_F(AlarmNamesTest, ADisplayNameTheDecoderFileDidNotTakeIsReported) {
  // The failure is set before Apply, which still returns 1 because it counts changed rows and not
  // finished stores. The refusal becomes known when the result is delivered in Drain, and the
  // message box appears then.
  decoders_->titleResult = -1;
  script_.ClearCalls();
  auto dlg = Dialog(7, 1);
  dlg->List().SetItemText(1, 1, "Hall wall");
  EXPECT_EQ(dlg->Apply(), 1);
  Drain();
  const std::vector<ui::ModalCall> boxes = script_.CallsOf(ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Tr("Save failed!"));
}

TEST_F(AlarmNamesTest, OkWithoutChangesStoresNothingAndStillEndsWithOk) {
  auto dlg = Dialog(7, 1);
  EXPECT_EQ(dlg->Apply(), 0);
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  // Draining first matters for the two checks below: a store that had been queued by mistake would
  // have arrived by then.
  Drain();
  EXPECT_TRUE(decoders_->names.Calls().empty());
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(AlarmNamesTest, OnlyTheNewNameColumnEditsAndAnEmptyEditKeepsTheName) {
  auto dlg = Dialog(7, 1);
  dlg->show();
  dlg->OnDblClkCell(0, 0);
  EXPECT_EQ(dlg->List().Editor(), nullptr);
  // The list is also asked directly, so the old-name column is refused by the list itself and not
  // just by the double-click handler.
  EXPECT_EQ(dlg->List().EditSubItem(0, 0), nullptr);
  dlg->OnDblClkCell(1, 1);
  CSupperEdit* editor = dlg->List().Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->MaxByteLength(), 256);
  editor->clear();
  // The focus handler is called directly to end the edit, so the test does not depend on the
  // desktop giving the window real focus.
  dlg->List().OnEditKillFocus();
  EXPECT_EQ(dlg->List().GetItemText(1, 1), "Lobby wall");
  dlg->OnDblClkCell(2, 1);
  ASSERT_NE(dlg->List().Editor(), nullptr);
  // The editor opens with the old label selected, so typing replaces it. The equals sign,
  // ampersand and quotes are filtered out, and "Hall" remains.
  test::editinput::Type(dlg->List().Editor(), QString::fromUtf8("=Hall&\"'"));
  dlg->List().OnEditKillFocus();
  EXPECT_EQ(dlg->List().GetItemText(2, 1), "Hall");  // the selected text replaced
  // Alarm inputs edit within 32 bytes.
  LoggedInDevice(1001, 1);
  auto alarms = Dialog(1001, 0);
  alarms->show();
  alarms->OnDblClkCell(0, 1);
  ASSERT_NE(alarms->List().Editor(), nullptr);
  EXPECT_EQ(alarms->List().Editor()->MaxByteLength(), 32);
}

TEST_F(AlarmNamesTest, EnterAndEscapeDoNotCloseCancelAndTheCloseBoxDo) {
  auto dlg = Dialog(7, 1);
  bool openAfterKeys = false;
  // The keys go to the dialog itself, and visibility is noted before Cancel is clicked; afterwards
  // it could no longer tell what the keys had done.
  script_.QueueDialogDriver([&](QDialog* d) {
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) test::editinput::Key(d, key);
    openAfterKeys = d->isVisible();
    dlg->Item<QPushButton>(CModifyAlarmChnlNameDlg::kCancel)->click();
    return d->result();
  });
  EXPECT_EQ(dlg->DoModal(), platform::IDCANCEL);
  EXPECT_TRUE(openAfterKeys);
  // Each DoModal run uses up one queued driver, so the second run of the same dialog needs its
  // own. This one ends through the window's close.
  script_.QueueDialogDriver([&](QDialog* d) {
    d->close();
    return d->result();
  });
  EXPECT_EQ(dlg->DoModal(), platform::IDCANCEL);
  Drain();
  EXPECT_TRUE(decoders_->names.Calls().empty());
}

TEST_F(AlarmNamesTest, Pictures) {
  LoggedInDevice(1001, 4);
  auto alarms = Dialog(1001, 0);
  alarms->show();
  SavePicture(alarms.get(), "ModifyAlarmChannelName.png");
  auto displays = Dialog(7, 1);
  displays->show();
  // Opening the editor before the picture makes the in-place edit part of it.
  displays->OnDblClkCell(1, 1);
  SavePicture(displays.get(), "ModifyDisplayName.png");
}

}  // namespace
}  // namespace tavix
