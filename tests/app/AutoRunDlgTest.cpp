// The start-up worker over a scripted core (logins that fail, block or succeed; a backup
// list) and once over the real core with devsim devices on loopback. Notices are read from
// the main window's message queue as the owned records they travel in.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/CAutoRunDlg.h"
#include "app/IAutoRunCore.h"
#include "app/ShellNotice.h"
#include "config/CClientConfig.h"
#include "core/ClientCoreViews.h"
#include "core/ILiveCore.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "tests/support/FakeSoundPlayer.h"
#include "tests/support/ManualClock.h"
#include "platform/Log.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

using namespace std::chrono_literals;

// The core as the worker sees it. Logins succeed unless the device is set to fail a number
// of times; with logins blocked, a login waits (at most 10 s) until they are released.
class FakeAutoRunCore : public IAutoRunCore {
 public:
  // One clock request as the worker made it. The defaulted comparison lets a test compare the
  // whole list of requests at once, order included.
  struct Sync {
    int id;
    int64_t time;
    int restart;
    bool operator==(const Sync&) const = default;
  };

  void AddDevice(int id, const std::string& title, bool loggedIn = false, int failures = 0) {
    std::lock_guard lock(mutex_);
    DeviceInfo d;
    d.id = id;
    SetText(d.title, title);
    SetText(d.ip, "10.0.0." + std::to_string(id % 100));
    d.loggedIn = loggedIn ? 1 : 0;
    d.loginHandle = loggedIn ? 100 + id : 0;
    devices_[id] = d;
    order_.push_back(id);
    failures_[id] = failures;
  }
  // Puts a device in without a login call, so nothing is added to the login list. No waiter is
  // woken either; the worker finds the change when it next asks for the device.
  void SetLoggedIn(int id) {
    std::lock_guard lock(mutex_);
    devices_[id].loggedIn = 1;
    devices_[id].loginHandle = 100 + id;
  }
  void AddDecoder(int id, const std::string& title, bool loggedIn, bool fails) {
    std::lock_guard lock(mutex_);
    NvdDeviceInfo d;
    d.id = id;
    SetText(d.title, title);
    SetText(d.ip, "10.1.0." + std::to_string(id));
    d.loggedIn = loggedIn ? 1 : 0;
    decoders_[id] = d;
    // Unlike the countdown of a device, this failure is permanent: each login of the decoder is
    // refused.
    if (fails) failingDecoders_.insert(id);
  }
  void AddVorn(int id, const std::string& title, bool loggedIn, bool fails) {
    std::lock_guard lock(mutex_);
    VornServerInfo d;
    d.id = id;
    SetText(d.title, title);
    SetText(d.ip, "10.2.0." + std::to_string(id));
    d.loggedIn = loggedIn ? 1 : 0;
    vorns_[id] = d;
    if (fails) failingVorns_.insert(id);
  }
  void AddBackup(const std::string& source, const std::string& destination) {
    std::lock_guard lock(mutex_);
    backups_.push_back({source, destination, ""});
  }
  void BlockLogins(bool block) {
    {
      // The lock is given up before the notification, so that a login woken by it can take the
      // mutex at once and look at the flag again.
      std::lock_guard lock(mutex_);
      blockLogins_ = block;
    }
    changed_.notify_all();
  }
  // Waits (at most 10 s) until the predicate over the core holds.
  bool WaitUntil(const std::function<bool()>& done) {
    // The predicate runs with the mutex held, so it must read the members directly. Calling Read,
    // GetDevice or another locking method from it would lock the same non-recursive mutex twice.
    // It is evaluated at the start, after a notification and once more at the time limit, and its
    // last value is the result.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, done);
  }
  // The device's login handle; only inside a WaitUntil predicate (the lock is held).
  int HandleOf(int id) {
    const auto it = devices_.find(id);
    return it == devices_.end() ? 0 : it->second.loginHandle;
  }
  template <typename T>
  T Read(const T& field) {
    // The copy is made before the guard unlocks, so the caller gets a consistent value even while
    // a worker is appending to the original.
    std::lock_guard lock(mutex_);
    return field;
  }

