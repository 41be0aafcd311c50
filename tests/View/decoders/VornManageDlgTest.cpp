// The decoder-server list dialog on the generated skin, over real lists in a program folder
// and simulated decoder servers on loopback: whose lists it offers, the form's refusals,
// the list limit, deleting with renumbering, and OK's saves and sessions.
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "View/decoders/CVORNManageDlg.h"
#include "config/CUserStore.h"
#include "config/OperatorRights.h"
#include "core/IVornManageCore.h"
#include "libs/wallclient/WallClient.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "sim/wallsim/WallSim.h"
#include "tests/support/Await.h"
#include "tests/support/GeneratedSkin.h"
#include "tests/support/SkinShots.h"
#include "ui/base/FileUtils.h"
#include "ui/kit/ReportListView.h"

namespace tavix {
namespace vorn_manage_dlg_test {
namespace {

namespace fs = std::filesystem;
using D = CVORNManageDlg;

// The dialog's core: the operators of a real user store, lists in the program folder and a
// live list whose sessions reach the simulated servers.
class FakeVornCore : public IVornManageCore {
 public:
  FakeVornCore(CUserStore& users, CClientConfig& config) : users_(users), config_(config) {
    // The live list and the lists from MakeServerList get the same two folders, so a file saved
    // through one kind of list can be loaded through the other.
    live.SetDataFolder(config.ProgramDir);
    live.SetProgramFolder(config.ProgramDir);
    // An empty notice swallows the state changes of sessions; the tests read the state from the
    // list's records instead.
    live.SetStateNotice([](int, int) {});
  }
  UserInfo CurrentUser() override { return users_.CurrentUser(); }
  int ListUsers(std::vector<UserInfo>& out) override { return users_.GetUsers("", out); }
  // Returns a fresh list on each call, owned by the caller and separate from live. That separation
  // lets a test tell an edit in the dialog from a change that OK has carried over to the sessions.
  std::unique_ptr<CVornServerMgr> MakeServerList() override {
    auto list = std::make_unique<CVornServerMgr>();
    list->SetDataFolder(config_.ProgramDir);
    list->SetProgramFolder(config_.ProgramDir);
    return list;
  }
  CVornServerMgr& LiveServers() override { return live; }
  // The calls go to the real list rather than being recorded, so a login opens a session that a
  // simulated server can count.
  int LoginVornServer(int id) override { return live.LoginAndNotify(id); }
  int LogoffVornServerRecord(const VornServerInfo& server) override { return live.LogoffIfLogged(server); }
  void OnServerRemoved(int id) override { removed.push_back(id); }
  void RebuildDeviceTree() override { ++treeRebuilds; }
  void PopupNotice(const std::string& title, const std::string& text) override { notices.push_back(title + " " + text); }
  // Only the subtype and the text are kept, joined by a space, so an expected entry such as "2
  // VORN Manage Save succeed!" begins with subtype 2.
  void WriteAppLog(int, int subType, const std::string& info, const std::string&, int, int, int, int, int64_t, int64_t,
                   int64_t) override {
    logs.push_back(std::to_string(subType) + " " + info);
  }

  CVornServerMgr live;
  std::vector<int> removed;
  int treeRebuilds = 0;
  std::vector<std::string> notices;
  std::vector<std::string> logs;

