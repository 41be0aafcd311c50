// The alarm publish server against subscribers that crowd it, stop reading, or come when no
// descriptor is left: the subscriber count and each subscriber's unsent bytes stay within
// their caps, the others keep receiving, a newcomer takes the slot of one that stopped
// reading, and an idle server does not wake.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/alarms/CAlarmPublishServer.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "platform/Log.h"
#include "tests/core/alarms/PublishTestSupport.h"

namespace tavix {
namespace {

// Waits (yielding) until the condition holds; the bound only guards against a hang.
bool Await(const std::function<bool()>& done) {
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

// A bounded wait for something that never comes.
void QuietWait() {
  pollfd none{-1, 0, 0};
  poll(&none, 0, 300);
}

// Counts log lines that contain a word, while alive.
class LogCounter {
 public:
  explicit LogCounter(std::string word) : word_(std::move(word)) {
    previous_ = platform::SetLogSink([this](platform::LogLevel, const std::string& line) {
      if (line.find(word_) == std::string::npos) return;
      std::lock_guard<std::mutex> guard(mutex_);
      ++count_;
    });
  }
  ~LogCounter() { platform::SetLogSink(previous_); }
  int Count() {
    std::lock_guard<std::mutex> guard(mutex_);
    return count_;
  }

 private:
  std::string word_;
  platform::LogSink previous_;
  std::mutex mutex_;
  int count_ = 0;
};

// A loopback subscriber. Reads give up after a generous bound so a fault fails the test
// instead of hanging it.
class Subscriber {
 public:
  Subscriber() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval guard{20, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof(guard));
  }
  ~Subscriber() {
    if (fd_ >= 0) close(fd_);
  }
  Subscriber(const Subscriber&) = delete;
  Subscriber& operator=(const Subscriber&) = delete;

  void SetReceiveBuffer(int bytes) { setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)); }
  // A connect that a full accept queue would leave waiting ends after 200 ms.
  bool Connect(uint16_t port) {
    const timeval limit{0, 200000};
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  }
  // One whole message; empty at the end of the stream.
  std::string ReadMessage() {
    size_t length = 0;
    while ((length = test::WholeMessageLength(pending_)) == 0) {
      if (!Fill()) return std::string();
    }
    if (length == std::string::npos) return std::string();
    std::string message = pending_.substr(0, length);
    pending_.erase(0, length);
    return message;
  }
  bool AtEnd() const { return ended_; }
  int fd() const { return fd_; }

 private:
  bool Fill() {
    char buffer[65536];
    const ssize_t got = recv(fd_, buffer, sizeof(buffer), 0);
    if (got <= 0) {
      ended_ = got == 0 || errno == ECONNRESET;
      return false;
    }
    pending_.append(buffer, static_cast<size_t>(got));
    return true;
  }
  int fd_ = -1;
  bool ended_ = false;
  std::string pending_;
};

// Raises the descriptor limit to at least the count; false when the hard limit is lower.
bool EnsureDescriptors(rlim_t count) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= count) return true;
  if (limit.rlim_max < count) return false;
  limit.rlim_cur = count;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

void Publish(CAlarmPublishServer& server, const std::string& text) {
  EXPECT_EQ(server.PublishAlarm(text.data(), static_cast<int>(text.size())), 0);
}

// Publishes to a subscriber that has just connected until its first bytes arrive: the
// server lists a new subscriber a moment before its network layer can send to it, and an
// alarm in that moment is skipped for it. The subscriber then reads the first copy.
void PublishUntilReadable(CAlarmPublishServer& server, int fd, const std::string& text) {
  for (int i = 0; i < 200; ++i) {
    Publish(server, text);
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 50) > 0) return;
  }
  ADD_FAILURE() << "nothing reached the new subscriber";
}

