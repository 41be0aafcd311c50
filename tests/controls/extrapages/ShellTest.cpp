// The extended pages control's shell: registration, the dispatch members, the page table,
// the page message, the device calls on the control's queue, the host's callbacks and
// what each control keeps of the device.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/ExtrapagesIds.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "platform/Folders.h"
#include "platform/ObjectHandles.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ControlRegistration.h"
#include "tests/BuildPaths.h"
#include "tests/support/Artefacts.h"
#include "ui/kit/ControlFactory.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::extrapages {
namespace shell_test {
namespace {

namespace fs = std::filesystem;

// The host's side: records by command, a trace of the calls and where they ran.
struct FakeHost {
  // One entry per callback call, kept in the order of arrival. The defaulted comparison lets a
  // test match an entry or the whole trace at once, so a wrong channel, size or extra value fails
  // as well as a wrong command.
  struct Call {
    bool save;
    int32_t command, channel, size;
    intptr_t extra1, extra2;
    bool operator==(const Call&) const = default;
  };
  // Keyed by command alone: a save on one channel replaces what a save of the same command on
  // another channel left, and a later get returns it for any channel.
  std::map<int32_t, std::vector<uint8_t>> records;
  // Has no lock, although the callbacks append to it away from the UI thread. The tests therefore
  // read it after the control's call has come back.
  std::vector<Call> calls;
  bool refuseSaves = false;
  bool failGets = false;
  // Counts the gets and saves that arrived on the UI thread. It is atomic because the callbacks
  // raise it on whatever thread the control calls them from.
  std::atomic<int> onUiThread{0};
  std::function<void()> during;  // runs inside each call

  // Matches on direction and command and ignores channel and size, so Count(false, 1) is the
  // number of times command 1 was asked for, failed attempts included.
  int32_t Count(bool save, int32_t command) const {
    return static_cast<int32_t>(
        std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.save == save && c.command == command; }));
  }
};

// Set in the fixture's SetUp, before a test can register a callback, so that the callbacks can
// tell whether they run on the UI thread.
QThread* g_uiThread = nullptr;

// The user value is the FakeHost's address as Register handed it over. Gives 1 when a record was
// copied and 0 for a failure, and leaves the buffer untouched on failure.
int32_t HostGet(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user, intptr_t extra1,
                intptr_t extra2) {
  auto* host = reinterpret_cast<FakeHost*>(user);
  if (QThread::currentThread() == g_uiThread) ++host->onUiThread;
  host->calls.push_back({false, command, channel, size, extra1, extra2});
  // Runs once the call is in the trace and before the answer is chosen, so a hook can hold the
  // caller here. HostSave has no such step.
  if (host->during) host->during();
  if (host->failGets) return 0;
  auto it = host->records.find(command);
  if (it == host->records.end()) return 0;
  // Copies the smaller of the two sizes: a record shorter than the buffer leaves the buffer's tail
  // as it was, and a longer one is cut at the buffer's end.
  std::memcpy(buffer, it->second.data(), std::min(it->second.size(), static_cast<size_t>(size)));
  return 1;
}

int32_t HostSave(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user, intptr_t extra1,
                 intptr_t extra2) {
  auto* host = reinterpret_cast<FakeHost*>(user);
  if (QThread::currentThread() == g_uiThread) ++host->onUiThread;
  // The attempt is recorded before the refusal is looked at, so a refused save still shows in the
  // trace while the stored record stays as it was.
  host->calls.push_back({true, command, channel, size, extra1, extra2});
  if (host->refuseSaves) return 0;
  host->records[command].assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  return 1;
}

// Answers "1" for exactly one section and key and an empty string for everything else. The section
// and key become std::string so that their text is compared and not their addresses.
void HostValue(char* buffer, int32_t size, const char* section, const char* key) {
  std::snprintf(buffer, static_cast<size_t>(size), "%s", std::string(section) == "CfgFunction" &&
                                                              std::string(key) == "Insert_GPS" ? "1" : "");
}

// A system record of 212 bytes, all zero but for two. Byte 181 carries the channel count, which
// the tests read back directly or through GetCapability(2).
std::vector<uint8_t> System(uint8_t channels) {
  std::vector<uint8_t> record(212, 0);
  record[181] = channels;
  record[191] = 2;
  return record;
}