 private:
  CUserStore& users_;
  CClientConfig& config_;
};

// Builds a record whose user and password match the account the tests give their simulated
// servers, so a login with it is accepted. The four displays appear as "4" in column 6 of the
// dialog's list.
VornServerInfo Server(int id, const std::string& title, const std::string& ip, int port) {
  VornServerInfo s;
  s.id = id;
  std::strcpy(s.title, title.c_str());
  std::strcpy(s.ip, ip.c_str());
  std::strcpy(s.user, "op");
  std::strcpy(s.password, "wall-secret");
  std::strcpy(s.desc, ("Hall " + title).c_str());
  s.port = port;
  s.displayCount = 4;
  return s;
}

class VornManageDlgTest : public ::testing::Test {
 protected:
  // The user store and the core both hold on to the skin's configuration, so all parts of a test
  // share one program folder. The rights source is set for the whole process and points into this
  // fixture, which is why the destructor clears it.
  VornManageDlgTest() : users_(skin_.Config()), core_(users_, skin_.Config()) {
    VORN_Init(nullptr, 0);
    users_.Load(Config().ProgramDir + "UserInfo.XML");
    AddOperator("op2", "Second", RIGHT_VORN);
    SetRightsSource(&users_, &Config());
  }
  // The order matters: the dialog goes first because it works on core_, then the open sessions
  // end, and last the rights source drops its pointers before the members they point to are
  // destroyed.
  ~VornManageDlgTest() override {
    dlg_.reset();
    LogoffAll();
    SetRightsSource(nullptr, nullptr);
  }
  // Before the servers go (a logoff waits for its answer).
  void LogoffAll() {
    // The logged-in servers are copied out first, so the loop does not walk the live list while
    // Logoff changes it.
    std::vector<VornServerInfo> logged;
    core_.live.GetLoggedServers(logged);
    for (const VornServerInfo& s : logged) core_.live.Logoff(s.id);
  }

  CClientConfig& Config() { return skin_.Config(); }
  // Stores the rights as decimal text and creates the operator's folder, so a list can be written
  // there. A failed assertion leaves only this helper; the constructor that calls it carries on,
  // though the test is marked as failed.
  void AddOperator(const std::string& id, const std::string& name, long rights) {
    UserInfo user;
    user.id = id;
    user.name = name;
    user.psw = "pw";
    user.rights = std::to_string(rights);
    user.systemdir = "./" + id;
    ASSERT_EQ(users_.AddUser(user), 0);
    fs::create_directories(Config().OperatorFolder(user.systemdir));
  }
  void LoginSuper() { ASSERT_EQ(users_.Login(Config().SUser_ID, "qelvo"), 0); }
  // The super user's own list, written as the program would.
  void WriteOwnList(const std::vector<VornServerInfo>& servers) {
    // Goes through a list of its own, so neither the dialog's list nor the live one changes until
    // a test loads the file. An empty vector still writes a file, one with no servers, and an
    // existing file is replaced.
    CVornServerMgr list;
    list.SetProgramFolder(Config().ProgramDir);
    for (const VornServerInfo& s : servers) ASSERT_EQ(list.AddServer(s), 0);
    ASSERT_EQ(list.Save(Config().VornFile), 0);
  }
  // Builds a new dialog in place of an earlier one and loads the list explicitly, then lets Qt
  // handle the events this queued. The returned reference is valid until the next Open or the end
  // of the fixture.
  D& Open() {
    dlg_ = std::make_unique<D>(core_, Config());
    dlg_->show();
    dlg_->LoadServerList();
    QCoreApplication::processEvents();
    return *dlg_;
  }
  void Click(int id) {
    auto* button = dlg_->Item<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << id;
    // Qt ignores click() on a disabled button, so without this check a test could go on as if the
    // action had run.
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
  }
  void Set(int id, const std::string& text) { ASSERT_TRUE(dlg_->SetItemText(id, text)) << id; }
  void SelectRow(int row) {
    auto* list = dlg_->Item<ui::ReportListView>(D::kServerList);
    // Clearing first leaves exactly one row selected, whatever the dialog had chosen itself.
    list->clearSelection();
    list->SetItemSelected(row, true);
  }
  void CheckRow(int row) { dlg_->Item<ui::ReportListView>(D::kServerList)->SetCheck(row, true); }
  std::string Cell(int row, int column) { return dlg_->Item<ui::ReportListView>(D::kServerList)->GetItemText(row, column); }
  // Collects the texts of the message boxes in the order they were shown since the script's last
  // ClearCalls, so a test that wants only the newest ones clears the calls first.
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const ui::ModalCall& call : skin_.script.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    return texts;
  }
  // Add mode with a valid form for a new server.
  void FillNew(const std::string& title, const std::string& ip) {
    // The Add button has two roles: the first click opens the empty form and the next one submits
    // it. Clicking it while already adding would send the form before it is filled.
    if (dlg_->CurrentMode() != D::kAdding) Click(D::kAdd);
    Set(D::kTitle, title);
    Set(D::kDesc, "desc");
    Set(D::kIp, ip);
    Set(D::kPort, "4000");
    Set(D::kUser, "op");
    Set(D::kPassword, "wall-secret");
    Set(D::kConfirm, "wall-secret");
  }
  // An accepted Add starts a login test that finishes later, so the tests wait for the pending
  // count to fall to 0 before they look at the results.
  bool AwaitIdle() { return test::Await([this] { return dlg_->Pending() == 0; }, 20000); }

