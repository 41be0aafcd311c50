// The TCP client against loopback peers: connect results, local bind, polling answers,
// one onClose per lost link, the queue bound, partial sends, the many-object select path
// and sends from another thread while a worker polls.
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <poll.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/CThreadMutex.h"
#include "net/NetDiagnostics.h"
#include "net/TPTCPClient.h"
#include "net/ThreadBase.h"
#include "tests/net/NetTestSupport.h"

namespace tavix::net {
namespace tcp_client_test {
namespace {

// A blocking listener on 127.0.0.1 that accepts one connection on request.
class Listener {
 public:
  // Binds port 0, so the kernel picks a free port and getsockname reads it back. A receive buffer
  // is set before listen because accepted sockets inherit it, which keeps the window small from
  // the handshake on.
  explicit Listener(int receiveBuffer = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    listen(fd_, 4);
    socklen_t length = sizeof(addr);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length);
    port_ = ntohs(addr.sin_port);
  }
  ~Listener() {
    if (peer_ >= 0) close(peer_);
    close(fd_);
  }
  uint16_t Port() const { return port_; }
  // Accepts; the peer's port (host order).
  uint16_t Accept() {
    sockaddr_in addr{};
    socklen_t length = sizeof(addr);
    // Overwrites peer_, so a test that accepts twice has to call ClosePeer in between or the first
    // descriptor is lost.
    peer_ = accept4(fd_, reinterpret_cast<sockaddr*>(&addr), &length, SOCK_CLOEXEC);
    return ntohs(addr.sin_port);
  }
  int Peer() const { return peer_; }
  void ClosePeer() {
    close(peer_);
    // With -1 here the destructor skips the peer. Closing the same number twice could hit a
    // descriptor that was opened since.
    peer_ = -1;
  }
  // MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE that would
  // end the test program. A failed assertion leaves only this helper, not the calling test.
  void SendToClient(const std::string& bytes) { ASSERT_EQ(send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
  std::string ReadAvailable() {
    std::string out;
    char buffer[65536];
    while (true) {
      pollfd fd{peer_, POLLIN, 0};
      // A poll with timeout 0 before each recv keeps the blocking socket from stalling the test.
      // With nothing waiting the result is an empty string, and an end of stream ends the loop as
      // well.
      if (poll(&fd, 1, 0) <= 0) break;
      const ssize_t got = recv(peer_, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      out.append(buffer, static_cast<size_t>(got));
    }
    return out;
  }

 private:
  int fd_ = -1;
  int peer_ = -1;
  uint16_t port_ = 0;
};

// A port where nothing listens.
uint16_t FreePort() {
  // The listener is destroyed on return, so the port is free again but not reserved: callers
  // should use it straight away.
  Listener l;
  return l.Port();
}

// One record type for all callbacks. Fields a callback does not carry stay 0, and a queue level is
// kept in bytes.
struct Event {
  std::string kind;
  uint32_t tag = 0;
  uint32_t sequence = 0;
  int bytes = 0;
  std::string data;
};

class Recorder : public ITPListener {
 public:
  int onData(uintptr_t user, uint32_t, const char* data, int length) override {
    EXPECT_EQ(user, 77u);
    // Copies the bytes, so the record does not depend on the buffer after the callback returns.
    Add({"data", 0, 0, length, std::string(data, static_cast<size_t>(length))});
    return 0;
  }
  int onClose(uintptr_t user, uint32_t) override {
    EXPECT_EQ(user, 77u);
    Add({"close", 0, 0, 0, {}});
    return 0;
  }
  int onConnect(uintptr_t, uint32_t, const char*, uint16_t) override { return 0; }
  int onSendProgress(uintptr_t, uint32_t tag, uint32_t sequence, int bytes) override {
    // The tests read bytes above 0 as a partial step and bytes equal to 0 as the end of the block.
    // Both are recorded as "sent".
    Add({"sent", tag, sequence, bytes, {}});
    return answer;
  }
  int onQueueLevel(uintptr_t, int, int, int level) override {
    Add({"level", 0, 0, level, {}});
    return 0;
  }
  int onTimer(uint32_t, uintptr_t) override { return 0; }

  std::vector<Event> Events() {
    // Returns a copy taken under the mutex, because a worker thread may add events while the test
    // reads. Count and Received go through here and take no lock themselves, as std::mutex cannot
    // be locked twice by one thread.
    std::lock_guard<std::mutex> guard(mutex_);
    return events_;
  }
  int Count(const std::string& kind) {
    int n = 0;
    // Counts partial steps too, so one large block can add several "sent" events.
    for (const Event& e : Events()) n += e.kind == kind ? 1 : 0;
    return n;
  }
  std::string Received() {
    std::string all;
    for (const Event& e : Events()) {
      if (e.kind == "data") all += e.data;
    }
    return all;
  }
  int answer = 0;

 private:
  void Add(Event e) {
    std::lock_guard<std::mutex> guard(mutex_);
    events_.push_back(std::move(e));
  }
  std::mutex mutex_;
  std::vector<Event> events_;
};

class TcpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink captures this fixture, so TearDown has to remove it before the fixture is
    // destroyed. The mutex covers messages that come from a polling worker.
    SetNetDiagnosticSink([this](const std::string& t) {
      std::lock_guard<std::mutex> guard(mutex_);
      diagnostics_.push_back(t);
    });
  }
  void TearDown() override { SetNetDiagnosticSink(nullptr); }
  std::vector<std::string> Diagnostics() {
    std::lock_guard<std::mutex> guard(mutex_);
    return diagnostics_;
  }
  Recorder recorder_;

 private:
  std::mutex mutex_;
  std::vector<std::string> diagnostics_;
};

TEST_F(TcpClientTest, ConnectWhereNothingListensFailsAndLeavesTheSocketClosed) {
  TPTCPClient client(&recorder_, 77);
  client.SetTimeouts(2, 0);
  EXPECT_EQ(client.Connect("127.0.0.1", FreePort()), -1);
  EXPECT_FALSE(client.IsOpen());
  EXPECT_EQ(client.Poll(), -1);
  // A malformed address and a host name both give -1, the same answer as the refused connection
  // above.
  EXPECT_EQ(client.Connect("127.0.0.x", 80), -1);
  EXPECT_EQ(client.Connect("localhost", 80), -1);
}

TEST_F(TcpClientTest, ConnectBindsTheLocalPortOnlyWhenOneIsSet) {
  Listener listener;
  {
    TPTCPClient client(&recorder_, 77);
    client.SetTimeouts(2, 0);
    ASSERT_GE(client.Connect("127.0.0.1", listener.Port()), 0);
    EXPECT_NE(listener.Accept(), 0);
  }
  // Accept is called again below and replaces the peer, so the first one is closed here.
  listener.ClosePeer();
  const uint16_t local = FreePort();
  TPTCPClient bound(&recorder_, 77);
  bound.SetTimeouts(2, 0);
  ASSERT_GE(bound.ConnectFrom("127.0.0.1", local, "127.0.0.1", listener.Port()), 0);
  // The port is checked from both ends: what the listener sees as the peer's port, and what the
  // client says of itself.
  EXPECT_EQ(listener.Accept(), local);
  EXPECT_EQ(bound.GetLocalPort(), local);

  // A port already taken: the bind fails, the socket is closed.
  Listener taken;
  TPTCPClient refused(&recorder_, 77);
  // The other listener still holds this port, so the bind fails and no connection reaches the
  // listener. The exact list below also shows that the two successful connects before it logged
  // nothing.
  EXPECT_EQ(refused.ConnectFrom("127.0.0.1", taken.Port(), "127.0.0.1", listener.Port()), kTPErrorBind);
  EXPECT_FALSE(refused.IsOpen());
  EXPECT_EQ(Diagnostics(), std::vector<std::string>{"bind local address error\n"});
}

TEST_F(TcpClientTest, PollAnswersByWhatWasReady) {
  Listener listener;
  TPTCPClient client(&recorder_, 77);
  client.SetTimeouts(2, 0);
  const int socket = client.Connect("127.0.0.1", listener.Port());
  ASSERT_GE(socket, 0);
  listener.Accept();
  // The longer timeout was for the connect. With 0 and 0 a poll does not wait, so DriveUntil can
  // call it in quick turns.
  client.SetTimeouts(0, 0);
  EXPECT_EQ(client.Poll(), 1);  // idle: at once

  listener.SendToClient("hello");
  ASSERT_TRUE(test::DriveUntil([&] { client.Poll(); }, [&] { return recorder_.Received() == "hello"; }));

  static const char kBytes[] = "to the peer";
  EXPECT_EQ(client.Send(5, kBytes, 11), 1);
  // A block of length 0 is queued like any other: it takes sequence 2 and gets its own completion
  // event.
  EXPECT_EQ(client.Send(6, kBytes, 0), 2);
  ASSERT_TRUE(test::DriveUntil([&] { client.Poll(); }, [&] { return recorder_.Count("sent") == 2; }));
  const std::vector<Event> events = recorder_.Events();
  // Index 0 is the received "hello", and 1 and 2 are the completions in the order of the Sends.
  // The bytes value 0 marks a finished block.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].tag, 5u);
  EXPECT_EQ(events[1].sequence, 1u);
  EXPECT_EQ(events[1].bytes, 0);
  EXPECT_EQ(events[2].tag, 6u);
  EXPECT_EQ(events[2].sequence, 2u);
  EXPECT_EQ(listener.ReadAvailable(), "to the peer");
  // Null data on an open socket gives 0. After Close the same call with real data gives -1, and
  // the whole test leaves a single diagnostic line.
  EXPECT_EQ(client.SendNow(0, nullptr, 4), 0);
  EXPECT_EQ(client.Close(), 0);
  EXPECT_EQ(client.SendNow(0, kBytes, 4), -1);
  EXPECT_EQ(Diagnostics(), std::vector<std::string>{"socket invalid\n"});
}

TEST_F(TcpClientTest, APeerThatClosesGivesExactlyOneOnClose) {
  Listener listener;
  TPTCPClient client(&recorder_, 77);
  client.SetTimeouts(2, 0);
  ASSERT_GE(client.Connect("127.0.0.1", listener.Port()), 0);
  listener.Accept();
  static const char kBytes[] = "queued";
  // Queued before the peer closes, so the next polls have both a block to write and a lost link to
  // notice. Whichever comes first, the link may be reported once only.
  client.Send(0, kBytes, 6);
  listener.ClosePeer();
  client.SetTimeouts(0, 10000);
  ASSERT_TRUE(test::DriveUntil([&] { client.Poll(); }, [&] { return recorder_.Count("close") > 0; }));
  // Polls after the loss answer -1 as on a client that never connected, and must not call onClose
  // again.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(client.Poll(), -1);
  EXPECT_EQ(recorder_.Count("close"), 1);
  EXPECT_FALSE(client.IsOpen());
  EXPECT_EQ(client.QueueLength(), 0u);
}

TEST_F(TcpClientTest, TheQueueBoundRefusesTheThirdBlock) {
  TPTCPClient client(&recorder_, 77);
  // There is no connection in this test: blocks queue without a socket, so nothing leaves and the
  // counts are exact. Two blocks fit and the third is refused.
  client.SetMaxQueueLength(2);
  static const char kBytes[] = "abc";
  EXPECT_EQ(client.Send(0, kBytes, 3), 1);
  EXPECT_EQ(client.Send(0, kBytes, 3), 2);
  EXPECT_EQ(client.Send(0, kBytes, 3), -1);
  EXPECT_EQ(client.Send(0, nullptr, 3), -1);
  client.SetMaxQueueLength(0);
  // A bound of 0 lets the third block in. Its number is 3, so the refused calls above used up no
  // sequence numbers.
  EXPECT_EQ(client.Send(0, kBytes, 3), 3);
  EXPECT_EQ(client.QueueLength(), 3u);
  EXPECT_EQ(client.Close(), 0);
  EXPECT_EQ(client.QueueLength(), 0u);
}

TEST_F(TcpClientTest, APartialSendIsReportedAndTheRestFollows) {
  Listener listener(4096);
  TPTCPClient client(&recorder_, 77);
  // Small buffers on both sides against a block of 4194304 bytes: the kernel cannot take it whole
  // while the peer is not reading, so the first step has to be partial.
  client.SetSocketBufferSizes(4096, 4096);
  client.SetTimeouts(2, 0);
  ASSERT_GE(client.Connect("127.0.0.1", listener.Port()), 0);
  listener.Accept();
  client.SetTimeouts(0, 1000);
  std::string block(4 << 20, '\0');
  // The period 253 does not divide the usual buffer sizes. A piece of 4096 bytes that is lost or
  // repeated shifts the pattern by 4096 - 16 * 253 = 48, so the comparison at the end notices it.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i % 253);
  const int sequence = client.Send(9, block.data(), static_cast<int>(block.size()));
  ASSERT_GE(sequence, 0);
  ASSERT_TRUE(test::DriveUntil([&] { client.Poll(); }, [&] { return recorder_.Count("sent") > 0; }));
  // Copies the event, because Events returns a temporary vector that is gone after this statement.
  const Event first = recorder_.Events().front();
  EXPECT_EQ(first.kind, "sent");
  EXPECT_EQ(first.tag, 9u);
  EXPECT_GT(first.bytes, 0);
  EXPECT_LT(first.bytes, static_cast<int>(block.size()));
  std::string received;
  ASSERT_TRUE(test::DriveUntil(
      [&] {
        client.Poll();
        // One thread plays both sides. Reading here frees the peer's buffer, without which the
        // client could not send the rest.
        received += listener.ReadAvailable();
      },
      [&] { return received.size() == block.size(); }));
  // Having all bytes at the peer does not by itself say that the closing event was recorded, so
  // that event is waited for separately.
  ASSERT_TRUE(test::DriveUntil([&] { client.Poll(); }, [&] { return recorder_.Events().back().bytes == 0; }));
  // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of 4 MiB.
  EXPECT_TRUE(received == block);
  int partial = 0;
  for (const Event& e : recorder_.Events()) {
    EXPECT_EQ(e.sequence, static_cast<uint32_t>(sequence));
    partial += e.bytes;
  }
  // The last step reports 0 instead of its own length, so the sum may stay below the block size.
  // Ten bytes sent as 4, 3 and 3 are reported as 4, 3 and 0, which makes 7.
  EXPECT_LE(partial, static_cast<int>(block.size()));
  EXPECT_EQ(client.QueueLength(), 0u);
}

TEST_F(TcpClientTest, AnAnswerOfOneToAPartialSendDropsTheQueue) {
  Listener listener(4096);
  TPTCPClient client(&recorder_, 77);
  client.SetSocketBufferSizes(4096, 4096);
  client.SetTimeouts(2, 0);
  ASSERT_GE(client.Connect("127.0.0.1", listener.Port()), 0);
  listener.Accept();
  client.SetTimeouts(0, 1000);
  recorder_.answer = 1;
  const std::string block(4 << 20, 'q');
  client.Send(0, block.data(), static_cast<int>(block.size()));
  // This small block waits behind the large one. The answer 1 to the first partial step drops
  // both, the unsent rest of the large block included.
  client.Send(0, block.data(), 10);
  ASSERT_TRUE(test::DriveUntil([&] { client.Poll(); }, [&] { return recorder_.Count("sent") > 0; }));
  EXPECT_EQ(client.QueueLength(), 0u);
}

TEST_F(TcpClientTest, TheSelectOverManyObjectsReceivesSendsAndSeesTheClose) {
  Listener listener;
  TPTCPClient client(&recorder_, 77);
  client.SetTimeouts(2, 0);
  const int socket = client.Connect("127.0.0.1", listener.Port());
  ASSERT_GE(socket, 0);
  listener.Accept();
  static const char kBytes[] = "xyz";
  client.Send(0, kBytes, 3);
  listener.SendToClient("in");
  int handled = 0;
  ASSERT_TRUE(test::DriveUntil(
      [&] {
        // The sets are built anew for each pass: AddToFdSets fills them, the wait reduces them to
        // what is ready, and ProcessFdSets acts on that.
        TPFdSet readSet;
        TPFdSet writeSet;
        int highest = -1;
        client.AddToFdSets(&highest, &readSet, &writeSet);
        EXPECT_EQ(highest, socket);
        int ready = TPWaitFdSets(&readSet, &writeSet, 0, 10000);
        int changed = 0;
        handled += client.ProcessFdSets(&ready, &readSet, &writeSet, &changed);
        // The count of changes stays 0 as long as the connection lives. The second half of the
        // test waits for it to become 1 when the link is lost.
        EXPECT_EQ(changed, 0);
      },
      [&] { return recorder_.Received() == "in" && recorder_.Count("sent") == 1; }));
  // Summed over the passes: at least one read for "in" and one write for "xyz".
  EXPECT_GE(handled, 2);
  EXPECT_EQ(listener.ReadAvailable(), "xyz");

  listener.ClosePeer();
  int changed = 0;
  ASSERT_TRUE(test::DriveUntil(
      [&] {
        TPFdSet readSet;
        int highest = -1;
        // Only the read side is watched here, so a null write set goes through all three calls. A
        // closed peer makes the socket readable, which is enough to find the loss.
        client.AddToFdSets(&highest, &readSet, nullptr);
        int ready = TPWaitFdSets(&readSet, nullptr, 0, 10000);
        client.ProcessFdSets(&ready, &readSet, nullptr, &changed);
      },
      [&] { return changed == 1; }));
  EXPECT_EQ(recorder_.Count("close"), 1);
  EXPECT_FALSE(client.IsOpen());
}

// A worker polls while the test thread sends: the blocks leave on the worker, in order.
class Poller : public ThreadBase {
 public:
  explicit Poller(TPTCPClient& client) : client_(client) {}
  // The worker has to stop here and not in the base destructor: by then the Poller part, with its
  // Run and its client reference, would be gone.
  ~Poller() override { Stop(); }
  int Run() override {
    // One poll for each call. Yielding whenever the answer is not 0 keeps an idle or closed client
    // from holding the processor.
    if (client_.Poll() != 0) std::this_thread::yield();
    return 0;
  }

