// The alarm publish server over loopback: what subscribers receive, byte for byte, and how
// slow, leaving and stuck subscribers are handled.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/alarms/AlarmPublishText.h"
#include "core/alarms/CAlarmPublishServer.h"
#include "tests/BuildPaths.h"
#include "tests/core/alarms/PublishTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

// Reads from the source tree, so the result does not depend on the folder the tests are run from.
std::string Golden(const std::string& name) {
  return test::ReadFile(std::filesystem::path(TAVIX_SOURCE_DIR) / "tests" / "core" / "alarms" / "golden" / name);
}

// Waits (yielding) until the condition holds; a generous bound guards against a hang.
bool Await(const std::function<bool()>& done) {
  // Uses the steady clock, so a change of the system time cannot shorten or stretch the limit. On
  // timeout the failure is recorded and false returned, and the caller decides whether to go on.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) {
      ADD_FAILURE() << "condition not reached";
      return false;
    }
    std::this_thread::yield();
  }
  return true;
}

// A blocking TCP client on loopback. TCP keeps no message borders, so bytes read beyond one
// message wait in pending_ for the next call.
class Subscriber {
 public:
  explicit Subscriber(uint16_t port, int receiveBuffer = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Must be set before connecting to affect the window offered in the handshake. A small buffer
    // makes the server's sends back up after little data.
    if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  }
  ~Subscriber() { Close(); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    // Marks the socket as closed, so the destructor does not close a descriptor number that may
    // since belong to something else.
    fd_ = -1;
  }
  bool Connected() const { return connected_; }

  // One whole message: the head up to the empty line, then Content-Length bytes.
  std::string ReadMessage() {
    size_t length = 0;
    // A length of 0 means that more bytes are needed, npos that the bytes cannot be read as a
    // message. Both npos and a closed connection end in an empty string.
    while ((length = test::WholeMessageLength(pending_)) == 0) {
      if (!Fill()) return std::string();
    }
    if (length == std::string::npos) return std::string();
    std::string message = pending_.substr(0, length);
    // Removes just this message; the start of the next one may already have come with it.
    pending_.erase(0, length);
    return message;
  }
  // Reads past data still on its way until the server's orderly end. An error such as a reset
  // gives false.
  bool ReadsEof() {
    char buffer[65536];
    while (true) {
      const ssize_t got = recv(fd_, buffer, sizeof(buffer), 0);
      if (got == 0) return true;
      if (got < 0) return false;
    }
  }
  // Without MSG_NOSIGNAL, sending to a connection the server has closed would raise SIGPIPE and
  // end the test process.
  bool Send(const std::string& bytes) { return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()); }

 private:
  bool Fill() {
    char buffer[65536];
    const ssize_t got = recv(fd_, buffer, sizeof(buffer), 0);
    if (got <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(got));
    return true;
  }
  int fd_ = -1;
  bool connected_ = false;
  std::string pending_;
};

class AlarmPublishServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port, so parallel runs do not collide. Port() then tells
    // which one it is.
    ASSERT_EQ(server_.Start(0, "127.0.0.1"), 0);
    port_ = server_.Port();
    ASSERT_NE(port_, 0);
  }
  std::unique_ptr<Subscriber> Connect(int receiveBuffer = 0) {
    const size_t before = server_.ClientCount();
    auto s = std::make_unique<Subscriber>(port_, receiveBuffer);
    EXPECT_TRUE(s->Connected());
    // Connecting succeeds as soon as the system has finished the handshake, which can be before
    // the server has taken the client in. Without this wait, an alarm published next could miss
    // the subscriber.
    Await([&] { return server_.ClientCount() == before + 1; });
    return s;
  }
  void Publish(const std::string& text) { EXPECT_EQ(server_.PublishAlarm(text.data(), static_cast<int>(text.size())), 0); }

  CAlarmPublishServer server_;
  uint16_t port_ = 0;
};

