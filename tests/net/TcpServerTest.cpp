// The polling TCP server over loopback: accepting, reading, queued and partial sends,
// queue limits, refusals and closing with data queued.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "net/CThreadMutex.h"
#include "net/NetDiagnostics.h"
#include "net/TPTCPServer.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "tests/net/NetTestSupport.h"

namespace tavix::net {
namespace {

using test::DriveUntil;
using test::LoopbackClient;

// One step of sending a block: bytes above 0 for a partial step, 0 for the step that finishes it.
struct Progress {
  uint32_t client;
  uint32_t tag;
  int bytes;
};

// Records callbacks in plain containers without a mutex. The fixture's tests poll on the test
// thread, and the test with a polling thread reads connects only after ClientCount has shown the
// client.
class RecordingListener : public ITPListener {
 public:
  int onData(uintptr_t, uint32_t clientId, const char* data, int length) override {
    // Appends, so a message that arrives in several reads is put together again for each client.
    received[clientId].append(data, static_cast<size_t>(length));
    return 0;
  }
  int onClose(uintptr_t, uint32_t clientId) override {
    closes.push_back(clientId);
    return 0;
  }
  int onConnect(uintptr_t user, uint32_t clientId, const char* address, uint16_t port) override {
    lastUser = user;
    connects.push_back(clientId);
    addresses.push_back(address);
    EXPECT_NE(port, 0);
    // Tries a Send while the connection is still being announced and keeps the result, so a test
    // can see whether the client is already known at that moment.
    if (server != nullptr) sendFromConnect = server->Send(clientId, "x", 1);
    return connectVerdict;
  }
  int onSendProgress(uintptr_t, uint32_t clientId, uint32_t tag, int bytes) override {
    // The server passes client id and tag, where the client class passes tag and sequence in the
    // same two places. The two recorders therefore read these arguments differently.
    progress.push_back({clientId, tag, bytes});
    return progressVerdict;
  }
  int onQueueLevel(uintptr_t, int, int, int level) override {
    levels.push_back(level);
    return 0;
  }
  int onTimer(uint32_t timerId, uintptr_t timerUser) override {
    timers.emplace_back(timerId, timerUser);
    return timerVerdict;
  }

  int CompletedFor(uint32_t client) const {
    int n = 0;
    // Only steps with bytes 0 count, so a block sent in many pieces still adds one.
    for (const Progress& p : progress) n += p.client == client && p.bytes == 0;
    return n;
  }

  TPTCPServer* server = nullptr;  // when set, onConnect tries a Send
  int sendFromConnect = 0;
  // Returned from onConnect: 0 keeps the client and -1 refuses it.
  int connectVerdict = 0;
  // Returned from onSendProgress: 1 after a partial step makes the server drop the client's queue.
  int progressVerdict = 0;
  // Returned from onTimer: 1 asks for the removal of a repeating timer.
  int timerVerdict = 0;
  uintptr_t lastUser = 0;
  std::vector<uint32_t> connects;
  std::vector<std::string> addresses;
  std::vector<uint32_t> closes;
  std::map<uint32_t, std::string> received;
  std::vector<Progress> progress;
  std::vector<int> levels;
  std::vector<std::pair<uint32_t, uintptr_t>> timers;
};

class TcpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = new TPTCPServer(&listener_, nullptr, 77);
    // The server lives by its reference count. This reference belongs to the fixture and is given
    // back in TearDown, while listener_ still exists.
    server_->AddRef();
  }
  void TearDown() override {
    if (server_ != nullptr) server_->Release();
  }
  uint16_t Start() {
    // Port 0 lets the kernel choose, so tests do not collide over a fixed number. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    const int socket = server_->Listen("127.0.0.1", 0);
    EXPECT_GE(socket, 0);
    return server_->GetLocalPort();
  }
  void PollUntil(const std::function<bool()>& done) {
    // The answer of DriveUntil is dropped, so a test whose later steps rest on the condition has
    // to check the outcome itself.
    DriveUntil([this] { server_->Poll(); }, done);
  }
  // Connects a client and polls until the server has accepted it; returns its id.
  uint32_t Accept(LoopbackClient& client) {
    EXPECT_TRUE(client.Connected());
    // The count is taken before polling, so this also works for the second and later clients: the
    // wait ends at the next onConnect and the newest id is the last one.
    const size_t before = listener_.connects.size();
    PollUntil([&] { return listener_.connects.size() > before; });
    return listener_.connects.back();
  }

  RecordingListener listener_;
  TPTCPServer* server_ = nullptr;
};

TEST_F(TcpServerTest, PollBeforeListenDoesNothing) {
  EXPECT_EQ(server_->Poll(), -1);
  EXPECT_EQ(server_->Send(1, "a", 1), kTPErrorNotConnected);
  // The server only accepts connections. Both connect calls answer "unsupported", which is a
  // different code from the "not connected" of a Send to an unknown client.
  EXPECT_EQ(server_->Connect("127.0.0.1", 1), kTPErrorUnsupported);
  EXPECT_EQ(server_->ConnectFrom("127.0.0.1", 0, "127.0.0.1", 1), kTPErrorUnsupported);
}