  // ---- IAutoRunCore ----
  int ListDevices(std::vector<DeviceInfo>& out) override {
    std::lock_guard lock(mutex_);
    ++listDevicesCalls;
    // Goes by the order of adding, not by the key order of the map, so that the expected login
    // sequences follow the way a test set up its devices.
    for (int id : order_) out.push_back(devices_[id]);
    return 0;
  }
  int ListLoggedInDevices(std::vector<DeviceInfo>& out) override {
    std::lock_guard lock(mutex_);
    for (int id : order_) {
      if (devices_[id].loggedIn == 1) out.push_back(devices_[id]);
    }
    return 0;
  }
  DeviceInfo GetDevice(int id) override {
    std::lock_guard lock(mutex_);
    // An unknown id yields a blank record with no error, which is how the worker meets a device
    // that has been forgotten.
    const auto it = devices_.find(id);
    return it == devices_.end() ? DeviceInfo{} : it->second;
  }
  int LoginDevice(int id) override {
    std::unique_lock lock(mutex_);
    // The attempt is recorded before the wait and before the result is known, so a test can see
    // that a login has begun while it is still blocked, and refused logins or unknown ids count as
    // well.
    logins.push_back(id);
    ++loginsEntered;
    changed_.notify_all();
    // Waiting releases the mutex, so tests and other workers can use the fake meanwhile. The
    // result is ignored on purpose: after 10 s the login simply goes on, and a forgotten release
    // cannot hang the run.
    changed_.wait_for(lock, 10s, [this] { return !blockLogins_; });
    ++loginsEnded;
    // Notified while the mutex is still held. A waiter can look only after this method has
    // returned, so it sees the new login state together with the raised counter.
    changed_.notify_all();
    const auto it = devices_.find(id);
    if (it == devices_.end()) return -1;
    if (failures_[id] > 0) {
      --failures_[id];
      return -1;
    }
    it->second.loggedIn = 1;
    it->second.loginHandle = 100 + id;
    return 0;
  }
  std::string GetLoginErrorText(int) override { return "Password is wrong!"; }
  int CheckDeviceHealth(int id) override {
    std::unique_lock lock(mutex_);
    // Works as the login does: the check is listed when it starts and counted in healthEnded when
    // it ends. A test can therefore hold a check in between and see which of the two has happened.
    health.push_back(id);
    changed_.notify_all();
    changed_.wait_for(lock, 10s, [this] { return !blockHealth_; });
    ++healthEnded;
    changed_.notify_all();
    return 0;
  }
  void BlockHealth(bool block) {
    {
      std::lock_guard lock(mutex_);
      blockHealth_ = block;
    }
    changed_.notify_all();
  }
  int SyncDeviceTime(int id, int64_t time, int restart) override {
    std::lock_guard lock(mutex_);
    syncs.push_back({id, time, restart});
    changed_.notify_all();
    return 0;
  }
  int ListDecoders(std::vector<NvdDeviceInfo>& out) override {
    std::lock_guard lock(mutex_);
    for (const auto& [id, d] : decoders_) out.push_back(d);
    return 0;
  }
  NvdDeviceInfo GetDecoder(int id) override {
    std::lock_guard lock(mutex_);
    const auto it = decoders_.find(id);
    return it == decoders_.end() ? NvdDeviceInfo{} : it->second;
  }
  int LoginDecoder(int id) override {
    std::lock_guard lock(mutex_);
    // Listed before the result is decided, so the list holds attempts and not successes.
    decoderLogins.push_back(id);
    changed_.notify_all();
    if (failingDecoders_.count(id) != 0 || decoders_.count(id) == 0) return -1;
    decoders_[id].loggedIn = 1;
    return 0;
  }
  int ListVornServers(std::vector<VornServerInfo>& out) override {
    std::lock_guard lock(mutex_);
    for (const auto& [id, d] : vorns_) out.push_back(d);
    return 0;
  }
  VornServerInfo GetVornServer(int id) override {
    std::lock_guard lock(mutex_);
    const auto it = vorns_.find(id);
    return it == vorns_.end() ? VornServerInfo{} : it->second;
  }
  int LoginVornServer(int id) override {
    std::lock_guard lock(mutex_);
    vornLogins.push_back(id);
    changed_.notify_all();
    if (vorns_.count(id) == 0) return -1;
    if (failingVorns_.count(id) != 0) {
      vorns_[id].lastError = -8;  // as the manager keeps the library's code
      return -1;
    }
    vorns_[id].loggedIn = 1;
    return 0;
  }
  std::string VornErrorText(int code) override { return "error " + std::to_string(code); }
  int GetBackupCount() override {
    std::lock_guard lock(mutex_);
    return static_cast<int>(backups_.size());
  }
  BackupFileItem FrontBackupFile() override {
    std::lock_guard lock(mutex_);
    // An empty list gives a blank item here, and removing from an empty list does nothing. A
    // worker whose list is cleared between its count and its read therefore meets no error.
    return backups_.empty() ? BackupFileItem{} : backups_.front();
  }
  int PopBackupFile() override {
    std::lock_guard lock(mutex_);
    if (!backups_.empty()) backups_.erase(backups_.begin());
    return 0;
  }
  int ClearBackupFiles() override {
    std::lock_guard lock(mutex_);
    // Counts the calls even when the list is already empty; the stop test uses this to see that
    // each stop clears the backups.
    ++backupClears;
    backups_.clear();
    return 0;
  }
  int SdkWaitMs() override { return sdkWaitMs; }

  // Read with Read() or under WaitUntil.
  std::vector<int> logins;
  int loginsEntered = 0;
  int loginsEnded = 0;
  std::vector<int> health;
  int healthEnded = 0;
  std::vector<Sync> syncs;
  std::vector<int> decoderLogins;
  std::vector<int> vornLogins;
  int listDevicesCalls = 0;
  int backupClears = 0;
  // Atomic because SdkWaitMs reads it without the mutex. Tests lower it to 200 to reach the bound
  // of a stop quickly.
  std::atomic<int> sdkWaitMs{60000};

 private:
  bool blockHealth_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool blockLogins_ = false;
  std::map<int, DeviceInfo> devices_;
  std::vector<int> order_;
  std::map<int, int> failures_;
  std::map<int, NvdDeviceInfo> decoders_;
  std::set<int> failingDecoders_;
  std::map<int, VornServerInfo> vorns_;
  std::set<int> failingVorns_;
  std::vector<BackupFileItem> backups_;
};

using Values = std::tuple<std::string, std::string, int, int, int, int, int>;
// Turns a notice into a tuple that can be compared and printed in one piece. In an expected value
// such as {title, text, 0, 10, 3000, 10, 10}, the numbers are kind, appear, stay and disappear
// times and the spare field, in that order.
Values Of(const ShellNotice& n) { return {n.title, n.text, n.kind, n.appearMs, n.stayMs, n.disappearMs, n.spare}; }

// The main window's queue: notices (owned records) and the plain messages.
class MainWindowInbox {
 public:
  // The target is a bare pointer to the member below. The destructor takes it back before that
  // member goes, so no later post can reach a dead receiver.
  MainWindowInbox() { platform::SetMainWindowTarget(&receiver_); }
  ~MainWindowInbox() { platform::SetMainWindowTarget(nullptr); }

