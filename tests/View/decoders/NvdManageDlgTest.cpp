// The decoder list editor over the generated skin, the modal double and a core whose
// decoder managers run on a fake decoder SDK: the operators' lists, the form's rules, and
// what OK and Cancel do to the files and the running logins.
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "View/decoders/CNvdManageDlg.h"
#include "config/CUserStore.h"
#include "config/OperatorRights.h"
#include "core/INvdManageCore.h"
#include "platform/MessageBox.h"
#include "tests/core/FakeNvdSdk.h"
#include "tests/support/GeneratedSkin.h"
#include "tests/support/SealedText.h"
#include "tests/support/SkinShots.h"
#include "tests/support/TestEnvironment.h"
#include "ui/base/FileUtils.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using D = CNvdManageDlg;
using test::FakeNvdSdk;

// Reads in binary so that comparisons of a file before and after see its exact bytes. A file that
// cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stored password attribute of the decoder with the title in a decoder file's text.
std::string StoredPassword(const std::string& text, const std::string& title) {
  // The decoder file has no single root: its DecoderConfig elements stand side by side at the top
  // level, so the search walks the document's own children. The three failures stay apart: text
  // that does not parse, no decoder with the title, and a decoder without the attribute, which
  // gives an empty string.
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) return "<not XML>";
  for (const tinyxml2::XMLElement* e = doc.FirstChildElement("DecoderConfig"); e;
       e = e->NextSiblingElement("DecoderConfig")) {
    if (const char* t = e->Attribute("title"); t && title == t) return e->Attribute("password") ? e->Attribute("password") : "";
  }
  return "<no decoder>";
}

// A list whose updates the test can refuse.
class RefusingList : public CNvdManager {
 public:
  // Refusing returns -1 before the base class is reached, so the stored decoder stays as it was
  // and every other operation works as usual.
  int UpdateDevice(int id, NvdDeviceInfo decoder) override {
    return refuseUpdates ? -1 : CNvdManager::UpdateDevice(id, decoder);
  }
  bool refuseUpdates = false;
};

// Runs real decoder managers on the fake SDK. Logins, logouts and the rule hooks all go into the
// one calls list, so a test can check their order relative to each other.
class FakeNvdManageCore : public INvdManageCore {
 public:
  explicit FakeNvdManageCore(const std::string& programFolder) : programFolder_(programFolder) {
    // Runs in the constructor's body, when the resolver and the maximum declared further down are
    // already initialised.
    Prepare(running);
  }
  // Gives the running list and each list made for the dialog the same set-up. The hooks capture
  // this core, so no manager prepared here may use them after the core is gone.
  void Prepare(CNvdManager& m) {
    m.SetSdk(FakeNvdSdk::Api());
    m.SetResolver(resolver);
    m.SetProgramFolder(programFolder_);
    m.SetMaxDecoders(maximum);
    NvdManagerHooks hooks;
    hooks.decoderRemoved = [this](int id) { calls.push_back("rule removed " + std::to_string(id)); };
    hooks.decoderLoggedIn = [this](int id) { calls.push_back("rule applied " + std::to_string(id)); };
    // Posted messages are dropped: nothing in these tests arrives by that way.
    hooks.post = [](uint32_t, intptr_t, intptr_t) {};
    m.SetHooks(hooks);
  }
  CNvdManager& Decoders() override { return running; }
  std::unique_ptr<CNvdManager> MakeDecoderList() override {
    auto list = std::make_unique<RefusingList>();
    Prepare(*list);
    // The flag is copied when the list is made, so a test must set it on the core before the
    // dialog asks for its lists.
    list->refuseUpdates = refuseUpdates;
    return list;
  }
  // Login by id works on the running list; the title is looked up first so that the record reads
  // "login Lobby" rather than a number.
  int LoginDecoder(int id) override {
    calls.push_back("login " + std::string(running.GetDevice(id).title));
    return running.LoginNotify(id);
  }
  // Takes the whole record, not an id, because the decoder may already have left the running list:
  // on OK "rule removed 1003" comes before "logout Gate".
  int LogoutDecoderRecord(const NvdDeviceInfo& decoder) override {
    calls.push_back("logout " + std::string(decoder.title));
    return running.Logout(decoder);
  }
  UserInfo CurrentUser() override { return current; }
  int ListUsers(std::vector<UserInfo>& out) override {
    out = users;
    return 0;
  }
  void WriteOperationLog(const std::string& text) override { logs.push_back(text); }

