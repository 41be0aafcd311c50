// TCP client and listener over the engine, on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "libs/relayhub/net/CNetEngine.h"
#include "libs/relayhub/net/CTcpClient.h"
#include "libs/relayhub/net/CTcpServer.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"

namespace tavix::relaynet {
namespace sockets_test {
namespace {

// An upper limit only; a wait ends as soon as its condition holds, so the full time is spent only
// on a failure.
constexpr auto kWait = std::chrono::seconds(10);

// Serves as handler for the listener, for accepted sockets and for the client, and notes what each
// callback reports. Callbacks can arrive on engine threads, so they change the records under
// mutex_ and wake WaitFor.
class RecordingHandler : public INetHandler {
 public:
  int OnReceive(void*, int, const uint8_t* data, size_t length) override {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [&] { return !holding_; });  // a held reader keeps the sender's bytes in flight
    if (refuse) {
      // Returning -1 takes none of the bytes, and they are offered again. offers counts these
      // attempts so that a test can compare them with the client's limit.
      ++offers;
      return -1;
    }
    received.append(reinterpret_cast<const char*>(data), length);
    cv_.notify_all();
    return static_cast<int>(length);
  }
  int OnIdle(void*, int, uint8_t*, size_t) override { return 1; }
  void OnSent(void*, int, int32_t tag) override {
    std::lock_guard<std::mutex> lock(mutex_);
    sent.push_back(tag);
    cv_.notify_all();
  }
  int OnAccept(void*, int socket, const char* ip, uint16_t port) override {
    std::lock_guard<std::mutex> lock(mutex_);
    acceptedIps.push_back(ip);
    acceptedPorts.push_back(port);
    // Returning 1 declines the socket and leaves it to the listener to close; returning 0 means
    // the handler has taken it over.
    if (closeAccepted) {
      cv_.notify_all();
      return 1;
    }
    // The peer is attached before it enters the list and all of this happens under the lock, so
    // whoever waits for peers to grow finds a usable connection.
    auto client = std::make_unique<CTcpClient>(engine, peerHandler ? peerHandler : this);
    client->Attach(socket, ip, port);
    peers.push_back(std::move(client));
    cv_.notify_all();
    return 0;
  }
  void OnDisconnect(void*, int) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++disconnects;
    cv_.notify_all();
  }
  void OnConnect(void*, int) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++connects;
    cv_.notify_all();
  }

  // The predicate runs with mutex_ held, so it may read the fields but must not call a method that
  // locks again, such as Hold or ClosePeers.
  template <class Pred>
  bool WaitFor(Pred pred) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, kWait, [&] { return pred(*this); });
  }
  // Every Hold needs a Release, otherwise the thread inside OnReceive waits forever.
  void Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = true;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = false;
    cv_.notify_all();
  }
  void ClosePeers() {
    std::vector<std::unique_ptr<CTcpClient>> taken;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The peers are moved out under the lock but destroyed without it: closing one could
      // otherwise block against a callback that is waiting for the same mutex.
      taken.swap(peers);
    }
    taken.clear();
  }

  CNetEngine* engine = nullptr;
  INetHandler* peerHandler = nullptr;  // handler of adopted sockets (this when null)
  bool refuse = false;
  bool closeAccepted = false;
  int offers = 0;
  std::string received;
  std::vector<int32_t> sent;
  std::vector<std::string> acceptedIps;
  std::vector<uint16_t> acceptedPorts;
  std::vector<std::unique_ptr<CTcpClient>> peers;
  int disconnects = 0;
  int connects = 0;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool holding_ = false;
};

uint16_t PortOf(const CNetSocket& s) {
  std::string ip;
  uint16_t port = 0;
  const_cast<CNetSocket&>(s).GetLocalAddress(ip, port);
  return port;
}

// Tests take a reference of their own with AddRef before they send the buffer and give it back
// with Release at the end, so it stays valid for them whatever the connection does with it.
CNetBuffer* Bytes(const std::string& text) { return CNetBuffer::Copy(text.data(), text.size()); }

class SocketsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = CNetEngine::Create(2, 2);
    ASSERT_NE(engine_, nullptr);
    serverHandler_.engine = engine_;
    serverHandler_.peerHandler = &peerHandler_;
    server_ = std::make_unique<CTcpServer>(engine_, &serverHandler_);
    // Port 0 lets the system choose a free port, which is then read back.
    ASSERT_EQ(server_->Listen("127.0.0.1", 0), 1);
    port_ = PortOf(*server_);
    ASSERT_NE(port_, 0);
  }
  void TearDown() override {
    // The order matters. A reader still held would block its engine thread, so it is let go first.
    // The listener closes before the accepted peers do, so no new one can be added after the list
    // has been emptied. The engine goes last, when no socket uses it any more.
    peerHandler_.Release();
    client_.reset();
    server_.reset();
    serverHandler_.ClosePeers();
    EXPECT_EQ(CNetEngine::Destroy(engine_), 1);
  }
  void ConnectClient() {
    client_ = std::make_unique<CTcpClient>(engine_, &clientHandler_);
    ASSERT_EQ(client_->Connect("127.0.0.1", port_, 5000), 1);
    // The client can be connected before the listener's handler has run. Peer() takes the first
    // entry of the list, so it is usable only after this wait.
    ASSERT_TRUE(serverHandler_.WaitFor([](RecordingHandler& h) { return h.peers.size() == 1; }));
  }
  CTcpClient& Peer() { return *serverHandler_.peers.front(); }

  CNetEngine* engine_ = nullptr;
  RecordingHandler serverHandler_;
  RecordingHandler peerHandler_;
  RecordingHandler clientHandler_;
  std::unique_ptr<CTcpServer> server_;
  std::unique_ptr<CTcpClient> client_;
  uint16_t port_ = 0;
};

TEST_F(SocketsTest, ConnectToAClosedPortFailsAndLeavesNoSocket) {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding to port 0 reserves a free port; getsockname tells which one, and closing the socket
  // leaves a number that nobody listens on.
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  socklen_t len = sizeof sa;
  getsockname(probe, reinterpret_cast<sockaddr*>(&sa), &len);
  close(probe);  // nothing listens there now
  CTcpClient client(engine_, &clientHandler_);
  EXPECT_EQ(client.Connect("127.0.0.1", ntohs(sa.sin_port), 1500), -1);
  EXPECT_EQ(client.socket(), -1);
  EXPECT_EQ(client.Send(1, nullptr), -1);
  CNetBuffer* b = Bytes("x");
  b->AddRef();
  // A valid buffer without a connection gives -2, while a missing buffer gives -1.
  EXPECT_EQ(client.Send(1, b), -2);
  b->Release();
}

TEST_F(SocketsTest, AcceptedPeerGetsTheBytesAndSendsBack) {
  ConnectClient();
  EXPECT_EQ(serverHandler_.acceptedIps.front(), "127.0.0.1");
  EXPECT_EQ(serverHandler_.acceptedPorts.front(), PortOf(*client_));
  CNetBuffer* b = Bytes("ping");
  b->AddRef();
  ASSERT_EQ(client_->Send(5, b), 1);
  ASSERT_TRUE(peerHandler_.WaitFor([](RecordingHandler& h) { return h.received == "ping"; }));
  CNetBuffer* r = Bytes("pong");
  r->AddRef();
  ASSERT_EQ(Peer().Send(6, r), 1);
  ASSERT_TRUE(clientHandler_.WaitFor([](RecordingHandler& h) { return h.received == "pong"; }));
  ASSERT_TRUE(clientHandler_.WaitFor([](RecordingHandler& h) { return h.sent.size() == 1; }));
  // The tag given to Send comes back in OnSent, which lets the sender match the notice to its
  // buffer.
  EXPECT_EQ(clientHandler_.sent, std::vector<int32_t>{5});
  b->Release();
  r->Release();
}

TEST_F(SocketsTest, QueueKeepsOrderRefusesOverTheLimitButNeverAHeartbeat) {
  ConnectClient();
  ASSERT_EQ(client_->SetSendQueueLimit(2), 1);
  EXPECT_EQ(client_->SetSendQueueLimit(0), -1);
  // The peer reads nothing until the checks are done: a first buffer larger than the
  // socket buffers of both ends stays in flight.
  peerHandler_.Hold();
  // 32 << 20 is 33,554,432 bytes.
  const std::string big(32 << 20, 'b');
  std::vector<CNetBuffer*> buffers = {Bytes(big), Bytes("1"), Bytes("2"), Bytes("3"), Bytes("4"), Bytes("H")};
  for (CNetBuffer* b : buffers) b->AddRef();
  EXPECT_EQ(client_->Send(1, buffers[0]), 1);
  EXPECT_EQ(client_->Send(10, buffers[1]), 1);
  EXPECT_EQ(client_->Send(11, buffers[2]), 1);
  // Only two buffers are waiting at this point, which is not above the limit of 2, so this one is
  // still accepted and makes three. The big buffer is in flight and does not count.
  EXPECT_EQ(client_->Send(12, buffers[3]), 1);
  EXPECT_EQ(client_->Send(13, buffers[4]), -3);  // three wait, more than the limit of 2
  EXPECT_EQ(client_->Send(-1, buffers[5]), 1);   // a heartbeat is never refused
  peerHandler_.Release();
  const std::string expected = big + "123H";
  ASSERT_TRUE(peerHandler_.WaitFor([&](RecordingHandler& h) { return h.received.size() == expected.size(); }));
  // Compared inside EXPECT_TRUE so that a mismatch does not print both 32 MB strings. The refused
  // "4" is missing from the expected text, and the heartbeat keeps its place at the end.
  EXPECT_TRUE(peerHandler_.received == expected);
  ASSERT_TRUE(clientHandler_.WaitFor([](RecordingHandler& h) { return h.sent.size() == 4; }));
  EXPECT_EQ(clientHandler_.sent, (std::vector<int32_t>{1, 10, 11, 12}));  // no notice for the heartbeat
  for (CNetBuffer* b : buffers) b->Release();
}