  // Runs the event loop until the predicate holds (at most 15 s).
  bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer elapsed;
    elapsed.start();
    // Messages that are already queued are taken first, so a condition they fulfil returns at once
    // without entering an event loop.
    Deliver();
    while (!done()) {
      const qint64 left = 15000 - elapsed.elapsed();
      if (left <= 0) return false;
      // A fresh loop runs for each wake-up: a received message quits it and the predicate is
      // tested again. The time left is worked out anew each round, so a stream of unrelated
      // messages cannot stretch the limit.
      QEventLoop loop;
      wake_ = [&loop] { loop.quit(); };
      // The loop is the timer's context object, so the pending timer is dropped when the loop goes
      // out of scope after an earlier message.
      QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
      loop.exec();
      // The callback refers to the local loop, so it must be cleared before the loop is destroyed;
      // Deliver can call Receive later with no loop running.
      wake_ = nullptr;
    }
    return true;
  }
  // Handles only the application messages queued for this receiver, leaving other posted events
  // alone. Call it on the thread the receiver lives in, as Qt requires.
  void Deliver() { QCoreApplication::sendPostedEvents(&receiver_, platform::AppMessageEvent::EventType()); }
  std::vector<Values> NoticeValues() {
    Deliver();
    std::vector<Values> out;
    for (const ShellNotice& n : notices) out.push_back(Of(n));
    return out;
  }

  std::vector<ShellNotice> notices;
  std::vector<std::tuple<uint32_t, intptr_t, intptr_t>> messages;

 private:
  void Receive(platform::AppMessageEvent& e) {
    if (e.message() == platform::WM_NOTICE_RECORD) {
      // Taking the payload moves its ownership out of the event. The record is copied into the
      // list and freed at the end of the statement; a message without a payload adds no notice.
      if (std::unique_ptr<ShellNotice> n = e.TakePayload<ShellNotice>()) notices.push_back(*n);
    } else {
      messages.emplace_back(e.message(), e.wParam(), e.lParam());
    }
    if (wake_) wake_();
  }

  std::function<void()> wake_;
  platform::AppMessageReceiver receiver_{
      platform::AppMessageReceiver::EventHandler([this](platform::AppMessageEvent& e) { Receive(e); })};
};

// Log lines, with an action on a line that holds a text.
class LogTap {
 public:
  LogTap() {
    previous_ = platform::SetLogSink([this](platform::LogLevel level, const std::string& line) {
      std::function<void()> action;
      {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
        if (level == platform::LogLevel::Warning) warnings_.push_back(line);
        // The exchange empties the stored action, so it fires once even if the text is logged
        // again.
        if (!trigger_.empty() && line.find(trigger_) != std::string::npos) action = std::exchange(action_, nullptr);
      }
      // Runs after the lock is released, on the thread that wrote the line. The action may then
      // log something itself, which would otherwise lock this mutex a second time.
      if (action) action();
    });
  }
  ~LogTap() { platform::SetLogSink(previous_); }
  // Holds one trigger at a time, and a later call replaces it. Set it before starting whatever
  // writes the line, because lines already logged are not searched.
  void On(const std::string& text, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    trigger_ = text;
    action_ = std::move(action);
  }
  std::vector<std::string> Warnings() {
    std::lock_guard lock(mutex_);
    return warnings_;
  }
  bool Logged(const std::string& text) {
    std::lock_guard lock(mutex_);
    for (const std::string& l : lines_) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<std::string> warnings_;
  std::string trigger_;
  std::function<void()> action_;
  platform::LogSink previous_;
};

// Gives each test a scripted core, an inbox and a dialog that is built on first use. The dialog
// refers to the core and the configuration, so it is declared last and goes first.
class AutoRunDlgTest : public ::testing::Test {
 protected:
  AutoRunDlgTest() { config_->SetSaveOnDestroy(false); }
  ~AutoRunDlgTest() override {
    // The dialog goes while the manual clock is still installed, so its workers end before the
    // clock source is put back.
    dlg_.reset();
    platform::SetClockSource(nullptr);
  }

  CAutoRunDlg& Dlg() {
    // Built late so that a test can fill the core and the settings first. After dlg_.reset() the
    // next call gives a new dialog with empty queues, which the table tests use between rows.
    if (!dlg_) {
      dlg_ = std::make_unique<CAutoRunDlg>(core_, *config_);
      EXPECT_TRUE(dlg_->Create());
    }
    return *dlg_;
  }
  void UseManualClock(int64_t wallMs) {
    // The time is set before the clock is installed, so nobody can read the value the member
    // started with.
    clock_.SetWallMs(wallMs);
    platform::SetClockSource(&clock_);
  }

