// The simulated decoder server against raw loopback clients: its answers, a request above
// its body limit or a broken head drops only that connection, and the log keeps no secret.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define TAVIX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIX_UNDER_ASAN 1
#endif
#endif
#ifndef TAVIX_UNDER_ASAN
#define TAVIX_UNDER_ASAN 0
#endif
#if TAVIX_UNDER_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer runtime's
#endif

#include "net/CFLClientUnitOperations.h"
#include "sim/wallsim/WallSim.h"
#include "tests/net/NetTestSupport.h"

namespace tavix::wallsim {
namespace {

using net::test::LoopbackClient;

std::string LoginRequest(const std::string& user, const std::string& password) {
  auto* r = new net::CFLCULoginRequest();
  r->AddRef();
  r->serverAddress = "127.0.0.1";
  r->serverPort = 1;
  r->username = user;
  r->password = password;
  EXPECT_EQ(r->Encode(), 0);
  std::string text(r->Http().GetEncoded(), static_cast<size_t>(r->Http().GetEncodedLength()));
  r->Release();
  return text;
}

void BoundReads(LoopbackClient& c) {
  timeval t{5, 0};
  setsockopt(c.fd(), SOL_SOCKET, SO_RCVTIMEO, &t, sizeof(t));
}

// The status line of the next answer.
std::string StatusLine(LoopbackClient& c) {
  std::string line;
  while (line.size() < 200) {
    const std::string b = c.ReadExactly(1);
    if (b.empty()) break;
    line += b;
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) break;
  }
  return line;
}

// The status line of the next answer, reading the whole answer.
std::string AnswerStatus(LoopbackClient& c) {
  std::string head;
  while (head.size() < 4000 && (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0)) {
    const std::string b = c.ReadExactly(1);
    if (b.empty()) return head;
    head += b;
  }
  std::string lower = head;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const size_t at = lower.find("content-length:");
  if (at != std::string::npos) c.ReadExactly(static_cast<size_t>(std::atoi(head.c_str() + at + 15)));
  return head.substr(0, head.find("\r\n"));
}

class WallSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WallSimOptions options;
    options.users["op"] = "hunter2";
    options.largestBody = 64 * 1024;
    sim_ = std::make_unique<WallSim>(options);
    ASSERT_TRUE(sim_->Start());
  }
  std::unique_ptr<WallSim> sim_;
};

TEST_F(WallSimTest, LoginAnswersByUserAndPassword) {
  const struct {
    const char* user;
    const char* password;
    const char* status;
  } rows[] = {{"op", "hunter2", "HTTP/1.1 200"}, {"op", "wrong", "HTTP/1.1 424"}, {"nobody", "hunter2", "HTTP/1.1 423"}};
  for (const auto& r : rows) {
    LoopbackClient c(sim_->Port());
    ASSERT_TRUE(c.Connected());
    BoundReads(c);
    ASSERT_TRUE(c.SendAll(LoginRequest(r.user, r.password)));
    EXPECT_EQ(StatusLine(c).rfind(r.status, 0), 0u) << r.user << " " << r.password;
  }
  const auto requests = sim_->Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& q : requests) {
    EXPECT_EQ(q.operation, "cuLogin");
    EXPECT_EQ(q.formKeys, (std::vector<std::string>{"id", "username", "password"}));
    EXPECT_EQ(q.numbers.count("password"), 0u);
    EXPECT_EQ(q.numbers.count("username"), 0u);
  }
}

TEST_F(WallSimTest, ABodyAboveTheLimitOrABrokenHeadDropsOnlyThatConnection) {
  const std::string tooLarge =
      "POST /cuStartMatrix HTTP/1.1\r\nCFL_Asynch:version=1.0.0.0&operation=cuStartMatrix&session=0&sequence=1&unit=OP_CLIENT&id=0\r\n"
      "Content-Length: 100000\r\n\r\n";
  const std::string brokenHead(3000, 'x');
  for (const std::string* bad : {&tooLarge, &brokenHead}) {
    LoopbackClient hostile(sim_->Port());
    LoopbackClient honest(sim_->Port());
    BoundReads(hostile);
    BoundReads(honest);
    ASSERT_TRUE(hostile.SendAll(*bad));
    EXPECT_TRUE(hostile.ReadsEof());
    ASSERT_TRUE(honest.SendAll(LoginRequest("op", "hunter2")));
    EXPECT_EQ(StatusLine(honest).rfind("HTTP/1.1 200", 0), 0u);
  }
}

