// The decoder-server manager's logins and logoffs against a simulated decoder server on
// loopback, with library calls failed through the entry-point table, the result texts,
// and the core's notice when a session is lost.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "config/CLogDb.h"
#include "core/CClientCore.h"
#include "core/decoders/CVornServerMgr.h"
#include "libs/wallclient/WallClient.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "sim/wallsim/WallSim.h"
#include "tests/support/Await.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

using Message = std::tuple<uint32_t, intptr_t, intptr_t>;

// strcpy checks no length, so the texts must fit the record's fixed fields. The address is always
// loopback and the port decides what happens: the simulator's port for real logins, 4000 where
// Login is replaced and nothing connects, 0 as a value to be refused.
VornServerInfo Record(int id, const std::string& title, uint16_t port, const std::string& password) {
  VornServerInfo s;
  s.id = id;
  std::strcpy(s.title, title.c_str());
  std::strcpy(s.ip, "127.0.0.1");
  std::strcpy(s.user, "op");
  std::strcpy(s.password, password.c_str());
  s.port = port;
  s.displayCount = 1;
  return s;
}

// The manager of this fixture talks through the real client library to a simulated server with one
// account. A login is watched from three sides: the manager's record, the requests the simulator
// counts by name, and the calls gathered in notices_ and hooked_. Tests that need the library
// itself to fail or to wait build a manager of their own on a changed entry-point table.
class VornServerLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VORN_Init(nullptr, 0);
    wallsim::WallSimOptions options;
    options.users["op"] = "wall-secret";
    sim_ = std::make_unique<wallsim::WallSim>(options);
    ASSERT_TRUE(sim_->Start());
    // The notice hears of logins (state 1) and logoffs (state 0), the hook of logins only; two
    // lists keep them apart.
    mgr_.SetStateNotice([this](int id, int state) { notices_.emplace_back(id, state); });
    mgr_.SetLoginHook([this](int id) { hooked_.push_back(id); });
  }
  // Sessions are logged off while the simulator still runs, so each logoff finds a server to
  // answer it. The loop goes over a list of its own, which the logoffs do not change.
  void TearDown() override {
    std::vector<VornServerInfo> logged;
    mgr_.GetLoggedServers(logged);
    for (const VornServerInfo& s : logged) mgr_.Logoff(s.id);
    sim_.reset();
  }

  std::unique_ptr<wallsim::WallSim> sim_;
  CVornServerMgr mgr_;
  std::vector<std::pair<int, int>> notices_;
  std::vector<int> hooked_;
};

TEST_F(VornServerLoginTest, LoginAndLogoffReachTheServerAndNoticeOnlyRealChanges) {
  ASSERT_EQ(mgr_.AddServer(Record(1001, "Wall", sim_->Port(), "wall-secret")), 0);
  EXPECT_EQ(mgr_.LoginAndNotify(1001), 0);
  const VornServerInfo in = mgr_.GetServer(1001);
  EXPECT_EQ(in.loggedIn, 1);
  EXPECT_GT(in.loginHandle, 0);
  EXPECT_STREQ(in.localAddress, "127.0.0.1");
  EXPECT_EQ(mgr_.FindByLoginHandle(in.loginHandle).id, 1001);
  // The request count is the real check: LoginAndNotify gives 0 both for a new login and for one
  // that finds the session already open.
  EXPECT_EQ(sim_->CountOf("cuLogin"), 1u);
  EXPECT_EQ(mgr_.LoginAndNotify(1001), 0);  // already in: nothing sent, nothing noticed
  EXPECT_EQ(sim_->CountOf("cuLogin"), 1u);

  EXPECT_EQ(mgr_.LogoffAndNotify(1001), 0);
  EXPECT_EQ(mgr_.GetServer(1001).loggedIn, 0);
  EXPECT_EQ(mgr_.GetServer(1001).loginHandle, 0);
  EXPECT_EQ(sim_->CountOf("cuLogout"), 1u);
  EXPECT_EQ(mgr_.LogoffAndNotify(1001), 0);  // not in: nothing sent, nothing noticed
  EXPECT_EQ(sim_->CountOf("cuLogout"), 1u);
  // Two logins and two logoffs were asked for, but only the first of each changed anything, so
  // there is one notice for each state.
  EXPECT_EQ(notices_, (std::vector<std::pair<int, int>>{{1001, 1}, {1001, 0}}));
  EXPECT_EQ(hooked_, (std::vector<int>{1001}));
  EXPECT_EQ(mgr_.LoginById(4242), -1);
}

