// The editor over the running client: adding, updating and deleting with devsim devices,
// the probe login on its worker, OK bringing the live table and the device files in line,
// and the failures that keep the editor open.
#include <QComboBox>
#include <sys/stat.h>

#include <QHeaderView>
#include <QPointer>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "config/CMonitorSchemeStore.h"
#include "config/OperatorRights.h"
#include "tests/View/devices/DeviceEditorFixture.h"
#include "tests/support/SealedText.h"

namespace tavix::test {
namespace {

// Exercises the device list editor against a running core, devsim servers on loopback and a host
// that records its calls. MakeEditor first writes the live table to the device file and then lets
// the editor load its own stores, so whatever the editor is meant to find on disk has to exist
// before it or before a later Refresh. Add and Update take two clicks: the first opens the form,
// the second submits it and may start a probe login on a worker. Edits stay in the editor's stores
// until OK carries them to the live table and the files, while Cancel drops them.
class DeviceEditorFlowTest : public DeviceEditorFixture {
 protected:
  // Gives an empty string when the file cannot be opened, without failing the test. Binary mode
  // keeps the bytes unchanged, so two reads can be compared for an exact match.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // MatchRecursive on its own leaves the match type at its exact default, so the text must equal
  // an item's whole first column: "DVR 4" would not find "Demo DVR 4".
  bool TreeShows(const std::string& text) {
    const QList<QTreeWidgetItem*> found = panel_->Tree().findItems(QString::fromStdString(text), Qt::MatchRecursive);
    return !found.isEmpty();
  }
  // Starts one more server on loopback, with a login that the form must repeat for a probe to
  // succeed. The fixture's list owns it through a unique_ptr, so the returned reference stays
  // valid when the list grows. The start is checked with EXPECT because a fatal assertion cannot
  // be used in a function that returns a value.
  devsim::DeviceServer& NewDevice(uint8_t channels) {
    devsim::DeviceProfile profile;
    profile.deviceType = 31;
    profile.channels = channels;
    profile.user = "admin";
    profile.password = "Pw7xQ";
    servers_.push_back(std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, profile));
    EXPECT_TRUE(servers_.back()->Start());
    return *servers_.back();
  }
};

// The edited lists are ordered with the logged-in super user first and the other operators after,
// and the first device row is selected without a click, which is why the form is already filled
// here.
TEST_F(DeviceEditorFlowTest, SuperUserSeesEveryOperatorAndTheCurrentListFirst) {
  StartDemo();
  MakePanel();
  // An empty device list means that bob gets a folder but no device file, and he must be listed
  // all the same.
  AddOperator("bob", {});
  MakeEditor();
  ASSERT_EQ(editor_->UserCount(), 2);
  EXPECT_EQ(editor_->UserText(0), "admin - Super Manage User");
  EXPECT_EQ(editor_->UserText(1), "bob - Operator bob");
  EXPECT_TRUE(editor_->GetDlgItem(D::kUserList)->isEnabled());
  ASSERT_EQ(editor_->RowCount(), 3);
  EXPECT_EQ(editor_->RowDeviceId(0), 1001);
  EXPECT_EQ(editor_->GetCurSel(D::kDeviceList), 0);
  EXPECT_EQ(editor_->GetItemText(D::kTitle), "Demo DVR 4");
  EXPECT_EQ(editor_->GetItemText(D::kPassword), MaskedPasswordBoxes::kMask);  // not even the boxes show it
  auto* list = editor_->Item<ui::ReportListView>(D::kDeviceList);
  for (int column = 0; column < list->GetColumnCount(); ++column) EXPECT_NE(list->GetItemText(0, column), "demo");
  Shot("device_editor_filled.png");
}

// Follows one device from the form through the probe into the editor's store, and after OK into
// the live table, the tree, the file, the host's calls and the log.
TEST_F(DeviceEditorFlowTest, AddedDeviceIsProbedOffTheUiThreadAndSavedOnOk) {
  StartDemo();
  MakePanel();
  MakeEditor();
  devsim::DeviceServer& device = NewDevice(6);
  // Stalled before the form is submitted, so the probe is certain to be outstanding while the
  // disabled controls are checked. A server that answered at once could finish the probe first.
  device.SetStalled(true);
  Click(D::kAdd);
  FormInput in;
  in.title = "Yard";
  in.port = std::to_string(device.port());
  in.password = in.confirm = "Pw7xQ";
  Fill(in);
  Click(D::kAdd);
  // The click came back while the device holds the login: the form waits for the probe.
  ASSERT_EQ(editor_->ProbesPending(), 1);
  EXPECT_FALSE(editor_->GetDlgItem(D::kTitle)->isEnabled());
  EXPECT_FALSE(editor_->GetDlgItem(D::kOk)->isEnabled());
  EXPECT_FALSE(editor_->GetDlgItem(D::kAdd)->isEnabled());
  // Cancel stays usable during a probe, so a device that does not answer cannot lock the operator
  // in the editor.
  EXPECT_TRUE(editor_->GetDlgItem(D::kCancel)->isEnabled());
  device.SetStalled(false);
  ASSERT_TRUE(AwaitProbes());
  EXPECT_TRUE(editor_->GetDlgItem(D::kOk)->isEnabled());
  EXPECT_EQ(editor_->CurrentMode(), D::kViewing);
  const int row = RowOf("Yard");
  ASSERT_GE(row, 0);
  const DeviceInfo added = editor_->SelectedStore()->GetDevice(editor_->RowDeviceId(row));
  // The six channels come from the device itself: Fill enters a channel count for login type 1
  // alone, and this form uses type 0.
  EXPECT_EQ(added.channelCount, 6);
  // The probe asks the device for its data but leaves the new entry marked as logged out.
  EXPECT_EQ(added.loggedIn, 0);
  EXPECT_EQ(editorHost_.notices.back(), "Prompt: Device Yard Add Succeed!");
  EXPECT_EQ(core_->Devices().DeviceCount(), 3);  // the live table waits for OK

  Click(D::kOk);
  EXPECT_FALSE(editor_->isVisible());
  // The demonstration set holds 1001 to 1003, so the added device takes the next id, 1004.
  const DeviceInfo live = core_->GetDevice(1004);
  EXPECT_EQ(GetText(live.title), "Yard");
  EXPECT_EQ(live.channelCount, 6);
  // Channel indexes start at 0, so index 5 is the last of the six. Its key must carry the final id
  // 1004 for the tree and other windows to find it.
  EXPECT_EQ(live.channels[5].key, MakeChannelKey(1004, kChannelVideo, 5));
  EXPECT_EQ(core_->GetDevice(1001).loggedIn, 1);  // nobody else was touched
  EXPECT_TRUE(TreeShows("Yard"));

  const std::string file = config_->DeviceFile;
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // Read and write for the file's owner and nothing for group or others, since the file holds
  // device credentials.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0);
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("title=\"Yard\""), std::string::npos);
  EXPECT_EQ(test::WithoutSealedValues(text).find("Pw7xQ"), std::string::npos);  // the password is stored sealed
  // A separate manager reads the file back, so the check rests on what was written and not on
  // memory. It gets the same program folder before loading, and the sealed password must come back
  // as the text typed in.
  CDeviceManager reread;
  reread.SetProgramFolder(config_->ProgramDir);
  ASSERT_EQ(reread.LoadOrganization(file), 0);
  EXPECT_EQ(GetText(reread.GetDevice(1004).password), "Pw7xQ");

