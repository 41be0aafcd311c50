// The LAN search dialog over a core: rows from the found-device queue (zero fields and
// duplicates dropped), a real search answered by devsim's responder on loopback at the
// configured target, adding checked rows to a recording editor, the search target applied
// before each search, keys, and the default device login kept sealed.
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "View/devices/CSearchDeviceDlg.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/ProfileIni.h"
#include "sdk/devproto/SearchPackets.h"
#include "sim/devsim/LanSearchResponder.h"
#include "tests/View/devices/DeviceWindowsFixture.h"
#include "tests/support/EditInput.h"
#include "ui/CSupperEdit.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"
#include "tests/support/SealedText.h"

namespace tavix {
namespace {

using test::DeviceWindowsFixture;
using ui::ModalKind;

// The device list editor: records every device and answers from a script (0 when empty).
class RecordingEditor : public ISearchedDeviceSink {
 public:
  // The device is recorded before the answer is chosen, so added lists what was offered, including
  // devices the editor then refuses. Answers are used up from the front, one per call.
  int AddSearchedDevice(const DeviceInfo& device) override {
    added.push_back(device);
    if (answers.empty()) return 0;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::vector<DeviceInfo> added;
  std::deque<int> answers;
};

class RecordingSearchHost : public ISearchDeviceHost {
 public:
  // Title and text are joined with one space, so a test can compare a whole notice as one string.
  void PopupNotice(const std::string& title, const std::string& text) override { notices.push_back(title + " " + text); }
  std::vector<std::string> notices;
};

::FoundDeviceRecord Record(const std::string& ip, uint16_t port, const std::string& mac, const std::string& mask = "255.255.255.0",
                           const std::string& gateway = "192.168.1.1") {
  ::FoundDeviceRecord r{};
  // The address is held twice, as a number here and as text below, so a test can clear one and
  // keep the other. Mask and gateway have non-zero defaults, so a record passes the zero-field
  // check unless a case changes it.
  r.address = devproto::ParseIpv4(ip);
  r.mask = devproto::ParseIpv4(mask);
  r.gateway = devproto::ParseIpv4(gateway);
  r.port = port;
  // The record starts zeroed and at most size minus one bytes are copied, so the last byte stays
  // zero and the text is terminated however long the input is.
  std::strncpy(r.ipText, ip.c_str(), sizeof(r.ipText) - 1);
  std::strncpy(r.macText, mac.c_str(), sizeof(r.macText) - 1);
  return r;
}

class SearchDialogTest : public DeviceWindowsFixture {
 protected:
  void TearDown() override {
    // The dialog holds on to the core and the settings, so it is destroyed before the base fixture
    // takes them down.
    dlg_.reset();
    DeviceWindowsFixture::TearDown();
  }
  void MakeDialog(const std::vector<std::array<std::string, 3>>& settings = {}) {
    // The settings are section, key and value triples. The core comes first because the dialog is
    // constructed over it and over config_.
    MakeWindowsCore(settings);
    dlg_ = std::make_unique<CSearchDeviceDlg>(*core_, *config_, editor_, host_, &parent_);
  }
  ui::ReportListView& List() { return dlg_->List(); }
  std::vector<std::string> Row(int row) {
    std::vector<std::string> out;
    for (int c = 0; c < List().GetColumnCount(); ++c) out.push_back(List().GetItemText(row, c));
    return out;
  }
  // Feeds queued records through the dialog as the messages would.
  std::vector<int> Feed(const std::vector<::FoundDeviceRecord>& records) {
    std::vector<int> results;
    for (const auto& r : records) {
      // One record is queued and taken at a time, so each result stands at the index of its
      // record. Rows stay in the list between calls, and a later call can therefore meet a
      // duplicate of an earlier one.
      core_->QueueFoundDevice(r);
      results.push_back(dlg_->OnDeviceFound());
    }
    return results;
  }
  void CheckAll() {
    for (int row = 0; row < List().GetItemCount(); ++row) List().SetCheck(row, true);
  }
  std::vector<bool> Checks() {
    std::vector<bool> out;
    for (int row = 0; row < List().GetItemCount(); ++row) out.push_back(List().GetCheck(row));
    return out;
  }