// The process id in the name keeps test runs side by side from sharing a file. The stream is a
// temporary, so the file is written and closed before the path is returned; the caller removes it.
fs::path WriteIni(const std::string& name, const std::string& text) {
  const fs::path path = fs::temp_directory_path() / ("extrapages-shell-" + std::to_string(::getpid()) + "-" + name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A page that reads the system record through the store on every showing and saves it.
class ProbePage final : public CInterPageDlg {
 public:
  static constexpr int kServerLabel = 1001;
  static constexpr int kServerEdit = 1002;
  static constexpr int kSave = 1003;
  static constexpr int kRefresh = 1004;

  ProbePage(CExtrapagesCtrl* control, QWidget* parent) : CInterPageDlg(Template(), 9999, control, parent) {
    // Names the two buttons that are disabled while a save wait runs and enabled again when it
    // ends.
    SetSaveButtons(kSave, kRefresh);
  }
  // Static because its result is an argument to the base class constructor, which runs before any
  // member of the probe page exists.
  static ui::DialogTemplate Template() {
    ui::DialogTemplate t;
    t.caption = "Server";
    t.cx = 200;
    t.cy = 80;
    t.controls = {
        {kServerLabel, ui::CtrlKind::Static, "Server", 7, 7, 60, 10},
        {kServerEdit, ui::CtrlKind::Edit, "", 70, 7, 100, 12},
        {kSave, ui::CtrlKind::PushButton, "Save", 7, 40, 50, 14},
        {kRefresh, ui::CtrlKind::PushButton, "Refresh", 70, 40, 50, 14},
    };
    return t;
  }
  // Starts the wait only for a save the store accepted. With nothing registered the store gives 0,
  // and the page stays usable without a wait.
  int32_t SaveRecord() {
    const int32_t result = Control()->Store().Save(1, record.data(), -1);
    if (result) StartSaveWait();
    return result;
  }
  // Both the target of Load and the source of SaveRecord, so a test changes a byte here, saves it
  // and sees it again after the reload.
  std::vector<uint8_t> record = std::vector<uint8_t>(212, 0);
  // Starts at -1 so that a page that never loaded differs from one whose read failed, which gives
  // 0.
  int32_t lastRead = -1;

 protected:
  void Load() override { lastRead = Control()->Store().Reload(1, record.data(), -1); }
};

class ExtrapagesShellTest : public ::testing::Test {
 protected:
  // Registers no callbacks: tests that need a host call Register themselves, which leaves the
  // unregistered control open to testing too.
  void SetUp() override {
    g_uiThread = QThread::currentThread();
    host_.resize(900, 600);
    control_ = new CExtrapagesCtrl(&host_);
  }
  void TearDown() override {
    // Deleted before the events are processed, while host_, its parent, still lives. A test that
    // already saw the control go sets the pointer to null, and deleting null does nothing.
    delete control_;
    QApplication::processEvents();
  }
  // The host's address travels as the callbacks' user value, so the FakeHost has to outlive every
  // device call the control makes. Without a second argument the fixture's own control is
  // registered.
  void Register(FakeHost& host, CExtrapagesCtrl* control = nullptr) {
    CExtrapagesCtrl* c = control ? control : control_;
    c->RegisterGetParmBackCall({&HostGet, reinterpret_cast<intptr_t>(&host)});
    c->RegisterSaveParmBackcall({&HostSave, reinterpret_cast<intptr_t>(&host)});
  }
  // Looks at direct children only, so page objects nested deeper in a page are not counted.
  int ChildPages() const {
    return static_cast<int>(control_->findChildren<CInterPageDlg*>(QString(), Qt::FindDirectChildrenOnly).size());
  }

  QWidget host_;
  CExtrapagesCtrl* control_ = nullptr;
  ui::ScriptedModalService modal_;
  // Declared after modal_, which it points to, and so destroyed before it.
  ui::ScopedModalService scoped_{&modal_};
};

TEST(ExtrapagesLibrary, RegistersItsProgIdAndIsMadeThroughTheRegistry) {
  const std::string file = platform::ModuleFolder() + "extrapages.dsx";
  const com::ControlRegistrationResult registered = com::RegisterControlFile(file);
  ASSERT_TRUE(registered.Ok()) << registered.detail;
  EXPECT_EQ(com::LookupClassOfProgId(kProgId), kClassId);
  EXPECT_EQ(com::LookupClassOfProgId(kPropPageProgId), kPropPageClassId);
  const com::ClassDetails details = com::LookupClass(kClassId);
  EXPECT_EQ(details.miscStatus, 0x20191u);
  EXPECT_EQ(details.typeName, "Extrapages Control");
  QWidget host;
  // Declared after its parent widget, so the handle goes first when the test ends.
  std::unique_ptr<ui::ControlHandle> handle = ui::CreateControlByClassId(kClassId, &host);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->Widget()->objectName(), QStringLiteral("ExtrapagesCtrl"));
  ui::ControlValue value;
  for (int unknown : {0, 9, 10, 16, -552}) {
    EXPECT_FALSE(handle->Call(unknown, {}, &value)) << unknown;
    EXPECT_EQ(handle->LastResult(), com::kDISP_E_MEMBERNOTFOUND) << unknown;
  }
  // Both spellings of the callback registrations name the same members.
  EXPECT_EQ(handle->DispatchIdOf("RegisterGetParmBackCall"), kRegisterGetParmBackCall);
  EXPECT_EQ(handle->DispatchIdOf("RegisterGetParmBackcall"), kRegisterGetParmBackCall);
  EXPECT_EQ(handle->DispatchIdOf("RegisterSaveParmBackcall"), kRegisterSaveParmBackcall);
  EXPECT_EQ(handle->DispatchIdOf("RegisterSaveParmBackCall"), kRegisterSaveParmBackcall);
  EXPECT_EQ(handle->DispatchIdOf("AboutBox"), com::kDISPID_UNKNOWN);
  // Callbacks cross as records, never as integers.
  EXPECT_FALSE(handle->Call(kRegisterGetParmBackCall, {int64_t{1}, int64_t{2}}, &value));
  EXPECT_FALSE(handle->Call(kRegisterGetParmBackCall, {int64_t{1}}, &value));
  // The result belongs to the latest call, the one with a single integer.
  EXPECT_EQ(handle->LastResult(), com::kDISP_E_TYPEMISMATCH);
  // A page asked for through the interface is a window handle of the control's child.
  ASSERT_TRUE(handle->Call(kGetWndInterDlg, {int64_t{517}, int64_t{0}}, &value));
  const int32_t window = static_cast<int32_t>(ui::ControlInt(value));
  auto* page = qobject_cast<QWidget*>(platform::ObjectFromHandle(window));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->parentWidget(), handle->Widget());
  EXPECT_FALSE(page->isVisible());
}