  // The whole vector is compared, so this fixes the order of the follow-up calls as well as their
  // presence: the tree is rebuilt first and the alarm configuration pages come last.
  EXPECT_EQ(editorHost_.calls, (std::vector<std::string>{"tree", "playback", "decoder", "health", "alarm plan", "emap",
                                                         "emap manage", "schemes", "record plan", "alarm config"}));
  EXPECT_EQ(editorHost_.notices.back(), "Prompt: Device Manage Save succeed!");
  const std::vector<LogEntry> rows = SaveRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].information, "Device Manage Save succeed!");
}

// Checks that selecting a row shows its stored model, and that an update which changes just the
// title writes the same model back instead of losing it on the way through the form.
TEST_F(DeviceEditorFlowTest, TheModelBoxShowsEachDevicesModelAndAnUpdateKeepsIt) {
  StartDemo();
  MakePanel();
  MakeEditor();
  for (const char* title : {"Demo DVR 4", "Demo NVR 16", "Demo Camera"}) {
    SCOPED_TRACE(title);
    const int row = RowOf(title);
    ASSERT_GE(row, 0);
    const std::string stored = GetText(editor_->SelectedStore()->GetDevice(editor_->RowDeviceId(row)).model);
    ASSERT_FALSE(stored.empty());
    SelectRow(row);
    auto* model = editor_->Item<QComboBox>(D::kModel);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->currentText().toStdString(), stored);
  }
  SelectRow(RowOf("Demo DVR 4"));
  // The id is kept because RowOf searches by title: once the device is called "Yard DVR", looking
  // up "Demo DVR 4" would give -1.
  const int id = editor_->RowDeviceId(RowOf("Demo DVR 4"));
  const std::string before = GetText(editor_->SelectedStore()->GetDevice(id).model);
  Click(D::kUpdate);
  Set(D::kTitle, "Yard DVR");
  Click(D::kUpdate);
  EXPECT_EQ(GetText(editor_->SelectedStore()->GetDevice(id).model), before);
}