TEST(AlarmPublishLineTest, TextsMatchTheHandWrittenLayout) {
  AlarmPublishFields proxy;
  proxy.devname = "Gate & Yard";
  proxy.ip = "192.168.1.10";
  proxy.loginType = 2;
  proxy.port = 8000;
  // useDdns stays false, so this value must not appear in the text.
  proxy.ddnsIp = "ignored";
  proxy.alarmCode = kAlarmMotion;
  proxy.channel = 2;
  proxy.alarmTime = "2026-12-17 09:30:00";
  proxy.alarmInfo = "GateChannel2";
  proxy.alarmInfoExt = "Zone B";
  EXPECT_EQ(BuildAlarmPublishText(proxy), Golden("alarm_text_proxy.txt"));

  AlarmPublishFields ddns;
  ddns.devname = "Dock";
  ddns.useDdns = true;
  ddns.ip = "10.0.0.1";
  ddns.port = 8000;
  ddns.ddnsIp = "dock.example.org";
  ddns.ddnsPort = 8080;
  ddns.ddnsDevName = "dock&1";
  ddns.alarmCode = 1234;
  ddns.alarmTime = "2026-12-17 09:31:00";
  ddns.alarmInfoExt = "other";
  EXPECT_EQ(BuildAlarmPublishText(ddns), Golden("alarm_text_ddns.txt"));

  struct Case {
    int32_t code;
    int32_t type;
  };
  // Seven codes have a type of their own. 8456 and 0 both give 3200, the type for the rest.
  for (const Case& c : std::vector<Case>{{8449, 3003}, {8450, 3000}, {8451, 3001}, {8452, 3002}, {8453, 3007},
                                         {8454, 3004}, {8455, 3005}, {8458, 3006}, {8456, 3200}, {0, 3200}}) {
    EXPECT_EQ(PublishedAlarmType(c.code), c.type) << c.code;
  }
}

TEST_F(AlarmPublishServerTest, TwoSubscribersEachGetExactlyOneMessagePerAlarm) {
  auto a = Connect();
  auto b = Connect();
  const std::string text = Golden("alarm_text_proxy.txt");
  const std::string golden = Golden("alarm_message_proxy.bin");
  // ReadMessage gives an empty string on failure, so an empty golden text would let a broken
  // connection pass as equal.
  ASSERT_FALSE(golden.empty());
  // All three are published before anything is read, so messages that arrive together must still
  // separate cleanly.
  for (int i = 0; i < 3; ++i) Publish(text);
  for (Subscriber* s : {a.get(), b.get()}) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s->ReadMessage(), golden) << i;
  }
  // A client that connects after an alarm does not receive it, and what clients send is
  // ignored without closing them.
  a->Send("ignored request");
  auto late = Connect();
  Publish("second");
  EXPECT_EQ(late->ReadMessage(), test::ExpectedPublishMessage("second"));
  EXPECT_EQ(a->ReadMessage(), test::ExpectedPublishMessage("second"));
  EXPECT_EQ(b->ReadMessage(), test::ExpectedPublishMessage("second"));
  // Blocks are released once their sends are done, which can be after the subscriber has read the
  // data. That is why the zero is awaited, not checked at once.
  Await([&] { return server_.KeptTotal() == 0; });
}

TEST_F(AlarmPublishServerTest, LargeAlarmTakesTheLargeBodyPath) {
  auto s = Connect();
  // The body is 1024 bytes longer than the text: 7168 + 1024 = 8192.
  const std::string text(7168, 'L');  // body of 8192 bytes
  Publish(text);
  const std::string message = s->ReadMessage();
  EXPECT_EQ(message, test::ExpectedPublishMessage(text));
  // The size is the head, 4 bytes for the empty line that ends it, the text and the 1024 further
  // bytes of the body.
  EXPECT_EQ(message.size(), message.find("\r\n\r\n") + 4 + text.size() + 1024);
  const std::string small(100, 's');
  // A small alarm on the same connection shows that the large one left no bytes behind.
  Publish(small);
  EXPECT_EQ(s->ReadMessage(), test::ExpectedPublishMessage(small));
}

TEST_F(AlarmPublishServerTest, LeavingSubscriberDoesNotDisturbTheOther) {
  // This client reads nothing and has a small receive buffer, so ten alarms of 20000 bytes pile up
  // on the server's side.
  auto leaving = Connect(4096);
  auto staying = Connect();
  const std::string text(20000, 'x');
  std::vector<std::string> got;
  // Reads in a thread of its own, so this client's queue drains during publishing. The vector
  // belongs to that thread until the join.
  std::thread reader([&] {
    for (int i = 0; i < 20; ++i) got.push_back(staying->ReadMessage());
  });
  for (int i = 0; i < 10; ++i) Publish(text);
  leaving->Close();  // mid-send: its queue still holds blocks
  // The second half starts only after the client is gone, so the other subscriber is tested both
  // during and after the departure.
  Await([&] { return server_.ClientCount() == 1; });
  for (int i = 0; i < 10; ++i) Publish(text);
  reader.join();
  ASSERT_EQ(got.size(), 20u);
  for (const std::string& m : got) EXPECT_EQ(m, test::ExpectedPublishMessage(text));
  Await([&] { return server_.KeptTotal() == 0; });
}