  std::string programFolder_;
  test::FakeNvdResolver resolver;
  int maximum = 50;
  bool refuseUpdates = false;
  CNvdManager running;
  UserInfo current;
  std::vector<UserInfo> users;
  std::vector<std::string> calls;
  std::vector<std::string> logs;
};

// Title and text are joined with a space into one string, so tests search a notice for its text
// instead of comparing it whole.
class RecordingHost : public INvdManageHost {
 public:
  void PopupNotice(const std::string& title, const std::string& text) override { notices.push_back(title + " " + text); }
  void RefreshDecoderOperation() override { calls.push_back("operation"); }
  void RebuildDeviceTree() override { calls.push_back("tree"); }
  std::vector<std::string> notices;
  std::vector<std::string> calls;
};

// Holds three decoders. The tests count on the ids 1001 Hall, 1002 Lobby and 1003 Gate, given in
// file order, and on Lobby being the one on port 37778. The passwords are in plain text here.
const char* kTwoDecoders =
    "<DecoderConfig title=\"Hall\" ip=\"127.0.0.1\" port=\"37777\" user=\"admin\" password=\"pw1\" DisplayCount=\"2\"/>"
    "<DecoderConfig title=\"Lobby\" ip=\"127.0.0.2\" port=\"37778\" user=\"admin\" password=\"pw2\" DisplayCount=\"1\"/>"
    "<DecoderConfig title=\"Gate\" ip=\"127.0.0.3\" port=\"37777\" user=\"admin\" password=\"pw3\" DisplayCount=\"1\"/>";

// Logs an operator in, then drives the dialog by control id as a user would. The helpers are
// public because the lambdas of the form's cases call them through a reference to this class,
// which protected members would not allow from a derived test.
class NvdManageDlgTest : public ::testing::Test {
 public:
  NvdManageDlgTest() : users_(skin_.Config()), core_(skin_.Config().ProgramDir) {
    FakeNvdSdk::Reset();
    CClientConfig& config = skin_.Config();
    file_ = config.ProgramDir + "decoderware.xml";
    config.DecoderWareFile = file_;
    config.DevMaxCount = 50;
    users_.Load(config.ProgramDir + "UserInfo.XML");
    UserInfo op;
    op.id = "op1";
    op.psw = "pw";
    // The operator gets the decoder right and no other.
    op.rights = std::to_string(RIGHT_NVD);
    users_.AddUser(op);
    EXPECT_EQ(users_.Login("op1", "pw"), 0);
    // The rights checks look at users_, where op1 has just logged in; the dialog learns who is
    // working from core_.current, set separately below. Both must name the same operator.
    SetRightsSource(&users_, &config);
    core_.current = op;
  }
  ~NvdManageDlgTest() override {
    // Work the dialog started in the background has to end before the dialog is destroyed. The
    // rights source is cleared last, as it points at members that are about to go.
    if (dialog_) dialog_->WaitIdle();
    dialog_.reset();
    SetRightsSource(nullptr, nullptr);
  }