// Two edits are saved by one OK with different effects: 1001 gets a new title and keeps its
// session, while 1002 gets a new password, which makes its present login outdated and ends it.
TEST_F(DeviceEditorFlowTest, TitleChangeKeepsTheLoginAndPasswordChangeLogsOut) {
  StartDemo();
  MakePanel();
  MakeEditor();
  SelectRow(RowOf("Demo DVR 4"));
  Click(D::kUpdate);
  Set(D::kTitle, "Front DVR");
  Click(D::kUpdate);
  EXPECT_EQ(editor_->ProbesPending(), 0);  // same address and credentials: no probe
  SelectRow(RowOf(GetText(core_->GetDevice(1002).title)));
  Click(D::kUpdate);
  Set(D::kPassword, "other");
  Set(D::kConfirm, "other");
  Click(D::kUpdate);
  ASSERT_TRUE(AwaitProbes());
  // Whatever the probe with the changed password found, it must not raise a message box. Messages
  // also clears the recorded calls.
  EXPECT_TRUE(Messages().empty());
  // Cleared after the probe has finished, so that the logout awaited at the end can come only from
  // OK and not from earlier traffic.
  Server(1002).ClearTrace();

  Click(D::kOk);
  const DeviceInfo renamed = core_->GetDevice(1001);
  EXPECT_EQ(GetText(renamed.title), "Front DVR");
  EXPECT_EQ(renamed.loggedIn, 1);
  EXPECT_TRUE(TreeShows("Front DVR"));
  EXPECT_FALSE(TreeShows("Demo DVR 4"));
  const DeviceInfo changed = core_->GetDevice(1002);
  EXPECT_EQ(changed.loggedIn, 0);
  EXPECT_EQ(GetText(changed.password), "other");
  EXPECT_TRUE(Server(1002).WaitForTrace("logout", 20000));
}

