// Operations posted on the engine complete on its workers and reach the socket's sink.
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
#include <thread>
#include <vector>

#include "libs/relayhub/net/internal/CIoContext.h"
#include "libs/relayhub/net/CLockGuard.h"
#include "libs/relayhub/net/CNetEngine.h"
#include "libs/relayhub/net/internal/CSocketKey.h"
#include "libs/relayhub/net/NetFailureLog.h"
#include "platform/Events.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::relaynet {
namespace {

// Drives a CNetEngine over socket pairs and loopback TCP and checks what the attached sinks are
// told. A test posts an operation on a socket key, acts on the other end of the connection, then
// waits on a sink that engine threads fill under its mutex. A key reference is taken before a post
// and given back by the poster when the post is refused. The later tests create engines of their
// own to check the bounded stop, the idle wait of poll threads and the growth of the pools.
constexpr auto kWait = std::chrono::seconds(5);

// Records every notice; waits are bounded and end as soon as the notice is in.
class RecordingSink : public INetIoSink {
 public:
  struct Accepted {
    int socket;
    std::string ip;
    uint16_t port;
  };

  // A failed receive still counts as a notice but adds no bytes; successful ones are appended, so
  // received_ holds the stream across several receives.
  int OnRecvDone(void*, int, const uint8_t* data, size_t bytes, bool ok) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ok) received_.append(reinterpret_cast<const char*>(data), bytes);
    ++recvNotices_;
    if (!ok) ++failures_;
    cv_.notify_all();
    return 1;
  }
  int OnSendDone(void*, int, int32_t tag, bool ok) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // A failed send is stored under the negated tag, 77 as -77, so one comparison with the
    // expected tag checks success as well.
    sentTags_.push_back(ok ? tag : -tag);
    cv_.notify_all();
    return 1;
  }
  int OnAcceptDone(void*, int, int accepted, const char* ip, uint16_t port, bool ok) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // The address text is copied into the entry's string, so the pointer is not needed after the
    // call. A failed accept leaves no entry but still wakes the waiters.
    if (ok) accepted_.push_back({accepted, ip, port});
    cv_.notify_all();
    return 1;
  }
  int OnPoll(void*, int, uint8_t*, size_t capacity) override {
    std::lock_guard<std::mutex> lock(mutex_);
    pollCapacities_.push_back(capacity);
    cv_.notify_all();
    return 1;
  }
  int OnClosed(void*, int) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++closed_;
    cv_.notify_all();
    return 1;
  }

  // The predicate runs with mutex_ held, so it can read the fields directly but must not call a
  // notice method or WaitFor, which would lock the same mutex again. False means it still failed
  // when kWait ran out.
  template <class Pred>
  bool WaitFor(Pred pred) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, kWait, [&] { return pred(*this); });
  }

  std::string received_;
  int recvNotices_ = 0;
  int failures_ = 0;
  std::vector<int32_t> sentTags_;
  std::vector<Accepted> accepted_;
  std::vector<size_t> pollCapacities_;
  int closed_ = 0;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
};

class EngineIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two poll threads and three workers; counts other than zero also keep the pools from growing.
    engine_ = CNetEngine::Create(2, 3);
    ASSERT_NE(engine_, nullptr);
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    local_ = fds[0];
    peer_ = fds[1];
    key_ = CSocketKey::Create(local_, nullptr, &sink_);
    ASSERT_EQ(engine_->AttachClient(local_, key_), 1);
  }
  void TearDown() override {
    // The key goes first because detaching it needs a live engine.
    ReleaseKey();
    EXPECT_EQ(CNetEngine::Destroy(engine_), 1);
    if (peer_ >= 0) close(peer_);
  }
  // What a socket does when it is released: no notice after this returns.
  void ReleaseKey() {
    // Lets TearDown run after a test that has already released the key, or after a SetUp that
    // stopped before creating it.
    if (key_ == nullptr) return;
    {
      // The guard has its own block because it refers to a lock inside the key: it must be gone
      // before the key's last reference can be dropped below.
      CLockGuard guard(key_->lock, true);
      key_->sink = nullptr;
    }
    engine_->DetachClient(local_, key_);
    key_->Release();
    key_ = nullptr;
  }
  int PostRecv(CNetBuffer* buffer) {
    CIoContext* ctx = CIoContext::Create(IoOperation::Receive, Transport::Stream, buffer);
    key_->AddRef();
    const int result = engine_->PostRecv(key_, ctx);
    // An accepted post hands the context and the added key reference to the engine. A refused one
    // leaves both with the caller, so they are dropped here.
    if (result < 0) {
      ctx->Release();
      key_->Release();
    }
    return result;
  }
  int PostSend(const std::string& bytes, int32_t tag) {
    // The bytes are copied into the buffer, so the caller's string may change or end while the
    // send is still under way.
    CIoContext* ctx = CIoContext::Create(IoOperation::Send, Transport::Stream, CNetBuffer::Copy(bytes.data(), bytes.size()), tag);
    key_->AddRef();
    const int result = engine_->PostSend(key_, ctx);
    if (result < 0) {
      ctx->Release();
      key_->Release();
    }
    return result;
  }

  CNetEngine* engine_ = nullptr;
  RecordingSink sink_;
  CSocketKey* key_ = nullptr;
  int local_ = -1;
  int peer_ = -1;
};

