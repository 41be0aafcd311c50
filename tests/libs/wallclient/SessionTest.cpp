// Sessions against the simulated decoder server on loopback: login results, heartbeats,
// plans, loss of the connection and a logoff racing a plan.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/wallclient/VornStreamAssembler.h"
#include "libs/wallclient/WallClient.h"
#include "tests/libs/wallclient/TaskItem.h"
#include "net/CFLMatrixOperations.h"
#include "net/NetDiagnostics.h"
#include "sim/wallsim/WallSim.h"

namespace tavix::wallclient {
namespace session_test {
namespace {

struct Notice {
  int32_t handle, event, reserved, user;
};
// Guards g_notices, which is filled by the callback while a test reads it. The list is not emptied
// between tests, so readers pick out the entries of their own handle.
std::mutex g_noticeLock;
std::vector<Notice> g_notices;

void OnNotice(int32_t handle, int32_t event, int32_t reserved, int32_t user) {
  std::lock_guard<std::mutex> guard(g_noticeLock);
  g_notices.push_back({handle, event, reserved, user});
}

// Returns copies, so the caller can look at them after the lock is released.
std::vector<Notice> NoticesFor(int32_t handle) {
  std::lock_guard<std::mutex> guard(g_noticeLock);
  std::vector<Notice> out;
  for (const Notice& n : g_notices) {
    if (n.handle == handle) out.push_back(n);
  }
  return out;
}

// Waits until done() holds; a guard against a hang, not a timing assumption.
bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // The condition is tested before the deadline, so one that already holds returns at once, and
  // otherwise it is polled every 10 ms.
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

using test::Item;

// Gives each test its own server and checks at the end that the number of sessions is back to what
// it was before the test.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 77 comes back as the user value of each notice, which the dropped connection test
    // checks.
    VORN_Init(&OnNotice, 77);
    wallsim::WallSimOptions options;
    options.users["op"] = "wall-secret";
    options.expires = 30;
    sim_ = std::make_unique<wallsim::WallSim>(options);
    ASSERT_TRUE(sim_->Start());
    sessionsBefore_ = VornSessionCount();
  }
  void TearDown() override {
    // Sessions are logged off while the server still runs; destroying it first would cut
    // connections that are still in use.
    for (int32_t h : handles_) VORN_Logoff(h);
    sim_.reset();
    EXPECT_EQ(VornSessionCount(), sessionsBefore_);
  }
  int32_t Login(const char* password = "wall-secret") {
    const int32_t h = VORN_Login("127.0.0.1", sim_->Port(), "op", password);
    // Refusals are negative codes, so only real handles are kept for TearDown.
    if (h > 0) handles_.push_back(h);
    return h;
  }
  // For tests that log off themselves, so that TearDown does not log off the same handle a second
  // time.
  void Forget(int32_t h) { handles_.erase(std::remove(handles_.begin(), handles_.end(), h), handles_.end()); }
  // Finds the newest request of an operation. The pointer leads into requests_, which the next
  // call replaces, so finish with one result before asking for another.
  const wallsim::WallSimRequest* Last(const std::string& operation) {
    requests_ = sim_->Requests();
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
      if (it->operation == operation) return &*it;
    }
    return nullptr;
  }

  std::unique_ptr<wallsim::WallSim> sim_;
  std::vector<int32_t> handles_;
  std::vector<wallsim::WallSimRequest> requests_;
  int sessionsBefore_ = 0;
};

TEST_F(SessionTest, LoginGivesAHandleAndASecondLoginToTheServerIsRefused) {
  const int32_t h = Login();
  ASSERT_GT(h, 0);
  const auto* login = Last("cuLogin");
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->unit, 7);
  EXPECT_EQ(login->formKeys, (std::vector<std::string>{"id", "username", "password"}));
  EXPECT_EQ(login->numbers.count("password"), 0u);
  // Refused although the user differs: one session per server address is the rule, and the count
  // below shows that the refusal never reached the server.
  EXPECT_EQ(VORN_Login("127.0.0.1", sim_->Port(), "other", "x"), -2);
  EXPECT_EQ(sim_->CountOf("cuLogin"), 1u);
}