  QWidget parent_;
  RecordingEditor editor_;
  RecordingSearchHost host_;
  // Members are destroyed in reverse order, so the dialog is declared after the parent, editor and
  // host it is constructed with and goes before them.
  std::unique_ptr<CSearchDeviceDlg> dlg_;
};

TEST_F(SearchDialogTest, RowsComeOnePerMessageWithoutZeroFieldsOrDuplicates) {
  MakeDialog();
  struct Case {
    const char* what;
    ::FoundDeviceRecord record;
    int result;
  };
  ::FoundDeviceRecord noAddress = Record("10.0.0.9", 37777, "02:00:00:00:00:09");
  // The text form of the address is still filled in, so a drop shows that the numeric field
  // decides.
  noAddress.address = 0;
  // Result 0 means a row was added, -1 a duplicate and -2 a field that is zero or empty. A
  // duplicate is the same address, port and MAC: the second case differs in its mask and is still
  // dropped, while a new port alone makes a new row.
  const Case cases[] = {
      {"first", Record("192.168.1.20", 37777, "02:00:00:00:00:20"), 0},
      {"same ip, port and mac", Record("192.168.1.20", 37777, "02:00:00:00:00:20", "255.0.0.0"), -1},
      {"another port", Record("192.168.1.20", 37778, "02:00:00:00:00:20"), 0},
      {"text reply (port 0)", Record("192.168.1.21", 0, "02:00:00:00:00:21"), -2},
      {"no mask", Record("192.168.1.22", 37777, "02:00:00:00:00:22", "0.0.0.0"), -2},
      {"no gateway", Record("192.168.1.23", 37777, "02:00:00:00:00:23", "255.255.255.0", "0.0.0.0"), -2},
      {"no address", noAddress, -2},
      {"no mac", Record("192.168.1.24", 37777, ""), -2},
      {"another mac", Record("192.168.1.25", 8000, "02:00:00:00:00:25", "255.255.0.0", "192.168.0.254"), 0},
  };
  // The order of the table matters, because all cases feed one list: the second is a duplicate
  // just because the first already has its row.
  for (const Case& c : cases) EXPECT_EQ(Feed({c.record}), std::vector<int>{c.result}) << c.what;
  EXPECT_EQ(dlg_->OnDeviceFound(), -1);  // nothing queued
  // Three of the nine records returned 0. Their rows are numbered 1 to 3 without gaps, so dropped
  // records use up no number.
  ASSERT_EQ(List().GetItemCount(), 3);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "192.168.1.20", "37777", "255.255.255.0", "192.168.1.1", "02:00:00:00:00:20"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"2", "192.168.1.20", "37778", "255.255.255.0", "192.168.1.1", "02:00:00:00:00:20"}));
  EXPECT_EQ(Row(2), (std::vector<std::string>{"3", "192.168.1.25", "8000", "255.255.0.0", "192.168.0.254", "02:00:00:00:00:25"}));
  // The mark is a zero-based row index and ends on the row added last.
  EXPECT_EQ(List().GetSelectionMark(), 2);
  const std::vector<std::string> headings = {Tr("No."), Tr("IP"), Tr("Port"), Tr("SubMask"), Tr("GateWay IP"), Tr("Mac addr")};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(List().GetColumnText(c), headings[static_cast<size_t>(c)]);
  dlg_->show();
  // The dialog is enlarged to its preferred size where it is smaller and is not shrunk where it is
  // larger.
  dlg_->resize(dlg_->sizeHint().expandedTo(dlg_->size()));
  SavePicture(dlg_.get(), "SearchDevice.png");
}