  // The running list loaded from the file, every decoder logged in.
  void StartRunning(const std::string& fileText) {
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it.
    std::ofstream(file_, std::ios::binary) << fileText;
    ASSERT_EQ(core_.running.Load(file_), 0);
    std::vector<NvdDeviceInfo> all;
    core_.running.GetDevices(all);
    // Plain Login is used because this must leave no "rule applied" in the core's calls: the
    // Cancel test expects that list empty without clearing it.
    for (const NvdDeviceInfo& d : all) ASSERT_EQ(core_.running.Login(d.id), 0);
    // Forgets the set-up's own logins, so a test counts what the dialog causes and nothing else.
    FakeNvdSdk::Get().calls.clear();
    FakeNvdSdk::Get().logouts.clear();
    FakeNvdSdk::Get().logins.clear();
  }
  void Open() {
    dialog_ = std::make_unique<CNvdManageDlg>(core_, skin_.Config(), host_);
    dialog_->show();
    dialog_->Reload();
  }
  void Click(int id) {
    auto* button = dialog_->Item<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << id;
    // Qt ignores click() on a disabled button, so without this check a test would carry on as if
    // the click had worked. A failed ASSERT leaves this helper only, not the calling test.
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
  }
  void Set(int id, const std::string& text) { ASSERT_TRUE(dialog_->SetItemText(id, text)) << id; }
  // Puts the same password in both boxes; a case that needs them to differ overwrites the
  // confirmation afterwards.
  void Fill(const std::string& title, const std::string& ip, const std::string& port, const std::string& password) {
    Set(D::kTitle, title);
    Set(D::kIp, ip);
    Set(D::kPort, port);
    Set(D::kUser, "admin");
    Set(D::kPassword, password);
    Set(D::kConfirm, password);
  }
  // Goes from the row to its decoder id and on to the selected list's record, so it tells what is
  // stored rather than what the row displays. Gives -1 when no row has the title.
  int RowOf(const std::string& title) {
    for (int row = 0; row < dialog_->RowCount(); ++row) {
      if (dialog_->SelectedManager()->GetDevice(dialog_->RowDecoderId(row)).title == title) return row;
    }
    return -1;
  }
  void SelectRow(int row) {
    auto* list = dialog_->Item<ui::ReportListView>(D::kDecoderList);
    ASSERT_NE(list, nullptr);
    // Drops any earlier selection first, leaving the given row as the one selected.
    list->clearSelection();
    list->SetItemSelected(row, true);
  }
  // Ticking is separate from selecting: the tests tick rows for Delete and select one for Update.
  void TickRow(int row) { dialog_->Item<ui::ReportListView>(D::kDecoderList)->SetCheck(row, true); }
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const ui::ModalCall& call : skin_.script.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    return texts;
  }
  std::string LastBox() {
    const auto texts = Boxes();
    return texts.empty() ? std::string() : texts.back();
  }

  // The order of these members matters. The skin comes first because the users and the core are
  // built from its configuration, and the dialog comes after the core and the host it refers to,
  // so it is destroyed before them.
  test::GeneratedSkin skin_;
  CUserStore users_;
  FakeNvdManageCore core_;
  RecordingHost host_;
  std::unique_ptr<CNvdManageDlg> dialog_;
  std::string file_;
};

TEST_F(NvdManageDlgTest, TheSuperUserSeesEveryOperatorsListAnOperatorOnlyItsOwn) {
  CClientConfig& config = skin_.Config();
  UserInfo other;
  other.id = "op2";
  other.information = "Night shift";
  other.systemdir = "./op2";
  // The stored folder is relative, "./op2", so both the folder and the file in it go through
  // OperatorFolder.
  fs::create_directories(config.OperatorFolder(other.systemdir));
  std::ofstream(JoinPath(config.OperatorFolder(other.systemdir), "decoderware.xml"))
      << "<DecoderConfig title=\"Theirs\" ip=\"127.0.0.9\" port=\"1\"/>";
  core_.users = {core_.current, other};

  // The current operator's id now equals the super user's id, which brings in op2's list and shows
  // the super user title in place of op1's information.
  config.SUser_ID = "op1";  // by id, whatever the name
  Open();
  ASSERT_EQ(dialog_->UserCount(), 2);
  EXPECT_EQ(dialog_->UserText(0), "op1 - " + test::Translated("Super Manage User"));
  EXPECT_EQ(dialog_->UserText(1), "op2 - Night shift");
  EXPECT_TRUE(dialog_->Item<QComboBox>(D::kUserList)->isEnabled());
  std::vector<NvdDeviceInfo> theirs;
  dialog_->Manager(1)->GetDevices(theirs);
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_STREQ(theirs[0].title, "Theirs");

  // With another id as super user, op1 is an ordinary operator: after Reload one entry is left,
  // without a suffix, and there is nothing to choose.
  config.SUser_ID = "admin";
  dialog_->Reload();
  ASSERT_EQ(dialog_->UserCount(), 1);
  EXPECT_EQ(dialog_->UserText(0), "op1");
  EXPECT_FALSE(dialog_->Item<QComboBox>(D::kUserList)->isEnabled());
}