// Deletes one device from the super user's list and one from bob's in a single session, then
// checks the live client, bob's device file and bob's monitor task.
TEST_F(DeviceEditorFlowTest, DeletedDevicesLeaveTheClientAndTheOtherOperatorsFiles) {
  StartDemo();
  MakePanel();
  auto kept = std::make_unique<DeviceInfo>();
  // Ids belong to one operator's list: bob's 1001 and 1002 are other devices than the
  // demonstration set's 1001 and 1002, so removing bob's 1002 must not touch the live device of
  // that number.
  kept->id = 1001;
  SetText(kept->title, "Bob camera");
  SetText(kept->ip, "10.9.9.9");
  auto gone = std::make_unique<DeviceInfo>(*kept);
  gone->id = 1002;
  SetText(gone->title, "Bob door");
  SetText(gone->ip, "10.9.9.8");
  const std::string bobFolder = AddOperator("bob", {*kept, *gone});
  // A monitor task of bob's that shows both devices.
  const std::string schemeFile = JoinPath(bobFolder, "monitorscheme.xml");
  {
    CMonitorSchemeStore schemes;
    ASSERT_EQ(schemes.Load(schemeFile), 0);
    MonitorTask task;
    task.name = "tour";
    task.windowCount = 4;
    ASSERT_EQ(schemes.AddTask("tour", task), 0);
    ASSERT_EQ(schemes.SaveDefault(), 0);  // an added channel reaches only a file that holds its task
    ASSERT_EQ(schemes.AddTaskChannel("tour", 0, MonitorTaskChannel{1001, 0, 0, 10, -1}), 0);
    ASSERT_EQ(schemes.AddTaskChannel("tour", 1, MonitorTaskChannel{1002, 0, 0, 10, -1}), 0);
  }
  // Made after bob's files are written, because the editor loads the operators' lists at this
  // point.
  MakeEditor();
  const std::string title = GetText(core_->GetDevice(1003).title);
  CheckRow(RowOf(title));
  EXPECT_EQ(editor_->CheckedCount(), 1);
  // The answer is queued ahead of the click, since the confirmation box opens and is answered
  // inside it.
  script_.QueueMessageBoxAnswer(platform::IDOK);
  Click(D::kDelete);
  EXPECT_EQ(editor_->RowCount(), 2);
  EXPECT_EQ(core_->Devices().DeviceCount(), 3);  // only the edited list so far

  // Index 1 is bob. Switching lists keeps the pending deletion in the first list, which the logout
  // of 1003 after OK shows.
  Choose(D::kUserList, 1);
  ASSERT_EQ(editor_->RowCount(), 2);
  CheckRow(RowOf("Bob door"));
  script_.QueueMessageBoxAnswer(platform::IDOK);
  Click(D::kDelete);

  Click(D::kOk);
  EXPECT_TRUE(Server(1003).WaitForTrace("logout", 20000));
  // Looking up an id that is no longer in the table gives a record with id 0.
  EXPECT_EQ(core_->GetDevice(1003).id, 0);
  EXPECT_FALSE(TreeShows(title));
  CDeviceManager bob;
  bob.SetProgramFolder(config_->ProgramDir);
  ASSERT_EQ(bob.LoadOrganization(JoinPath(bobFolder, "device.xml")), 0);
  EXPECT_EQ(bob.DeviceCount(), 1);
  EXPECT_EQ(GetText(bob.GetDevice(1001).title), "Bob camera");
  // A fresh store reads the scheme file again. The task itself must survive with its channel for
  // 1001, while the channel for the deleted 1002 is gone from window 1.
  CMonitorSchemeStore schemes;
  ASSERT_EQ(schemes.Load(schemeFile), 0);
  std::vector<MonitorTask> tasks;
  schemes.GetTasks("tour", tasks);
  ASSERT_EQ(tasks.size(), 1u);
  std::vector<int> devices;
  for (const auto& [window, channels] : tasks[0].windows) {
    for (const MonitorTaskChannel& c : channels) devices.push_back(c.deviceId);
  }
  EXPECT_EQ(devices, std::vector<int>{1001});
}

TEST_F(DeviceEditorFlowTest, CancelLeavesFilesAndTheLiveTable) {
  StartDemo();
  MakePanel();
  MakeEditor();
  // Taken after MakeEditor, which writes this file itself; an earlier snapshot could differ for
  // that reason alone.
  const std::string before = ReadFile(config_->DeviceFile);
  CheckRow(0);
  script_.QueueMessageBoxAnswer(platform::IDOK);
  Click(D::kDelete);
  Click(D::kCancel);
  EXPECT_FALSE(editor_->isVisible());
  // Cancel empties the editor's stores, so the Refresh further down has to load them from the
  // files again.
  EXPECT_EQ(editor_->UserCount(), 0);
  EXPECT_EQ(ReadFile(config_->DeviceFile), before);
  EXPECT_EQ(core_->Devices().DeviceCount(), 3);
  EXPECT_EQ(core_->GetDevice(1001).loggedIn, 1);
  editor_->show();
  editor_->Refresh();
  EXPECT_EQ(editor_->RowCount(), 3);  // the changes did not survive the close
}