TEST_F(SessionTest, RefusedLoginsGiveTheirCodesAndLeaveNoSession) {
  struct Row {
    const char* what;
    int32_t forcedStatus;
    const char* password;
    int32_t expected;
  };
  // A forced status of 0 lets the simulator judge the login itself, so the first row fails on its
  // password alone. The last row shows that a status without a code of its own maps to
  // kVornUnexpectedStatus.
  const std::vector<Row> rows = {
      {"wrong password", 0, "nope", -8},
      {"user name error", 423, "wall-secret", -7},
      {"another user logged in", 427, "wall-secret", -6},
      {"a status no code names", 500, "wall-secret", kVornUnexpectedStatus},
  };
  for (const Row& r : rows) {
    sim_->SetStatus("cuLogin", r.forcedStatus);
    EXPECT_EQ(Login(r.password), r.expected) << r.what;
    EXPECT_EQ(VornSessionCount(), sessionsBefore_) << r.what;
  }
  sim_->SetStatus("cuLogin", 0);
  EXPECT_GT(Login(), 0);  // a login may follow at once
}

TEST_F(SessionTest, AnswersWrittenInSmallPiecesAreAssembled) {
  // Seven bytes are shorter than any status line, so even the first line of an answer arrives in
  // several reads and has to be joined.
  sim_->SetPieceSize(7);
  const int32_t h = Login();
  ASSERT_GT(h, 0);
  ASSERT_EQ(VORN_MakeTask(506, Item(1, 1, 0)), 0);
  EXPECT_EQ(VORN_SetPlan(h, 4, 506, 1), 0);
  EXPECT_EQ(VORN_StopPlan(h, 4), 0);
  // Tasks made through the VORN functions belong to no session or fixture and would outlive the
  // test, so each test uses its own task id and clears it.
  VORN_ClearPlan(506, 1);
}

TEST_F(SessionTest, SeparatorBytesAndBadArgumentsAreRefusedBeforeAnythingIsSent) {
  std::vector<std::string> notes;
  std::mutex notesLock;
  // The sink holds references to notes and notesLock, so the previous one must be put back before
  // these locals go out of scope.
  auto previous = SetVornDiagnosticSink([&](const std::string& text) {
    std::lock_guard<std::mutex> guard(notesLock);
    notes.push_back(text);
  });
  EXPECT_EQ(VORN_Login("127.0.0.1", sim_->Port(), "op", "a&b=c"), kVornSeparator);
  EXPECT_EQ(VORN_Login("127.0.0.1", sim_->Port(), "o=p", "x"), kVornSeparator);
  EXPECT_EQ(VORN_Login(nullptr, sim_->Port(), "op", "x"), -1);
  // A host name is refused just like port 0: the address has to be given in numbers.
  EXPECT_EQ(VORN_Login("localhost", sim_->Port(), "op", "x"), kVornOutOfRange);
  EXPECT_EQ(VORN_Login("127.0.0.1", 0, "op", "x"), kVornOutOfRange);
  SetVornDiagnosticSink(previous);
  EXPECT_EQ(sim_->CountOf("cuLogin"), 0u);
  ASSERT_EQ(notes.size(), 2u);
  // A note may report the refusal but must not repeat the password.
  for (const std::string& n : notes) EXPECT_EQ(n.find("a&b=c"), std::string::npos);
}

TEST_F(SessionTest, HeartbeatGoesEveryTwoThirdsOfExpiresWithTheElapsedSeconds) {
  sim_->SetExpires(3);  // a beat every 2000 ms
  const int32_t h = Login();
  ASSERT_GT(h, 0);
  ASSERT_TRUE(WaitFor([&] { return sim_->CountOf("cuHeartbeat") >= 2; }));
  const auto* beat = Last("cuHeartbeat");
  ASSERT_NE(beat, nullptr);
  EXPECT_EQ(beat->formKeys, (std::vector<std::string>{"id", "expires"}));
  // With a beat every 2000 ms the second one goes out about 4 s after the login, and the bounds
  // leave a second on either side.
  EXPECT_GE(beat->numbers.at("expires"), 3u);
  EXPECT_LE(beat->numbers.at("expires"), 5u);
  EXPECT_EQ(beat->numbers.at("id"), beat->id);
  EXPECT_NE(beat->id, 0u);
}

TEST_F(SessionTest, ExpiresZeroBeatsAtMostOnceASecond) {
  sim_->SetExpires(0);
  ASSERT_GT(Login(), 0);
  // Two thirds of 0 would leave no pause at all, so a floor of one second applies. In 2.5 s that
  // makes beats at about 1 s and 2 s; the upper bound of 3 allows one more.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_LE(sim_->CountOf("cuHeartbeat"), 3u);
  EXPECT_GE(sim_->CountOf("cuHeartbeat"), 1u);
}