TEST_F(NvdManageDlgTest, TheFormsRulesRefuseWhatDoesNotFit) {
  StartRunning(kTwoDecoders);
  Open();
  struct Case {
    const char* name;
    std::function<void(NvdManageDlgTest&)> fill;
    std::string message;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"empty port", [](NvdManageDlgTest& t) { t.Fill("New", "127.0.0.5", "", "pw"); }, "Please input device's port!"},
      {"title of 33 bytes", [](NvdManageDlgTest& t) { t.Fill(std::string(33, 't'), "127.0.0.5", "1", "pw"); },
       "Device name length can not be more than 32 (Wide Char:16)!"},
      {"port too big", [](NvdManageDlgTest& t) { t.Fill("New", "127.0.0.5", "65536", "pw"); },
       "Port can not be more than 65535 !"},
      {"passwords differ",
       [](NvdManageDlgTest& t) {
         t.Fill("New", "127.0.0.5", "1", "pw");
         t.Set(D::kConfirm, "other");
       },
       "Two password is different!"},
      {"no address", [](NvdManageDlgTest& t) { t.Fill("New", "", "1", "pw"); }, "IP is wrong!"},
      {"title taken", [](NvdManageDlgTest& t) { t.Fill("Lobby", "127.0.0.5", "1", "pw"); },
       "Device Title or IP has in list!"},
      {"address and port taken", [](NvdManageDlgTest& t) { t.Fill("New", "127.0.0.2", "37778", "pw"); },
       "Device Title or IP has in list!"},
      {"title of 32 bytes on a taken address, other port",
       [](NvdManageDlgTest& t) { t.Fill(std::string(32, 't'), "127.0.0.2", "37779", "pw"); }, ""},
  };
  for (const Case& c : cases) {
    skin_.script.ClearCalls();
    // The first click on Add opens the form for a new decoder; the second, after filling, submits
    // it.
    Click(D::kAdd);
    ASSERT_EQ(dialog_->CurrentMode(), D::kAdding) << c.name;
    c.fill(*this);
    const int rows = dialog_->RowCount();
    Click(D::kAdd);
    if (c.message.empty()) {
      EXPECT_TRUE(Boxes().empty()) << c.name << ": " << LastBox();
      EXPECT_EQ(dialog_->RowCount(), rows + 1) << c.name;
      EXPECT_EQ(dialog_->CurrentMode(), D::kBrowse) << c.name;
    } else {
      EXPECT_EQ(LastBox(), test::Translated(c.message)) << c.name;
      EXPECT_EQ(dialog_->RowCount(), rows) << c.name;
      EXPECT_EQ(dialog_->CurrentMode(), D::kAdding) << c.name;
      // A refusal leaves the form in adding mode, where the next case's first Add would submit
      // instead of starting afresh.
      Click(D::kReset);
    }
  }
}

TEST_F(NvdManageDlgTest, AFullListRefusesAnAddition) {
  StartRunning(kTwoDecoders);
  // Equals the number of decoders loaded, so the list is full from the start. The core's own
  // maximum stays 50, so the limit has to come from the configuration. Add still opens the form;
  // the refusal comes on submitting.
  skin_.Config().DevMaxCount = 3;
  Open();
  Click(D::kAdd);
  Fill("Fourth", "127.0.0.4", "1", "pw");
  Click(D::kAdd);
  EXPECT_EQ(LastBox(), test::Translated("Add device failed: too many devices!"));
  EXPECT_EQ(dialog_->CurrentMode(), D::kAdding);
  EXPECT_EQ(dialog_->RowCount(), 3);
}

TEST_F(NvdManageDlgTest, ARefusedUpdateIsAFailure) {
  StartRunning(kTwoDecoders);
  core_.refuseUpdates = true;
  Open();
  SelectRow(RowOf("Lobby"));
  Click(D::kUpdate);
  Set(D::kTitle, "Renamed");
  Click(D::kUpdate);
  // This failure is told through the host's notice, not in a message box.
  ASSERT_FALSE(host_.notices.empty());
  EXPECT_NE(host_.notices.back().find(test::Translated("Add faild!")), std::string::npos);
  EXPECT_EQ(dialog_->CurrentMode(), D::kUpdating);  // nothing stored: still updating
  EXPECT_EQ(RowOf("Renamed"), -1);
  EXPECT_GE(RowOf("Lobby"), 0);
}