TEST_F(SocketsTest, BytesTheReceiverKeepsRefusingCloseTheLink) {
  peerHandler_.refuse = true;
  ConnectClient();
  CNetBuffer* b = Bytes("framed");
  b->AddRef();
  ASSERT_EQ(client_->Send(1, b), 1);
  // The refusing side drops the link instead of the bytes; both ends see it.
  ASSERT_TRUE(peerHandler_.WaitFor([](RecordingHandler& h) { return h.disconnects == 1; }));
  EXPECT_EQ(peerHandler_.offers, CTcpClient::kMaxOffers);
  ASSERT_TRUE(clientHandler_.WaitFor([](RecordingHandler& h) { return h.disconnects == 1; }));
  EXPECT_FALSE(client_->connected());
  b->Release();
}

TEST_F(SocketsTest, ListenerClosesASocketItsHandlerDeclines) {
  serverHandler_.closeAccepted = true;
  client_ = std::make_unique<CTcpClient>(engine_, &clientHandler_);
  // Connecting still succeeds, because TCP completes the connection before the handler is asked;
  // the client learns of the refusal as a disconnect.
  ASSERT_EQ(client_->Connect("127.0.0.1", port_, 5000), 1);
  ASSERT_TRUE(clientHandler_.WaitFor([](RecordingHandler& h) { return h.disconnects == 1; }));
  EXPECT_TRUE(serverHandler_.peers.empty());
}

TEST_F(SocketsTest, SilentConnectionTimesOutOnceAndAutoReconnectComesBack) {
  platform::ManualClock clock(1000, 0);
  // Set before the connection is made, so that its time of last activity is taken from the manual
  // clock.
  platform::IClockSource* previous = platform::SetClockSource(&clock);
  ConnectClient();
  // Otherwise the timer would set up a new connection, and the checks for a single disconnect
  // notice could not hold.
  client_->SetAutoReconnect(false);
  clock.Advance(61000);
  EXPECT_EQ(client_->OnTimer(), 1);
  EXPECT_EQ(clientHandler_.disconnects, 1);
  EXPECT_FALSE(client_->connected());
  // Also empties the list, so the wait for one peer further down can be met only by the new
  // connection.
  serverHandler_.ClosePeers();  // the peer closing later is no second notice
  EXPECT_EQ(client_->OnTimer(), 1);
  EXPECT_EQ(clientHandler_.disconnects, 1);

  // With auto-reconnect on, the timer makes a new connection.
  client_->SetAutoReconnect(true);
  EXPECT_EQ(client_->OnTimer(), 1);  // a fresh socket, connecting
  // The first timer call only starts the connection. Waiting for the listener to accept it makes
  // sure that the second call finds it established and reports OnConnect.
  ASSERT_TRUE(serverHandler_.WaitFor([](RecordingHandler& h) { return h.peers.size() == 1; }));
  EXPECT_EQ(client_->OnTimer(), 1);  // connected now
  EXPECT_EQ(clientHandler_.connects, 1);
  EXPECT_TRUE(client_->connected());
  platform::SetClockSource(previous);
}

TEST_F(SocketsTest, StopWithClientsConnectedAndDataFlowingEndsInTime) {
  ConnectClient();
  CNetBuffer* b = Bytes(std::string(1 << 20, 'd'));
  b->AddRef();
  // 20 sends of 1 MiB each, all from one buffer. The results are ignored, as the queue may refuse
  // some of them; what counts is that data is under way when the sockets close.
  for (int i = 0; i < 20; ++i) client_->Send(i, b);
  client_.reset();
  serverHandler_.ClosePeers();
  server_.reset();
  EXPECT_EQ(CNetEngine::Destroy(engine_), 1);
  // TearDown destroys engine_ again and expects success, so it needs a live engine; the sockets it
  // resets are already gone.
  engine_ = CNetEngine::Create(1, 1);  // for TearDown
  b->Release();
}

}  // namespace
}  // namespace sockets_test
}  // namespace tavix::relaynet