TEST_F(AlarmPublishServerTest, StuckSubscriberIsSkippedWhenItsQueueIsFull) {
  auto stuck = Connect(4096);
  auto reading = Connect();
  // 256 blocks of this stay below the byte budget: the block limit is what stops them.
  const std::string text(1000, 'q');
  // Checks the assumption in numbers: 256 * (1000 + 1300) = 588800 bytes has to stay below the
  // budget. Otherwise the byte limit could stop the blocks first and the test would show something
  // else.
  ASSERT_LT(static_cast<size_t>(CAlarmPublishServer::kQueueLimit) * (text.size() + 1300),
            CAlarmPublishServer::kDefaultClientByteBudget);
  constexpr int kBatch = 100;  // below the queue limit, so the reading client keeps up
  constexpr int kBatches = 5;
  std::atomic<int> received{0};
  std::thread reader([&] {
    for (int i = 0; i < kBatch * kBatches; ++i) {
      // Stops at the first wrong or missing message, and the count then stays short of what the
      // publishing loop waits for.
      if (reading->ReadMessage() != test::ExpectedPublishMessage(text)) break;
      ++received;
    }
  });
  for (int b = 1; b <= kBatches; ++b) {
    for (int i = 0; i < kBatch; ++i) Publish(text);
    // Waiting after each batch keeps at most 100 alarms open for the reading client, so skipped
    // sends can only come from the stuck one.
    if (!Await([&] { return received.load() == b * kBatch; })) break;
  }
  reader.join();
  EXPECT_EQ(received.load(), kBatch * kBatches);
  EXPECT_GT(server_.SkippedSends(), 0u);
  // 500 alarms were published, yet what is kept stays within the limit of a single queue.
  EXPECT_LE(server_.KeptTotal(), static_cast<size_t>(CAlarmPublishServer::kQueueLimit));
}

TEST_F(AlarmPublishServerTest, StartStopRules) {
  // Starting a running server is refused with -2 and leaves it on its port, while a port already
  // taken gives -1 below.
  EXPECT_EQ(server_.Start(0, "127.0.0.1"), -2);
  EXPECT_EQ(server_.Port(), port_);
  CAlarmPublishServer busy;
  EXPECT_EQ(busy.Start(port_, "127.0.0.1"), -1);
  // Stopping or publishing on a server that never started is no error; there is just nobody to
  // serve.
  EXPECT_EQ(busy.Stop(), 0);
  EXPECT_EQ(busy.PublishAlarm("x", 1), 0);
  Publish("nobody listens");

  auto s = Connect();
  Publish("queued");
  // Stop has to drop the client and every block kept for it before it returns, as the two counts
  // below are read without waiting.
  EXPECT_EQ(server_.Stop(), 0);
  EXPECT_EQ(server_.ClientCount(), 0u);
  EXPECT_EQ(server_.KeptTotal(), 0u);
  // The subscriber sees its data or the end, never a hang.
  std::string m = s->ReadMessage();
  // Stop may overtake the queued alarm. A message cut short also reads as empty, so only a
  // complete but wrong one would fail here.
  EXPECT_TRUE(m.empty() || m == test::ExpectedPublishMessage("queued"));
  EXPECT_TRUE(s->ReadsEof());
  EXPECT_EQ(server_.Stop(), 0);
  // A stopped server starts again.
  EXPECT_EQ(server_.Start(0, "127.0.0.1"), 0);
  EXPECT_EQ(server_.Stop(), 0);
}

// Publishes without pause while the server starts and stops 50 times, so alarms meet it in every
// state. Each round stops right after a client connects, possibly before that client was taken in.
TEST(AlarmPublishServerLifecycleTest, StopRightAfterStartAndPublishingMeanwhile) {
  CAlarmPublishServer server;
  std::atomic<bool> publishing{true};
  std::thread publisher([&] {
    while (publishing.load()) server.PublishAlarm("alarm", 5);
  });
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(server.Start(0, "127.0.0.1"), 0);
    Subscriber s(server.Port());
    EXPECT_EQ(server.Stop(), 0);
  }
  // The publisher has to end before the server goes out of scope.
  publishing.store(false);
  publisher.join();
  EXPECT_EQ(server.ClientCount(), 0u);
}