TEST_F(SearchDialogTest, DevsimDevicesAnswerAtTheConfiguredLoopbackTargetAndASecondSearchStartsAfresh) {
  devsim::DeviceProfile a;
  a.serial = "A1";
  a.mac = {0x02, 0, 0, 0, 0, 11};
  a.address = devproto::ParseIpv4("127.0.0.11");
  a.mask = devproto::ParseIpv4("255.0.0.0");
  a.gateway = devproto::ParseIpv4("127.0.0.254");
  a.servicePort = 37011;
  // The second device starts as a copy of the first, so mask and gateway are the same in both
  // expected rows; serial, MAC, address and port are then changed to tell them apart.
  devsim::DeviceProfile b = a;
  b.serial = "B2";
  b.mac = {0x02, 0, 0, 0, 0, 12};
  b.address = devproto::ParseIpv4("127.0.0.12");
  b.servicePort = 37012;
  // Port 0 lets the system pick a free port. The responder must be started before the dialog is
  // made, because the chosen port is read back and written into the search settings.
  devsim::LanSearchResponder responder({"127.0.0.1", 0}, {a, b});
  ASSERT_TRUE(responder.Start());
  MakeDialog({{"Version_Info", "Tavix_LanSearchIP", "127.0.0.1"},
              {"Version_Info", "Tavix_LanSearchPort", std::to_string(responder.port())}});
  // Each device answers with a binary and a text reply: four messages, two rows.
  auto search = [&] {
    // The old rows are gone as soon as the search starts, before the first reply has been handled.
    dlg_->StartSearch();
    EXPECT_EQ(List().GetItemCount(), 0);
    size_t messages = 0;
    // The limit runs on the monotonic clock, so a change of the system time can neither shorten
    // nor prolong the wait.
    const int64_t deadline = platform::MonotonicMs() + 10000;
    while (messages < 4 && platform::MonotonicMs() < deadline) {
      for (const auto& [m, w, l] : Delivered()) {
        // Other messages may arrive in the same batch. Counting them would end the loop before all
        // four replies were handled.
        if (m != platform::WM_DEVICE_FOUND) continue;
        ++messages;
        dlg_->OnDeviceFound();
      }
      if (messages < 4) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(messages, 4u);
  };
  search();
  ASSERT_EQ(List().GetItemCount(), 2);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "127.0.0.11", "37011", "255.0.0.0", "127.0.0.254", devproto::MacText(a.mac)}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"2", "127.0.0.12", "37012", "255.0.0.0", "127.0.0.254", devproto::MacText(b.mac)}));
  // The same devices answer again. Two rows numbered from 1, rather than four rows or none, show
  // that the earlier ones were removed and no longer count as duplicates.
  search();
  ASSERT_EQ(List().GetItemCount(), 2);
  EXPECT_EQ(List().GetItemText(0, 0), "1");
  EXPECT_EQ(responder.refusedCount(), 0u);
  EXPECT_TRUE(host_.notices.empty());
  dlg_->Close();
}

// The search library as a table that records what the core asks.
std::vector<std::string>& LanCalls() {
  // The list is static, so the table's functions reach it without capturing anything. It outlives
  // a test, which is why the tests that use it clear it first.
  static std::vector<std::string> calls;
  return calls;
}
// Returned by reference so that a test can set the outcome of the next search. In these tests 1 is
// a started search and -1 a failed one.
int& LanSearchResult() {
  static int result = 1;
  return result;
}
const LanScoutApi& RecordingLanScout() {
  // The table is filled once by a function called on the spot and then lives until the program
  // ends, so a core may keep its address.
  static const LanScoutApi api = [] {
    LanScoutApi a;
    a.SetSearchTarget = [](const char* address, int port) {
      LanCalls().push_back(std::string("target ") + address + ":" + std::to_string(port));
      return 1;
    };
    // The callback is ignored, so no devices arrive by this route; rows in the tests using this
    // table come from Feed.
    a.SearchDev = [](NET_SearchCallback, int) {
      LanCalls().push_back("search");
      return LanSearchResult();
    };
    a.FinishOperate = [] { LanCalls().push_back("finish"); };
    return a;
  }();
  return api;
}