  std::string program_ = test::MakeProgramFolder();
  std::unique_ptr<CClientConfig> config_ = std::make_unique<CClientConfig>(program_);
  platform::ManualClock clock_{5'000'000, 0};
  FakeAutoRunCore core_;
  MainWindowInbox inbox_;
  std::unique_ptr<CAutoRunDlg> dlg_;
};

// A queue entry with little more than its id. Tests leave the title out to show that the worker
// takes names and addresses from the core and not from the queued copy.
DeviceInfo Device(int id, const std::string& title = "") {
  DeviceInfo d;
  d.id = id;
  SetText(d.title, title);
  return d;
}

// ---- queues ------------------------------------------------------------------------------

TEST_F(AutoRunDlgTest, QueueingAnIdTwiceKeepsOneEntry) {
  using Queue = CAutoRunDlg::Queue;
  struct Case {
    Queue queue;
    std::function<void(CAutoRunDlg&, int)> add;
  } cases[] = {
      {Queue::RequestedLogins, [](CAutoRunDlg& d, int id) { d.QueueDeviceLogin(Device(id, "copy")); }},
      {Queue::LoginRetries, [](CAutoRunDlg& d, int id) { d.QueueDeviceLoginRetry(Device(id, "copy")); }},
      {Queue::TimeSync, [](CAutoRunDlg& d, int id) { d.QueueTimeSync(id); }},
  };
  for (const Case& c : cases) {
    dlg_.reset();
    // Repeats 1001 both directly and after another id: four calls, two entries. A check against
    // the last entry alone would let the final 1001 through.
    for (int id : {1001, 1001, 1002, 1001}) c.add(Dlg(), id);
    EXPECT_EQ(Dlg().QueueLength(c.queue), 2u) << static_cast<int>(c.queue);
  }
  EXPECT_TRUE(core_.Read(core_.logins).empty());  // queueing alone starts no worker
}

TEST_F(AutoRunDlgTest, RequestedLoginsGiveOneNoticeEachInQueueOrder) {
  core_.AddDevice(1001, "Gate");
  core_.AddDevice(1002, "Door", false, 1);  // its one login fails
  core_.AddDevice(1003, "Yard");
  // The queued copies have no title, yet the notices below show "Gate" and "Door", which come from
  // the core's table. The doubled 1001 must give a single login and a single notice.
  for (int id : {1001, 1001, 1002, 1003}) Dlg().QueueDeviceLogin(Device(id));
  Dlg().StartDeviceLoginWorker();
  Dlg().StartRequestedLoginJob();
  ASSERT_TRUE(inbox_.WaitFor([&] { return inbox_.notices.size() >= 3; }));
  // Stopping before the comparison means that no worker can add a notice or a login while the
  // lists are read.
  Dlg().StopAllJobs();
  const std::vector<Values> expected = {
      {"Device Login:", "Login Succeed!\r\nGate(ID:1001;IP:10.0.0.1)", 0, 10, 3000, 10, 10},
      {"Device Login:", "Login Faild!\r\nDoor(Password is wrong!)", 0, 10, 3000, 10, 10},
      {"Device Login:", "Login Succeed!\r\nYard(ID:1003;IP:10.0.0.3)", 0, 10, 3000, 10, 10},
  };
  EXPECT_EQ(inbox_.NoticeValues(), expected);
  EXPECT_EQ(core_.Read(core_.logins), (std::vector<int>{1001, 1002, 1003}));
}

TEST_F(AutoRunDlgTest, RetriesKeepAFailingDeviceUntilItLogsInAndDropAForgottenOne) {
  core_.AddDevice(1001, "Gate", false, 2);  // in at the third attempt
  Dlg().QueueDeviceLoginRetry(Device(1001));
  Dlg().QueueDeviceLoginRetry(Device(1999));  // not in the core's table
  Dlg().StartDeviceLoginWorker();
  ASSERT_TRUE(core_.WaitUntil([&] { return core_.HandleOf(1001) != 0; }));
  Dlg().StopAllJobs();
  // Three entries for 1001 are two refusals and one success. 1999 is missing because the entry was
  // dropped without a login attempt.
  EXPECT_EQ(core_.Read(core_.logins), (std::vector<int>{1001, 1001, 1001}));
  EXPECT_EQ(core_.GetDevice(1001).loginHandle, 1101);
  EXPECT_TRUE(inbox_.NoticeValues().empty());  // retries are silent
}

// The settings choose the jobs: the device login worker (AutoReLogin) serves the start-up
// devices, the retries and the clocks; the start-up job (Tavix_AutoLoginDevice) fills it.
TEST_F(AutoRunDlgTest, SettingsChooseTheJobsThatRun) {
  struct Case {
    int autoLogin;
    int reLogin;
    std::vector<int> logins;  // devices, in order
    std::vector<int> decoderLogins;
    size_t syncs;  // A's clock, once A is in
  } cases[] = {
      // A pass takes a start-up device, then a retry: C fails once, then logs in; the
      // start-up copy of C finds it in.
      {1, 1, {1001, 1003, 1002, 1003}, {7}, 1},
      {1, 0, {}, {7}, 0},
      {0, 1, {1003, 1003}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.autoLogin) + "/" + std::to_string(c.reLogin));
    // Each row has its own core and dialog, since the recorded lists only grow. The dialog is
    // declared after the core it refers to and is therefore destroyed first.
    FakeAutoRunCore core;
    core.AddDevice(1001, "A");
    core.AddDevice(1002, "B");
    core.AddDevice(1003, "C", false, 1);
    core.AddDecoder(7, "Wall", false, false);
    config_->Tavix_AutoLoginDevice = c.autoLogin;
    config_->AutoReLogin = c.reLogin;
    config_->AutoSyncDeviceTime = 1;
    CAutoRunDlg dlg(core, *config_);
    ASSERT_TRUE(dlg.Create());
    dlg.QueueDeviceLoginRetry(Device(1003));
    // The clock of A can be set only after A is logged in. In the row 0/1 nothing logs A in, so
    // its entry just waits and no clock is set; in the row 1/0 the worker that would serve it does
    // not run.
    dlg.QueueTimeSync(1001);
    dlg.StartConfiguredJobs();
    // The timer depends on AutoSyncDeviceTime alone, which is on in every row, including the one
    // without a login worker.
    EXPECT_TRUE(dlg.TimeSyncTimerActive());
    // Waits for the expected counts; the full sequences are compared only after the stop, when an
    // extra login would also show.
    ASSERT_TRUE(core.WaitUntil([&] {
      return core.logins.size() == c.logins.size() && core.decoderLogins.size() == c.decoderLogins.size() &&
             core.syncs.size() == c.syncs;
    }));
    dlg.StopForReload();
    EXPECT_FALSE(dlg.TimeSyncTimerActive());
    EXPECT_EQ(core.Read(core.logins), c.logins);
    EXPECT_EQ(core.Read(core.decoderLogins), c.decoderLogins);
    EXPECT_EQ(core.Read(core.syncs).size(), c.syncs);
    EXPECT_EQ(dlg.QueueLength(CAutoRunDlg::Queue::LoginRetries), 0u);  // emptied by the stop
  }
}

// ---- clocks ------------------------------------------------------------------------------

int64_t LocalMs(int year, int month, int day, int hour, int minute, int second, int* weekday = nullptr) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value lets mktime find out whether daylight saving applies on that date, so the
  // hour stays the intended local hour in any time zone.
  t.tm_isdst = -1;
  const time_t s = mktime(&t);
  // mktime fills in the weekday, with Sunday as 0. 10 March 2026 is a Tuesday and gives 2, the
  // index used for SyncTime_WeekEnable.
  if (weekday != nullptr) *weekday = t.tm_wday;
  return int64_t{s} * 1000;
}