TEST(PublishServerHostileTest, SubscribersBeyondTheCapAreRefused) {
  struct Case {
    int cap;  // 0: the default
    int connects;
    size_t kept;
  };
  for (const Case& c : std::vector<Case>{{0, 70, 64}, {3, 5, 3}}) {
    SCOPED_TRACE(c.cap);
    LogCounter refusals("refused");
    CAlarmPublishServer server;
    server.SetMaxSubscribers(c.cap);
    ASSERT_EQ(server.Start(0, "127.0.0.1"), 0);
    std::vector<std::unique_ptr<Subscriber>> subscribers;
    for (int i = 0; i < c.connects; ++i) {
      subscribers.push_back(std::make_unique<Subscriber>());
      ASSERT_TRUE(subscribers.back()->Connect(server.Port()));
    }
    const uint64_t extra = static_cast<uint64_t>(c.connects) - c.kept;
    Await([&] { return server.ClientCount() == c.kept && server.RefusedSubscribers() == extra; });
    EXPECT_EQ(refusals.Count(), static_cast<int>(extra));
    // The kept subscribers get the alarm, the refused ones the end of the stream.
    Publish(server, "after the crowd");
    size_t received = 0;
    size_t ended = 0;
    for (auto& s : subscribers) {
      const std::string m = s->ReadMessage();
      received += m == test::ExpectedPublishMessage("after the crowd");
      ended += m.empty() && s->AtEnd();
    }
    EXPECT_EQ(received, c.kept);
    EXPECT_EQ(ended, extra);
    EXPECT_EQ(server.ClientCount(), c.kept);
    EXPECT_EQ(server.Stop(), 0);
  }
}

TEST(PublishServerHostileTest, SubscriberThatStopsReadingIsDroppedAtItsByteBudget) {
  LogCounter drops("dropped");
  CAlarmPublishServer server;
  ASSERT_EQ(server.Start(0, "127.0.0.1"), 0);
  const size_t budget = server.ClientByteBudget();
  EXPECT_EQ(budget, CAlarmPublishServer::kDefaultClientByteBudget);
  Subscriber stuck;
  stuck.SetReceiveBuffer(4096);
  ASSERT_TRUE(stuck.Connect(server.Port()));
  Subscriber reading;
  ASSERT_TRUE(reading.Connect(server.Port()));
  Await([&] { return server.ClientCount() == 2; });

  const std::string text(7168, 'h');  // about 8 KB on the wire
  const std::string expected = test::ExpectedPublishMessage(text);
  constexpr int kBatch = 50;
  constexpr int kBatches = 8;  // 3.4 MB in all: far beyond what the stuck one may hold
  std::atomic<int> received{0};
  std::thread reader([&] {
    for (int i = 0; i < kBatch * kBatches; ++i) {
      if (reading.ReadMessage() != expected) break;
      ++received;
    }
  });
  size_t mostKept = 0;
  for (int b = 1; b <= kBatches; ++b) {
    for (int i = 0; i < kBatch; ++i) Publish(server, text);
    mostKept = std::max(mostKept, server.KeptBytesTotal());
    if (!Await([&] { return received.load() == b * kBatch; })) break;
  }
  reader.join();
  EXPECT_EQ(received.load(), kBatch * kBatches);
  EXPECT_EQ(server.DroppedSubscribers(), 1u);
  EXPECT_EQ(server.ClientCount(), 1u);
  EXPECT_EQ(drops.Count(), 1);
  EXPECT_LE(mostKept, 2 * budget);  // never more than the budget per subscriber
  // The stuck subscriber finds the end of its stream after part of the alarms.
  int got = 0;
  while (stuck.ReadMessage() == expected) ++got;
  EXPECT_TRUE(stuck.AtEnd());
  EXPECT_LT(got, kBatch * kBatches);
  Await([&] { return server.KeptTotal() == 0; });
}

// Subscribers that never read fill every slot; small alarms keep their queues under the
// byte budget. Once each has skipped more than the bound, it is dropped, and a subscriber
// that reads finds a slot and gets the alarms.
TEST(PublishServerHostileTest, SubscribersThatNeverReadGiveUpTheirSlots) {
  LogCounter drops("skipped in a row");
  CAlarmPublishServer server;
  ASSERT_EQ(server.Start(0, "127.0.0.1"), 0);
  std::vector<std::unique_ptr<Subscriber>> stuck;
  for (int i = 0; i < CAlarmPublishServer::kDefaultMaxSubscribers; ++i) {
    stuck.push_back(std::make_unique<Subscriber>());
    stuck.back()->SetReceiveBuffer(4096);
    ASSERT_TRUE(stuck.back()->Connect(server.Port()));
  }
  Await([&] { return server.ClientCount() == stuck.size(); });
  const std::string text(100, 's');
  size_t mostKept = 0;
  for (int i = 0; i < 100000 && server.ClientCount() > 0; ++i) {
    Publish(server, text);
    mostKept = std::max(mostKept, server.KeptBytesTotal());
  }
  EXPECT_EQ(server.ClientCount(), 0u);
  EXPECT_EQ(server.DroppedSubscribers(), stuck.size());
  EXPECT_EQ(drops.Count(), static_cast<int>(stuck.size()));
  // Held under the byte budget all along: the skip bound, not the budget, freed the slots.
  EXPECT_LT(mostKept, stuck.size() * server.ClientByteBudget());
  Subscriber reading;
  ASSERT_TRUE(reading.Connect(server.Port()));
  Await([&] { return server.ClientCount() == 1; });
  EXPECT_EQ(server.RefusedSubscribers(), 0u);
  PublishUntilReadable(server, reading.fd(), "for the one that reads");
  EXPECT_EQ(reading.ReadMessage(), test::ExpectedPublishMessage("for the one that reads"));
  for (auto& s : stuck) {
    while (!s->ReadMessage().empty()) {
    }
    EXPECT_TRUE(s->AtEnd());
  }
}