TEST_F(VornServerLoginTest, AFailedLoginKeepsTheCodeWhoseTextTheNoticesShow) {
  struct Case {
    const char* what;
    // The whole record is kept in the case, because the last two differ in password or port while
    // the unknown user needs a changed name, set by a lambda that runs on the spot.
    VornServerInfo record;
    int code;
  } cases[] = {
      {"wrong password", Record(1001, "A", sim_->Port(), "nope"), -8},
      {"unknown user", [&] {
         VornServerInfo r = Record(1002, "B", sim_->Port(), "x");
         std::strcpy(r.user, "ghost");
         return r;
       }(), -7},
      {"separator in the password", Record(1003, "C", sim_->Port(), "a&b=c"), -19},
      {"port out of range", Record(1004, "D", 0, "wall-secret"), -20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(mgr_.AddServer(c.record), 0);
    // The call gives the same -1 in all four cases. The reason is found only in the record's
    // lastError, which ErrorText turns into words.
    EXPECT_EQ(mgr_.LoginAndNotify(c.record.id), -1);
    const VornServerInfo s = mgr_.GetServer(c.record.id);
    EXPECT_EQ(s.loggedIn, 0);
    EXPECT_EQ(s.lastError, c.code);
  }
  EXPECT_TRUE(notices_.empty());
  // Four attempts make two requests: -8 and -7 are the server's answers, while -19 and -20 are
  // given before anything is sent.
  EXPECT_EQ(sim_->CountOf("cuLogin"), 2u) << "refused values are never sent";
  EXPECT_EQ(CVornServerMgr::ErrorText(-8), "Password error!");
  EXPECT_EQ(CVornServerMgr::ErrorText(-7), "UserName error!");
}

TEST_F(VornServerLoginTest, ResultTextsCoverEveryCode) {
  // The texts are compared letter by letter, spelling included. Codes without a text of their own
  // get the general form with their number, as -17, 0 and -20 show; -7 and -8 are checked in the
  // test above.
  const std::vector<std::pair<int, std::string>> texts = {
      {-1, "Paramete error!"},     {-2, "Login fail!"},         {-3, "Memery Alloc fail!"},
      {-4, "Connect fail!"},       {-5, "Timeout"},             {-6, "Another user is login!"},
      {-9, "Device cann't find!"}, {-10, "TaskId error!"},      {-11, "XML parse error!"},
      {-12, "Vorn parse error!"},  {-13, "TaskInfo error!"},    {-14, "Add Project error!"},
      {-15, "Get task error!"},    {-16, "Get project error!"}, {-17, "VORN error, code:-17"},
      {0, "VORN error, code:0"},   {-20, "VORN error, code:-20"},
  };
  for (const auto& [code, text] : texts) EXPECT_EQ(CVornServerMgr::ErrorText(code), text) << code;
}

// Library calls that fail on command.
std::atomic<int> g_logoffResult{0};
// The lambdas in the table capture nothing, so the results they give have to live outside them. A
// positive value is the handle of a new session, a negative one an error code.
std::atomic<int> g_loginResult{7};

// The table starts as a copy of the real one and only three entries are replaced, so all other
// calls still reach the real library. It is built once and lives until the program ends, so a
// manager may hold on to its address.
const VornClientApi& FailingApi() {
  static const VornClientApi api = [] {
    VornClientApi a = WallClientApi();
    a.Login = [](const char*, int32_t, const char*, const char*) { return int32_t{g_loginResult.load()}; };
    a.Logoff = [](int32_t) { return int32_t{g_logoffResult.load()}; };
    a.LocalAddressFor = [](const std::string&, int) { return std::string("127.0.0.1"); };
    return a;
  }();
  return api;
}

TEST_F(VornServerLoginTest, ARefusedLogoffKeepsTheSessionAndALostOneCountsAsOff) {
  // The table is chosen when a manager is built, so the fixture's mgr_ cannot be used here.
  CVornServerMgr mgr(&FailingApi());
  ASSERT_EQ(mgr.AddServer(Record(1001, "A", 4000, "pw")), 0);
  g_loginResult = 7;
  ASSERT_EQ(mgr.LoginById(1001), 0);
  EXPECT_EQ(mgr.GetServer(1001).loginHandle, 7);
  g_logoffResult = -5;
  // After a timeout the session may still be open on the server. The record keeps its login, so
  // that the logoff can be tried again with the same handle.
  EXPECT_EQ(mgr.Logoff(1001), -1);
  EXPECT_EQ(mgr.GetServer(1001).loggedIn, 1);
  g_logoffResult = -9;  // the library lost the session already
  EXPECT_EQ(mgr.Logoff(1001), 0);
  EXPECT_EQ(mgr.GetServer(1001).loggedIn, 0);
  g_loginResult = -4;
  EXPECT_EQ(mgr.LoginById(1001), -1);
  EXPECT_EQ(mgr.GetServer(1001).lastError, -4);
  EXPECT_EQ(CVornServerMgr::ErrorText(mgr.GetServer(1001).lastError), "Connect fail!");
  // The globals go back to their first values, because other tests in this program use the same
  // table.
  g_loginResult = 7;
  g_logoffResult = 0;
}

TEST_F(VornServerLoginTest, APlanTheServerRefusesGivesTheLibrarysCodeAndItsText) {
  ASSERT_EQ(mgr_.AddServer(Record(1001, "Wall", sim_->Port(), "wall-secret")), 0);
  ASSERT_EQ(mgr_.LoginById(1001), 0);
  const VornServerInfo server = mgr_.GetServer(1001);
  VornTaskRecord item{};
  std::strcpy(item.address, "127.0.0.1");
  item.port = 37777;
  item.windowCount = 1;
  const struct {
    int32_t status;
    int code;
    const char* text;
  } cases[] = {{406, -12, "Vorn parse error!"}, {430, -17, "VORN error, code:-17"}, {200, 0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // 0 takes back a forced status. The 200 case needs it because 430 from the round before would
    // otherwise still be answered.
    sim_->SetStatus("cuStartMatrix", c.status == 200 ? 0 : c.status);
    // The task is made anew in each round, since the ClearPlan below removes the one before.
    ASSERT_EQ(mgr_.MakeTask(server, 0, {item}), 0);
    const int result = mgr_.SetPlan(server, 0, 0, 1);
    // Cleared before the checks and whatever the result was, so a refused plan does not stay in
    // the library for the next round.
    mgr_.ClearPlan(server, 0, 1);
    EXPECT_EQ(result, c.code);
    if (c.text != nullptr) {
      EXPECT_EQ(CVornServerMgr::ErrorText(result), c.text);
    }
  }
}

TEST_F(VornServerLoginTest, UpdatesKeepTheLoginAndTheTaskId) {
  CVornServerMgr mgr(&FailingApi());
  ASSERT_EQ(mgr.AddServer(Record(1001, "A", 4000, "pw")), 0);
  ASSERT_EQ(mgr.LoginById(1001), 0);
  VornTaskRecord item{};
  std::strcpy(item.address, "127.0.0.1");
  item.windowCount = 1;
  // The task is made in the real library under number 3, and the manager notes that number in its
  // own record for the server.
  mgr.MakeTask(mgr.GetServer(1001), 3, {item});
  EXPECT_EQ(mgr.GetServer(1001).taskId, 3);
  VornServerInfo changed = mgr.GetServer(1001);
  std::strcpy(changed.title, "B");
  // Stands for an edit made from an outdated copy of the record: the new title has to be taken
  // over, but the 0 must not replace the running task's 3.
  changed.taskId = 0;
  ASSERT_EQ(mgr.UpdateServer(1001, changed), 0);
  EXPECT_STREQ(mgr.GetServer(1001).title, "B");
  EXPECT_EQ(mgr.GetServer(1001).taskId, 3);
  EXPECT_EQ(mgr.UpdateServer(4242, changed), -1);
  // The plan lives in the library, not in the manager, and would outlast this test.
  VORN_ClearPlan(3, 1);
}

// A login that waits in the library until the test lets it answer.
struct HeldLogin {
  // Guards entered and released. One condition variable serves both directions: the library call
  // signals that it has begun, the test that it may go on. loggedOff is atomic because it is used
  // without this lock.
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  std::atomic<int> loggedOff{0};
};
// There is one instance for the whole process, so its flags last from one case to the next and
// have to be reset.
HeldLogin& Held() {
  static HeldLogin held;
  return held;
}

const VornClientApi& HoldingApi() {
  static const VornClientApi api = [] {
    VornClientApi a = WallClientApi();
    // Runs on the test's login thread. While it waits the mutex is free, so the test can set
    // released; the condition is checked before sleeping, so a release that comes early is not
    // missed. 9 then stands for the session the server granted.
    a.Login = [](const char*, int32_t, const char*, const char*) {
      std::unique_lock lock(Held().mutex);
      Held().entered = true;
      Held().changed.notify_all();
      Held().changed.wait(lock, [] { return Held().released; });
      return int32_t{9};
    };
    a.Logoff = [](int32_t handle) {
      Held().loggedOff = handle;
      return int32_t{0};
    };
    a.LocalAddressFor = [](const std::string&, int) { return std::string("127.0.0.1"); };
    return a;
  }();
  return api;
}

// In each case a second thread enters LoginById and stops inside the library while this thread
// changes the manager. If the server is gone when session 9 arrives, no record can hold it, so it
// is logged off again and the result is -1. If only the title changed, the login is added to the
// record as it is now; writing back a copy taken before the wait would undo the new title.
TEST_F(VornServerLoginTest, ChangesMadeWhileALoginWaitsAreKept) {
  struct Case {
    const char* what;
    std::function<void(CVornServerMgr&)> meanwhile;
    int result;
    int loggedOff;  // the session given back to the library
  } cases[] = {
      {"the server is deleted", [](CVornServerMgr& m) { m.DeleteServer(1001); }, -1, 9},
      {"its title changes",
       [](CVornServerMgr& m) {
         VornServerInfo s = m.GetServer(1001);
         std::strcpy(s.title, "Renamed");
         m.UpdateServer(1001, s);
       },
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::lock_guard lock(Held().mutex);
      // A released left true by the case before would let the next login through without waiting.
      Held().entered = Held().released = false;
      Held().loggedOff = 0;
    }
    CVornServerMgr mgr(&HoldingApi());
    ASSERT_EQ(mgr.AddServer(Record(1001, "A", 4000, "pw")), 0);
    // Neither case expects 1, so a result that was never set would show.
    int result = 1;
    std::thread login([&] { result = mgr.LoginById(1001); });
    {
      std::unique_lock lock(Held().mutex);
      // Makes sure the change falls inside the library call and not before the login has begun.
      Held().changed.wait(lock, [] { return Held().entered; });
    }
    c.meanwhile(mgr);  // the manager's lock is free while the library waits
    {
      std::lock_guard lock(Held().mutex);
      Held().released = true;
    }
    Held().changed.notify_all();
    // result is a plain int written by the other thread, so it may be read only after the join.
    login.join();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Held().loggedOff.load(), c.loggedOff);
    if (c.result == 0) {
      EXPECT_STREQ(mgr.GetServer(1001).title, "Renamed");
      EXPECT_EQ(mgr.GetServer(1001).loginHandle, 9);
    }
  }
}

// ---- the core's notice of a lost session ----

class VornCoreLossTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetMainWindowTarget(&receiver_); }
  // The core goes first, since it was built on a reference to the configuration, and the message
  // target last, so that it stays valid for whatever the core still posts while it closes.
  void TearDown() override {
    core_.reset();
    config_.reset();
    platform::SetMainWindowTarget(nullptr);
  }
  // Posted messages wait in Qt's queue; sending them from here brings them to receiver_ without a
  // running event loop. messages_ is never emptied, so a message that came during an earlier call
  // is still found.
  std::vector<Message> Delivered() {
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    return messages_;
  }

  std::unique_ptr<CClientConfig> config_;
  std::unique_ptr<CClientCore> core_;
  std::vector<Message> messages_;
  platform::AppMessageReceiver receiver_{[this](uint32_t m, intptr_t w, intptr_t l) { messages_.emplace_back(m, w, l); }};
};