TEST_F(AutoRunDlgTest, ClockCheckQueuesAllDevicesOncePerEnabledDateAtOrAfterTheTime) {
  core_.AddDevice(1001, "A");
  core_.AddDevice(1002, "B");
  int tuesday = 0, wednesday = 0, thursday = 0;
  LocalMs(2026, 3, 10, 0, 0, 0, &tuesday);
  LocalMs(2026, 3, 11, 0, 0, 0, &wednesday);
  LocalMs(2026, 3, 12, 0, 0, 0, &thursday);
  // All weekdays are switched off first, so only Tuesday and Thursday count, whatever the
  // configuration started with.
  config_->SyncTime_WeekEnable = {};
  config_->SyncTime_WeekEnable[static_cast<size_t>(tuesday)] = 1;
  config_->SyncTime_WeekEnable[static_cast<size_t>(thursday)] = 1;
  UseManualClock(0);
  // The call counts are running totals over the whole table. The last step raises the total to 2
  // while the queue stays at 2, because both ids are still waiting from Tuesday.
  struct Step {
    int64_t wallMs;
    int listCalls;  // the check lists the devices only when it queues them
    size_t queued;
  } steps[] = {
      {LocalMs(2026, 3, 10, 7, 59, 50), 0, 0},  // before the time
      {LocalMs(2026, 3, 10, 8, 0, 0), 1, 2},    // at the time: every device
      {LocalMs(2026, 3, 10, 8, 0, 10), 1, 2},   // the same date again
      {LocalMs(2026, 3, 10, 23, 59, 59), 1, 2},
      {LocalMs(2026, 3, 11, 8, 0, 0), 1, 2},    // a weekday that is off
      {LocalMs(2026, 3, 12, 7, 0, 0), 1, 2},    // an enabled day, before the time
      {LocalMs(2026, 3, 12, 8, 0, 10), 2, 2},   // after it (the ids were queued already)
  };
  for (const Step& s : steps) {
    clock_.SetWallMs(s.wallMs);
    Dlg().CheckTimeSync(8, 0, 0);
    EXPECT_EQ(core_.Read(core_.listDevicesCalls), s.listCalls) << s.wallMs;
    EXPECT_EQ(Dlg().QueueLength(CAutoRunDlg::Queue::TimeSync), s.queued) << s.wallMs;
  }
  // The last run is in the operator's file.
  config_->LastSyncTime_Year = config_->LastSyncTime_Month = config_->LastSyncTime_Day = 0;
  // The date was set to zero just above, so 2026-3-12 can come only from what the last check wrote
  // to the file.
  config_->LoadLastSyncTime();
  EXPECT_EQ(std::make_tuple(config_->LastSyncTime_Year, config_->LastSyncTime_Month, config_->LastSyncTime_Day,
                            config_->LastSyncTime_Hour, config_->LastSyncTime_Minute, config_->LastSyncTime_Second),
            std::make_tuple(2026, 3, 12, 8, 0, 10));
}

TEST_F(AutoRunDlgTest, TimerTwelveUsesTheConfiguredTimeAndOtherTimersDoNothing) {
  core_.AddDevice(1001, "A");
  int weekday = 0;
  const int64_t at = LocalMs(2026, 3, 10, 6, 30, 0, &weekday);
  config_->SyncTime_WeekEnable[static_cast<size_t>(weekday)] = 1;
  config_->AutoSyncTime_Hour = 6;
  config_->AutoSyncTime_Minute = 30;
  // The clock stands at 6:30:00 and the set time is 6:30:01, so the first tick comes too early and
  // the same tick one second later is due.
  config_->AutoSyncTime_Second = 1;
  UseManualClock(at);
  Dlg().OnTimer(CAutoRunDlg::kTimeSyncTimer);
  EXPECT_EQ(Dlg().QueueLength(CAutoRunDlg::Queue::TimeSync), 0u);  // one second early
  clock_.SetWallMs(at + 1000);
  // Sent when the sync is due, so the queue stays empty because of the timer id and not because of
  // the time.
  Dlg().OnTimer(11);
  EXPECT_EQ(Dlg().QueueLength(CAutoRunDlg::Queue::TimeSync), 0u);
  Dlg().OnTimer(CAutoRunDlg::kTimeSyncTimer);
  EXPECT_EQ(Dlg().QueueLength(CAutoRunDlg::Queue::TimeSync), 1u);
}

TEST_F(AutoRunDlgTest, ClocksAreSetOnceEachDeviceIsLoggedIn) {
  core_.AddDevice(1001, "A", true);
  core_.AddDevice(1002, "B", false);
  config_->SyncTimeRestartDevice = 1;
  // Published before the worker starts, so that the changed restart setting is in force for it;
  // both expected requests carry restart 1.
  config_->PublishSnapshot();
  UseManualClock(LocalMs(2026, 3, 10, 8, 0, 0));
  // The device that is not logged in is queued first on purpose: A must still be served, which
  // shows that B does not block the queue.
  Dlg().QueueTimeSync(1002);
  Dlg().QueueTimeSync(1001);
  Dlg().StartDeviceLoginWorker();
  ASSERT_TRUE(core_.WaitUntil([&] { return core_.syncs.size() == 1; }));
  core_.SetLoggedIn(1002);  // B waited at the end of the queue
  ASSERT_TRUE(core_.WaitUntil([&] { return core_.syncs.size() == 2; }));
  Dlg().StopAllJobs();
  // The manual clock stands still, so both requests carry this same time even though B was served
  // later.
  const int64_t now = platform::WallTime();
  EXPECT_EQ(core_.Read(core_.syncs), (std::vector<FakeAutoRunCore::Sync>{{1001, now, 1}, {1002, now, 1}}));
  EXPECT_TRUE(core_.Read(core_.logins).empty());  // the clock job logs nothing in
}

// ---- decoders and decoder servers ----------------------------------------------------------