TEST_F(EngineIoTest, ReceiveCompletesWithTheBytesAndOnlyOnePerKind) {
  CNetBuffer* buffer = CNetBuffer::Create(64, nullptr, false);
  // A new buffer starts without references, unlike a context or key. This one keeps it alive for
  // the test, since each context below takes and drops a reference of its own.
  buffer->AddRef();
  ASSERT_EQ(PostRecv(buffer), 1);
  // This has to come before the write: once the first receive has completed, a second one would no
  // longer be refused.
  EXPECT_EQ(PostRecv(buffer), -1);  // one receive waits at a time
  ASSERT_EQ(write(peer_, "hello", 5), 5);
  ASSERT_TRUE(sink_.WaitFor([](RecordingSink& s) { return s.recvNotices_ == 1; }));
  EXPECT_EQ(sink_.received_, "hello");
  EXPECT_EQ(sink_.closed_, 0);
  buffer->Release();
}

TEST_F(EngineIoTest, LargeSendIsContinuedUntilAllBytesAreOut) {
  std::string big(4 << 20, '\0');
  // The pattern repeats every 256 bytes (byte 37 is 259, stored as 3), so a lost or misplaced
  // piece shows unless it is shifted by a multiple of 256.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  ASSERT_EQ(PostSend(big, 77), 1);
  std::string got;
  std::vector<char> chunk(65536);
  // The peer is drained before the notice is awaited, because a send larger than the socket's
  // buffers cannot finish until someone reads. With 65,536 bytes at most per read, 4,194,304 bytes
  // take at least 64 reads.
  while (got.size() < big.size()) {
    const ssize_t n = read(peer_, chunk.data(), chunk.size());
    ASSERT_GT(n, 0);
    got.append(chunk.data(), static_cast<size_t>(n));
  }
  ASSERT_TRUE(sink_.WaitFor([](RecordingSink& s) { return !s.sentTags_.empty(); }));
  // One notice for the whole send: a notice for each written part would give several entries of
  // 77.
  EXPECT_EQ(sink_.sentTags_, std::vector<int32_t>{77});
  EXPECT_TRUE(got == big);
}

TEST_F(EngineIoTest, PeerCloseGivesOneCloseNotice) {
  CNetBuffer* buffer = CNetBuffer::Create(64, nullptr, false);
  ASSERT_EQ(PostRecv(buffer), 1);
  close(peer_);
  // Keeps TearDown from closing the same number again, which may by then belong to another
  // descriptor.
  peer_ = -1;
  ASSERT_TRUE(sink_.WaitFor([](RecordingSink& s) { return s.closed_ == 1; }));
  // The waiting receive ends in the close notice alone, not in an additional failed receive
  // notice.
  EXPECT_EQ(sink_.recvNotices_, 0);
}

TEST_F(EngineIoTest, ReleasedSocketGetsNoNoticeAndItsReferencesAreDropped) {
  CNetBuffer* buffer = CNetBuffer::Create(64, nullptr, false);
  // The count is 1 here, 2 while the posted context holds the buffer, and must be back at 1 once
  // the engine has dropped that context.
  buffer->AddRef();
  ASSERT_EQ(PostRecv(buffer), 1);
  ReleaseKey();
  // Destroying the engine ends every thread; whatever it still held is dropped.
  EXPECT_EQ(CNetEngine::Destroy(engine_), 1);
  // TearDown destroys engine_ once more, so the stale pointer is replaced by a new engine. key_ is
  // already null, so nothing is detached from it.
  engine_ = CNetEngine::Create(1, 1);
  EXPECT_EQ(buffer->refCount(), 1);
  EXPECT_EQ(sink_.recvNotices_, 0);
  buffer->Release();
}

TEST_F(EngineIoTest, PollThreadsVisitClientsWithTheirScratchBuffer) {
  // Nothing is posted here: being attached is enough for a socket to be polled.
  ASSERT_TRUE(sink_.WaitFor([](RecordingSink& s) { return !s.pollCapacities_.empty(); }));
  EXPECT_EQ(sink_.pollCapacities_.front(), CNetEngine::kPollScratchBytes);
}