  // The declaration order is needed: users_ and core_ are constructed from the configuration in
  // skin_, and core_ also refers to users_. Destruction runs in reverse, so the dialog goes before
  // everything it uses.
  test::GeneratedSkin skin_;
  CUserStore users_;
  FakeVornCore core_;
  std::unique_ptr<D> dlg_;
};

TEST_F(VornManageDlgTest, ShowsTheChosenListAndSavesAPicture) {
  LoginSuper();
  // 1003 is stored before 1002 on purpose. Only a dialog that sorts by id shows "Control room" in
  // row 1 and the server with port 4100 in row 2.
  WriteOwnList({Server(1001, "North wall", "127.0.0.1", 4000), Server(1003, "South wall", "127.0.0.2", 4100),
                Server(1002, "Control room", "127.0.0.3", 4000)});
  D& dlg = Open();
  ASSERT_EQ(dlg.RowCount(), 3);
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(0, 1), "North wall");
  EXPECT_EQ(Cell(1, 1), "Control room");  // ascending id
  EXPECT_EQ(Cell(2, 4), "4100");
  EXPECT_EQ(Cell(2, 6), "4");
  EXPECT_EQ(dlg.GetItemText(D::kTitle), "North wall");  // row 0 shown
  // The stored password stays out of the widgets: one mask for every password.
  EXPECT_EQ(dlg.GetItemText(D::kPassword), MaskedPasswordBoxes::kMask);
  EXPECT_EQ(dlg.GetItemText(D::kConfirm), MaskedPasswordBoxes::kMask);
  EXPECT_EQ(dlg.CurrentMode(), D::kBrowsing);
  EXPECT_FALSE(dlg.GetDlgItem(D::kReset)->isVisible());
  EXPECT_TRUE(test::SaveSkinArtefact(test::GrabShaped(dlg), "CVORNManageDlg-browse"));
  Click(D::kUpdate);
  EXPECT_EQ(dlg.CurrentMode(), D::kUpdating);
  // The same button starts and finishes an edit: its text turns to "Save", and Add is disabled so
  // that two edits cannot overlap.
  EXPECT_EQ(dlg.GetItemText(D::kUpdate), "Save");
  EXPECT_FALSE(dlg.GetDlgItem(D::kAdd)->isEnabled());
  EXPECT_TRUE(test::SaveSkinArtefact(test::GrabShaped(dlg), "CVORNManageDlg"));
}

TEST_F(VornManageDlgTest, TheSuperUserIsKnownByIdNotByName) {
  // An operator named like the super user's id edits only their own list.
  AddOperator("op1", Config().SUser_ID, RIGHT_VORN);
  ASSERT_EQ(users_.Login("op1", "pw"), 0);
  D& dlg = Open();
  // op2 from the constructor holds the same right, yet op1 sees one entry, their own. If the
  // dialog compared names instead of ids, op1 would be shown all the lists.
  ASSERT_EQ(dlg.UserCount(), 1);
  EXPECT_EQ(dlg.UserText(0), "op1 - " + Config().SUser_ID);
  EXPECT_FALSE(dlg.GetDlgItem(D::kUserList)->isEnabled());

  LoginSuper();
  // The current user has changed under the open dialog; loading again must rebuild the user box
  // and not just the rows.
  dlg.LoadServerList();
  ASSERT_EQ(dlg.UserCount(), 3);  // the super user's own, then op1 and op2
  EXPECT_EQ(dlg.UserText(0), Config().SUser_ID + " - Super Manage User");
  EXPECT_EQ(dlg.UserText(2), "op2 - Second");
  EXPECT_TRUE(dlg.GetDlgItem(D::kUserList)->isEnabled());
}

const std::string kBadAddress = "IP is wrong! Please input an IPv4 address or a host name that resolves!";

TEST_F(VornManageDlgTest, RefusedFormsShowTheirTextAndAddNothing) {
  LoginSuper();
  WriteOwnList({Server(1001, "North wall", "127.0.0.1", 4000)});
  D& dlg = Open();
  // Each case spoils one field of an otherwise valid form, so the text of the box tells which rule
  // refused it.
  struct Case {
    const char* what;
    int field;
    std::string value;
    std::string text;
  } cases[] = {
      {"same title", D::kTitle, "North wall", "Device Title or IP has in list!"},
      {"same address", D::kIp, "127.0.0.1", "Device Title or IP has in list!"},
      {"empty title", D::kTitle, "", "Title is empty!"},
      {"confirmation differs", D::kConfirm, "other", "Two password is different!"},
      {"empty port", D::kPort, "", "Please input device's port!"},
      {"port too large", D::kPort, "70000", "Port can not be more than 65535 !"},
      {"separator in the title", D::kTitle, "Hall & Co",
       "Title, user and password cannot hold &, @, $, an equals sign or control characters!"},
      {"separator in the user", D::kUser, "op=1",
       "Title, user and password cannot hold &, @, $, an equals sign or control characters!"},
      {"separator in the password", D::kPassword, "pw@x",
       "Title, user and password cannot hold &, @, $, an equals sign or control characters!"},
      // Neither a dotted IPv4 address nor a host name: refused without a lookup.
      {"no address", D::kIp, "wall 1!", kBadAddress},
      {"digits and dots that are no address", D::kIp, "300.1.2.3", kBadAddress},
      {"empty address", D::kIp, "", kBadAddress},
      {"a label that starts with a hyphen", D::kIp, "-wall.local", kBadAddress},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    skin_.script.ClearCalls();
    // Refills every field, because a refused form stays open with the last case's bad value. Only
    // the first pass has to click Add to open the form.
    FillNew("East wall", "127.0.0.9");
    Set(c.field, c.value);
    // The confirmation has to follow the password here; otherwise the form would break two rules
    // at once and the case would not single out the separator rule.
    if (c.field == D::kPassword) Set(D::kConfirm, c.value);
    Click(D::kAdd);
    // Comparing the whole list also proves that one refusal shows one box and not several.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{c.text}));
    EXPECT_EQ(dlg.RowCount(), 1);
    EXPECT_EQ(dlg.CurrentMode(), D::kAdding) << "the form stays for a correction";
  }
  EXPECT_TRUE(core_.notices.empty());
}

TEST_F(VornManageDlgTest, AddingTestsTheLoginAndAFullListRefusesWithAMessage) {
  wallsim::WallSimOptions options;
  options.users["op"] = "wall-secret";
  wallsim::WallSim sim(options);
  ASSERT_TRUE(sim.Start());
  LoginSuper();
  // With one server stored and a limit of 2, the first Add just fits and the second is refused.
  Config().DevMaxCount = 2;
  WriteOwnList({Server(1001, "North wall", "127.0.0.2", 4000)});
  D& dlg = Open();
  FillNew("East wall", "127.0.0.1");
  // Replaces the 4000 from FillNew with the port the simulated server listens on; without this the
  // login test would not reach it.
  Set(D::kPort, std::to_string(sim.Port()));
  Click(D::kAdd);
  ASSERT_TRUE(AwaitIdle());
  ASSERT_EQ(dlg.RowCount(), 2);
  EXPECT_EQ(Cell(1, 0), "2");
  EXPECT_EQ(Cell(1, 1), "East wall");
  // The new id is one above the highest stored id: 1001 gives 1002.
  EXPECT_EQ(dlg.RowServerId(1), 1002);
  EXPECT_EQ(core_.notices, (std::vector<std::string>{"Prompt: VOrn Device Info East wall Add Succeed!"}));
  EXPECT_EQ(sim.CountOf("cuLogin"), 1u) << "the login test";
  EXPECT_EQ(sim.CountOf("cuLogout"), 1u);
  // The login test logs out again, hence one login and one logout at the server and no session
  // left on the stored record.
  EXPECT_EQ(dlg.ChosenList()->GetServer(1002).loggedIn, 0);
  EXPECT_EQ(dlg.CurrentMode(), D::kBrowsing);

  // The list holds DevMaxCount servers now.
  skin_.script.ClearCalls();
  // Title and address are both new to the list, so the limit is the only reason left to refuse
  // this form.
  FillNew("West wall", "127.0.0.3");
  Click(D::kAdd);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Add device failed: too many devices!"}));
  EXPECT_EQ(dlg.RowCount(), 2);
  EXPECT_EQ(core_.notices.size(), 1u);
}

TEST_F(VornManageDlgTest, AHostNameIsStoredAsTheAddressItResolvesTo) {
  // The library logs in to dotted addresses only: the name becomes its address when typed,
  // and the login test reaches the server.
  wallsim::WallSimOptions options;
  options.users["op"] = "wall-secret";
  wallsim::WallSim sim(options);
  ASSERT_TRUE(sim.Start());
  LoginSuper();
  WriteOwnList({});
  D& dlg = Open();
  FillNew("East wall", "localhost");
  Set(D::kPort, std::to_string(sim.Port()));
  Click(D::kAdd);
  ASSERT_TRUE(AwaitIdle());
  ASSERT_EQ(dlg.RowCount(), 1);
  EXPECT_EQ(Cell(0, 3), "127.0.0.1");
  // The first server added to an empty list gets id 1001.
  EXPECT_STREQ(dlg.ChosenList()->GetServer(1001).ip, "127.0.0.1");
  EXPECT_EQ(sim.CountOf("cuLogin"), 1u) << "the login test went to the resolved address";
  EXPECT_EQ(dlg.ChosenList()->GetServer(1001).lastError, 0);
}

TEST_F(VornManageDlgTest, DeletingCheckedRowsRenumbersTheRest) {
  LoginSuper();
  WriteOwnList({Server(1001, "A", "127.0.0.1", 4000), Server(1002, "B", "127.0.0.2", 4000),
                Server(1003, "C", "127.0.0.3", 4000), Server(1004, "D", "127.0.0.4", 4000),
                Server(1005, "E", "127.0.0.5", 4000)});
  D& dlg = Open();
  // Rows 0, 2 and 4 are A, C and E. Taking every other row shows whether a deletion shifts the
  // rows still to be deleted: B and D must be what is left.
  for (int row : {0, 2, 4}) CheckRow(row);
  EXPECT_EQ(dlg.CheckedCount(), 3);
  // The answer is queued before the click because the box opens, and is answered, inside the
  // click.
  skin_.script.QueueMessageBoxAnswer(platform::IDCANCEL);
  Click(D::kDelete);
  EXPECT_EQ(dlg.RowCount(), 5) << "Cancel deletes nothing";
  skin_.script.QueueMessageBoxAnswer(platform::IDOK);
  Click(D::kDelete);
  ASSERT_EQ(dlg.RowCount(), 2);
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(0, 1), "B");
  EXPECT_EQ(Cell(1, 0), "2");
  EXPECT_EQ(Cell(1, 1), "D");
  EXPECT_EQ(Boxes(), (std::vector<std::string>(2, "Are you sure to delete this item?")));
  std::vector<VornServerInfo> left;
  dlg.ChosenList()->GetServers(left);
  EXPECT_EQ(left.size(), 2u);
  EXPECT_EQ(dlg.ChosenList()->GetNextId(), 1004);  // 1005 was the highest
  EXPECT_EQ(dlg.CurrentMode(), D::kBrowsing);
  EXPECT_FALSE(dlg.GetDlgItem(D::kDelete)->isEnabled());
  EXPECT_EQ(dlg.GetItemText(D::kTitle), "");
}