TEST_F(AutoRunDlgTest, RequestedDecoderLoginsNoticeOnlyWhatTheyLoggedIn) {
  // Both kinds go through the same steps. The lambdas hide the different record types, and the two
  // text fields hold the only differences in the expected notices.
  struct Case {
    const char* kind;
    std::function<void(int, const std::string&, bool, bool)> add;
    std::function<void(int)> queue;
    std::string failure;  // the failure text after the name
    std::string net;      // the fake's addresses: 10.<net>.0.<id>
  } cases[] = {
      {"decoder", [&](int id, const std::string& t, bool in, bool fails) { core_.AddDecoder(id, t, in, fails); },
       [&](int id) {
         NvdDeviceInfo d;
         d.id = id;
         Dlg().QueueNvdLogin(d);
       },
       "", "1"},
      {"server", [&](int id, const std::string& t, bool in, bool fails) { core_.AddVorn(id, t, in, fails); },
       [&](int id) {
         VornServerInfo d;
         d.id = id;
         Dlg().QueueVORNLogin(d);
       },
       "\nerror -8", "2"},  // the text of the server's last error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A new dialog and an empty inbox for each kind, so that the notice counts below start from
    // zero.
    dlg_.reset();
    inbox_.notices.clear();
    c.add(1, "Wall1", true, false);  // already in: no notice
    c.add(2, "Wall2", false, false);
    c.add(3, "Wall3", false, true);
    c.add(4, "Wall4", false, false);
    for (int id : {1, 2, 3}) c.queue(id);
    // Three requests but two notices, as the first device is already in. No start call is needed:
    // queueing is enough to run this worker, unlike the device login queue.
    ASSERT_TRUE(inbox_.WaitFor([&] { return inbox_.notices.size() >= 2; }));
    // A request after the worker went idle starts it again.
    c.queue(4);
    ASSERT_TRUE(inbox_.WaitFor([&] { return inbox_.notices.size() >= 3; }));
    Dlg().StopAllJobs();
    // The spare field differs with the result: 1000 after a success and 10 after a failure. The
    // stay time is 1000 for both.
    const std::vector<Values> expected = {
        {"Device Login:", "Login Succeed!\r\nWall2(ID:2;IP:10." + c.net + ".0.2)", 0, 10, 1000, 10, 1000},
        {"Device Login:", "Login Faild!\r\nWall3" + c.failure, 0, 10, 1000, 10, 10},
        {"Device Login:", "Login Succeed!\r\nWall4(ID:4;IP:10." + c.net + ".0.4)", 0, 10, 1000, 10, 1000},
    };
    EXPECT_EQ(inbox_.NoticeValues(), expected);
  }
}

// ---- health check --------------------------------------------------------------------------

TEST_F(AutoRunDlgTest, HealthCheckRunsAtOnceThenEveryThirtySeconds) {
  core_.AddDevice(1001, "A", true);
  core_.AddDevice(1002, "B", false);
  core_.AddDevice(1003, "C", true);
  UseManualClock(0);
  Dlg().StartHealthJob();
  ASSERT_TRUE(core_.WaitUntil([&] { return core_.health.size() == 2; }));
  // One millisecond past the interval, so the second round is due whether the worker compares with
  // "more than" or "at least".
  clock_.Advance(30001);
  ASSERT_TRUE(core_.WaitUntil([&] { return core_.health.size() == 4; }));
  Dlg().StopHealthJob();  // returns once the worker ended
  // Moves the clock past another interval after the stop; a worker still alive would add a third
  // round to the list.
  clock_.Advance(30001);
  EXPECT_EQ(core_.Read(core_.health), (std::vector<int>{1001, 1003, 1001, 1003}));
}

TEST_F(AutoRunDlgTest, RestartingTheHealthCheckNeverWaitsForARunningCheck) {
  LogTap log;
  // Keeps a wrongly waiting restart short: it would give up after 200 ms and leave a warning,
  // which the checks below look for.
  core_.sdkWaitMs = 200;
  core_.AddDevice(1001, "A", true);
  UseManualClock(0);
  core_.BlockHealth(true);
  Dlg().StartHealthJob();
  ASSERT_TRUE(core_.WaitUntil([&] { return core_.health.size() == 1; }));
  // Restarted while the check is held: the call returns at once (a waiting stop would give
  // up after the SDK wait time and warn) and a new worker takes over.
  Dlg().RestartHealthJob(true);
  EXPECT_EQ(core_.Read(core_.healthEnded), 0);
  core_.BlockHealth(false);
  // Two checks end here: the held one of the old worker and the first one of the new worker. The
  // clock has not moved, so the second check comes from the restart and not from the interval.
  ASSERT_TRUE(core_.WaitUntil([&] { return core_.health.size() == 2 && core_.healthEnded == 2; }));
  EXPECT_TRUE(log.Warnings().empty());

  // Switched off: the running worker ends and no check follows.
  Dlg().RestartHealthJob(false);
  clock_.Advance(30001);
  Dlg().StopHealthJob();
  EXPECT_EQ(core_.Read(core_.health), (std::vector<int>{1001, 1001}));
  EXPECT_TRUE(log.Warnings().empty());
}

// ---- backup ------------------------------------------------------------------------------