TEST_F(TcpServerTest, ManyClientsExchangeDataEachWithItsOwnBytes) {
  const uint16_t port = Start();
  constexpr int kClients = 40;
  std::vector<std::unique_ptr<LoopbackClient>> clients;
  std::vector<uint32_t> ids;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<LoopbackClient>(port));
    ids.push_back(Accept(*clients.back()));
  }
  EXPECT_EQ(listener_.lastUser, 77u);
  EXPECT_EQ(listener_.addresses.front(), "127.0.0.1");
  EXPECT_EQ(server_->ClientCount(), static_cast<size_t>(kClients));
  std::vector<std::string> replies;
  for (int i = 0; i < kClients; ++i) {
    ASSERT_TRUE(clients[i]->SendAll("hello " + std::to_string(i)));
    // Each reply has its own text and length: number 0 has 7 characters and number 39 has 8 + 3900
    // = 3908. Bytes sent to the wrong client or cut short would show in the comparison.
    replies.push_back("reply " + std::to_string(i) + std::string(static_cast<size_t>(i) * 100, '.'));
  }
  PollUntil([&] {
    for (int i = 0; i < kClients; ++i) {
      // The index operator adds an empty string for a client that has sent nothing yet, so the
      // comparison simply fails and polling goes on.
      if (listener_.received[ids[i]] != "hello " + std::to_string(i)) return false;
    }
    return true;
  });
  for (int i = 0; i < kClients; ++i) {
    EXPECT_GE(server_->Send(ids[i], replies[i].data(), static_cast<int>(replies[i].size())), 0);
  }
  PollUntil([&] {
    for (int i = 0; i < kClients; ++i) {
      // Waits for exactly one completion for each client, so a block completed twice would keep
      // this from becoming true.
      if (listener_.CompletedFor(ids[i]) != 1) return false;
    }
    return true;
  });
  for (int i = 0; i < kClients; ++i) EXPECT_EQ(clients[i]->ReadExactly(replies[i].size()), replies[i]);
}

TEST_F(TcpServerTest, ClientEntersTheTableOnlyAfterOnConnect) {
  const uint16_t port = Start();
  // Makes onConnect try its Send. That one fails because the client is not in the table until the
  // listener has agreed, while the same Send after the pass succeeds.
  listener_.server = server_;
  LoopbackClient client(port);
  const uint32_t id = Accept(client);
  EXPECT_EQ(listener_.sendFromConnect, kTPErrorNotConnected);
  EXPECT_GT(server_->Send(id, "ok", 2), 0);
}

TEST_F(TcpServerTest, RefusedConnectionIsClosedWithoutOnClose) {
  const uint16_t port = Start();
  listener_.connectVerdict = -1;
  LoopbackClient client(port);
  Accept(client);
  EXPECT_TRUE(client.ReadsEof());
  EXPECT_EQ(server_->ClientCount(), 0u);
  // One more pass gives the server the chance to report a close. None may come, since the refused
  // client was never taken in.
  server_->Poll();
  EXPECT_TRUE(listener_.closes.empty());

  // Without a listener new clients are refused too.
  server_->SetListener(nullptr);
  LoopbackClient second(port);
  ASSERT_TRUE(second.Connected());
  // With no listener there is no callback to wait for, so the wait watches the client's own
  // socket: an end of stream makes it readable.
  EXPECT_TRUE(DriveUntil([&] { server_->Poll(); }, [&] {
    pollfd p{second.fd(), POLLIN, 0};
    return poll(&p, 1, 0) == 1;
  }));
  EXPECT_TRUE(second.ReadsEof());
}

TEST_F(TcpServerTest, BindToABusyPortFails) {
  const uint16_t port = Start();
  auto* other = new TPTCPServer(&listener_, nullptr, 0);
  other->AddRef();
  EXPECT_EQ(other->Listen("127.0.0.1", port), kTPErrorGeneral);
  // A failed Listen leaves no socket behind, so the same object can be asked to listen again, here
  // with an address that cannot be parsed.
  EXPECT_EQ(other->GetSocket(), -1);
  EXPECT_EQ(other->Listen("not an address", 0), kTPErrorGeneral);
  other->Release();
}

TEST_F(TcpServerTest, PeerCloseGivesOneOnCloseAndReleasesItsQueue) {
  const uint16_t port = Start();
  auto first = std::make_unique<LoopbackClient>(port);
  const uint32_t id = Accept(*first);
  // A queue the socket never gets to send (no write pass runs before the close is seen).
  const std::string block(1000, 'q');
  server_->SetQueueLimit(8);
  first->Close();
  PollUntil([&] { return listener_.closes.size() == 1; });
  EXPECT_EQ(listener_.closes[0], id);
  // Another pass after the close: the client must be out of the table and the count of onClose
  // calls must stay at one.
  server_->Poll();
  EXPECT_EQ(server_->ClientCount(), 0u);
  // A client that is gone has no queue at all, which is told apart from an empty queue by the null
  // pointer.
  EXPECT_EQ(server_->GetSendQueue(id), nullptr);
  EXPECT_EQ(server_->Send(id, block.data(), 1000), kTPErrorNotConnected);
  EXPECT_EQ(listener_.closes.size(), 1u);
}

TEST_F(TcpServerTest, QueueLimitRefusesTheBlockBeyondIt) {
  const uint16_t port = Start();
  LoopbackClient client(port);
  const uint32_t id = Accept(client);
  server_->SetQueueLimit(2);
  // No Poll runs between these Sends, so nothing leaves the queue: "a" and "b" fill it and "c" is
  // one too many.
  EXPECT_GT(server_->Send(id, "a", 1), 0);
  EXPECT_GT(server_->Send(id, "b", 1), 0);
  EXPECT_EQ(server_->Send(id, "c", 1), kTPErrorGeneral);
  // A limit of 0 restores the default: queues are never unbounded.
  server_->SetQueueLimit(0);
  EXPECT_EQ(server_->QueueLimit(), TPTCPServer::kDefaultQueueLimit);
  // A limit of 1048576 is above the allowed maximum and is cut to it, not refused.
  server_->SetQueueLimit(1 << 20);
  EXPECT_EQ(server_->QueueLimit(), TPTCPServer::kMaxQueueLimit);
}