TEST_F(VornManageDlgTest, OkLogsAChangedPortOffAndOnAndKeepsASessionWhoseTitleChanged) {
  wallsim::WallSimOptions options;
  options.users["op"] = "wall-secret";
  wallsim::WallSimOptions other = options;
  other.listenAddress = "127.0.0.2";  // a second loopback address: another server
  // first and moved share an address and differ only in port, so they can play one server before
  // and after its move.
  wallsim::WallSim first(options), second(other), moved(options);
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  ASSERT_TRUE(moved.Start());
  LoginSuper();
  WriteOwnList({Server(1001, "North wall", "127.0.0.1", first.Port()),
                Server(1002, "South wall", "127.0.0.2", second.Port())});
  // The live list loads the same file the dialog will open and logs in to both servers, so that OK
  // has running sessions to compare with the edited records.
  ASSERT_EQ(core_.live.Load(Config().VornFile), 0);
  ASSERT_EQ(core_.LoginVornServer(1001), 0);
  ASSERT_EQ(core_.LoginVornServer(1002), 0);
  // The handle is kept because the loggedIn flag alone could not tell a session that was kept from
  // one that was closed and opened again.
  const int southHandle = core_.live.GetServer(1002).loginHandle;

  D& dlg = Open();
  SelectRow(0);
  Click(D::kUpdate);
  Set(D::kPort, std::to_string(moved.Port()));  // the same address: the same server, moved
  Click(D::kUpdate);
  // front() is evaluated only when the assertion fails, and then there is at least one box, so the
  // message can name what the dialog complained about.
  ASSERT_TRUE(Boxes().empty()) << Boxes().front();
  SelectRow(1);
  Click(D::kUpdate);
  Set(D::kTitle, "South wall, renamed");
  Click(D::kUpdate);
  ASSERT_TRUE(Boxes().empty()) << Boxes().front();
  Click(D::kOk);
  // OK returns before the logoff and the new login are finished; the dialog hides once they are,
  // so its visibility is what to wait for.
  ASSERT_TRUE(test::Await([&] { return !dlg.isVisible(); }, 20000));

  EXPECT_EQ(first.CountOf("cuLogout"), 1u) << "the old session of the moved server";
  EXPECT_EQ(moved.CountOf("cuLogin"), 1u) << "logged in again at its new port";
  EXPECT_EQ(core_.live.GetServer(1001).loggedIn, 1);
  EXPECT_EQ(core_.live.GetServer(1001).port, moved.Port());
  EXPECT_EQ(second.CountOf("cuLogout"), 0u) << "a title change keeps the session";
  EXPECT_EQ(second.CountOf("cuLogin"), 1u);
  EXPECT_EQ(core_.live.GetServer(1002).loginHandle, southHandle);
  EXPECT_STREQ(core_.live.GetServer(1002).title, "South wall, renamed");
  EXPECT_TRUE(core_.removed.empty());
  EXPECT_EQ(core_.treeRebuilds, 1);
  EXPECT_EQ(core_.notices, (std::vector<std::string>{"Prompt: VORN Manage Save succeed!"}));
  EXPECT_EQ(core_.logs, (std::vector<std::string>{"2 VORN Manage Save succeed!"}));
  // The simulated servers are locals of this test and are destroyed before the fixture's
  // destructor runs. The sessions have to end here, while the servers can still answer.
  LogoffAll();
}