TEST_F(NvdManageDlgTest, OkKeepsUnchangedLoginsRenewsChangedOnesAndDropsDeletedDecoders) {
  StartRunning(kTwoDecoders);
  // Copies taken before the edit: the login handles are compared later, when Gate's record is no
  // longer in the running list.
  const NvdDeviceInfo hallBefore = core_.running.GetDevice(1001);
  const NvdDeviceInfo gateBefore = core_.running.GetDevice(1003);
  Open();
  // Lobby gets a new password; Gate is deleted; a new decoder is added.
  SelectRow(RowOf("Lobby"));
  EXPECT_EQ(dialog_->GetItemText(D::kPassword), MaskedPasswordBoxes::kMask) << "never the stored text";
  Click(D::kUpdate);
  Set(D::kPassword, "new");
  Set(D::kConfirm, "new");
  Click(D::kUpdate);
  TickRow(RowOf("Gate"));
  // The answer must be queued before the click, because Delete asks for confirmation while the
  // click is still being handled.
  skin_.script.QueueMessageBoxAnswer(platform::IDOK);
  Click(D::kDelete);
  Click(D::kAdd);
  Fill("Yard", "127.0.0.7", "37777", "pw7");
  Click(D::kAdd);
  // The edits may log in to decoders in the background to read them. Waiting before the records
  // are cleared keeps those logouts out of what OK is checked for.
  dialog_->WaitIdle();
  FakeNvdSdk::Get().logouts.clear();
  core_.calls.clear();

  Click(D::kOk);
  dialog_->WaitIdle();
  // The file holds the edited list, passwords sealed.
  const std::string written = ReadAll(file_);
  EXPECT_NE(written.find("title=\"Yard\""), std::string::npos);
  EXPECT_EQ(written.find("title=\"Gate\""), std::string::npos);
  const std::string yard = StoredPassword(written, "Yard");
  EXPECT_EQ(yard.rfind("$tavix$1$", 0), 0u) << yard;
  // Sealed values are taken out first, since sealed text could contain these three characters by
  // chance.
  EXPECT_EQ(test::WithoutSealedValues(written).find("pw7"), std::string::npos) << written;
  // Hall kept its login; Lobby logged in again; Gate's login and rule went.
  const NvdDeviceInfo hall = core_.running.GetDevice(1001);
  EXPECT_STREQ(hall.title, "Hall");
  EXPECT_EQ(hall.loggedIn, 1);
  // The same handle shows the login was never dropped; a new login flag alone could hide a logout
  // and login.
  EXPECT_EQ(hall.loginHandle, hallBefore.loginHandle);
  const NvdDeviceInfo lobby = core_.running.GetDevice(1002);
  EXPECT_STREQ(lobby.password, "new");
  EXPECT_EQ(lobby.loggedIn, 1);
  // The exact order: the deleted decoder's rule goes first, then the old logins end, then the
  // changed decoder logs in and gets its rule. Hall is absent because it did not change, and Yard
  // because OK does not log a new decoder in through the core.
  EXPECT_EQ(core_.calls, (std::vector<std::string>{"rule removed 1003", "logout Lobby", "logout Gate", "login Lobby",
                                                   "rule applied 1002"}));
  EXPECT_NE(std::find(FakeNvdSdk::Get().logouts.begin(), FakeNvdSdk::Get().logouts.end(), gateBefore.loginHandle),
            FakeNvdSdk::Get().logouts.end());
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"operation", "tree"}));
  ASSERT_EQ(core_.logs.size(), 1u);
  EXPECT_NE(core_.logs[0].find(test::Translated("Save succeed!")), std::string::npos);
  EXPECT_FALSE(dialog_->isVisible());
}

TEST_F(NvdManageDlgTest, CancelLeavesEveryFileAndLoginAsItWas) {
  StartRunning(kTwoDecoders);
  // Saves once so that the file is already as the manager writes it, before its bytes are
  // remembered.
  ASSERT_EQ(core_.running.Save(), 0);
  const std::string before = ReadAll(file_);
  std::vector<NvdDeviceInfo> runningBefore;
  core_.running.GetDevices(runningBefore);
  Open();
  Click(D::kAdd);
  Fill("Yard", "127.0.0.7", "37777", "pw7");
  Click(D::kAdd);
  TickRow(RowOf("Hall"));
  skin_.script.QueueMessageBoxAnswer(platform::IDOK);
  Click(D::kDelete);
  dialog_->WaitIdle();
  // Drops the logouts that belong to reading Yard while editing; any seen from here on would be
  // Cancel's doing.
  FakeNvdSdk::Get().logouts.clear();
  Click(D::kCancel);
  dialog_->WaitIdle();
  EXPECT_EQ(ReadAll(file_), before);
  std::vector<NvdDeviceInfo> runningAfter;
  core_.running.GetDevices(runningAfter);
  ASSERT_EQ(runningAfter.size(), runningBefore.size());
  for (size_t i = 0; i < runningAfter.size(); ++i) {
    EXPECT_EQ(runningAfter[i].loginHandle, runningBefore[i].loginHandle);
    EXPECT_EQ(runningAfter[i].loggedIn, 1);
  }
  EXPECT_TRUE(FakeNvdSdk::Get().logouts.empty());
  // Not cleared anywhere in this test, so deleting Hall from the edited list must not have removed
  // its rule either.
  EXPECT_TRUE(core_.calls.empty());
  EXPECT_FALSE(dialog_->isVisible());
}