TEST_F(TcpServerTest, PartialSendsReportProgressAndFinishTheBlock) {
  server_->SetSocketBufferSizes(4096, 4096);
  const uint16_t port = Start();
  // Both ends have small buffers and nobody reads yet, so a block of 2097152 bytes cannot go out
  // whole and the first reported step has to be partial.
  LoopbackClient client(port, 4096);
  const uint32_t id = Accept(client);
  const std::string block(2 * 1024 * 1024, 'p');
  const int tag = server_->Send(id, block.data(), static_cast<int>(block.size()));
  ASSERT_GT(tag, 0);
  PollUntil([&] { return !listener_.progress.empty(); });
  ASSERT_GT(listener_.progress[0].bytes, 0) << "first step is partial";
  TPSendQueue* queue = server_->GetSendQueue(id);
  ASSERT_NE(queue, nullptr);
  ASSERT_EQ(queue->size(), 1u);
  // A partly sent block stays at the front of the queue with a nonzero started value.
  // ClearSendQueue is tested below for keeping such blocks.
  EXPECT_NE(queue->front()->started, 0u);

  // The client reads everything while the server keeps polling.
  std::string got;
  // ReadExactly blocks until it has all the bytes, while they come only if the server is polled.
  // One thread doing both would wait for itself, so the reading gets its own.
  std::thread reader([&] { got = client.ReadExactly(block.size()); });
  PollUntil([&] { return listener_.CompletedFor(id) == 1; });
  // Joined before got is read: the join makes the reader's writes visible here and ends its use of
  // the string.
  reader.join();
  EXPECT_EQ(got, block);
  long partial = 0;
  for (const Progress& p : listener_.progress) {
    EXPECT_EQ(p.tag, static_cast<uint32_t>(tag));
    partial += p.bytes;
  }
  // Strictly less, because the last bytes are never counted in a step. A block of 10 bytes sent as
  // 6 and 4 is reported as 6 and 0.
  EXPECT_LT(partial, static_cast<long>(block.size()));  // the last step reports 0
  EXPECT_EQ(listener_.progress.back().bytes, 0);
}

TEST_F(TcpServerTest, ClientThatNeverReadsDoesNotStallOthers) {
  server_->SetSocketBufferSizes(4096, 4096);
  const uint16_t port = Start();
  LoopbackClient stuck(port, 4096);
  const uint32_t stuckId = Accept(stuck);
  LoopbackClient good(port);
  const uint32_t goodId = Accept(good);
  // The limit counts blocks, not bytes: 16 blocks of 64 KiB hold at most 1 MiB, while the loop
  // below offers 64 blocks or 4 MiB.
  server_->SetQueueLimit(16);
  const std::string block(64 * 1024, 's');
  int refused = 0;
  for (int i = 0; i < 64; ++i) {
    if (server_->Send(stuckId, block.data(), static_cast<int>(block.size())) < 0) ++refused;
    // Polls at i = 0, 8, 16 and so on, eight times in all. The few bytes the small buffers take
    // cannot make room for all the blocks, so some Sends are refused.
    if (i % 8 == 0) server_->Poll();
  }
  EXPECT_GT(refused, 0) << "the stuck client's queue is bounded";
  const std::string message = "for the good client";
  ASSERT_GT(server_->Send(goodId, message.data(), static_cast<int>(message.size())), 0);
  PollUntil([&] { return listener_.CompletedFor(goodId) == 1; });
  EXPECT_EQ(good.ReadExactly(message.size()), message);
  EXPECT_LE(server_->GetSendQueue(stuckId)->size(), 16u);
}

TEST_F(TcpServerTest, DroppingTheQueueOnPartialProgress) {
  server_->SetSocketBufferSizes(4096, 4096);
  const uint16_t port = Start();
  LoopbackClient client(port, 4096);
  const uint32_t id = Accept(client);
  listener_.progressVerdict = 1;
  const std::string block(1024 * 1024, 'd');
  ASSERT_GT(server_->Send(id, block.data(), static_cast<int>(block.size())), 0);
  // A second block behind the first: the verdict has to drop the unstarted block as well as the
  // rest of the started one.
  ASSERT_GT(server_->Send(id, block.data(), static_cast<int>(block.size())), 0);
  PollUntil([&] { return !listener_.progress.empty(); });
  TPSendQueue* queue = server_->GetSendQueue(id);
  // Both forms count as dropped: no queue for this client, or a queue without blocks.
  EXPECT_TRUE(queue == nullptr || queue->empty());
}

TEST_F(TcpServerTest, ClearSendQueueKeepsOnlyStartedBlocks) {
  server_->SetSocketBufferSizes(4096, 4096);
  const uint16_t port = Start();
  LoopbackClient client(port, 4096);
  const uint32_t id = Accept(client);
  const std::string block(1024 * 1024, 'c');
  const int first = server_->Send(id, block.data(), static_cast<int>(block.size()));
  // Waits for the first partial step, so the first block counts as started before the two short
  // ones are queued behind it.
  PollUntil([&] { return !listener_.progress.empty(); });
  server_->Send(id, "two", 3);
  server_->Send(id, "three", 5);
  EXPECT_EQ(server_->GetSendQueue(id)->size(), 3u);
  EXPECT_EQ(server_->ClearSendQueue(), 0);
  // The started block has to stay: part of it has already left, and dropping the rest would cut
  // the byte stream in the middle of a block. The tag shows that the right one was kept.
  ASSERT_EQ(server_->GetSendQueue(id)->size(), 1u);
  EXPECT_EQ(server_->GetSendQueue(id)->front()->sendTag, static_cast<uint32_t>(first));
}