std::string StartRequest(const std::string& plan) {
  const std::string body = "clientid=101&matrixId=9999&output=1&task=" + plan;
  return "POST /cuStartMatrix HTTP/1.1\r\nCFL_Asynch:version=1.0.0.0&operation=cuStartMatrix&session=0&sequence=2&unit=OP_CLIENT&id=101\r\n"
         "Content-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST_F(WallSimTest, APlanThatIsNotOneIsRefusedWith406AndTheOutputKeepsItsPlan) {
  const std::string good =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MonitorScheme><Tasks idCreator=\"1\"><Task id=\"1\" name=\"5\" "
      "windows=\"1\"><Window wndNO=\"1\" /></Task></Tasks></MonitorScheme>\n";
  LoopbackClient c(sim_->Port());
  ASSERT_TRUE(c.Connected());
  BoundReads(c);
  ASSERT_TRUE(c.SendAll(LoginRequest("op", "hunter2")));  // client id 101
  ASSERT_EQ(AnswerStatus(c).rfind("HTTP/1.1 200", 0), 0u);
  ASSERT_TRUE(c.SendAll(StartRequest(good)));
  ASSERT_EQ(AnswerStatus(c).rfind("HTTP/1.1 200", 0), 0u);
  const struct {
    const char* what;
    std::string plan;
  } rows[] = {
      {"not XML", "<MonitorScheme><Tasks>"},
      {"no task", "<MonitorScheme />"},
      {"65 windows", "<MonitorScheme><Tasks><Task id=\"1\" windows=\"65\" /></Tasks></MonitorScheme>"},
      {"a window outside its task", "<MonitorScheme><Tasks><Task id=\"1\" windows=\"2\"><Window wndNO=\"3\" /></Task></Tasks></MonitorScheme>"},
      {"a project item naming no task",
       "<MonitorScheme><Tasks><Task id=\"1\" windows=\"1\" /></Tasks><Projects><Project name=\"3\"><ITask id=\"2\" "
       "beginTime=\"0\" endTime=\"0\" /></Project></Projects></MonitorScheme>"},
  };
  for (const auto& r : rows) {
    ASSERT_TRUE(c.SendAll(StartRequest(r.plan)));
    EXPECT_EQ(AnswerStatus(c).rfind("HTTP/1.1 406", 0), 0u) << r.what;
    EXPECT_EQ(sim_->OutputPlan(0), good) << r.what;
  }
  const auto notes = sim_->Notes();
  ASSERT_EQ(notes.size(), std::size(rows));
  for (const std::string& n : notes) {
    EXPECT_NE(n.find("refused"), std::string::npos) << n;
    EXPECT_EQ(n.find("<"), std::string::npos) << "plan text in a note: " << n;
  }
  EXPECT_TRUE(sim_->Output(0).running);
}

std::string HeartbeatRequest(uint32_t id, uint32_t sequence) {
  auto* r = new net::CFLCUHeartBeatRequest();
  r->AddRef();
  r->serverAddress = "127.0.0.1";
  r->serverPort = 1;
  r->id = id;
  r->sequence = sequence;
  EXPECT_EQ(r->Encode(), 0);
  std::string text(r->Http().GetEncoded(), static_cast<size_t>(r->Http().GetEncodedLength()));
  r->Release();
  return text;
}