TEST_F(NvdManageDlgTest, AListThatDidNotLoadIsKeptAndAFailedWriteKeepsTheEditorOpen) {
  // Cut off inside a tag, so the list fails to load and the editor shows no rows. OK must then
  // leave the file alone instead of replacing it with an empty list.
  const std::string broken = "<DecoderConfig title=";
  std::ofstream(file_, std::ios::binary) << broken;
  Open();
  EXPECT_EQ(dialog_->RowCount(), 0);
  Click(D::kOk);
  EXPECT_EQ(ReadAll(file_), broken);
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_TRUE(Boxes().empty());
  core_.logs.clear();

  // The folder does not exist, so the write fails. Reload makes the same dialog, hidden by the
  // first OK, take up the new path.
  skin_.Config().DecoderWareFile = skin_.Config().ProgramDir + "missing/decoderware.xml";
  dialog_->show();
  dialog_->Reload();
  Click(D::kAdd);
  Fill("Yard", "127.0.0.7", "37777", "pw7");
  Click(D::kAdd);
  dialog_->WaitIdle();
  Click(D::kOk);
  EXPECT_NE(LastBox().find(test::Translated("Save failed!")), std::string::npos);
  EXPECT_TRUE(dialog_->isVisible());
  // The added decoder is still in the editor, so the operator loses nothing by the failed save.
  EXPECT_EQ(dialog_->RowCount(), 1);
  EXPECT_TRUE(core_.logs.empty());
}

TEST_F(NvdManageDlgTest, OnlyANewAddressOrLoginReadsTheDecoderAgain) {
  StartRunning(kTwoDecoders);
  Open();
  SelectRow(RowOf("Hall"));
  Click(D::kUpdate);
  Set(D::kDesc, "by the door");
  Click(D::kUpdate);
  dialog_->WaitIdle();
  // A new description alone does not contact the decoder. The count starts from zero because
  // StartRunning cleared the records.
  EXPECT_EQ(FakeNvdSdk::Get().Count("Login"), 0u);
  EXPECT_EQ(dialog_->SelectedManager()->GetDevice(1001).desc, std::string("by the door"));
  SelectRow(RowOf("Hall"));
  Click(D::kUpdate);
  Set(D::kPort, "37790");
  Click(D::kUpdate);
  dialog_->WaitIdle();
  ASSERT_EQ(FakeNvdSdk::Get().logins.size(), 1u);
  EXPECT_EQ(FakeNvdSdk::Get().logins[0].port, 37790);
  EXPECT_EQ(FakeNvdSdk::Get().Count("Logout"), 1u);  // read once, then logged out again
}

TEST_F(NvdManageDlgTest, TheHeaderTicksEveryRowThenNone) {
  StartRunning(kTwoDecoders);
  Open();
  // With no row ticked the toggle ticks all three, and with all ticked it clears them. Delete is
  // enabled only while something is ticked.
  dialog_->ToggleAllTicked();
  EXPECT_EQ(dialog_->TickedCount(), 3);
  EXPECT_TRUE(dialog_->GetDlgItem(D::kDelete)->isEnabled());
  dialog_->ToggleAllTicked();
  EXPECT_EQ(dialog_->TickedCount(), 0);
  EXPECT_FALSE(dialog_->GetDlgItem(D::kDelete)->isEnabled());
  // A selected decoder's port shows while the fields are read-only.
  SelectRow(RowOf("Lobby"));
  EXPECT_EQ(dialog_->GetItemText(D::kPort), "37778");
  EXPECT_TRUE(dialog_->Item<QLineEdit>(D::kPort)->isReadOnly());
}

TEST_F(NvdManageDlgTest, Screenshot) {
  StartRunning(kTwoDecoders);
  Open();
  SelectRow(RowOf("Lobby"));
  // Lets pending layout and paint events run, so that the picture shows the finished dialog.
  QCoreApplication::processEvents();
  EXPECT_TRUE(test::SaveSkinArtefact(test::GrabShaped(*dialog_), "NvdManageDlg"));
  Click(D::kAdd);
  // Filled but not submitted: the second picture shows the form in adding mode.
  Fill("Yard", "127.0.0.7", "37777", "pw7");
  QCoreApplication::processEvents();
  EXPECT_TRUE(test::SaveSkinArtefact(test::GrabShaped(*dialog_), "NvdManageDlg-adding"));
}

}  // namespace
}  // namespace tavix