// A queue full for longer than the stall bound drops the subscriber even when it skipped
// few alarms; a new connection at the cap is served in its place.
TEST(PublishServerHostileTest, AQueueFullBeyondTheStallBoundFreesTheSlotForANewSubscriber) {
  platform::ManualClock clock(1000, 0);
  platform::IClockSource* previous = platform::SetClockSource(&clock);
  LogCounter drops("queue full for");
  {
    CAlarmPublishServer server;
    server.SetMaxSubscribers(1);
    ASSERT_EQ(server.Start(0, "127.0.0.1"), 0);
    Subscriber stuck;
    stuck.SetReceiveBuffer(4096);
    ASSERT_TRUE(stuck.Connect(server.Port()));
    Await([&] { return server.ClientCount() == 1; });
    const std::string text(100, 't');
    for (int i = 0; i < 100000 && server.SkippedSends() == 0; ++i) Publish(server, text);
    ASSERT_EQ(server.SkippedSends(), 1u);
    // The network thread may still move queued blocks into the socket after that skip,
    // which ends the stall: let it, then fill the queue again until it skips, so the stall
    // runs from now with nothing left to move.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < 100000 && server.SkippedSends() == 1; ++i) Publish(server, text);
    ASSERT_EQ(server.SkippedSends(), 2u);
    clock.Advance(CAlarmPublishServer::kStallLimitMs);
    Publish(server, text);
    EXPECT_EQ(server.ClientCount(), 1u);  // at the bound: kept
    clock.Advance(1);
    Subscriber reading;
    ASSERT_TRUE(reading.Connect(server.Port()));
    Await([&] { return server.DroppedSubscribers() == 1 && server.ClientCount() == 1; });
    EXPECT_EQ(drops.Count(), 1);
    EXPECT_EQ(server.RefusedSubscribers(), 0u);
    PublishUntilReadable(server, reading.fd(), "served");
    EXPECT_EQ(reading.ReadMessage(), test::ExpectedPublishMessage("served"));
    EXPECT_EQ(server.Stop(), 0);
  }
  platform::SetClockSource(previous);
}

// A subscriber of a server driven by a manual clock, one alarm a "second". The clock is
// the server's only sense of time, so the drain limit is passed by steps, not by waiting.
class AlarmSeconds {
 public:
  AlarmSeconds(CAlarmPublishServer& server, platform::ManualClock& clock, std::string text)
      : server_(server), clock_(clock), text_(std::move(text)) {}
  void Tick() {
    clock_.Advance(1000);
    Publish(server_, text_);
  }
  // Connects a newcomer and waits until the server has taken it or refused it; null when
  // refused.
  std::unique_ptr<Subscriber> Newcomer() {
    const uint64_t refused = server_.RefusedSubscribers();
    const uint64_t displaced = server_.DisplacedSubscribers();
    auto s = std::make_unique<Subscriber>();
    if (!s->Connect(server_.Port())) return nullptr;
    Await([&] { return server_.RefusedSubscribers() > refused || server_.DisplacedSubscribers() > displaced; });
    if (server_.RefusedSubscribers() > refused) return nullptr;
    return s;
  }

 private:
  CAlarmPublishServer& server_;
  platform::ManualClock& clock_;
  std::string text_;
};

// Reads until the end of the stream: true when the server had closed the connection.
bool ReadsToTheEnd(Subscriber& s) {
  while (!s.ReadMessage().empty()) {
  }
  return s.AtEnd();
}