 private:
  TPTCPClient& client_;
};

TEST_F(TcpClientTest, SendsFromAnotherThreadLeaveOnThePollingThreadInOrder) {
  Listener listener;
  CThreadMutex* lock = new CThreadMutex();
  TPTCPClient client(lock, &recorder_, 77);
  client.SetTimeouts(2, 0);
  ASSERT_GE(client.Connect("127.0.0.1", listener.Port()), 0);
  listener.Accept();
  client.SetTimeouts(0, 1000);
  // Declared after the client and so destroyed before it, also when an assertion leaves the test
  // early.
  Poller poller(client);
  ASSERT_TRUE(poller.Start());
  std::vector<std::string> blocks;
  for (int i = 0; i < 200; ++i) blocks.push_back("block" + std::to_string(i) + ";");
  std::string expected;
  for (const std::string& b : blocks) {
    ASSERT_GE(client.Send(0, b.data(), static_cast<int>(b.size())), 0);
    expected += b;
  }
  std::string received;
  ASSERT_TRUE(test::DriveUntil([&] { received += listener.ReadAvailable(); },
                               [&] { return received.size() >= expected.size(); }));
  EXPECT_EQ(received, expected);
  // The worker records the completions, so the test thread has nothing to do but wait. Blocks this
  // short are expected to leave in one step, which makes 200 events for 200 blocks.
  ASSERT_TRUE(test::DriveUntil([] {}, [&] { return recorder_.Count("sent") == 200; }));
  // Stopped by hand, as the blocks were declared after the poller and would otherwise be destroyed
  // while the worker still runs.
  poller.Stop();
}

}  // namespace
}  // namespace tcp_client_test
}  // namespace tavix::net