TEST_F(ExtrapagesShellTest, OnePagePerTypeAndNoneForTypesWithoutOne) {
  const int32_t first = control_->GetWndInterDlg(517, 0);
  ASSERT_NE(first, 0);
  // A different second argument still gives the page made first: the type alone picks it.
  EXPECT_EQ(control_->GetWndInterDlg(517, 12345), first);
  EXPECT_EQ(ChildPages(), 1);
  EXPECT_EQ(platform::ObjectFromHandle(first), control_->Page(517));
  for (int type : {0, 1, 16, 27, 35, 43, 46, 52, 506, 508, 519, 522, 526, 527, -1, 100000}) {
    EXPECT_EQ(control_->GetWndInterDlg(type, 0), 0) << type;
  }
  // The refused types left no half-made child behind; the page for 517 is still the only one.
  EXPECT_EQ(ChildPages(), 1);
  // Every type of the table gives a page, hidden, of its class.
  for (const PageType& row : PageTypes()) {
    const int32_t window = control_->GetWndInterDlg(row.type, 0);
    ASSERT_NE(window, 0) << row.type;
    auto* page = dynamic_cast<CInterPageDlg*>(platform::ObjectFromHandle(window));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->DialogId(), row.dialogId);
    EXPECT_EQ(page->objectName().toStdString(), row.className);
    EXPECT_FALSE(page->isVisible());
  }
  // One page for each row, with 517 reused from the start of the test. A type listed twice in the
  // table would make this count fall short.
  EXPECT_EQ(ChildPages(), static_cast<int>(PageTypes().size()));
}