TEST_F(SearchDialogTest, EverySearchGoesToTheConfiguredTargetAndAFailureIsANotice) {
  LanCalls().clear();
  LanSearchResult() = 1;
  CoreParts parts;
  parts.lanSearch = &RecordingLanScout();
  MakeWindowsCore({{"Version_Info", "Tavix_LanSearchIP", "127.0.0.1"}, {"Version_Info", "Tavix_LanSearchPort", "5999"}});
  // MakeWindowsCore is used here for the settings it prepares. Its core is destroyed before
  // another is built over the same config_ with the recording search table, so the two do not
  // exist together.
  core_.reset();
  parts.netSdk = &test::CountingLiveSdk();
  core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
  dlg_ = std::make_unique<CSearchDeviceDlg>(*core_, *config_, editor_, host_, &parent_);
  // A row is put in first, so that the empty list after the click proves that the search cleared
  // it.
  Feed({Record("192.168.1.20", 37777, "02:00:00:00:00:20")});
  dlg_->Item<QPushButton>(CSearchDeviceDlg::kSearch)->click();
  EXPECT_EQ(List().GetItemCount(), 0);
  // The first search succeeded and the second now fails, so the single notice expected below must
  // come from the failure.
  LanSearchResult() = -1;
  dlg_->StartSearch();
  dlg_->Item<QPushButton>(CSearchDeviceDlg::kCancel)->click();
  // The target is set again before the second search too. The failed search adds no "finish" of
  // its own; the one at the end comes from Cancel.
  EXPECT_EQ(LanCalls(), (std::vector<std::string>{"target 127.0.0.1:5999", "search", "target 127.0.0.1:5999", "search", "finish"}));
  EXPECT_EQ(host_.notices, (std::vector<std::string>{Tr("Prompt:") + " " + Tr("Search Device Fail!")}));
}