TEST_F(EngineIoTest, ListenerAcceptsOnLoopback) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(listen(listener, 5), 0);
  socklen_t len = sizeof sa;
  // The bind left the port at 0, so the system picked one; it is read back here for the connect
  // below.
  getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);

  RecordingSink serverSink;
  CSocketKey* key = CSocketKey::Create(listener, nullptr, &serverSink);
  ASSERT_EQ(engine_->AttachServer(listener, key), 1);
  EXPECT_TRUE(engine_->serverPollRunning());
  CIoContext* ctx = CIoContext::Create(IoOperation::Accept, Transport::Stream, nullptr);
  // One reference goes to the engine with the post. This second one keeps the context, and the
  // accepted socket in it, until the test releases it.
  ctx->AddRef();
  key->AddRef();
  ASSERT_EQ(engine_->PostAccept(key, ctx), 1);

  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  sockaddr_in mine{};
  len = sizeof mine;
  getsockname(client, reinterpret_cast<sockaddr*>(&mine), &len);
  ASSERT_TRUE(serverSink.WaitFor([](RecordingSink& s) { return !s.accepted_.empty(); }));
  EXPECT_EQ(serverSink.accepted_[0].ip, "127.0.0.1");
  // The notice gives the connecting side's port in host byte order, hence the comparison with the
  // client's own local port after ntohs.
  EXPECT_EQ(serverSink.accepted_[0].port, ntohs(mine.sin_port));
  EXPECT_GE(serverSink.accepted_[0].socket, 0);
  // The server polls without a scratch buffer.
  ASSERT_TRUE(serverSink.WaitFor([](RecordingSink& s) { return !s.pollCapacities_.empty(); }));
  EXPECT_EQ(serverSink.pollCapacities_.front(), 0u);

  {
    CLockGuard guard(key->lock, true);
    // serverSink is a local of this test, so the key must stop pointing to it before the scope
    // ends.
    key->sink = nullptr;
  }
  engine_->DetachServer(listener, key);
  key->Release();
  ctx->Release();  // closes the accepted socket it still holds
  close(client);
}