TEST_F(ExtrapagesShellTest, ThePageMessageShowsOnlyWithZeroAndZero) {
  host_.show();
  control_->show();
  auto* page = control_->Page(0);
  EXPECT_EQ(page, nullptr);
  ASSERT_NE(control_->GetWndInterDlg(510, 0), 0);
  page = control_->Page(510);
  // The posted form arrives through the event queue, so events are processed before the check.
  // PageMessage below acts directly and needs no such step.
  page->PostPageMessage(1, 0);
  QApplication::processEvents();
  EXPECT_FALSE(page->isVisible());
  page->PageMessage(0, 1);
  EXPECT_FALSE(page->isVisible());
  // Ignored messages must not read either: loading is tied to the page being shown.
  EXPECT_EQ(page->Loads(), 0);
  page->PostPageMessage(0, 0);
  QApplication::processEvents();
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->Loads(), 1);
}

TEST_F(ExtrapagesShellTest, APageMadeBeforeTheCallbacksReadsNothing) {
  host_.show();
  control_->show();
  auto* page = new ProbePage(control_, control_);
  // A fill that no read would produce, so the comparison below proves that the failed read left
  // the buffer alone.
  page->record.assign(212, 0x77);
  page->PageMessage(0, 0);
  EXPECT_EQ(page->Loads(), 1);
  EXPECT_EQ(page->lastRead, 0);
  EXPECT_EQ(page->record, std::vector<uint8_t>(212, 0x77));
  EXPECT_EQ(control_->GetSystemRecord(), nullptr);
  // Nothing registered: a save gives 0 and no box.
  EXPECT_EQ(page->SaveRecord(), 0);
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
  // Once registered the next showing reads.
  FakeHost host;
  host.records[1] = System(8);
  Register(host);
  // Hiding and showing again is enough to load; no second page message is needed.
  page->hide();
  page->show();
  EXPECT_EQ(page->lastRead, 1);
  EXPECT_EQ(page->record[181], 8);
}

TEST_F(ExtrapagesShellTest, RefreshReadsTheSystemRecordOnceUntilTheDataIsDropped) {
  FakeHost host;
  host.failGets = true;
  Register(host);
  control_->RefreshParm();
  control_->RefreshParm();
  EXPECT_EQ(host.Count(false, 1), 2);  // a failed read keeps nothing
  host.failGets = false;
  host.records[1] = System(4);
  control_->RefreshParm();
  control_->RefreshParm();
  // Two failed reads and one that worked make 3. The last RefreshParm found the record kept and
  // did not ask the host.
  EXPECT_EQ(host.Count(false, 1), 3);
  control_->DeleteDvrData();
  control_->RefreshParm();
  // DeleteDvrData dropped the kept record, so the next refresh asks again and the count goes from
  // 3 to 4.
  EXPECT_EQ(host.Count(false, 1), 4);
  for (const FakeHost::Call& call : host.calls) {
    EXPECT_EQ(call, (FakeHost::Call{false, 1, -1, 212, 0, 0}));
  }
  ASSERT_NE(control_->GetSystemRecord(), nullptr);
  EXPECT_EQ(control_->GetSystemRecord()[181], 4);
}