TEST_F(AutoRunDlgTest, BackupReportsTheFailedCopiesOnceAndNeverOverwrites) {
  struct Case {
    const char* name;
    std::vector<std::string> missing;   // sources that do not exist
    std::vector<std::string> existing;  // already in the destination
    std::string text;
  } cases[] = {
      {"one missing", {"b.dav"}, {}, "Backup 1 files faild!"},
      {"one existing", {}, {"c.dav"}, "Backup 1 files faild!"},
      {"both", {"a.dav"}, {"c.dav"}, "Backup 2 files faild!"},
      {"all copied", {}, {}, "Backup files succeed!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inbox_.notices.clear();
    const std::filesystem::path from = test::MakeTempDir("from");
    const std::filesystem::path to = test::MakeTempDir("to");
    for (const char* name : {"a.dav", "b.dav", "c.dav"}) {
      // A missing source is not written but is still queued, so the worker meets it as a failed
      // copy. In the row "both", a.dav has no source and c.dav is already there, which makes two
      // failures, while b.dav is copied.
      if (std::find(c.missing.begin(), c.missing.end(), name) == c.missing.end()) {
        ASSERT_TRUE(test::WriteFile(from / name, std::string("new ") + name));
      }
      if (std::find(c.existing.begin(), c.existing.end(), name) != c.existing.end()) {
        ASSERT_TRUE(test::WriteFile(to / name, "old"));
      }
      // The destination is the folder; the copy keeps the file name of the source.
      core_.AddBackup((from / name).string(), to.string());
    }
    Dlg().StartFileBackup();
    ASSERT_TRUE(inbox_.WaitFor([&] { return !inbox_.notices.empty(); }));
    Dlg().StopAllJobs();
    EXPECT_EQ(inbox_.NoticeValues(), (std::vector<Values>{{"Prompt:", c.text, 0, 10, 1000, 10, 10}}));
    EXPECT_EQ(core_.GetBackupCount(), 0);
    for (const char* name : {"a.dav", "b.dav", "c.dav"}) {
      const bool missing = std::find(c.missing.begin(), c.missing.end(), name) != c.missing.end();
      const bool existed = std::find(c.existing.begin(), c.existing.end(), name) != c.existing.end();
      // An existing file must still read "old", and a missing source must leave nothing, which
      // reads as empty text. Any other file holds its own name, such as "new b.dav", so mixed-up
      // copies would show.
      EXPECT_EQ(test::ReadFile(to / name), existed ? "old" : missing ? "" : std::string("new ") + name) << name;
    }
  }
}

// ---- stopping ----------------------------------------------------------------------------

TEST_F(AutoRunDlgTest, StopWithNothingRunningReturnsAtOnce) {
  LogTap log;
  Dlg().StartFileBackup();  // an empty list: the run ends with its notice
  ASSERT_TRUE(inbox_.WaitFor([&] { return !inbox_.notices.empty(); }));
  QElapsedTimer elapsed;
  elapsed.start();
  Dlg().StopAllJobs();
  Dlg().StopAllJobs();
  // Never waited for the bound (the backup worker may still be ending after its notice:
  // that short wait is fine).
  EXPECT_LT(elapsed.elapsed(), core_.sdkWaitMs.load());
  EXPECT_FALSE(log.Logged("did not end within"));
  // One clear for each of the two stops, although the list was empty from the start.
  EXPECT_EQ(core_.Read(core_.backupClears), 2);
  EXPECT_EQ(inbox_.NoticeValues(), (std::vector<Values>{{"Prompt:", "Backup files succeed!", 0, 10, 1000, 10, 10}}));
}

TEST_F(AutoRunDlgTest, StopDuringALoginWaitsForTheLoginToEnd) {
  LogTap log;
  core_.AddDevice(1001, "A");
  core_.AddDevice(1002, "B");
  // Holds the first login open. The stop then meets a worker in the middle of a call, and the log
  // trigger below releases it only when the stop reports that it is waiting.
  core_.BlockLogins(true);
  config_->Tavix_AutoLoginDevice = 1;
  config_->AutoReLogin = 1;
  Dlg().StartConfiguredJobs();
  ASSERT_TRUE(core_.WaitUntil([&] { return core_.loginsEntered == 1; }));
  // The login ends only once the stop waits for its worker.
  log.On("waiting for the device login worker", [&] { core_.BlockLogins(false); });
  Dlg().StopAllJobs();
  EXPECT_EQ(core_.Read(core_.loginsEnded), 1);
  // B was still in the start-up queue when the stop came. The worker finishes its current login
  // but takes no further device.
  EXPECT_EQ(core_.Read(core_.logins), std::vector<int>{1001});  // B was not started
  EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(AutoRunDlgTest, StopDuringALoginIsBoundedByTheSdkWaitTime) {
  LogTap log;
  core_.sdkWaitMs = 200;
  core_.AddDevice(1001, "A");
  core_.BlockLogins(true);
  // The three steps are called one by one instead of through StartConfiguredJobs, so the login
  // worker runs whatever the settings say.
  Dlg().FillStartupQueues();
  Dlg().StartStartupDeviceJob();
  Dlg().StartDeviceLoginWorker();
  ASSERT_TRUE(core_.WaitUntil([&] { return core_.loginsEntered == 1; }));
  Dlg().StopAllJobs();
  // The login is still blocked at this point, so zero shows that the stop gave up waiting and left
  // the worker in its call.
  EXPECT_EQ(core_.Read(core_.loginsEnded), 0);  // it returned while the login still ran
  const std::vector<std::string> warnings = log.Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("device login worker did not end within 200 ms"), std::string::npos) << warnings[0];

  // A new run owns the job; the old worker ends after its call and is joined.
  core_.AddDevice(1002, "B");
  // The old worker is still inside the login of 1001, so for a while two workers exist. The device
  // for the new one is queued only after the start, and the blocked logins are released last.
  Dlg().StartDeviceLoginWorker();
  Dlg().QueueDeviceLoginRetry(Device(1002));
  core_.BlockLogins(false);
  ASSERT_TRUE(core_.WaitUntil([&] { return core_.HandleOf(1002) != 0; }));
  // Destroying the dialog joins the old worker as well, so the list is final when it is read. 1001
  // appears once: its late result leads to no second attempt.
  dlg_.reset();
  EXPECT_EQ(core_.Read(core_.logins), (std::vector<int>{1001, 1002}));
}

// ---- the real core -------------------------------------------------------------------------

TEST(AutoRunDlgLiveTest, StartupJobLogsInDevsimDevices) {
  std::vector<std::unique_ptr<devsim::DeviceServer>> servers;
  std::string devices;
  for (int id : {1001, 1002}) {
    devsim::DeviceProfile profile;
    profile.deviceType = 31;
    profile.channels = 2;
    profile.user = "admin";
    profile.password = "12345";
    servers.push_back(std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, profile));
    // The port is known only after the start, so the entry for device.xml is written afterwards.
    ASSERT_TRUE(servers.back()->Start());
    devices += "<Device id=\"" + std::to_string(id) + "\" title=\"Dev" + std::to_string(id) +
               "\" ip=\"127.0.0.1\" port=\"" + std::to_string(servers.back()->port()) +
               "\" user=\"admin\" password=\"12345\" logintype=\"0\"/>\n";
  }
  const std::string program = test::MakeProgramFolder();
  // Must be on disk before the core is built, since the devices the start-up job logs in come from
  // this file.
  ASSERT_TRUE(test::WriteFile(program + "device.xml",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization MaxDeviceId=\"1002\">\n" +
                                  devices + "</Organization>\n"));
  CClientConfig config(program);
  config.SetSaveOnDestroy(false);
  config.Tavix_AutoLoginDevice = 1;
  config.AutoReLogin = 1;
  MainWindowInbox inbox;
  CoreParts parts;
  parts.proxy = &test::QuietProxyApi();
  parts.vorn = &test::QuietVornApi();
  parts.soundPlayer = std::make_unique<platform::FakeSoundPlayer>();
  const ClientCorePtr core = MakeClientCore(config, std::move(parts));
  ILiveCore& live = ViewsOf(*core).live;
  {
    // The inner block destroys the dialog, with its workers, and then the view before the core
    // they use. The device checks after it run with no worker left.
    std::unique_ptr<IAutoRunCore> view = MakeAutoRunCore(*core);
    CAutoRunDlg dlg(*view, config);
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(dlg.isHidden());
    dlg.StartConfiguredJobs();
    const auto loggedIn = [&](intptr_t id) {
      // Exactly one login message for each device is expected. With a second one the count would
      // no longer be 1 and the wait could run out.
      return std::count(inbox.messages.begin(), inbox.messages.end(),
                        std::make_tuple(platform::WM_DEVICE_LOGIN_STATE, id, intptr_t{1})) == 1;
    };
    ASSERT_TRUE(inbox.WaitFor([&] { return loggedIn(1001) && loggedIn(1002); }));
    QElapsedTimer elapsed;
    elapsed.start();
    dlg.StopAllJobs();
    EXPECT_LT(elapsed.elapsed(), view->SdkWaitMs());
    EXPECT_TRUE(inbox.NoticeValues().empty());  // the start-up job is silent
  }
  for (int id : {1001, 1002}) {
    const DeviceInfo d = live.GetDevice(id);
    EXPECT_EQ(d.loggedIn, 1) << id;
    EXPECT_GT(d.loginHandle, 0) << id;
    // The channel count is not in device.xml, so 2 can come only from the simulated device's
    // profile through a real login.
    EXPECT_EQ(d.channelCount, 2) << id;
  }
}