TEST_F(SearchDialogTest, CheckedRowsAreAddedWithTheDefaultLoginUntilTheEditorRefuses) {
  MakeDialog();
  // The rows are fed once for the whole table. Adding a device does not remove its row, so every
  // case can set the four checks anew.
  Feed({Record("192.168.1.20", 37777, "02:00:00:00:00:20"), Record("192.168.1.21", 37778, "02:00:00:00:00:21"),
        Record("192.168.1.22", 37779, "02:00:00:00:00:22"), Record("192.168.1.23", 8000, "02:00:00:00:00:23")});
  struct Case {
    const char* what;
    std::vector<bool> checked;
    int confirm;
    std::deque<int> answers;             // the editor's results
    std::vector<std::string> added;      // addresses the editor got
    std::vector<bool> checkedAfter;
    size_t boxes;
  };
  // In the last case three rows are checked and the answers are 0 and -1. The first row is added,
  // the second is offered and refused, and the third is not offered, so two addresses are recorded
  // and one check remains.
  const Case cases[] = {
      {"nothing checked asks nothing", {false, false, false, false}, platform::IDOK, {}, {}, {false, false, false, false}, 0},
      {"cancel keeps the checks", {true, false, true, false}, platform::IDCANCEL, {}, {}, {true, false, true, false}, 1},
      // A duplicate is refused by the editor with 0 (it warns itself): the loop goes on.
      {"duplicates continue", {true, true, false, true}, platform::IDOK, {0, 0, 0}, {"192.168.1.20", "192.168.1.21", "192.168.1.23"},
       {false, false, false, false}, 1},
      // A full list stops the loop; the failed row has lost its check, later rows keep theirs.
      {"a full list stops", {true, true, true, false}, platform::IDOK, {0, -1}, {"192.168.1.20", "192.168.1.21"},
       {false, false, true, false}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script_.ClearCalls();
    editor_.added.clear();
    editor_.answers = c.answers;
    for (int row = 0; row < 4; ++row) List().SetCheck(row, c.checked[static_cast<size_t>(row)]);
    // An answer is queued just where a question is expected; one left over would be waiting for
    // the next case.
    if (c.boxes > 0) script_.QueueMessageBoxAnswer(c.confirm);
    dlg_->Item<QPushButton>(CSearchDeviceDlg::kAdd)->click();
    std::vector<std::string> added;
    for (const DeviceInfo& d : editor_.added) added.push_back(GetText(d.ip));
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(Checks(), c.checkedAfter);
    const auto boxes = script_.CallsOf(ModalKind::MessageBox);
    ASSERT_EQ(boxes.size(), c.boxes);
    if (!boxes.empty()) {
      EXPECT_EQ(boxes[0].text, Tr("You sure to add those selected?"));
      EXPECT_EQ(boxes[0].caption, Tr("Tavix"));
      EXPECT_EQ(boxes[0].type, platform::MB_OKCANCEL | platform::MB_ICONQUESTION);
      EXPECT_FALSE(boxes[0].popupsAllowed);
    }
  }
  // The record of a row: the address as title, description and address, the row's port,
  // "IPC", DDNS port 7070, the built-in default login.
  ASSERT_FALSE(editor_.added.empty());
  // The recorder is emptied for each case, so this is the first device of the last case, taken
  // from row 0.
  const DeviceInfo& d = editor_.added[0];
  EXPECT_EQ(GetText(d.title), "192.168.1.20");
  EXPECT_EQ(GetText(d.desc), "192.168.1.20");
  EXPECT_EQ(d.port, 37777);
  EXPECT_EQ(GetText(d.type), "IPC");
  EXPECT_EQ(d.ddnsPort, 7070);
  EXPECT_EQ(GetText(d.user), "admin");
  EXPECT_EQ(GetText(d.password), "qelvo");
  EXPECT_EQ(d.id, 0);
  EXPECT_EQ(d.loginType, 0);
  EXPECT_EQ(d.channelCount, 0);
}

TEST_F(SearchDialogTest, TheHeaderTogglesEveryCheckAndTheEditorResetsTheToggle) {
  MakeDialog();
  Feed({Record("192.168.1.20", 37777, "02:00:00:00:00:20"), Record("192.168.1.21", 37778, "02:00:00:00:00:21")});
  // A double-click on any column but the first should change nothing; column 1 stands for them
  // here.
  dlg_->OnHeaderDblClk(1);
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false}));
  // Raising the header's own signal checks that it is connected to the dialog, which direct calls
  // of the handler would not show.
  emit List().header()->sectionDoubleClicked(0);
  EXPECT_EQ(Checks(), (std::vector<bool>{true, true}));
  EXPECT_EQ(dlg_->SelectAll(), 1);
  dlg_->OnHeaderDblClk(0);
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false}));
  dlg_->OnHeaderDblClk(0);
  // The rows are checked and the toggle stands at 1, so another double-click would clear them. The
  // reset puts the toggle back to 0, and the next double-click therefore checks the rows again.
  dlg_->ResetSelectAll();
  EXPECT_EQ(dlg_->SelectAll(), 0);
  dlg_->OnHeaderDblClk(0);
  EXPECT_EQ(Checks(), (std::vector<bool>{true, true}));
}

TEST_F(SearchDialogTest, EnterDoesNotCloseEscapeAndTheCloseBoxEndTheSearch) {
  LanCalls().clear();
  CoreParts parts;
  parts.lanSearch = &RecordingLanScout();
  parts.netSdk = &test::CountingLiveSdk();
  MakeWindowsCore();
  core_.reset();
  core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
  dlg_ = std::make_unique<CSearchDeviceDlg>(*core_, *config_, editor_, host_, &parent_);
  ISearchDeviceDlg& contract = *dlg_;
  EXPECT_EQ(contract.Window(), dlg_.get());
  dlg_->show();
  // The keys are tried on the dialog, two buttons and the list in turn, because the focused widget
  // gets a key first and a button could treat it as a click.
  for (QWidget* target : {static_cast<QWidget*>(dlg_.get()), dlg_->GetDlgItem(CSearchDeviceDlg::kAdd),
                          dlg_->GetDlgItem(CSearchDeviceDlg::kOk), static_cast<QWidget*>(&List())}) {
    target->setFocus();
    test::editinput::Key(target, Qt::Key_Return);
    test::editinput::Key(target, Qt::Key_Enter);
  }
  EXPECT_TRUE(dlg_->isVisible());
  // The recorder is still empty, so neither key has started a search or ended one.
  EXPECT_TRUE(LanCalls().empty());
  test::editinput::Key(dlg_.get(), Qt::Key_Escape);
  EXPECT_FALSE(dlg_->isVisible());
  dlg_->show();
  dlg_->close();
  EXPECT_FALSE(dlg_->isVisible());
  dlg_->show();
  dlg_->Item<QPushButton>(CSearchDeviceDlg::kOk)->click();
  EXPECT_FALSE(dlg_->isVisible());
  // Escape, the close box and OK each end with one "finish". No search was started in this test,
  // so the call does not depend on one running.
  EXPECT_EQ(LanCalls(), (std::vector<std::string>{"finish", "finish", "finish"}));
}