// A save that fails for one operator must leave the editor open with its edits, and announce or
// log nothing.
TEST_F(DeviceEditorFlowTest, FailedSaveKeepsTheEditorOpen) {
  StartDemo();
  MakePanel();
  const std::string bobFolder = AddOperator("bob", {});
  MakeEditor();
  // bob's folder can no longer take a file.
  std::filesystem::remove_all(bobFolder);
  // The folder path ends in a separator; cutting off that last character lets a plain file take
  // the folder's name. Creating a file beneath it then fails whatever rights the test runs with,
  // which removed permission bits would not ensure.
  std::ofstream(bobFolder.substr(0, bobFolder.size() - 1)) << "not a folder";
  CheckRow(0);
  script_.QueueMessageBoxAnswer(platform::IDOK);
  Click(D::kDelete);
  Click(D::kOk);
  const std::vector<std::string> messages = Messages();
  // The first message is the question asked by the deletion, the second the failed save.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "The device list could not be saved for user: bob");
  EXPECT_TRUE(editor_->isVisible());
  EXPECT_EQ(editor_->UserCount(), 2);
  // Two of the three rows: the deletion is still pending in the editor, so the operator can try
  // again.
  EXPECT_EQ(editor_->RowCount(), 2);
  EXPECT_TRUE(editorHost_.notices.empty());
  EXPECT_TRUE(SaveRows().empty());
}

TEST_F(DeviceEditorFlowTest, FailedScratchStoreSavesNothing) {
  StartDemo();
  MakePanel();
  MakeEditor();
  const std::string before = ReadFile(config_->DeviceFile);
  // The maker returns a null pointer, standing for a scratch store that could not be created. The
  // save must stop there, before the device file or the live table changes.
  editor_->SetScratchStoreMaker([] { return std::unique_ptr<CDeviceManager>(); });
  CheckRow(0);
  script_.QueueMessageBoxAnswer(platform::IDOK);
  Click(D::kDelete);
  Click(D::kOk);
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "The device list could not be saved for user: admin");
  EXPECT_TRUE(editor_->isVisible());
  EXPECT_EQ(editor_->RowCount(), 2);
  EXPECT_EQ(ReadFile(config_->DeviceFile), before);
  EXPECT_EQ(core_->Devices().DeviceCount(), 3);
  EXPECT_TRUE(editorHost_.notices.empty());
}

// With a limit of 4 and three demonstration devices one place is free. The first searched device
// takes it, and both ways of adding are then refused.
TEST_F(DeviceEditorFlowTest, DeviceLimitStopsAddingBeforeTheForm) {
  StartDemo();
  MakePanel();
  config_->DevMaxCount = 4;
  MakeEditor();
  devsim::DeviceServer& refusing = NewDevice(1);
  refusing.RefuseLogins(1);
  auto searched = std::make_unique<DeviceInfo>();
  SetText(searched->title, "Searched one");
  SetText(searched->ip, "127.0.0.1");
  searched->port = refusing.port();
  EXPECT_EQ(editor_->AddSearchedDevice(*searched), 0);
  ASSERT_TRUE(AwaitProbes());
  // The device stays in the list although its server was told to refuse the login: a failed probe
  // does not undo the addition.
  EXPECT_EQ(editor_->RowCount(), 4);
  EXPECT_EQ(GetText(editor_->SelectedStore()->GetDevice(editor_->RowDeviceId(3)).model), "2th version protocol");
  SetText(searched->title, "Searched two");
  EXPECT_EQ(editor_->AddSearchedDevice(*searched), -1);
  Click(D::kAdd);
  Click(D::kAdd);  // the empty form is never validated
  // One message comes from the second searched device and one from the submitted form. The first
  // Add click raises none, as it just opens the form.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Add device failed: too many devices!",
                                                  "Add device failed: too many devices!"}));
  EXPECT_EQ(editor_->CurrentMode(), D::kAdding);
}

TEST_F(DeviceEditorFlowTest, SearchButtonDrivesTheSearchDialog) {
  MakeGrid(4);
  MakePanel();
  MakeEditor();
  Shot("device_editor_empty.png");
  Click(D::kSearch);
  // The old selection is reset before the new search starts; the compared order requires it.
  EXPECT_EQ(search_->calls, (std::vector<std::string>{"reset", "start"}));
  EXPECT_TRUE(search_->window->isVisible());
  // The editor passes the notice on and returns the dialog's own result, 0 from the fake. Without
  // a dialog the answer is -1, as the next test shows.
  EXPECT_EQ(editor_->OnDeviceFound(), 0);
  Click(D::kCancel);
  EXPECT_EQ(search_->calls.back(), "close");
  EXPECT_FALSE(search_->window->isVisible());
}