TEST(AlarmPublishClientTest, WrappedTagReleasesTheOldestBlockFirst) {
  AlarmPublishClient client("127.0.0.1", 1, 7);
  auto* first = new net::CFLCUSaveDataRequest();
  // The test holds a reference of its own, so the block outlives the client's release and its
  // count can still be read: one for the test and one for the client make 2.
  first->AddRef();
  auto* second = new net::CFLCUSaveDataRequest();
  second->AddRef();
  EXPECT_EQ(client.KeepRequest(5, first), 0);
  EXPECT_EQ(client.KeepRequest(5, second), 0);  // the 16-bit tag came round again
  EXPECT_EQ(first->RefCount(), 2);
  EXPECT_EQ(second->RefCount(), 2);
  // Two blocks wait under tag 5, and one sent notice releases only the older. Releasing the newer
  // would free data that is still being sent.
  EXPECT_EQ(client.ReleaseSent(5), 0);
  EXPECT_EQ(first->RefCount(), 1);   // the block sent first
  EXPECT_EQ(second->RefCount(), 2);  // still queued: still kept
  EXPECT_EQ(client.KeepBuffer(6, std::vector<char>(10, 'b')), 0);
  EXPECT_EQ(client.ReleaseSent(6), 0);
  // Nothing is kept under tag 6 any more, so a second notice gives -1.
  EXPECT_EQ(client.ReleaseSent(6), -1);
  first->Release();
  second->Release();
}

TEST(AlarmPublishClientTest, UndrainedTimeIsTheAgeOfTheOldestUnsentByte) {
  AlarmPublishClient client("127.0.0.1", 1, 7);
  EXPECT_EQ(client.UndrainedForMs(5000), 0);
  // Two alarms of 100 bytes, queued at 1000 and 2000. With 101 bytes unsent, one byte of the first
  // is still waiting and the age at 5000 is 4000; with 100 the first has gone and the age is 3000.
  client.NoteQueued(100, 1000);
  client.NoteQueued(100, 2000);
  struct Step {
    int64_t unsent;
    int64_t undrainedAt5000;
  };
  // The first alarm counts until its last byte has gone; a failed measure changes nothing.
  for (const Step& s : std::vector<Step>{{200, 4000}, {101, 4000}, {-1, 4000}, {100, 3000}, {1, 3000}, {0, 0}}) {
    client.NoteUnsent(s.unsent);
    EXPECT_EQ(client.UndrainedForMs(5000), s.undrainedAt5000) << s.unsent;
  }
  // Beyond the remembered alarms, later ones join the last and keep its older time.
  for (size_t i = 0; i <= AlarmPublishClient::kMaxQueuedAlarms; ++i) client.NoteQueued(10, 6000 + static_cast<int64_t>(i));
  client.NoteUnsent(10);
  EXPECT_EQ(client.UndrainedForMs(20000), 20000 - (6000 + static_cast<int64_t>(AlarmPublishClient::kMaxQueuedAlarms) - 1));
}

TEST(AlarmPublishClientTest, KeptBytesFollowWhatIsKeptAndReleased) {
  AlarmPublishClient client("127.0.0.1", 1, 7);
  EXPECT_EQ(client.KeptBytes(), 0u);
  client.KeepBuffer(1, std::vector<char>(1000, 'a'));
  client.KeepBuffer(2, std::vector<char>(24, 'b'));
  // Buffers count with their plain size: 1000 + 24 = 1024.
  EXPECT_EQ(client.KeptBytes(), 1024u);
  auto* request = new net::CFLCUSaveDataRequest();
  request->AddRef();
  request->SetData(100, std::string(100, 'r').c_str());
  // Builds the wire form before the request is kept, so its bytes are there when the client
  // measures it.
  request->BuildForm();
  client.KeepRequest(3, request);
  // A kept request holds its whole object, not only its wire bytes.
  EXPECT_GE(client.KeptBytes(), 1024u + sizeof(net::CFLCUSaveDataRequest) + 100u);
  EXPECT_EQ(client.ReleaseSent(3), 0);
  EXPECT_EQ(client.ReleaseSent(1), 0);
  // With the request and the 1000-byte buffer released, only the 24 bytes under tag 2 are left.
  EXPECT_EQ(client.KeptBytes(), 24u);
  // Releasing a tag twice must not subtract its bytes again, which would make the unsigned total
  // wrap round.
  EXPECT_EQ(client.ReleaseSent(1), -1);
  EXPECT_EQ(client.KeptBytes(), 24u);
  request->Release();
}

}  // namespace
}  // namespace tavix