// ---- the default device login ----

TEST_F(SearchDialogTest, TheDefaultLoginIsTypedTwiceStoredSealedAndShownNowhere) {
  MakeDialog();
  std::vector<std::string> logLines;
  // The sink writes into a local list, so the previous sink is kept and put back before that list
  // goes out of scope.
  const platform::LogSink previous = platform::SetLogSink([&](platform::LogLevel, const std::string& line) {
    logLines.push_back(line);
  });
  auto* user = dlg_->Item<CSupperEdit>(CSearchDeviceDlg::kLoginUser);
  auto* password = dlg_->Item<CSupperEdit>(CSearchDeviceDlg::kLoginPassword);
  auto* confirm = dlg_->Item<CSupperEdit>(CSearchDeviceDlg::kLoginConfirm);
  EXPECT_EQ(user->text().toStdString(), "admin");
  EXPECT_TRUE(password->text().isEmpty());  // the stored password is never put into a box
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(confirm->echoMode(), QLineEdit::Password);
  EXPECT_EQ(password->MaxByteLength(), 8);

  struct Case {
    const char* what;
    std::string user, password, confirm;
    int result;
    std::string message;
    std::string storedUser, storedPassword;
  };
  // The cases build on each other. The two refusals leave the built-in login in place, the third
  // stores a new one, and the fourth leaves both password boxes empty, which changes the user and
  // keeps the password just saved.
  const Case cases[] = {
      {"different confirmation", "root", "s3cret", "s3cre7", -1, Tr("The two passwords differ!"), "admin", "qelvo"},
      {"no user", "", "s3cret", "s3cret", -1, Tr("User name can not be empty!"), "admin", "qelvo"},
      {"saved", "root", "s3cret", "s3cret", 0, Tr("Default device login saved!"), "root", "s3cret"},
      {"user only", "oper", "", "", 0, Tr("Default device login saved!"), "oper", "s3cret"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script_.ClearCalls();
    user->setText(QString::fromStdString(c.user));
    password->setText(QString::fromStdString(c.password));
    confirm->setText(QString::fromStdString(c.confirm));
    dlg_->Item<QPushButton>(CSearchDeviceDlg::kLoginSave)->click();
    const auto boxes = script_.CallsOf(ModalKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
    // Both password boxes are emptied after a refusal as well as after a save.
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_TRUE(confirm->text().isEmpty());
    EXPECT_EQ(config_->DefaultDevUser(), c.storedUser);
    EXPECT_EQ(config_->DefaultDevPassword(), c.storedPassword);
  }
  platform::SetLogSink(previous);

  // Stored sealed in Login_Info of the main settings; a new configuration object reads it.
  const std::string ini = config_->iniGeneral->path;
  const std::string file = ReadText(ini);
  // Sealed values are taken out before the search, so a hit would mean that the password stands in
  // plain text elsewhere in the file. The file is printed on failure.
  EXPECT_EQ(test::WithoutSealedValues(file).find("s3cret"), std::string::npos) << file;
  const std::string stored = platform::GetPrivateProfileString("Login_Info", "DefaultDevPassword", "", 1024, ini);
  // Searching backwards from position 0 can match just at the start, so a result of 0 means that
  // the stored value begins with the seal's prefix.
  EXPECT_EQ(stored.rfind("$tavix$", 0), 0u) << stored;
  EXPECT_EQ(platform::GetPrivateProfileString("Login_Info", "DefaultDevUser", "", 1024, ini), "oper");
  {
    CClientConfig again(program_);
    // Saving is switched off so that this second object leaves the settings file it shares with
    // config_ alone when it is destroyed.
    again.SetSaveOnDestroy(false);
    EXPECT_EQ(again.DefaultDevUser(), "oper");
    EXPECT_EQ(again.DefaultDevPassword(), "s3cret");
  }
  // Added devices get it; it shows in no row, box or log line.
  Feed({Record("192.168.1.20", 37777, "02:00:00:00:00:20")});
  List().SetCheck(0, true);
  // The answer must be queued before the add, which asks for confirmation while it runs.
  script_.QueueMessageBoxAnswer(platform::IDOK);
  dlg_->OnAddToDeviceList();
  ASSERT_EQ(editor_.added.size(), 1u);
  EXPECT_EQ(GetText(editor_.added[0].user), "oper");
  EXPECT_EQ(GetText(editor_.added[0].password), "s3cret");
  // The search covers every line edit of the dialog, including the password boxes, and not just
  // the three known by id.
  for (QLineEdit* edit : dlg_->findChildren<QLineEdit*>()) EXPECT_EQ(edit->text().toStdString().find("s3cret"), std::string::npos);
  for (int c = 0; c < List().GetColumnCount(); ++c) EXPECT_EQ(List().GetItemText(0, c).find("s3cret"), std::string::npos);
  for (const ui::ModalCall& call : script_.Calls()) EXPECT_EQ(call.text.find("s3cret"), std::string::npos);
  for (const std::string& line : logLines) EXPECT_EQ(line.find("s3cret"), std::string::npos);
}

TEST_F(SearchDialogTest, TheDefaultLoginKeepsItsLimitsAndAnUnopenableValueGivesNoPassword) {
  MakeDialog();
  // Both limits are eight bytes: nine characters are refused as a password and as a user name, and
  // so is an empty user. The stored password must be unchanged after the three refusals.
  EXPECT_EQ(config_->SaveDefaultDevLogin("admin", "ninechars"), -1);
  EXPECT_EQ(config_->SaveDefaultDevLogin("ninechars", "pw"), -1);
  EXPECT_EQ(config_->SaveDefaultDevLogin("", "pw"), -1);
  EXPECT_EQ(config_->DefaultDevPassword(), "qelvo");
  // Exactly eight characters are still accepted, which fixes the upper edge of the limit.
  ASSERT_EQ(config_->SaveDefaultDevLogin("admin", "eightchr"), 0);
  EXPECT_EQ(config_->DefaultDevPassword(), "eightchr");
  // The settings copied to a folder with another key: the value does not open there.
  const std::filesystem::path other = test::MakeTempDir("devwin-other");
  // Just the settings file is copied, so the sealed value arrives in the new folder without the
  // key that belongs to it.
  std::filesystem::copy_file(config_->iniGeneral->path, other / "Tavix_Config.ini");
  std::vector<std::string> logLines;
  const platform::LogSink previous = platform::SetLogSink([&](platform::LogLevel, const std::string& line) {
    logLines.push_back(line);
  });
  {
    CClientConfig moved(other.string() + "/");
    moved.SetSaveOnDestroy(false);
    // A value that cannot be opened gives no password at all: neither the sealed text nor the
    // built-in default takes its place.
    EXPECT_EQ(moved.DefaultDevPassword(), "");
  }
  platform::SetLogSink(previous);
  bool warned = false;
  for (const std::string& line : logLines) {
    // One matching line is enough for the warning, while the check below it applies to each line:
    // the log may say that the password could not be read but must not contain it.
    warned = warned || line.find("default device password") != std::string::npos;
    EXPECT_EQ(line.find("eightchr"), std::string::npos);
  }
  EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace tavix