// Without a maker the Search button must do nothing harmful and a found-device notice must be
// turned down.
TEST_F(DeviceEditorFlowTest, EditorWithoutSearchDialog) {
  MakeGrid(4);
  MakePanel();
  MakeEditor(false);
  Click(D::kSearch);
  EXPECT_EQ(editor_->OnDeviceFound(), -1);
}

TEST_F(DeviceEditorFlowTest, FormErrorPicture) {
  StartDemo();
  MakePanel();
  MakeEditor();
  Click(D::kAdd);
  FormInput in;
  in.title = "Side gate";
  in.loginTypeIndex = 1;
  // One character over the limit of 32. The other fields keep acceptable values, so this is the
  // single error reported.
  in.cardSn = std::string(33, 'c');
  Fill(in);
  Click(D::kAdd);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Card serial number length can not be more than 32 !"});
  Shot("device_editor_form_error.png");
}


// Covers the list's own behaviour: checking by the header, selecting by a dropped channel, and
// where the selection and numbering go after deletions. The steps build on one another, from three
// rows down to one.
TEST_F(DeviceEditorFlowTest, CheckingDeletingAndDropping) {
  StartDemo();
  MakePanel();
  MakeEditor();
  auto* list = editor_->Item<ui::ReportListView>(D::kDeviceList);
  // The header's double click checks every row, then clears them.
  emit list->header()->sectionDoubleClicked(0);
  EXPECT_EQ(editor_->CheckedCount(), 3);
  EXPECT_TRUE(editor_->GetDlgItem(D::kDelete)->isEnabled());
  emit list->header()->sectionDoubleClicked(0);
  EXPECT_EQ(editor_->CheckedCount(), 0);
  EXPECT_FALSE(editor_->GetDlgItem(D::kDelete)->isEnabled());

  // A channel of 1003 dropped on the list selects its row; on the user list it does nothing.
  editor_->OnDropItem(MakeChannelKey(1003, kChannelVideo, 0), D::kUserList);
  EXPECT_EQ(editor_->GetCurSel(D::kDeviceList), 0);
  editor_->OnDropItem(MakeChannelKey(1003, kChannelVideo, 0), D::kDeviceList);
  EXPECT_EQ(editor_->GetCurSel(D::kDeviceList), 2);
  EXPECT_EQ(editor_->GetItemText(D::kTitle), GetText(core_->GetDevice(1003).title));

  // Answering Cancel keeps the rows; deleting the last row selects the new last one.
  CheckRow(2);
  script_.QueueMessageBoxAnswer(platform::IDCANCEL);
  Click(D::kDelete);
  EXPECT_EQ(editor_->RowCount(), 3);
  script_.QueueMessageBoxAnswer(platform::IDOK);
  Click(D::kDelete);
  ASSERT_EQ(editor_->RowCount(), 2);
  EXPECT_EQ(editor_->GetCurSel(D::kDeviceList), 1);
  // Deleting the first row renumbers the rest from 1.
  CheckRow(0);
  script_.QueueMessageBoxAnswer(platform::IDOK);
  Click(D::kDelete);
  ASSERT_EQ(editor_->RowCount(), 1);
  // The first column shows the row's position counted from 1, not the device id: 1002 is now
  // number 1.
  EXPECT_EQ(list->GetItemText(0, 0), "1");
  EXPECT_EQ(editor_->RowDeviceId(0), 1002);
  EXPECT_EQ(editor_->GetCurSel(D::kDeviceList), 0);
}


TEST_F(DeviceEditorFlowTest, RefreshDuringAProbeDropsItsResult) {
  StartDemo();
  MakePanel();
  MakeEditor();
  devsim::DeviceServer& device = NewDevice(2);
  device.SetStalled(true);
  Click(D::kAdd);
  FormInput in;
  in.title = "Late";
  in.port = std::to_string(device.port());
  // The form keeps its default password, which is not the server's. That makes no difference here,
  // because the probe's result must be dropped whether the login works or not.
  Fill(in);
  Click(D::kAdd);
  ASSERT_EQ(editor_->ProbesPending(), 1);
  editor_->Refresh();  // the stores come back from the files
  EXPECT_EQ(editor_->ProbesPending(), 0);
  EXPECT_TRUE(editor_->GetDlgItem(D::kOk)->isEnabled());
  EXPECT_TRUE(editor_->GetDlgItem(D::kDeviceList)->isEnabled());
  // Released after the refresh, so the device's answer arrives when the probe has already been
  // given up.
  device.SetStalled(false);
  // Waiting covers the worker alone; a result it posted is delivered by sendPostedEvents. Without
  // both steps the row count could be checked before a late result had any chance to appear.
  editor_->WaitProbesIdle();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(editor_->RowCount(), 3);
  EXPECT_EQ(RowOf("Late"), -1);
  EXPECT_EQ(editor_->CurrentMode(), D::kViewing);
}