TEST_F(TcpServerTest, CloseWithDataQueuedReleasesEverything) {
  const uint16_t port = Start();
  LoopbackClient a(port);
  const uint32_t idA = Accept(a);
  LoopbackClient b(port);
  const uint32_t idB = Accept(b);
  // Nothing polls between these Sends and the Close, so the server goes down with five blocks
  // waiting for each of the two clients.
  for (int i = 0; i < 5; ++i) {
    server_->Send(idA, "aaaa", 4);
    server_->Send(idB, "bbbb", 4);
  }
  EXPECT_EQ(server_->Close(), 0);
  EXPECT_EQ(server_->ClientCount(), 0u);
  EXPECT_EQ(server_->GetSendQueue(idA), nullptr);
  // After Close the server answers as it did before the first Listen.
  EXPECT_EQ(server_->Poll(), -1);
  EXPECT_TRUE(a.ReadsEof());
  EXPECT_TRUE(b.ReadsEof());
  // A close that the owner asked for is not reported through onClose. That callback is for links
  // lost from the other side.
  EXPECT_TRUE(listener_.closes.empty());
  // A closed server listens again.
  EXPECT_GE(server_->Listen("127.0.0.1", 0), 0);
}

TEST_F(TcpServerTest, CloseClientTakesEffectAtTheNextPass) {
  const uint16_t port = Start();
  LoopbackClient client(port);
  const uint32_t id = Accept(client);
  server_->Send(id, "queued", 6);
  EXPECT_EQ(server_->CloseClient(id), 0);
  // CloseClient does not end the connection by itself. The next pass takes the client out of the
  // table, and again without an onClose.
  server_->Poll();
  EXPECT_EQ(server_->ClientCount(), 0u);
  EXPECT_TRUE(client.ReadsEof());
  EXPECT_TRUE(listener_.closes.empty());
}

TEST_F(TcpServerTest, SendTagsWrapAtSixteenBits) {
  EXPECT_EQ(server_->NextSendTag(), 1);
  EXPECT_EQ(server_->NextSendTag(), 2);
  // Goes from 3 up to 65535, so the last call here returns the largest 16-bit tag. The next one
  // wraps to 0 and the one after it gives 1, which means that 0 is a tag the server can hand out.
  for (int i = 3; i <= 65535; ++i) server_->NextSendTag();
  EXPECT_EQ(server_->NextSendTag(), 0);
  EXPECT_EQ(server_->NextSendTag(), 1);
}

TEST_F(TcpServerTest, SettersCheckTheirRanges) {
  struct Case {
    int size;
    int result;
  };
  // The accepted range runs from 1 to 1048575. The next value, 1048576 or 2 to the power of 20, is
  // already refused, as are 0 and negative sizes.
  for (const Case& c : std::vector<Case>{{0, -1}, {1048576, -1}, {-5, -1}, {1048575, 0}, {1, 0}}) {
    EXPECT_EQ(server_->SetRecvBufferSize(c.size), c.result) << c.size;
  }
  EXPECT_EQ(server_->SetTimeouts(-1, 0), -1);
  EXPECT_EQ(server_->SetTimeouts(0, -1), -1);
  EXPECT_EQ(server_->SetTimeouts(0, 0), 0);
}

TEST_F(TcpServerTest, SmallReceiveBufferDeliversDataInPieces) {
  // With a buffer of one byte the six bytes need several reads. The listener joins them, so the
  // wait ends only when they are complete and in order.
  ASSERT_EQ(server_->SetRecvBufferSize(1), 0);
  const uint16_t port = Start();
  LoopbackClient client(port);
  const uint32_t id = Accept(client);
  client.SendAll("pieces");
  PollUntil([&] { return listener_.received[id] == "pieces"; });
}

TEST_F(TcpServerTest, QueueLevelIsReportedBeyondTheThreshold) {
  server_->SetSocketBufferSizes(4096, 4096);
  const uint16_t port = Start();
  server_->SetQueueReportThreshold(2);
  LoopbackClient client(port, 4096);  // never reads: the blocks stay queued
  const uint32_t id = Accept(client);
  const std::string block(1024 * 1024, 'L');
  // Four blocks of 1 MiB against a threshold of 2. None can finish while the client does not read,
  // so the first report gives the level 4.
  for (int i = 0; i < 4; ++i) server_->Send(id, block.data(), static_cast<int>(block.size()));
  PollUntil([&] { return !listener_.levels.empty(); });
  ASSERT_FALSE(listener_.levels.empty());
  EXPECT_EQ(listener_.levels.front(), 4);
}

TEST_F(TcpServerTest, TimersFireByTheMonotonicClock) {
  platform::ManualClock clock(1000, 0);
  // The clock is a local object, so the source has to be reset at the end of the test before the
  // clock goes out of scope.
  platform::SetClockSource(&clock);
  // Timer 5 is first due at 100 and repeats, timer 6 is due once at 10. Counted from the start,
  // the passes run at 0, 20, 120, 180 and 240: nothing, then timer 6, then timer 5.
  server_->AddTimer(5, 100, 50, true, 9);
  server_->AddTimer(6, 10, 0, false, 8);
  server_->Poll();
  EXPECT_TRUE(listener_.timers.empty());
  clock.Advance(20);
  server_->Poll();
  ASSERT_EQ(listener_.timers.size(), 1u);
  EXPECT_EQ(listener_.timers[0], std::make_pair(6u, uintptr_t{8}));
  clock.Advance(100);
  server_->Poll();
  ASSERT_EQ(listener_.timers.size(), 2u);
  // Timer 5 fires once more at 180, and this answer removes it. The pass at 240 therefore adds
  // nothing and the total stays at three.
  listener_.timerVerdict = 1;  // the repeating timer asks to be removed
  clock.Advance(60);
  server_->Poll();
  clock.Advance(60);
  server_->Poll();
  EXPECT_EQ(listener_.timers.size(), 3u);
  platform::SetClockSource(nullptr);
}