// Two devices that refuse every login: the retries back off per device instead of
// spinning. Each attempt is one login the device sees; over any span the attempts of a
// device are bounded by the shortest wait (half the first), however slow the machine.
TEST(AutoRunDlgLiveTest, RetriesOfRefusedDevicesBackOff) {
  std::vector<std::unique_ptr<devsim::DeviceServer>> servers;
  std::string devices;
  for (int id : {1001, 1002}) {
    devsim::DeviceProfile profile;
    profile.deviceType = 31;
    profile.channels = 1;
    profile.user = "admin";
    profile.password = "12345";
    servers.push_back(std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, profile));
    ASSERT_TRUE(servers.back()->Start());
    servers.back()->RefuseLogins(4);
    devices += "<Device id=\"" + std::to_string(id) + "\" title=\"Dev" + std::to_string(id) +
               "\" ip=\"127.0.0.1\" port=\"" + std::to_string(servers.back()->port()) +
               "\" user=\"admin\" password=\"12345\" logintype=\"0\"/>\n";
  }
  const std::string program = test::MakeProgramFolder();
  ASSERT_TRUE(test::WriteFile(program + "device.xml",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization MaxDeviceId=\"1002\">\n" +
                                  devices + "</Organization>\n"));
  CClientConfig config(program);
  config.SetSaveOnDestroy(false);
  MainWindowInbox inbox;
  CoreParts parts;
  parts.proxy = &test::QuietProxyApi();
  parts.vorn = &test::QuietVornApi();
  parts.soundPlayer = std::make_unique<platform::FakeSoundPlayer>();
  const ClientCorePtr core = MakeClientCore(config, std::move(parts));
  ILiveCore& live = ViewsOf(*core).live;
  std::unique_ptr<IAutoRunCore> view = MakeAutoRunCore(*core);
  CAutoRunDlg dlg(*view, config);
  ASSERT_TRUE(dlg.Create());
  // Counts the logins the simulated device received, so it measures what really went over the
  // connection and not what the dialog believes it did.
  const auto attempts = [&](size_t i) { return servers[i]->loginUsers().size(); };
  // What devsim saw, read until it holds (at most 15 s).
  const auto await = [](const std::function<bool()>& done) {
    // Polls, because a refused attempt is seen on the server side and may bring no message that
    // could wake an event loop. Events are processed in each round so that posted messages are
    // still handled.
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
      if (waited.elapsed() > 15000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      std::this_thread::sleep_for(10ms);
    }
    return true;
  };

  QElapsedTimer elapsed;
  elapsed.start();
  dlg.StartDeviceLoginWorker();
  for (int id : {1001, 1002}) dlg.QueueDeviceLoginRetry(live.GetDevice(id));
  // The attempts go on while the devices stay out.
  ASSERT_TRUE(await([&] { return attempts(0) >= 3 && attempts(1) >= 3; }));
  // Queueing again (as every lost connection does) does not hurry a device.
  for (int n = 0; n < 50; ++n) dlg.QueueDeviceLoginRetry(live.GetDevice(1001));
  ASSERT_TRUE(await([&] { return attempts(0) >= 4 && attempts(1) >= 4; }));
  dlg.StopAllJobs();
  // Taken after the stop, so the span covers every attempt that is counted. A shorter span would
  // make the bound too strict.
  const int64_t spanMs = elapsed.elapsed();
  // The first attempt needs no wait, hence the 1; each later one needs at least half the first
  // wait. If that wait were 1000 ms, a span of 3500 ms would allow 1 + 3500 / 500 = 8 attempts.
  const size_t bound = 1 + static_cast<size_t>(spanMs / (CAutoRunDlg::kLoginRetryFirstMs / 2));
  for (size_t i = 0; i < servers.size(); ++i) {
    EXPECT_LE(attempts(i), bound) << "device " << i << " over " << spanMs << " ms";
  }
  EXPECT_EQ(live.GetDevice(1001).loggedIn, 0);

  // Once the device lets it in, the next retry logs it in.
  servers[0]->RefuseLogins(std::nullopt);
  // The stop ended the earlier worker, so a new one is started and the device queued again before
  // the successful login can be awaited.
  dlg.StartDeviceLoginWorker();
  dlg.QueueDeviceLoginRetry(live.GetDevice(1001));
  EXPECT_TRUE(await([&] { return live.GetDevice(1001).loggedIn == 1; }));
  dlg.StopAllJobs();
}

}  // namespace
}  // namespace tavix