TEST_F(VornCoreLossTest, ALostSessionIsPostedAndLoggedOnce) {
  wallsim::WallSimOptions options;
  options.users["op"] = "wall-secret";
  wallsim::WallSim sim(options);
  ASSERT_TRUE(sim.Start());
  const std::string program = test::MakeProgramFolder("");
  config_ = std::make_unique<CClientConfig>(program);
  config_->SetSaveOnDestroy(false);
  config_->UserName = "operator1";
  config_->PublishSnapshot();
  ASSERT_TRUE(test::WriteFile(config_->VornFile,
                              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                              "<VORN id=\"1001\" ip=\"127.0.0.1\" title=\"Hall\" user=\"op\" password=\"wall-secret\" "
                              "port=\"" + std::to_string(sim.Port()) + "\" DisplayCount=\"1\"/>\n"));
  CoreParts parts = test::QuietCoreParts();
  parts.vorn = nullptr;  // the decoder-server library itself
  core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
  ASSERT_EQ(core_->LoginVornServer(1001), 0);
  // The state message is posted rather than handed over directly, so the test has to keep fetching
  // until it appears.
  ASSERT_TRUE(test::Await([&] {
    for (const Message& m : Delivered()) {
      if (m == Message{platform::WM_DECODER_SERVER_LOGIN_STATE, 1001, 1}) return true;
    }
    return false;
  }));
  EXPECT_EQ(test::ReadFile(config_->VornFile).find("wall-secret"), std::string::npos) << "sealed at load";

  // The server ends the session without any logoff by the core, so the loss has to be noticed by
  // the library and passed on.
  sim.DropAll();
  ASSERT_TRUE(test::Await([&] {
    for (const Message& m : Delivered()) {
      if (m == Message{platform::WM_CONNECTION_LOST, 1001, 2}) return true;
    }
    return false;
  }));
  // The callback posts, then queues its row: the row is awaited.
  auto offlineRows = [&] {
    core_->LogDb().Close();
    const time_t now = platform::WallTime();
    tm local{};
    localtime_r(&now, &local);
    LogQuery query;
    // tm_year counts from 1900 and tm_mon from 0, while the query takes calendar numbers: 126 and
    // 11 become 2026 and 12.
    query.year = local.tm_year + 1900;
    query.month = local.tm_mon + 1;
    EXPECT_EQ(core_->LogDb().Query(query), 0);
    std::vector<LogEntry> rows;
    for (const LogEntry& row : query.results) {
      if (row.subType == 1014) rows.push_back(row);
    }
    return rows;
  };
  ASSERT_TRUE(test::Await([&] { return !offlineRows().empty(); }, 10000));
  core_->Shutdown();
  // Counted again after the shutdown: the wait above ends with the first row, so only this second
  // look can show that no other followed it.
  const std::vector<LogEntry> rows = offlineRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].logType, 1);
  EXPECT_EQ(rows[0].information, "VOrn Device[Hall]:Device offline!");
  EXPECT_EQ(rows[0].srcDeviceId, 1001);
}

}  // namespace
}  // namespace tavix