// Sixty-four subscribers that never read hold every slot while an alarm comes each second.
// A newcomer is refused while none of them has gone undrained beyond the drain limit, then
// takes the slot of one that has and gets its first alarm within the limit and a few
// seconds of the first alarm; one that comes when they have long stopped reading is served
// at once.
TEST(PublishServerHostileTest, ANewcomerTakesTheSlotOfASubscriberThatStoppedReading) {
  struct Case {
    int alarmsBefore;  // alarms before the newcomer's first try
    // Its first alarm, counted from its first try, at most: the limit, the two alarms that
    // fill what the stuck peers take unread, and the seconds of its next alarms.
    int64_t withinMs;
    bool refusedFirst;
  };
  const int64_t limit = CAlarmPublishServer::kDefaultDrainLimitMs;
  for (const Case& c : std::vector<Case>{{0, limit + 6000, true}, {30, 2000, false}}) {
    SCOPED_TRACE(c.alarmsBefore);
    platform::ManualClock clock(1000, 0);
    platform::IClockSource* previous = platform::SetClockSource(&clock);
    LogCounter displaced("not drained");
    {
      CAlarmPublishServer server;
      ASSERT_EQ(server.Start(0, "127.0.0.1"), 0);
      std::vector<std::unique_ptr<Subscriber>> stuck;
      for (int i = 0; i < CAlarmPublishServer::kDefaultMaxSubscribers; ++i) {
        stuck.push_back(std::make_unique<Subscriber>());
        stuck.back()->SetReceiveBuffer(4096);  // an alarm fills what the peer takes unread
        ASSERT_TRUE(stuck.back()->Connect(server.Port()));
      }
      Await([&] { return server.ClientCount() == stuck.size(); });
      const std::string text(7168, 'n');
      AlarmSeconds seconds(server, clock, text);
      for (int i = 0; i < c.alarmsBefore; ++i) seconds.Tick();
      const int64_t firstTry = platform::MonotonicMs();
      std::unique_ptr<Subscriber> newcomer;
      int64_t firstAlarm = -1;
      for (int i = 0; i < 60 && firstAlarm < 0; ++i) {
        if (!newcomer) newcomer = seconds.Newcomer();
        const uint64_t skipped = server.SkippedSends();
        seconds.Tick();
        // Queued for everyone, the newcomer too (an alarm in the moment between its
        // admission and its socket's entry is skipped for it).
        if (newcomer && server.SkippedSends() == skipped) {
          EXPECT_EQ(newcomer->ReadMessage(), test::ExpectedPublishMessage(text));
          firstAlarm = platform::MonotonicMs();
        }
      }
      ASSERT_GE(firstAlarm, 0) << "the newcomer got no alarm";
      EXPECT_LE(firstAlarm - firstTry, c.withinMs);
      EXPECT_EQ(server.RefusedSubscribers() > 0, c.refusedFirst);
      // No subscriber holds unsent bytes before the first alarm, so none is beyond the
      // limit before the first alarm and the limit have passed.
      if (c.refusedFirst) {
        EXPECT_GT(firstAlarm - firstTry, limit);
      }
      EXPECT_EQ(server.DisplacedSubscribers(), 1u);
      EXPECT_EQ(server.DroppedSubscribers(), 1u);
      EXPECT_EQ(displaced.Count(), 1);
      EXPECT_EQ(server.ClientCount(), stuck.size());
      EXPECT_EQ(server.Stop(), 0);
    }
    platform::SetClockSource(previous);
  }
}

// The slot goes to a newcomer from the subscriber undrained the longest, and only beyond
// the limit: one that stopped reading later keeps its slot until its own time is up.
TEST(PublishServerHostileTest, TheLongestUndrainedSubscriberGivesUpItsSlotFirst) {
  platform::ManualClock clock(1000, 0);
  platform::IClockSource* previous = platform::SetClockSource(&clock);
  {
    CAlarmPublishServer server;
    server.SetMaxSubscribers(2);
    server.SetDrainLimitMs(5000);
    ASSERT_EQ(server.Start(0, "127.0.0.1"), 0);
    AlarmSeconds seconds(server, clock, std::string(7168, 'l'));
    Subscriber early;
    early.SetReceiveBuffer(4096);
    ASSERT_TRUE(early.Connect(server.Port()));
    Await([&] { return server.ClientCount() == 1; });
    for (int i = 0; i < 7; ++i) seconds.Tick();  // early: undrained from about the second alarm
    Subscriber late;
    late.SetReceiveBuffer(4096);
    ASSERT_TRUE(late.Connect(server.Port()));
    Await([&] { return server.ClientCount() == 2; });
    for (int i = 0; i < 3; ++i) seconds.Tick();  // late: undrained at most 1 s, early beyond 5 s

    auto taker = seconds.Newcomer();
    ASSERT_NE(taker, nullptr);
    EXPECT_EQ(seconds.Newcomer(), nullptr);  // late and the taker are within the limit
    EXPECT_EQ(server.DisplacedSubscribers(), 1u);
    EXPECT_EQ(server.RefusedSubscribers(), 1u);
    EXPECT_TRUE(ReadsToTheEnd(early));

    for (int i = 0; i < 7; ++i) seconds.Tick();  // late: beyond 5 s, the taker within
    auto second = seconds.Newcomer();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(server.DisplacedSubscribers(), 2u);
    EXPECT_TRUE(ReadsToTheEnd(late));
    EXPECT_EQ(server.ClientCount(), 2u);
    EXPECT_EQ(server.Stop(), 0);
  }
  platform::SetClockSource(previous);
}

