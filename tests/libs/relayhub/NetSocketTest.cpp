// Settings of a socket, datagram sockets bound from the engine's port numbers, and
// datagram operations through the engine.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "libs/relayhub/net/internal/CIoContext.h"
#include "libs/relayhub/net/CNetEngine.h"
#include "libs/relayhub/net/internal/CNetSocket.h"
#include "libs/relayhub/net/internal/CSocketKey.h"

namespace tavix::relaynet {
namespace {

// Checks the settings a CNetSocket accepts, the port it binds for datagrams, and one datagram sent
// between two sockets through the engine. The fixture gives each test an engine with one poll
// thread and one worker, and expects it to stop fully afterwards. In the exchange, keys tie each
// socket to a sink, contexts carry the buffers and the destination, and the sinks wake the test
// when the notices arrive.
class NetSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = CNetEngine::Create(1, 1);
    ASSERT_NE(engine_, nullptr);
  }
  void TearDown() override { EXPECT_EQ(CNetEngine::Destroy(engine_), 1); }
  CNetEngine* engine_ = nullptr;
};

TEST_F(NetSocketTest, SettingsAreRangeChecked) {
  CNetSocket s(engine_, nullptr);
  struct Case {
    int which, size, expected;
  };
  // Sizes from 0 to 65535 are accepted. 65536 and -1 give -2, while an unknown selector such as 3
  // gives -1, so the two errors can be told apart.
  const Case cases[] = {{CNetSocket::kSendBuffer, 0, 1},      {CNetSocket::kReceiveBuffer, 65535, 1},
                        {CNetSocket::kSendBuffer, 65536, -2}, {CNetSocket::kReceiveBuffer, -1, -2},
                        {3, 100, -1}};
  for (const Case& c : cases) EXPECT_EQ(s.SetBufferSize(c.which, c.size), c.expected) << c.which << "/" << c.size;
  // The refused -1 came after 65535 in the table and must not have replaced it.
  EXPECT_EQ(s.GetBufferSize(CNetSocket::kReceiveBuffer), 65535);
  EXPECT_EQ(s.GetBufferSize(7), -1);
  EXPECT_EQ(s.SetSendQueueLimit(1), 1);
  EXPECT_EQ(s.SetSendQueueLimit(65534), 1);
  // The limit ends one lower than the buffer sizes: 65534 is the last value accepted.
  EXPECT_EQ(s.SetSendQueueLimit(65535), -1);
  std::string ip;
  uint16_t port = 0;
  EXPECT_EQ(s.GetLocalAddress(ip, port), -1);  // nothing set, no socket
  EXPECT_EQ(s.CreateSocket(5), -1);
}

TEST_F(NetSocketTest, DatagramSocketBindsTheEnginesNextPort) {
  CNetSocket s(engine_, nullptr);
  // Port 0 leaves the choice to the engine's own numbering, which the range and parity checks
  // below rely on.
  s.SetLocalAddress("127.0.0.1", 0);
  ASSERT_EQ(s.CreateSocket(CNetSocket::kDatagram), 1);
  EXPECT_EQ(s.CreateSocket(CNetSocket::kDatagram), -1);  // already made
  std::string ip;
  uint16_t port = 0;
  ASSERT_EQ(s.GetLocalAddress(ip, port), 1);
  EXPECT_EQ(ip, "127.0.0.1");
  EXPECT_GE(port, 10000);
  EXPECT_LT(port, 20000);
  // The engine hands out even numbers from 10000 to 19998, so 10000 or 10002 would pass; the exact
  // number is not fixed here.
  EXPECT_EQ(port % 2, 0);
}

class DatagramSink : public INetIoSink {
 public:
  int OnRecvDone(void*, int, const uint8_t* data, size_t bytes, bool ok) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each datagram replaces the text before it, since a datagram arrives whole and is not part of
    // a stream.
    if (ok) text.assign(reinterpret_cast<const char*>(data), bytes);
    cv_.notify_all();
    return 1;
  }
  int OnSendDone(void*, int, int32_t tag, bool ok) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // 0 means no notice yet and -1 a failed send, so waiting for 9 accepts only a successful one.
    sentTag = ok ? tag : -1;
    cv_.notify_all();
    return 1;
  }
  int OnAcceptDone(void*, int, int, const char*, uint16_t, bool) override { return 1; }
  int OnPoll(void*, int, uint8_t*, size_t) override { return 1; }
  int OnClosed(void*, int) override { return 1; }
  // The predicate takes no argument and captures the sink instead. It runs with mutex_ held, so it
  // may read text and sentTag.
  template <class Pred>
  bool WaitFor(Pred pred) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(5), pred);
  }
  std::string text;
  int32_t sentTag = 0;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
};

TEST_F(NetSocketTest, DatagramsGoToAndComeFromTheContextsPeer) {
  CNetSocket a(engine_, nullptr);
  CNetSocket b(engine_, nullptr);
  a.SetLocalAddress("127.0.0.1", 0);
  b.SetLocalAddress("127.0.0.1", 0);
  ASSERT_EQ(a.CreateSocket(CNetSocket::kDatagram), 1);
  ASSERT_EQ(b.CreateSocket(CNetSocket::kDatagram), 1);
  std::string ip;
  uint16_t portB = 0;
  ASSERT_EQ(b.GetLocalAddress(ip, portB), 1);

  DatagramSink sinkA, sinkB;
  CSocketKey* keyA = CSocketKey::Create(a.socket(), nullptr, &sinkA);
  CSocketKey* keyB = CSocketKey::Create(b.socket(), nullptr, &sinkB);
  ASSERT_EQ(engine_->AttachClient(a.socket(), keyA), 1);
  ASSERT_EQ(engine_->AttachClient(b.socket(), keyB), 1);

  CIoContext* recv = CIoContext::Create(IoOperation::Receive, Transport::Datagram, CNetBuffer::Create(512, nullptr, false));
  // The added reference passes to the engine with the accepted receive; the one from Create stays
  // with the test until the end.
  keyB->AddRef();
  ASSERT_EQ(engine_->PostRecv(keyB, recv), 1);

  const std::string hello = "datagram";
  CIoContext* send = CIoContext::Create(IoOperation::Send, Transport::Datagram, CNetBuffer::Copy(hello.data(), hello.size()), 9);
  // The datagram socket is not connected, so the destination travels in the context. portB is in
  // host byte order and is converted for the address.
  send->peer.sin_family = AF_INET;
  send->peer.sin_port = htons(portB);
  send->peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  keyA->AddRef();
  ASSERT_EQ(engine_->PostSend(keyA, send), 1);

  ASSERT_TRUE(sinkB.WaitFor([&] { return sinkB.text == hello; }));
  // The two notices go to different sinks and may come in either order, so each has its own wait.
  ASSERT_TRUE(sinkA.WaitFor([&] { return sinkA.sentTag == 9; }));

  for (CSocketKey* key : {keyA, keyB}) {
    key->sink = nullptr;
    engine_->DetachClient(-1, key);
    key->Release();
  }
}

}  // namespace
}  // namespace tavix::relaynet