TEST_F(EngineIoTest, FailedAcceptPostWritesOneLineToTheLogFolder) {
  const std::filesystem::path folder = tavix::test::MakeTempDir("netlog");
  SetNetLogFolder(folder.string());
  CSocketKey* loose = CSocketKey::Create(-1, nullptr, &sink_);  // never attached
  CIoContext* ctx = CIoContext::Create(IoOperation::Accept, Transport::Stream, nullptr);
  // No extra references are taken: the post is refused, so the context and the key stay with the
  // test and one Release each is enough.
  EXPECT_EQ(engine_->PostAccept(loose, ctx), -1);
  ctx->Release();
  loose->Release();
  SetNetLogFolder("");
  const std::string text = tavix::test::ReadFile(folder / "ProxyLog.txt");
  // rfind with position 0 can match only at the start, so this is a prefix test; the error number
  // after the last equals sign is left open.
  EXPECT_EQ(text.rfind("IOCP AcceptEx Failed, SOCKET=-1, WSAGetLastError=", 0), 0u) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

// A poll step that does not return keeps its thread: Destroy reports it instead of waiting,
// and a later Destroy finishes once the thread has ended.
class BlockingSink : public RecordingSink {
 public:
  // Runs on the engine's poll thread and holds it there until the test sets release.
  int OnPoll(void*, int, uint8_t*, size_t) override {
    entered.Set();
    release.Wait();
    return 1;
  }
  platform::CEvent entered{true, false};
  platform::CEvent release{true, false};
};

TEST(EngineStopTest, StopIsBoundedAndReportsAThreadThatDoesNotEnd) {
  CNetEngine* engine = CNetEngine::Create(1, 1);
  ASSERT_NE(engine, nullptr);
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  static BlockingSink sink;  // outlives the engine's stuck thread
  // The static sink keeps its events when the test is repeated in one process, so both are reset
  // before the socket is attached.
  sink.entered.Reset();
  sink.release.Reset();
  CSocketKey* key = CSocketKey::Create(fds[0], nullptr, &sink);
  ASSERT_EQ(engine->AttachClient(fds[0], key), 1);
  // The thread must be inside OnPoll before the stop; otherwise it could end in time and Destroy
  // would return 1.
  ASSERT_TRUE(sink.entered.Wait(5000));
  // A result of -1 leaves the engine in existence, so the pointer stays valid for the second
  // Destroy.
  EXPECT_EQ(CNetEngine::Destroy(engine, 100), -1);
  sink.release.Set();  // the thread sees the stop signal and ends on its own
  EXPECT_EQ(CNetEngine::Destroy(engine), 1);
  key->Release();
  close(fds[1]);
}

// True once the condition holds; false when it still fails after the bound.
template <class Pred>
bool Eventually(Pred pred) {
  // The condition is tested before the deadline on each round, so one that has become true wins
  // even when the time is already up.
  const auto end = std::chrono::steady_clock::now() + kWait;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// A socket pair whose first end is attached to an engine with a recording sink.
struct AttachedPair {
  // A constructor cannot return a failure, so attached stays false and the tests assert on it.
  // Without a socket pair key stays null, and the destructor then has nothing to detach.
  AttachedPair(CNetEngine* e) : engine(e) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    local = fds[0];
    peer = fds[1];
    key = CSocketKey::Create(local, nullptr, &sink);
    attached = engine->AttachClient(local, key) == 1;
  }
  ~AttachedPair() {
    if (key != nullptr) {
      {
        CLockGuard guard(key->lock, true);
        key->sink = nullptr;
      }
      engine->DetachClient(local, key);
      key->Release();
    }
    if (peer >= 0) close(peer);
  }
  // Not owned. The engine has to outlive the pair, which is why tests keep pairs in an inner block
  // that ends before Destroy.
  CNetEngine* engine;
  RecordingSink sink;
  CSocketKey* key = nullptr;
  int local = -1;
  int peer = -1;
  bool attached = false;
};

TEST(EnginePoolTest, PollThreadsWithNothingToPollBlockUntilASocketIsRegistered) {
  CNetEngine* engine = CNetEngine::Create(0, 0);
  ASSERT_NE(engine, nullptr);
  const size_t pollers = engine->pollThreadCount();
  ASSERT_TRUE(Eventually([&] { return engine->blockedPollThreads() == pollers; }));
  // No timed wakeup so far shows that the idle threads wait for a signal rather than look again at
  // intervals.
  EXPECT_EQ(engine->timedWakeups(), 0u);
  {
    // Registered afterwards, the socket is polled and its receive completes.
    AttachedPair pair(engine);
    ASSERT_TRUE(pair.attached);
    ASSERT_TRUE(pair.sink.WaitFor([](RecordingSink& s) { return !s.pollCapacities_.empty(); }));
    CNetBuffer* buffer = CNetBuffer::Create(16, nullptr, false);
    CIoContext* ctx = CIoContext::Create(IoOperation::Receive, Transport::Stream, buffer);
    pair.key->AddRef();
    ASSERT_EQ(engine->PostRecv(pair.key, ctx), 1);
    ASSERT_EQ(write(pair.peer, "ping", 4), 4);
    ASSERT_TRUE(pair.sink.WaitFor([](RecordingSink& s) { return s.received_ == "ping"; }));
    // Every poll thread leaves its wait (a woken thread may not have run yet).
    EXPECT_TRUE(Eventually([&] { return engine->blockedPollThreads() == 0; }));
  }
  // Empty again: every poll thread goes back to its untimed wait.
  EXPECT_TRUE(Eventually([&] { return engine->blockedPollThreads() == pollers; }));
  EXPECT_EQ(CNetEngine::Destroy(engine), 1);
}

TEST(EnginePoolTest, PoolsGrowWithTheSocketsTheyServeOnlyWhenNotFixed) {
  struct Case {
    int pollThreads, workers;
    size_t sockets, expectedPoll, expectedWorkers;
  };
  // The pool needs one thread per started group of this many sockets: 5 * per + 1 sockets make six
  // groups, so six threads. With just per sockets one would do, and the floor decides. A pool
  // asked for with 1 stays at 1.
  const size_t per = CNetEngine::kSocketsPerThread;
  const Case cases[] = {
      {0, 0, per, CNetEngine::kPoolFloor, CNetEngine::kPoolFloor},
      {0, 0, 5 * per + 1, 6, 6},
      {0, 1, 5 * per + 1, 6, 1},
      {1, 1, 5 * per + 1, 1, 1},
  };
  for (const Case& c : cases) {
    CNetEngine* engine = CNetEngine::Create(c.pollThreads, c.workers);
    ASSERT_NE(engine, nullptr);
    {
      // Pairs are held by pointer because each key points to the sink inside its pair, which must
      // not move when the vector grows.
      std::vector<std::unique_ptr<AttachedPair>> pairs;
      for (size_t i = 0; i < c.sockets; ++i) {
        pairs.push_back(std::make_unique<AttachedPair>(engine));
        ASSERT_TRUE(pairs.back()->attached);
      }
      EXPECT_EQ(engine->pollThreadCount(), c.expectedPoll) << c.sockets;
      EXPECT_EQ(engine->workerCount(), c.expectedWorkers) << c.sockets;
    }
    EXPECT_EQ(CNetEngine::Destroy(engine), 1);
  }
}

}  // namespace
}  // namespace tavix::relaynet