TEST_F(SessionTest, PlansReachTheirOutputWithTheBodyLengthOfTheText) {
  const int32_t h = Login();
  ASSERT_GT(h, 0);
  ASSERT_EQ(VORN_MakeTask(501, Item(1, 4, 0)), 0);
  ASSERT_EQ(VORN_MakeTask(501, Item(2, 4, 3)), 0);
  EXPECT_EQ(VORN_SetPlan(h, 0, 501, 1), 0);
  const std::string plan = sim_->OutputPlan(0);
  EXPECT_NE(plan.find("<Task id=\"1\" name=\"501\" windows=\"4\">"), std::string::npos);
  const auto* start = Last("cuStartMatrix");
  ASSERT_NE(start, nullptr);
  // The announced length is the size of the plan text plus a fixed 1024, not the size of the text
  // alone.
  EXPECT_EQ(start->contentLength, static_cast<int32_t>(plan.size()) + 1024);
  EXPECT_EQ(start->formKeys, (std::vector<std::string>{"clientid", "matrixId", "output", "task"}));
  EXPECT_EQ(start->numbers.at("matrixId"), 9999u);
  // Outputs travel as a bit mask: output 0 is sent as 1, and output 3 further down as 1 << 3 = 8.
  EXPECT_EQ(start->numbers.at("output"), 1u);

  // A plan above 8192 bytes goes as one large send.
  for (int i = 0; i < 120; ++i) ASSERT_EQ(VORN_MakeTask(502, Item(i, 1, 0)), 0);
  EXPECT_EQ(VORN_SetPlan(h, 5, 502, 1), 0);
  EXPECT_GT(sim_->OutputPlan(5).size(), 8192u);
  EXPECT_NE(sim_->OutputPlan(5).find("127.0.0.1$37777$119"), std::string::npos);

  // Output 3 never got a plan, yet stopping it is sent and succeeds like any other stop.
  EXPECT_EQ(VORN_StopPlan(h, 3), 0);
  const auto* close = Last("cuCloseMatrix");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->numbers.at("output"), 8u);
  EXPECT_EQ(VORN_StopPlan(h, 0), 0);
  EXPECT_TRUE(sim_->OutputPlan(0).empty());
  EXPECT_EQ(VORN_SetPlan(h, 0, 999, 1), -10);
  // 31 is the highest output, since each one needs its own bit in a 32-bit mask.
  EXPECT_EQ(VORN_SetPlan(h, 32, 501, 1), kVornOutOfRange);
  EXPECT_EQ(VORN_SetPlan(h + 1000, 0, 501, 1), -9);
  VORN_ClearPlan(501, 1);
  VORN_ClearPlan(502, 1);
}

TEST_F(SessionTest, APlanTheSocketTakesInPartsArrivesWhole) {
  const int32_t h = Login();
  ASSERT_GT(h, 0);
  // i % 2 spreads the items over both windows. The last channel, 5999, and the closing tag are
  // checked below because a send that stopped early would lose the end of the text.
  for (int i = 0; i < 6000; ++i) ASSERT_EQ(VORN_MakeTask(505, Item(i, 2, i % 2)), 0);
  EXPECT_EQ(VORN_SetPlan(h, 31, 505, 1), 0);
  const std::string plan = sim_->OutputPlan(31);
  EXPECT_GT(plan.size(), 500000u);
  EXPECT_NE(plan.find("127.0.0.1$37777$5999"), std::string::npos);
  // The closing tag has 16 characters and the line end makes 17.
  EXPECT_EQ(plan.substr(plan.size() - 17), "</MonitorScheme>\n");
  const auto* start = Last("cuStartMatrix");
  ASSERT_NE(start, nullptr);
  // The shift is unsigned because bit 31 is the sign bit of a 32-bit int.
  EXPECT_EQ(start->numbers.at("output"), 1u << 31);
  EXPECT_EQ(start->contentLength, static_cast<int32_t>(plan.size()) + 1024);
  VORN_ClearPlan(505, 1);
}

TEST_F(SessionTest, StatusesOfAPlanAndAnswersThatNeverCome) {
  const int32_t h = Login();
  ASSERT_GT(h, 0);
  ASSERT_EQ(VORN_MakeTask(503, Item(1, 1, 0)), 0);
  // 201 counts as success too. The 503 here is a status and has nothing to do with the task id of
  // the same value.
  const std::vector<std::pair<int32_t, int32_t>> rows = {{406, -12}, {430, -17}, {503, kVornUnexpectedStatus}, {201, 0}};
  for (const auto& [status, expected] : rows) {
    sim_->SetStatus("cuStartMatrix", status);
    EXPECT_EQ(VORN_SetPlan(h, 1, 503, 1), expected) << status;
  }
  sim_->SetStatus("cuStartMatrix", 0);
  // The request is received but not answered, so the call has to give up on its own and return -5.
  sim_->SetSilent("cuStartMatrix", true);
  EXPECT_EQ(VORN_SetPlan(h, 1, 503, 1), -5);
  sim_->SetSilent("cuCloseMatrix", true);
  EXPECT_EQ(VORN_StopPlan(h, 1), -5);
  VORN_ClearPlan(503, 1);
}