TEST_F(TcpServerTest, OwnerDrivenWaitServesThroughFdSets) {
  const uint16_t port = Start();
  LoopbackClient client(port);
  ASSERT_TRUE(client.Connected());
  int changed = 0;
  auto pass = [&] {
    TPFdSet readSet, writeSet;
    int highest = -1;
    server_->AddToFdSets(&highest, &readSet, &writeSet);
    // Drops the write side after the sets were filled, so the wait ends only for accepting and
    // reading, which is all this test needs.
    writeSet.Clear();
    int ready = TPWaitFdSets(&readSet, &writeSet, 0, 1000);
    if (ready > 0) server_->ProcessFdSets(&ready, &readSet, &writeSet, &changed);
  };
  DriveUntil(pass, [&] { return listener_.connects.size() == 1; });
  // A newly accepted client is counted as a change, in the same way as a lost one is in the client
  // tests.
  EXPECT_EQ(changed, 1);
  client.SendAll("via sets");
  const uint32_t id = listener_.connects[0];
  DriveUntil(pass, [&] { return listener_.received[id] == "via sets"; });
}

TEST_F(TcpServerTest, DescriptorsAboveOneThousandTwentyFourWork) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < 1300) {
    // The soft limit may be raised without privileges, but only up to the hard limit. If that is
    // still under 1300 the test is skipped.
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1300);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur < 1300) GTEST_SKIP() << "descriptor limit too low";
  std::vector<int> filler;
  // The kernel hands out the lowest free number, so once the filler has reached 1100 the sockets
  // opened next lie above 1024, the size of a plain select set.
  while (filler.empty() || filler.back() < 1100) {
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    filler.push_back(fd);
  }
  const uint16_t port = Start();
  EXPECT_GT(server_->GetSocket(), 1024);
  LoopbackClient client(port);
  const uint32_t id = Accept(client);
  client.SendAll("high");
  PollUntil([&] { return listener_.received[id] == "high"; });
  ASSERT_GT(server_->Send(id, "back", 4), 0);
  PollUntil([&] { return listener_.CompletedFor(id) == 1; });
  EXPECT_EQ(client.ReadExactly(4), "back");
  for (int fd : filler) close(fd);
}

TEST_F(TcpServerTest, SharedLockRunsServerAndOwnerUnderOneLock) {
  auto* lock = new CThreadMutex();
  // The test's own reference, so that the lock can still be examined after the server has given up
  // its one. The count of 2 below is these two holders.
  lock->AddRef();
  auto* shared = new TPTCPServer(&listener_, lock, 1);
  shared->AddRef();
  EXPECT_EQ(lock->RefCount(), 2);
  ASSERT_GE(shared->Listen("127.0.0.1", 0), 0);
  LoopbackClient client(shared->GetLocalPort());
  DriveUntil([&] { shared->Poll(); }, [&] { return listener_.connects.size() == 1; });
  // The owner holds the lock and sends; the server takes the same lock again.
  lock->Lock();
  EXPECT_GT(shared->Send(listener_.connects[0], "own", 3), 0);
  lock->Unlock();
  shared->Release();
  EXPECT_EQ(lock->RefCount(), 1);
  lock->Release();
}

// A listener that throws from one chosen callback, and checks in every callback whether
// the server's lock is held as the listener contract says.
enum class Callback { kConnect, kData, kSendProgress, kQueueLevel, kClose };

const char* NameOf(Callback callback) {
  switch (callback) {
    case Callback::kConnect: return "onConnect";
    case Callback::kData: return "onData";
    case Callback::kSendProgress: return "onSendProgress";
    case Callback::kQueueLevel: return "onQueueLevel";
    case Callback::kClose: return "onClose";
  }
  // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
  // when a new callback is missing here.
  return "?";
}

class ThrowingListener : public RecordingListener {
 public:
  ThrowingListener(Callback throwIn, CThreadMutex* lock) : throwIn_(throwIn), lock_(lock) {}

  int onConnect(uintptr_t user, uint32_t clientId, const char* address, uint16_t port) override {
    // Enter runs before the recording, so a callback that throws leaves no entry. That is why the
    // waits below also look at thrown.
    Enter(Callback::kConnect, false);
    return RecordingListener::onConnect(user, clientId, address, port);
  }
  int onData(uintptr_t user, uint32_t clientId, const char* data, int length) override {
    Enter(Callback::kData, true);
    return RecordingListener::onData(user, clientId, data, length);
  }
  int onSendProgress(uintptr_t user, uint32_t clientId, uint32_t tag, int bytes) override {
    Enter(Callback::kSendProgress, true);
    return RecordingListener::onSendProgress(user, clientId, tag, bytes);
  }
  int onQueueLevel(uintptr_t user, int a, int b, int level) override {
    Enter(Callback::kQueueLevel, true);
    return RecordingListener::onQueueLevel(user, a, b, level);
  }
  int onClose(uintptr_t user, uint32_t clientId) override {
    Enter(Callback::kClose, false);
    return RecordingListener::onClose(user, clientId);
  }