// The host's callbacks run on the control's device-call worker while the page waits; the
// windows keep being served meanwhile.
TEST_F(ExtrapagesShellTest, DeviceCallsRunOffTheUiThreadWhileThePageWaits) {
  FakeHost host;
  host.records[1] = System(4);
  Register(host);
  std::atomic<bool> served{false};
  host.during = [&] {
    // With control_ as context the lambda runs on the control's thread. It can fire only if
    // GetParm keeps serving events there while this hook holds the worker.
    QTimer::singleShot(0, control_, [&] { served = true; });
    // Bounded at 500 steps of 2 ms, about a second, so a UI thread that does not serve events
    // makes the test fail instead of hanging.
    for (int i = 0; i < 500 && !served; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  std::vector<uint8_t> record(212, 0);
  EXPECT_EQ(control_->GetParm(1, -1, record.data(), 212), 1);
  EXPECT_TRUE(served);
  EXPECT_EQ(host.onUiThread.load(), 0);
  EXPECT_EQ(record[181], 4);
  EXPECT_EQ(control_->WaitingCalls(), 0);
}

// The host's release while a page waits for a device call: the control goes once the call
// is back, not under the waiting page.
TEST_F(ExtrapagesShellTest, AReleaseDuringADeviceCallWaitsForIt) {
  FakeHost host;
  host.records[1] = System(4);
  Register(host);
  std::atomic<bool> released{false};
  // Turns null when the control is destroyed, which the raw pointer cannot show.
  QPointer<CExtrapagesCtrl> control(control_);
  host.during = [&] {
    QTimer::singleShot(0, control_, [&] {
      control_->deleteLater();
      released = true;
    });
    for (int i = 0; i < 500 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Leaves the UI thread time after the release, so a control that was deleted during the wait
    // would be gone before the call returns.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  std::vector<uint8_t> record(212, 0);
  EXPECT_EQ(control_->GetParm(1, -1, record.data(), 212), 1);
  EXPECT_TRUE(released);
  ASSERT_FALSE(control.isNull());
  // Deferred deletes are sent by type here because processEvents alone is not sure to deliver
  // them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_TRUE(control.isNull());
  // The control is already gone, so TearDown must not delete it again.
  control_ = nullptr;
}

TEST_F(ExtrapagesShellTest, ARefusedSaveShowsOneTranslatedBoxAndGivesZero) {
  const fs::path ini = WriteIni("boxes.ini", "[String]\nOperation failed!=Fehlgeschlagen!\nC_Error!=Fehler!\n");
  control_->SetLanguageIniFilePath(ini.string());
  FakeHost host;
  host.refuseSaves = true;
  Register(host);
  std::vector<uint8_t> record(212, 1);
  EXPECT_EQ(control_->SaveParm(16, 10, record.data(), 212), 0);
  const auto boxes = modal_.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Fehlgeschlagen!");
  EXPECT_EQ(boxes[0].caption, "Fehler!");
  EXPECT_EQ(boxes[0].type, platform::MB_OK | platform::MB_ICONINFORMATION);
  // A single entry: the refused save is not tried again, and command, channel and size reach the
  // host as given.
  EXPECT_EQ(host.calls, (std::vector<FakeHost::Call>{{true, 16, 10, 212, 0, 0}}));
  host.refuseSaves = false;
  EXPECT_EQ(control_->SaveParm(16, 10, record.data(), 212), 1);
  // Still the one box from the refusal; a save that worked adds none.
  EXPECT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox).size(), 1u);
  fs::remove(ini);
}

TEST_F(ExtrapagesShellTest, TwoControlsKeepTheirStoresApart) {
  FakeHost first, second;
  first.records[1] = System(4);
  second.records[1] = System(16);
  Register(first);
  auto* other = new CExtrapagesCtrl(&host_);
  Register(second, other);
  EXPECT_EQ(control_->Store().GetCapability(2), 4);
  EXPECT_EQ(other->Store().GetCapability(2), 16);
  other->DeleteDvrData();
  EXPECT_EQ(control_->Store().GetCapability(2), 4);
  // The first control answered twice from one read. The second needed two reads because its own
  // data was dropped in between.
  EXPECT_EQ(first.Count(false, 1), 1);
  EXPECT_EQ(other->Store().GetCapability(2), 16);
  EXPECT_EQ(second.Count(false, 1), 2);
  // The fixture deletes only control_, so this one is deleted here, while its FakeHost still
  // exists.
  delete other;
}

TEST_F(ExtrapagesShellTest, ASaveThatWorkedWaitsOnTheClockThenReloads) {
  platform::ManualClock clock(1000);
  platform::IClockSource* previous = platform::SetClockSource(&clock);
  FakeHost host;
  host.records[1] = System(4);
  Register(host);
  host_.show();
  control_->show();
  auto* page = new ProbePage(control_, control_);
  page->PageMessage(0, 0);
  ASSERT_EQ(page->Loads(), 1);
  page->record[181] = 9;
  ASSERT_EQ(page->SaveRecord(), 1);
  EXPECT_TRUE(page->SaveWaiting());
  EXPECT_FALSE(page->GetDlgItem(ProbePage::kSave)->isEnabled());
  EXPECT_FALSE(page->GetDlgItem(ProbePage::kRefresh)->isEnabled());
  // The save began at 1000, so the clock now stands at 2999 and the wait holds. One step more, at
  // 3000, ends it.
  clock.Advance(1999);
  page->CheckSaveWait();
  EXPECT_TRUE(page->SaveWaiting());
  EXPECT_EQ(page->Loads(), 1);
  clock.Advance(1);
  page->CheckSaveWait();
  EXPECT_FALSE(page->SaveWaiting());
  EXPECT_TRUE(page->GetDlgItem(ProbePage::kSave)->isEnabled());
  EXPECT_TRUE(page->GetDlgItem(ProbePage::kRefresh)->isEnabled());
  EXPECT_EQ(page->Loads(), 2);
  // One read for the first showing and one for the reload after the wait. The 9 checked next came
  // back from the host's record.
  EXPECT_EQ(host.Count(false, 1), 2);
  EXPECT_EQ(page->record[181], 9);
  // Put back before the local clock goes out of scope, as the global source would otherwise point
  // at a dead object.
  platform::SetClockSource(previous);
}

TEST_F(ExtrapagesShellTest, ConfigValuesAndSwitchesComeFromTheHost) {
  EXPECT_EQ(control_->GetConfigValue("CfgFunction", "Insert_GPS"), "");
  // With no callback registered the value is empty, and an empty value counts as off.
  EXPECT_FALSE(control_->GetSwitch("CfgFunction", "Insert_GPS"));
  control_->RegisterGetConfigValue({&HostValue});
  EXPECT_EQ(control_->GetConfigValue("CfgFunction", "Insert_GPS"), "1");
  EXPECT_TRUE(control_->GetSwitch("CfgFunction", "Insert_GPS"));
  EXPECT_FALSE(control_->GetSwitch("CfgFunction", "Insert_DNS"));
  control_->SetExParam(77);
  EXPECT_EQ(control_->ExParam(), 77);
}

// A language change translates the open pages again from English; edits keep the device's
// values even when one matches a key.
TEST_F(ExtrapagesShellTest, ALanguageChangeRetranslatesOpenPagesButNeverTheirEdits) {
  const fs::path german = WriteIni("de.ini",
                                   "[String]\nF_Server=Server F\nServer=Dienst\nSave=Speichern\n"
                                   "10.0.0.1=Zehn\nThis window is not built yet.=Noch nicht gebaut.\n");
  const fs::path french = WriteIni("fr.ini", "[String]\nC_Server=Serveur\nSave=Enregistrer\n");
  host_.show();
  control_->show();
  auto* first = new ProbePage(control_, control_);
  auto* second = new ProbePage(control_, control_);
  // This text is also a key in the German file, so an edit that was translated would show "Zehn".
  first->SetItemText(ProbePage::kServerEdit, "10.0.0.1");
  first->PageMessage(0, 0);
  control_->SetLanguageIniFilePath(german.string());
  // Pages the control made follow at once (queued); the probe pages are asked directly.
  QApplication::processEvents();
  first->Retranslate();
  second->Retranslate();
  auto dump = [](CInterPageDlg* page) {
    return page->windowTitle().toStdString() + "|" + page->GetItemText(ProbePage::kServerLabel) + "|" +
           page->GetItemText(ProbePage::kServerEdit) + "|" + page->GetItemText(ProbePage::kSave);
  };
  // The file holds both F_Server and Server, and the F_ entry wins for the caption and the label.
  EXPECT_EQ(dump(first), "Server F|Server F|10.0.0.1|Speichern");
  // The second page was never shown, yet it is translated as well; its edit stays empty.
  EXPECT_EQ(dump(second), "Server F|Server F||Speichern");
  control_->SetLanguageIniFilePath(french.string());
  QApplication::processEvents();
  first->Retranslate();
  // The French file has no key "Speichern", so "Enregistrer" can only come from looking up the
  // English text again. Without an F_ entry, C_Server serves the caption and the label.
  EXPECT_EQ(dump(first), "Serveur|Serveur|10.0.0.1|Enregistrer");
  fs::remove(german);
  fs::remove(french);
}

// Every type of the table has its page; the types without one give none (above).
TEST_F(ExtrapagesShellTest, EveryRowOfTheTypeTableIsBuiltAndMakesItsPage) {
  for (const PageType& row : PageTypes()) {
    EXPECT_TRUE(row.built) << row.type;
    ASSERT_NE(control_->GetWndInterDlg(row.type, 0), 0) << row.type;
    EXPECT_EQ(control_->Page(row.type)->objectName().toStdString(), row.className) << row.type;
  }
}

}  // namespace
}  // namespace shell_test
}  // namespace tavix::extrapages