TEST_F(VornManageDlgTest, OkThatCannotSaveSaysSoLogsNothingAndNeverWritesOverAnUnreadList) {
  LoginSuper();
  // The XML breaks off inside its element, so the file exists but cannot be read as a list.
  const std::string broken = "<?xml version=\"1.0\"?>\n<VORN id=\"1001\" title=\"A\"";
  ASSERT_TRUE(test::WriteFile(Config().VornFile, broken));
  D& dlg = Open();
  EXPECT_EQ(dlg.RowCount(), 0);
  Click(D::kOk);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"The decoder-server list could not be saved for user: " +
                                               Config().SUser_ID}));
  // The bytes must be unchanged: saving the empty list on view would replace a file whose contents
  // the dialog never got to see.
  EXPECT_EQ(test::ReadFile(Config().VornFile), broken);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(core_.notices.empty());
  EXPECT_TRUE(core_.logs.empty());

  // A list that loaded but whose file cannot be written.
  skin_.script.ClearCalls();
  WriteOwnList({Server(1001, "A", "127.0.0.1", 4000)});
  dlg.LoadServerList();
  // The hook fails the write step with "no space left" and lets the other steps pass by returning
  // 0, so the save fails although the list itself is good.
  platform::SetAtomicWriteHookForTesting([](platform::AtomicWriteStep step, int, const std::string&) {
    return step == platform::AtomicWriteStep::Write ? ENOSPC : 0;
  });
  Click(D::kOk);
  // The hook applies to the whole process, so it is removed at once; left in place it would fail
  // the saves of later tests too.
  platform::SetAtomicWriteHookForTesting({});
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(core_.notices.empty());
  EXPECT_TRUE(core_.logs.empty());
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(VornManageDlgTest, ACountTheListDoesNotOfferIsShownAndKeptWithItsNames) {
  LoginSuper();
  VornServerInfo big = Server(1001, "Big wall", "127.0.0.1", 4000);
  // Twelve displays put the last name at index 11, and the display box has no entry for that
  // count.
  big.displayCount = 12;
  std::strcpy(big.displayNames[11], "Twelfth");
  WriteOwnList({big});
  D& dlg = Open();
  EXPECT_EQ(Cell(0, 6), "12");
  // Nothing is selected in the display box, so saving must not take the count from it: the 12 has
  // to come from the stored record.
  EXPECT_EQ(dlg.GetCurSel(D::kDisplayNum), -1);
  Click(D::kUpdate);
  Set(D::kTitle, "Bigger wall");
  Click(D::kUpdate);
  const VornServerInfo stored = dlg.ChosenList()->GetServer(1001);
  EXPECT_STREQ(stored.title, "Bigger wall");
  EXPECT_EQ(stored.displayCount, 12);
  EXPECT_STREQ(stored.displayNames[11], "Twelfth") << "an update keeps the outputs' names";
}

TEST_F(VornManageDlgTest, TheDefaultPortFollowsTheManufactureType) {
  LoginSuper();
  Config().SpecialSettings.ManufactureType = 1;
  D& dlg = Open();
  EXPECT_EQ(dlg.DefaultPort(), 4000);
  Click(D::kAdd);
  EXPECT_EQ(dlg.GetItemText(D::kPort), "4000");
  Set(D::kPort, "1234");
  // Reset both throws away the typed 1234, putting the default back, and leaves add mode.
  Click(D::kReset);
  EXPECT_EQ(dlg.GetItemText(D::kPort), "4000");
  EXPECT_EQ(dlg.CurrentMode(), D::kBrowsing);
}

}  // namespace
}  // namespace vorn_manage_dlg_test
}  // namespace tavix