// An operator with the device right sees a single list, his own, even though bob exists, and the
// user list is disabled. Without the right nothing is loaded at all.
TEST_F(DeviceEditorFlowTest, OperatorsSeeTheirOwnListOnlyWithTheRight) {
  MakeGrid(4);
  MakePanel();
  AddOperator("bob", {});
  LoginAs("carol", "pw", RIGHT_DEVICE_MANAGE);
  MakeEditor();
  ASSERT_EQ(editor_->UserCount(), 1);
  EXPECT_EQ(editor_->UserText(0), "carol");
  EXPECT_FALSE(editor_->GetDlgItem(D::kUserList)->isEnabled());

  LoginAs("eve", "pw", 0);
  editor_->Refresh();
  EXPECT_EQ(editor_->UserCount(), 0);
  Click(D::kOk);  // nothing loaded: nothing written or announced
  EXPECT_TRUE(editorHost_.notices.empty());
  EXPECT_TRUE(SaveRows().empty());
}

TEST_F(DeviceEditorFlowTest, TreeRebuildRefreshesTheShownEditorAndDropsItWithTheRight) {
  MakeGrid(4);
  MakePanel();
  LoginAs("carol", "pw", RIGHT_DEVICE_MANAGE);
  const auto writeList = [this](int count) {
    CDeviceManager store;
    store.SetProgramFolder(config_->ProgramDir);
    for (int i = 0; i < count; ++i) {
      DeviceInfo d;
      d.id = 1001 + i;
      SetText(d.title, "Device " + std::to_string(i));
      SetText(d.ip, "127.0.0." + std::to_string(10 + i));
      SetText(d.user, "admin");
      SetText(d.password, "pw");
      EXPECT_EQ(store.AddDevice(d), 0);
    }
    ASSERT_EQ(store.SaveToXml(config_->DeviceFile), 0);
  };
  writeList(1);
  panel_->ShowDevManageDlg();
  // A QPointer turns null when its object is destroyed, so the test can follow the editor after
  // the panel has let go of it.
  QPointer<CDevManageDlg> editor = panel_->DevManageDialog();
  ASSERT_FALSE(editor.isNull());
  ASSERT_TRUE(editor->isVisible());
  ASSERT_EQ(editor->RowCount(), 1);

  writeList(2);
  panel_->RebuildTree();
  EXPECT_EQ(editor->RowCount(), 2) << "the shown editor reads the lists again";

  editor->hide();
  writeList(3);
  panel_->RebuildTree();
  EXPECT_EQ(editor->RowCount(), 2) << "a hidden editor is left alone";

  editor->show();
  LoginAs("eve", "pw", 0);
  panel_->RebuildTree();
  // The panel forgets the editor at once, while the object itself lives on, hidden and emptied,
  // until its deferred deletion runs.
  EXPECT_EQ(panel_->DevManageDialog(), nullptr);
  ASSERT_FALSE(editor.isNull());
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(editor->UserCount(), 0) << "its stores are thrown away as by Cancel";
  // Qt holds deleteLater back until control returns to the event loop, and the test body runs
  // outside one, so the deferred deletions are asked for by type.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(editor.isNull());
  panel_->RebuildTree();  // nothing left to close

  // With the right back the panel makes a new editor.
  LoginAs("carol", "pw");
  panel_->ShowDevManageDlg();
  ASSERT_NE(panel_->DevManageDialog(), nullptr);
  // The new editor reads the file as last written, with three devices, which the hidden one had
  // not picked up.
  EXPECT_EQ(panel_->DevManageDialog()->RowCount(), 3);
}

}  // namespace
}  // namespace tavix::test