// Resident bytes of this process.
// The bytes the process holds: its resident pages, or under AddressSanitizer (whose
// quarantine keeps freed blocks resident) the bytes its heap has handed out and not had back.
size_t ResidentBytes() {
#if TAVIX_UNDER_ASAN
  return __sanitizer_get_current_allocated_bytes();
#endif
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

TEST_F(WallSimTest, RequestsBeforeALoginOrForAnotherClientIdAreRefused) {
  const std::string good =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MonitorScheme><Tasks idCreator=\"1\"><Task id=\"1\" name=\"5\" "
      "windows=\"1\"><Window wndNO=\"1\" /></Task></Tasks></MonitorScheme>\n";
  LoopbackClient c(sim_->Port());
  BoundReads(c);
  ASSERT_TRUE(c.SendAll(StartRequest(good)));
  EXPECT_EQ(AnswerStatus(c), "HTTP/1.1 401 Not Logged In");
  ASSERT_TRUE(c.SendAll(HeartbeatRequest(101, 3)));
  EXPECT_EQ(AnswerStatus(c), "HTTP/1.1 401 Not Logged In");
  EXPECT_TRUE(sim_->OutputPlan(0).empty());
  // Another connection's login does not count for this one.
  LoopbackClient other(sim_->Port());
  BoundReads(other);
  ASSERT_TRUE(other.SendAll(LoginRequest("op", "hunter2")));  // client id 101
  ASSERT_EQ(AnswerStatus(other).rfind("HTTP/1.1 200", 0), 0u);
  ASSERT_TRUE(c.SendAll(StartRequest(good)));
  EXPECT_EQ(AnswerStatus(c), "HTTP/1.1 401 Not Logged In");
  ASSERT_TRUE(c.SendAll(LoginRequest("op", "hunter2")));  // client id 102
  ASSERT_EQ(AnswerStatus(c).rfind("HTTP/1.1 200", 0), 0u);
  ASSERT_TRUE(c.SendAll(StartRequest(good)));  // names 101
  EXPECT_EQ(AnswerStatus(c), "HTTP/1.1 401 Not Logged In");
  EXPECT_TRUE(sim_->OutputPlan(0).empty());
  ASSERT_TRUE(other.SendAll(StartRequest(good)));
  EXPECT_EQ(AnswerStatus(other).rfind("HTTP/1.1 200", 0), 0u);
  EXPECT_EQ(sim_->OutputPlan(0), good);
}

// A flood of heartbeats keeps only the newest entries of the log and little memory.
TEST(WallSimLimitsTest, AHeartbeatFloodKeepsTheNewestLogEntriesOnly) {
  WallSimOptions options;
  options.users["op"] = "pw";
  options.maxLoggedRequests = 1000;
  WallSim sim(options);
  ASSERT_TRUE(sim.Start());
  LoopbackClient c(sim.Port());
  BoundReads(c);
  ASSERT_TRUE(c.SendAll(LoginRequest("op", "pw")));
  ASSERT_EQ(AnswerStatus(c).rfind("HTTP/1.1 200", 0), 0u);
  const size_t before = ResidentBytes();
  constexpr uint32_t kBeats = 60000;  // some 24 MB of log entries without the cap
  // Drains the answers in bulk until the login answer that follows the beats.
  std::thread reader([&] {
    std::string tail;
    char buffer[65536];
    while (tail.find("operation=cuLogin") == std::string::npos) {
      const ssize_t got = recv(c.fd(), buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      tail = tail.substr(tail.size() > 32 ? tail.size() - 32 : 0) + std::string(buffer, static_cast<size_t>(got));
    }
  });
  std::string batch;
  for (uint32_t i = 1; i <= kBeats; ++i) {
    batch += HeartbeatRequest(101, i);
    if (i % 50 == 0) {
      ASSERT_TRUE(c.SendAll(batch));
      batch.clear();
    }
  }
  ASSERT_TRUE(c.SendAll(LoginRequest("op", "pw")));  // the last request, to wait for
  reader.join();  // the login's answer came: every request before it is logged
  const auto log = sim.Requests();
  ASSERT_EQ(log.size(), options.maxLoggedRequests);
  EXPECT_EQ(log.back().operation, "cuLogin");
  EXPECT_EQ(log[log.size() - 2].sequence, kBeats);  // the newest kept, in order
  EXPECT_EQ(log.front().sequence, kBeats - options.maxLoggedRequests + 2);
  // The log's share of the documented bound (about 400 bytes an entry), with room for the
  // allocator: 8 MiB over what the process held before the flood.
  EXPECT_LT(ResidentBytes(), before + 8u * 1024 * 1024);
}

// Connections beyond the cap are closed at once; idle and half-sent ones at the deadline.
TEST(WallSimLimitsTest, ConnectionsAreCappedAndIdleOrHalfSentOnesClosed) {
  WallSimOptions options;
  options.users["op"] = "pw";
  options.maxConnections = 3;
  options.idleMs = 300;
  WallSim sim(options);
  ASSERT_TRUE(sim.Start());
  std::vector<std::unique_ptr<LoopbackClient>> clients;
  for (int i = 0; i < 5; ++i) {
    clients.push_back(std::make_unique<LoopbackClient>(sim.Port()));
    BoundReads(*clients.back());
  }
  // Which connections the server took is its choice of order: two of five see the end at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (sim.RefusedConnections() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(sim.RefusedConnections(), 2u);
  EXPECT_LE(sim.Connections(), 3u);
  clients.clear();
  while (sim.Connections() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();

  LoopbackClient idle(sim.Port());
  LoopbackClient half(sim.Port());
  BoundReads(idle);
  BoundReads(half);
  const std::string login = LoginRequest("op", "pw");
  ASSERT_TRUE(half.SendAll(login.substr(0, login.size() / 2)));
  EXPECT_TRUE(idle.ReadsEof());
  EXPECT_TRUE(half.ReadsEof());
  EXPECT_EQ(sim.IdleClosed(), 2u);
  EXPECT_EQ(sim.Connections(), 0u);
}

}  // namespace
}  // namespace tavix::wallsim