TEST_F(SessionTest, AStartAnswerDoesNotEndAStopWait) {
  const int32_t h = Login();
  ASSERT_GT(h, 0);
  auto* answer = new net::CFLCUMatrixStartResponse();
  answer->AddRef();
  ASSERT_EQ(answer->Encode(), 0);
  // The bytes are copied out before Release, which may free the message together with its encoded
  // buffer.
  const std::string startAnswer(answer->Http().GetEncoded(), static_cast<size_t>(answer->Http().GetEncodedLength()));
  answer->Release();
  int consumed = 0;
  // Proves that the injected bytes form a valid start answer. Otherwise the stop could time out
  // merely because the session could not read them, and the test would show nothing.
  net::CFLMessage* parsed = CFLParseMessage(startAnswer.data(), static_cast<int>(startAnswer.size()), &consumed);
  ASSERT_NE(parsed, nullptr);  // the session would read it as a start answer
  EXPECT_EQ(parsed->operation, 90);
  parsed->Release();
  sim_->SetSilent("cuCloseMatrix", true);
  std::thread injector([&] {
    // Waits until the stop request has reached the server, so the start answer arrives while
    // StopPlan is already waiting.
    WaitFor([&] { return sim_->CountOf("cuCloseMatrix") == 1; });
    sim_->SendRawToAll(startAnswer);
  });
  // -5 means that the wait ran to its end: the start answer did not pass for the missing close
  // answer.
  EXPECT_EQ(VORN_StopPlan(h, 6), -5);
  injector.join();
}

TEST_F(SessionTest, ADroppedConnectionGivesOneNotice) {
  const int32_t h = Login();
  ASSERT_GT(h, 0);
  sim_->DropAll();
  ASSERT_TRUE(WaitFor([&] { return !NoticesFor(h).empty(); }));
  // Leaves time for a second notice to arrive, without which the count of one below would prove
  // little.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto notices = NoticesFor(h);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].event, 0);
  EXPECT_EQ(notices[0].reserved, 0);
  EXPECT_EQ(notices[0].user, 77);
  Forget(h);
  // Losing the connection does not end the session: the handle stays valid until the caller logs
  // off, and only then gives -9.
  EXPECT_EQ(VORN_Logoff(h), 0);
  EXPECT_EQ(VORN_Logoff(h), -9);
}

TEST_F(SessionTest, ALyingContentLengthDropsTheConnection) {
  const int32_t h = Login();
  ASSERT_GT(h, 0);
  auto previous = SetVornDiagnosticSink([](const std::string&) {});
  // Announces 2,000,000,000 bytes and sends four. The session must give up on the length itself,
  // as waiting for the rest would never end.
  sim_->SendRawToAll(
      "HTTP/1.1 200 OK\r\nCFL_Asynch:version=1.0.0.0&operation=cuStartMatrix&session=1&sequence=1&unit=VMS&id=1\r\n"
      "Content-Length: 2000000000\r\n\r\nxxxx");
  ASSERT_TRUE(WaitFor([&] { return !NoticesFor(h).empty(); }));
  SetVornDiagnosticSink(previous);
  EXPECT_EQ(NoticesFor(h).size(), 1u);
  // The client closes its side too, so the server is left without a connection.
  ASSERT_TRUE(WaitFor([&] { return sim_->Connections() == 0; }));
}

TEST_F(SessionTest, LogoffWhileAnotherThreadSetsPlansNeverTouchesAFreedSession) {
  const int32_t h = Login();
  ASSERT_GT(h, 0);
  ASSERT_EQ(VORN_MakeTask(504, Item(1, 1, 0)), 0);
  std::atomic<bool> stop{false};
  std::thread planner([&] {
    while (!stop) {
      const int32_t r = VORN_SetPlan(h, 2, 504, 1);
      // Other codes are ignored, since a plan caught in the middle of the logoff may fail in its
      // own way. Only -9, an unknown handle, ends the loop.
      if (r == -9) break;
    }
  });
  // Lets a few plans through first, so the logoff meets a thread that is really at work.
  WaitFor([&] { return sim_->CountOf("cuStartMatrix") >= 3; });
  Forget(h);
  EXPECT_EQ(VORN_Logoff(h), 0);
  stop = true;
  // The join comes before the last checks and before the locals that the thread refers to are
  // destroyed.
  planner.join();
  EXPECT_EQ(VORN_SetPlan(h, 2, 504, 1), -9);
  VORN_ClearPlan(504, 1);
}

}  // namespace
}  // namespace session_test
}  // namespace tavix::wallclient