TEST(PublishServerHostileTest, ThousandConnectsInABurstAreAllAccepted) {
  int system = SOMAXCONN;
  std::ifstream("/proc/sys/net/core/somaxconn") >> system;
  if (system < 1000) GTEST_SKIP() << "the system's accept queue holds fewer than 1000";
  if (!EnsureDescriptors(2300)) GTEST_SKIP() << "descriptor limit too low";
  constexpr int kConnects = 1000;
  CAlarmPublishServer server;
  server.SetMaxSubscribers(kConnects);
  ASSERT_EQ(server.Start(0, "127.0.0.1"), 0);
  const uint16_t port = server.Port();
  std::vector<std::unique_ptr<Subscriber>> subscribers;
  int connected = 0;
  for (int i = 0; i < kConnects; ++i) {
    subscribers.push_back(std::make_unique<Subscriber>());
    connected += subscribers.back()->Connect(port);
  }
  EXPECT_EQ(connected, kConnects);
  Await([&] { return server.ClientCount() == static_cast<size_t>(kConnects); });
  EXPECT_EQ(server.RefusedSubscribers(), 0u);
  // The last one accepted can be sent to once the others can: it is the one to wait for.
  PublishUntilReadable(server, subscribers.back()->fd(), "to all");
  int received = 0;
  for (auto& s : subscribers) received += s->ReadMessage() == test::ExpectedPublishMessage("to all");
  EXPECT_EQ(received, kConnects);
}

TEST(PublishServerHostileTest, ConnectionsWithNoDescriptorLeftAreClosedAndServingResumes) {
  CAlarmPublishServer server;
  ASSERT_EQ(server.Start(0, "127.0.0.1"), 0);
  const uint16_t port = server.Port();
  constexpr int kClients = 4;
  std::vector<std::unique_ptr<Subscriber>> subscribers;
  for (int i = 0; i < kClients; ++i) subscribers.push_back(std::make_unique<Subscriber>());
  // No new descriptor for anyone from here on: the server cannot take the connections.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  close(probe);
  rlimit none = saved;
  none.rlim_cur = static_cast<rlim_t>(probe);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  int connected = 0;
  for (auto& s : subscribers) connected += s->Connect(port);
  int ended = 0;
  for (auto& s : subscribers) ended += s->ReadMessage().empty() && s->AtEnd();
  const size_t clients = server.ClientCount();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(connected, kClients);
  EXPECT_EQ(ended, kClients);
  EXPECT_EQ(clients, 0u);

  Subscriber later;
  ASSERT_TRUE(later.Connect(port));
  Await([&] { return server.ClientCount() == 1; });
  PublishUntilReadable(server, later.fd(), "served again");
  EXPECT_EQ(later.ReadMessage(), test::ExpectedPublishMessage("served again"));
}

TEST(PublishServerHostileTest, IdleServerDoesNotWake) {
  CAlarmPublishServer server;
  ASSERT_EQ(server.Start(0, "127.0.0.1"), 0);
  const uint64_t atStart = server.LoopPasses();
  QuietWait();
  EXPECT_LE(server.LoopPasses() - atStart, 1u);

  Subscriber s;
  ASSERT_TRUE(s.Connect(server.Port()));
  Await([&] { return server.ClientCount() == 1; });
  const uint64_t connected = server.LoopPasses();
  QuietWait();
  const uint64_t idle = server.LoopPasses();
  EXPECT_LE(idle - connected, 1u);

  // One alarm costs a few passes: the wake, the send, the report that it was sent.
  Publish(server, "one");
  EXPECT_EQ(s.ReadMessage(), test::ExpectedPublishMessage("one"));
  Await([&] { return server.KeptTotal() == 0; });
  QuietWait();
  const uint64_t afterAlarm = server.LoopPasses();
  EXPECT_LE(afterAlarm - idle, 4u);
  QuietWait();
  EXPECT_LE(server.LoopPasses() - afterAlarm, 1u);

  // Stop ends the wait at once.
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_EQ(server.ClientCount(), 0u);
}

}  // namespace
}  // namespace tavix