  bool thrown = false;

 private:
  // Checks the lock in every callback, also in those that do not throw: it must be free in
  // onConnect and onClose and held in the other three.
  void Enter(Callback callback, bool lockHeld) {
    EXPECT_EQ(lock_->IsHeldByCurrentThread(), lockHeld) << NameOf(callback);
    if (callback != throwIn_) return;
    // Set before the throw, because nothing after the throw runs and the waits need to see it.
    thrown = true;
    throw std::runtime_error("listener failure");
  }

  Callback throwIn_;
  CThreadMutex* lock_;
};

// Whatever a callback throws, the pass that called it leaves the server's lock free.
TEST(TcpServerLockTest, ListenerExceptionsLeaveTheLockFree) {
  struct Case {
    Callback throwIn;
    bool ownerDriven;  // ProcessFdSets instead of Poll
  };
  const std::vector<Case> cases = {
      {Callback::kConnect, false}, {Callback::kData, false}, {Callback::kSendProgress, false},
      {Callback::kQueueLevel, false}, {Callback::kClose, false},
      // The owner-driven pass reports no queue level.
      {Callback::kConnect, true}, {Callback::kData, true}, {Callback::kSendProgress, true},
      {Callback::kClose, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << NameOf(c.throwIn) << (c.ownerDriven ? " through fd sets" : " in Poll"));
    // Each case gets its own lock, listener and server, so a lock left held in one case cannot
    // disturb the next.
    auto* lock = new CThreadMutex();
    lock->AddRef();
    ThrowingListener listener(c.throwIn, lock);
    auto* server = new TPTCPServer(&listener, lock, 0);
    server->AddRef();
    server->SetSocketBufferSizes(4096, 4096);
    ASSERT_GE(server->Listen("127.0.0.1", 0), 0);
    auto pass = [&] {
      try {
        if (!c.ownerDriven) {
          server->Poll();
          return;
        }
        TPFdSet readSet, writeSet;
        int highest = -1;
        server->AddToFdSets(&highest, &readSet, &writeSet);
        int ready = TPWaitFdSets(&readSet, &writeSet, 0, 1000);
        if (ready > 0) server->ProcessFdSets(&ready, &readSet, &writeSet, nullptr);
      } catch (const std::runtime_error&) {
      }
    };

    // Connect; then data both ways with blocks too big to finish, which the client does
    // not read (partial progress, queue level); then the client goes away.
    LoopbackClient client(server->GetLocalPort(), 4096);
    ASSERT_TRUE(client.Connected());
    // Either the chosen callback has thrown or the client is connected. The stages below are
    // skipped once the throw has happened.
    DriveUntil(pass, [&] { return listener.thrown || listener.connects.size() == 1; });
    const std::string block(1024 * 1024, 'b');
    if (!listener.thrown) {
      const uint32_t id = listener.connects[0];
      // Two blocks are queued below, so the level of 2 is beyond the threshold of 1 and
      // onQueueLevel is called in the Poll cases.
      server->SetQueueReportThreshold(1);
      ASSERT_GT(server->Send(id, block.data(), static_cast<int>(block.size())), 0);
      ASSERT_GT(server->Send(id, block.data(), static_cast<int>(block.size())), 0);
      ASSERT_TRUE(client.SendAll("data"));
      DriveUntil(pass, [&] {
        // All the middle callbacks must have had their turn. The owner-driven pass reports no
        // queue level, so waiting for one there would never end well.
        return listener.thrown || (listener.received[id] == "data" && !listener.progress.empty() &&
                                   (c.ownerDriven || !listener.levels.empty()));
      });
    }
    if (!listener.thrown) {
      client.Close();
      DriveUntil(pass, [&] { return listener.thrown || !listener.closes.empty(); });
    }

    ASSERT_TRUE(listener.thrown);
    EXPECT_FALSE(lock->IsHeldByCurrentThread());
    bool otherGotIt = false;
    // The check needs another thread: the lock can be taken again by the thread that holds it, so
    // a TryLock from here would succeed even if the pass had left it locked.
    std::thread([&] {
      otherGotIt = lock->TryLock();
      if (otherGotIt) lock->Unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
    server->Release();
    // The result 0 means that this was the last reference, so the server gave its own back in
    // spite of the exception.
    EXPECT_EQ(lock->Release(), 0);
  }
}

// Counts Lock and Unlock calls of the server's lock.
class CountingMutex : public CNewMutex {
 public:
  int Lock() override {
    ++depth;
    ++locks;
    return 0;
  }
  int Unlock() override {
    --depth;
    return 0;
  }
  int depth = 0;
  int locks = 0;
};

// Every way out of the server's operations, refusals included, leaves the lock as it was.
TEST_F(TcpServerTest, EveryOperationLeavesTheLockAsItFoundIt) {
  auto* mutex = new CountingMutex();
  mutex->AddRef();
  auto* server = new TPTCPServer(&listener_, mutex, 0);
  server->AddRef();
  // The order matters, as all entries share one server: those before "listen" run without a
  // socket, those after it with an idle one, and "close" ends the list. Poll answers -1 in the
  // first state and 1 in the second.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"poll without socket", [&] { EXPECT_EQ(server->Poll(), -1); }},
      {"listen, bad address", [&] { EXPECT_EQ(server->Listen("not an address", 0), kTPErrorGeneral); }},
      {"listen", [&] { EXPECT_GE(server->Listen("127.0.0.1", 0), 0); }},
      {"send, unknown client", [&] { EXPECT_EQ(server->Send(12345, "a", 1), kTPErrorNotConnected); }},
      {"queue limit", [&] { EXPECT_EQ(server->SetQueueLimit(1), 0); }},
      {"client count", [&] { EXPECT_EQ(server->ClientCount(), 0u); }},
      {"poll", [&] { EXPECT_EQ(server->Poll(), 1); }},
      {"clear queues", [&] { EXPECT_EQ(server->ClearSendQueue(), 0); }},
      {"remove client", [&] { server->RemoveClient(12345); }},
      {"close", [&] { EXPECT_EQ(server->Close(), 0); }},
  };
  for (const auto& [name, call] : calls) {
    const int before = mutex->locks;
    call();
    // Balance alone would also hold for a call that never locks, so each call must have taken the
    // lock at least once.
    EXPECT_GT(mutex->locks, before) << name;
    EXPECT_EQ(mutex->depth, 0) << name;
  }
  server->Release();
  EXPECT_EQ(mutex->Release(), 0);
}

// The server's refusals of a known client, with its own lock counted.
TEST_F(TcpServerTest, SendRefusalsOfAKnownClientLeaveTheLockFree) {
  auto* mutex = new CountingMutex();
  mutex->AddRef();
  auto* server = new TPTCPServer(&listener_, mutex, 0);
  server->AddRef();
  ASSERT_GE(server->Listen("127.0.0.1", 0), 0);
  LoopbackClient client(server->GetLocalPort());
  DriveUntil([&] { server->Poll(); }, [&] { return listener_.connects.size() == 1; });
  const uint32_t id = listener_.connects[0];
  server->SetQueueLimit(1);
  // Nothing polls after this Send, so "a" stays queued and fills the limit of 1.
  EXPECT_GT(server->Send(id, "a", 1), 0);
  // All three Sends run while the list is built, before the loop body. They are a block beyond the
  // limit, null data with a length, and a negative length.
  for (int result : {server->Send(id, "b", 1), server->Send(id, nullptr, 1), server->Send(id, "c", -1)}) {
    EXPECT_EQ(result, kTPErrorGeneral);
    EXPECT_EQ(mutex->depth, 0);
  }
  server->Release();
  EXPECT_EQ(mutex->Release(), 0);
}


// The accept queue of a listening socket: its length and its limit (the backlog).
struct AcceptQueue {
  // The value -1 remains if the query fails, and so cannot be taken for a real count.
  int length = -1;
  int limit = -1;
};

AcceptQueue AcceptQueueOf(int listening) {
  tcp_info info{};
  socklen_t len = sizeof(info);
  AcceptQueue q;
  if (getsockopt(listening, IPPROTO_TCP, TCP_INFO, &info, &len) == 0) {
    // For a listening socket Linux uses these two fields differently: tcpi_unacked holds the
    // number of connections waiting to be accepted and tcpi_sacked the backlog.
    q.length = static_cast<int>(info.tcpi_unacked);
    q.limit = static_cast<int>(info.tcpi_sacked);
  }
  return q;
}

// Connects clients and waits until the kernel holds them all in the accept queue.
std::vector<std::unique_ptr<LoopbackClient>> QueueConnections(int listening, uint16_t port, int count) {
  std::vector<std::unique_ptr<LoopbackClient>> clients;
  for (int i = 0; i < count; ++i) {
    clients.push_back(std::make_unique<LoopbackClient>(port));
    EXPECT_TRUE(clients.back()->Connected());
  }
  // A connect can return on the client's side a moment before the kernel has put the connection in
  // the accept queue, so the length is awaited. The server must not be polled meanwhile, or the
  // count would never be reached.
  DriveUntil([] { std::this_thread::yield(); }, [&] { return AcceptQueueOf(listening).length == count; });
  return clients;
}

TEST_F(TcpServerTest, SystemBacklogAndOnePassAcceptsEveryPendingConnection) {
  const uint16_t port = Start();
  // Keeps SOMAXCONN if the file cannot be opened. The kernel cuts a backlog to the system value,
  // so with 128 in the file and 4096 in the header the limit is 128.
  int system = SOMAXCONN;
  std::ifstream("/proc/sys/net/core/somaxconn") >> system;
  ASSERT_EQ(AcceptQueueOf(server_->GetSocket()).limit, std::min(system, SOMAXCONN));
  ASSERT_GE(AcceptQueueOf(server_->GetSocket()).limit, 50);
  auto clients = QueueConnections(server_->GetSocket(), port, 50);
  // A single pass takes all 50 connections. An answer of 0 means that there was work, while an
  // idle pass gives 1.
  EXPECT_EQ(server_->Poll(), 0);
  EXPECT_EQ(listener_.connects.size(), 50u);
  EXPECT_EQ(server_->ClientCount(), 50u);
  EXPECT_EQ(AcceptQueueOf(server_->GetSocket()).length, 0);
  EXPECT_EQ(server_->RefusedConnections(), 0u);
}

TEST_F(TcpServerTest, ConnectionsBeyondTheClientCapAreClosedAtOnce) {
  struct Case {
    int set;
    int kept;
  };
  // Zero, negative and too large values all give the maximum. The order counts: the last case
  // leaves the cap at 3, and the rest of the test relies on it.
  for (const Case& c : std::vector<Case>{{0, TPTCPServer::kMaxClientsLimit},
                                         {-3, TPTCPServer::kMaxClientsLimit},
                                         {1 << 20, TPTCPServer::kMaxClientsLimit},
                                         {1, 1},
                                         {3, 3}}) {
    server_->SetMaxClients(c.set);
    EXPECT_EQ(server_->MaxClients(), c.kept) << c.set;
  }
  // Together with the listening socket and the wake descriptor, the cap fits the wait set.
  EXPECT_EQ(TPTCPServer::kMaxClientsLimit + 2, static_cast<int>(TPFdSet::kMaxSockets));

  const uint16_t port = Start();
  // Five connections wait for a server with three places: one pass takes three and closes two.
  auto clients = QueueConnections(server_->GetSocket(), port, 5);
  server_->Poll();
  EXPECT_EQ(server_->ClientCount(), 3u);
  EXPECT_EQ(listener_.connects.size(), 3u);  // the listener never hears of the others
  EXPECT_EQ(server_->RefusedConnections(), 2u);
  int ended = 0;
  for (auto& client : clients) {
    pollfd p{client->fd(), POLLIN, 0};
    // The poll with timeout 0 comes first, because ReadsEof on one of the three clients still
    // being served would have nothing to read.
    if (poll(&p, 1, 0) == 1 && client->ReadsEof()) ++ended;
  }
  EXPECT_EQ(ended, 2);
  // A place freed by a leaving client is taken by the next one.
  const uint32_t first = listener_.connects[0];
  server_->RemoveClient(first);
  LoopbackClient next(port);
  ASSERT_TRUE(next.Connected());
  // The fourth onConnect belongs to the new client. With one removed and one added the count is
  // back at three.
  PollUntil([&] { return listener_.connects.size() == 4; });
  EXPECT_EQ(server_->ClientCount(), 3u);
}

TEST_F(TcpServerTest, NoDescriptorLeftRefusesTheConnectionInsteadOfSpinning) {
  const uint16_t port = Start();
  // Connected before the limit is lowered, since each client needs a descriptor of its own.
  auto clients = QueueConnections(server_->GetSocket(), port, 3);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // No descriptor left for anyone (the listener is not called meanwhile: the sanitizers'
  // own checks need descriptors too).
  const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  close(probe);
  rlimit low = saved;
  low.rlim_cur = static_cast<rlim_t>(probe);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  server_->Poll();
  // The results are only stored while the limit is low. The checks follow once the old limit is
  // back, as reporting a failure may need descriptors too.
  const size_t accepted = server_->ClientCount();
  const uint64_t refused = server_->RefusedConnections();
  const int left = AcceptQueueOf(server_->GetSocket()).length;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(accepted, 0u);
  EXPECT_EQ(refused, 3u);
  EXPECT_EQ(left, 0);  // nothing stays pending to make the next wait return at once
  EXPECT_TRUE(listener_.connects.empty());
  int ended = 0;
  for (auto& client : clients) {
    pollfd p{client->fd(), POLLIN, 0};
    if (poll(&p, 1, 0) == 1 && client->ReadsEof()) ++ended;
  }
  EXPECT_EQ(ended, 3);
  // With descriptors back, connections are served again.
  LoopbackClient later(port);
  ASSERT_TRUE(later.Connected());
  // None of the first three was taken in, so a count of 1 can only be the later client.
  PollUntil([&] { return server_->ClientCount() == 1; });
}

TEST(TcpServerWaitTest, IdleWaitEndsOnlyForWorkAndSendsReachTheWaitingPass) {
  auto* lock = new CThreadMutex();
  lock->AddRef();
  RecordingListener listener;
  auto* server = new TPTCPServer(&listener, lock, 0);
  server->AddRef();
  EXPECT_EQ(server->Wake(), kTPErrorGeneral);  // no descriptor yet
  // From here a Poll stays in its wait until there is something to do, so the number of finished
  // passes shows whether the server is idle.
  ASSERT_EQ(server->SetWaitUntilReady(true), 0);
  ASSERT_GE(server->Listen("127.0.0.1", 0), 0);
  std::atomic<int> passes{0};
  std::atomic<bool> running{true};
  std::thread loop([&] {
    while (running.load()) {
      server->Poll();
      ++passes;
    }
  });
  // Idle: no pass ends. (A bounded wait for something that never comes.)
  const int idle = passes.load();
  pollfd none{-1, 0, 0};
  // With a count of 0 the array is not looked at, so this is just a pause of 300 milliseconds.
  poll(&none, 0, 300);
  // Allows for one pass, which may have been under way when the count was read.
  EXPECT_LE(passes.load() - idle, 1);

  LoopbackClient client(server->GetLocalPort());
  ASSERT_TRUE(client.Connected());
  const timeval hangGuard{20, 0};
  // Limits each read to 20 seconds, so a block that never arrives ends in a failed comparison and
  // not in a test that hangs.
  setsockopt(client.fd(), SOL_SOCKET, SO_RCVTIMEO, &hangGuard, sizeof(hangGuard));
  DriveUntil([] { std::this_thread::yield(); }, [&] { return server->ClientCount() == 1; });
  uint32_t id = 0;
  {
    CNewMutexGuard guard(*lock);
    id = listener.connects.at(0);
  }
  // The waiting pass holds no lock, and a queued block ends its wait.
  const std::string text = "sent while the server waits";
  ASSERT_GT(server->Send(id, text.data(), static_cast<int>(text.size())), 0);
  EXPECT_EQ(client.ReadExactly(text.size()), text);

  // The flag is cleared before the wake-up. The other way round the loop could wake, still see
  // true and go into a new wait that nothing ends.
  running.store(false);
  EXPECT_EQ(server->Wake(), 0);
  // The loop uses the server, so it has to be over before the reference is released.
  loop.join();
  server->Release();
  lock->Release();
}

}  // namespace
}  // namespace tavix::net
