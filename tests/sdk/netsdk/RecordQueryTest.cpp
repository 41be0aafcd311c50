// Record file queries against a simulated device, and replies that break the protocol
// from a scripted device.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <set>

#include "NetSdkFixture.h"
#include "platform/Log.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/PacketSplitter.h"
#include "sdk/devproto/RecordPackets.h"
#include "sdk/devproto/SessionPackets.h"

namespace tavix::netsdk::test {
namespace record_query_test {
namespace {

// Nothing is range-checked here: T(2012, 3, 5) is midnight of that day, and T(2012, 2, 30) builds
// too, as the bad-argument test needs.
NetSdkTime T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return NetSdkTime{y, mo, d, h, mi, s}; }

class RecordQueryTest : public NetSdkTest {
 protected:
  // Returns as many files as the call counted, out of room for `capacity`. The call's own result
  // goes to `result` if given and isn't checked here.
  std::vector<NetSdkRecordFile> Query(int32_t login, int channel, const NetSdkTime& start, const NetSdkTime& end,
                                      size_t capacity, int32_t type = 0, int32_t* result = nullptr) {
    std::vector<NetSdkRecordFile> files(capacity);
    int32_t count = -1;
    const int32_t ok = NetSdk_QueryRecordFile(login, channel, type, &start, &end, nullptr, files.data(),
                                              static_cast<uint32_t>(capacity * sizeof(NetSdkRecordFile)), &count,
                                              kWaitMs, 0);
    if (result) *result = ok;
    EXPECT_GE(count, 0);
    // A negative count would turn into a huge size_t, so it is cut to 0 before the resize.
    files.resize(static_cast<size_t>(std::max(count, 0)));
    return files;
  }
};

// Callers read the records from their own buffer, so a moved field would make them read the wrong
// bytes. Start at 136 and end at 160 leave 24 bytes for a time, 4 for each of its six fields.
TEST_F(RecordQueryTest, TheRecordLayoutIsTheBinaryInterface) {
  EXPECT_EQ(sizeof(NetSdkRecordFile), 196u);
  EXPECT_EQ(offsetof(NetSdkRecordFile, fileName), 4u);
  EXPECT_EQ(offsetof(NetSdkRecordFile, sizeKb), 132u);
  EXPECT_EQ(offsetof(NetSdkRecordFile, start), 136u);
  EXPECT_EQ(offsetof(NetSdkRecordFile, end), 160u);
  EXPECT_EQ(offsetof(NetSdkRecordFile, deviceWord), 184u);
  EXPECT_EQ(offsetof(NetSdkRecordFile, serial), 188u);
  EXPECT_EQ(offsetof(NetSdkRecordFile, recordType), 192u);
}

// The simulated device's schedule has a file every ten minutes, 24 * 6 = 144 a day, which stays
// below the room for 200.
TEST_F(RecordQueryTest, ADayOfRecordingsComesInTimeOrderWithItsTypes) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  int32_t ok = 0;
  // Type 0 filters nothing here, although it is also the type of some files.
  const auto files = Query(login, 2, T(2012, 3, 5), T(2012, 3, 5, 23, 59, 59), 200, 0, &ok);
  ASSERT_EQ(ok, 1);
  ASSERT_EQ(files.size(), 144u);
  std::set<int> types;
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].channel, 2);
    // File 6 must start at 6 * 600 = 3600 seconds, 01:00:00, so a gap, a swap or a repeat shows up
    // at its index.
    EXPECT_EQ(files[i].start.hour * 3600 + files[i].start.minute * 60 + files[i].start.second, static_cast<int>(i) * 600);
    types.insert(files[i].recordType);
  }
  EXPECT_EQ(types, (std::set<int>{0, 1, 2}));
  const NetSdkRecordFile& first = files.front();
  EXPECT_EQ(first.start.year, 2012);
  EXPECT_EQ(first.end.minute, 10);
  EXPECT_EQ(first.sizeKb, 600u * 32u);
  // The name counts channels from one, so channel 2 reads ch03, followed by the start time and the
  // serial.
  EXPECT_EQ(std::string(first.fileName), "ch03_20120305000000_" + std::to_string(first.serial));
  EXPECT_EQ(first.deviceWord, 0u);

  // Only alarm files when asked for them.
  const auto alarms = Query(login, 2, T(2012, 3, 5), T(2012, 3, 5, 23, 59, 59), 200, 1);
  ASSERT_EQ(alarms.size(), 24u);
  for (const auto& f : alarms) EXPECT_EQ(f.recordType, 1);
}

TEST_F(RecordQueryTest, SpansWithoutFilesAcrossMidnightAndBeyondOneAnswer) {
  server_->recordings().schedule().ClearDay(1, {2012, 3, 6, 0, 0, 0});
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  struct Case {
    const char* what;
    int channel;
    NetSdkTime start, end;
    size_t capacity;
    size_t expected;
  };
  // Files that only overlap the span count too. From 23:45 on the 5th to 00:15 on the 7th, channel
  // 1 gives the files of 23:40 and 23:50, nothing for the cleared 6th, then 00:00 and 00:10. Room
  // for 100 gets 100 of a day's 144 files and still succeeds.
  const std::vector<Case> cases = {
      {"a day without recordings", 1, T(2012, 3, 6), T(2012, 3, 6, 23, 59, 59), 100, 0},
      {"across midnight", 1, T(2012, 3, 5, 23, 45), T(2012, 3, 7, 0, 15), 100, 2 + 2},
      {"a full step of 100", 0, T(2012, 3, 5), T(2012, 3, 5, 23, 59, 59), 100, 100},
      {"three days in two answers", 0, T(2012, 3, 1), T(2012, 3, 3, 23, 59, 59), 3000, 3 * 144},
  };
  for (const Case& c : cases) {
    int32_t ok = 0;
    const auto files = Query(login, c.channel, c.start, c.end, c.capacity, 0, &ok);
    EXPECT_EQ(ok, 1) << c.what;
    EXPECT_EQ(files.size(), c.expected) << c.what;
  }
  int32_t exists = -1;
  NetSdkTime from = T(2012, 3, 6, 10), to = T(2012, 3, 6, 11);
  ASSERT_EQ(NetSdk_QueryRecordExists(login, 1, 0, &from, &to, nullptr, &exists, kWaitMs), 1);
  EXPECT_EQ(exists, 0);
  ASSERT_EQ(NetSdk_QueryRecordExists(login, 0, 0, &from, &to, "", &exists, kWaitMs), 1);
  EXPECT_EQ(exists, 1);
}

TEST_F(RecordQueryTest, MoreFilesThanOneAnswerHoldsAreFetchedInSeveralAnswers) {
  // One file a minute makes 1440 a day and 4320 in three days, which fits the room for 5000.
  ASSERT_TRUE(server_->recordings().schedule().SetPlan({60, 60, 1024}));
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  const auto files = Query(login, 0, T(2012, 3, 5), T(2012, 3, 7, 23, 59, 59), 5000);
  ASSERT_EQ(files.size(), 3u * 1440u);
  std::set<uint32_t> serials;
  for (size_t i = 1; i < files.size(); ++i) {
    const auto& a = files[i - 1].start;
    const auto& b = files[i].start;
    EXPECT_LT(std::make_tuple(a.day, a.hour, a.minute), std::make_tuple(b.day, b.hour, b.minute)) << i;
  }
  for (const auto& f : files) serials.insert(f.serial);
  EXPECT_EQ(serials.size(), files.size()) << "no file twice";
}

TEST_F(RecordQueryTest, BadArgumentsAreRefusedWithoutAQuery) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  NetSdkRecordFile file;
  int32_t count = 7;
  NetSdkTime start = T(2012, 3, 5), end = T(2012, 3, 5, 1), bad = T(2012, 2, 30);
  struct Case {
    int32_t login, channel;
    const NetSdkTime* start;
    void* buffer;
    uint32_t size;
    int32_t error;
  };
  // Each row spoils one argument of an otherwise valid call. The first has room for 100 bytes
  // where one record needs 196; channel 4 is one past the device's channels 0 to 3.
  const std::vector<Case> cases = {
      {login, 0, &start, &file, 100, NETSDK_ERR_BAD_ARGUMENT},
      {login, 0, &bad, &file, sizeof file, NETSDK_ERR_BAD_ARGUMENT},
      {login, 4, &start, &file, sizeof file, NETSDK_ERR_BAD_ARGUMENT},
      {login, 0, nullptr, &file, sizeof file, NETSDK_ERR_BAD_ARGUMENT},
      {login, 0, &start, nullptr, sizeof file, NETSDK_ERR_BAD_ARGUMENT},
      {login + 1, 0, &start, &file, sizeof file, NETSDK_ERR_BAD_HANDLE},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(NetSdk_QueryRecordFile(c.login, c.channel, 0, c.start, &end, nullptr, c.buffer, c.size, &count, 1000, 0), 0)
        << i;
    EXPECT_EQ(NetSdk_GetLastError(), c.error) << i;
    EXPECT_EQ(count, 0) << i;
  }
}

TEST_F(RecordQueryTest, AStalledDeviceRunsIntoTheWaitTime) {
  int32_t login = 0;
  NetSdkRecordFile file;
  int32_t count = 0;
  NetSdkTime start = T(2012, 3, 5), end = T(2012, 3, 5, 1);
  NetSdkLogQuery query{};
  query.start = start;
  query.end = end;
  query.endIndex = 9;
  std::vector<uint8_t> buffer(118592);
  // The lambdas hold login by reference, because each round of the loop below logs in anew and the
  // call must use that handle.
  const std::vector<std::function<int32_t()>> calls = {
      [&] { return NetSdk_QueryRecordFile(login, 0, 0, &start, &end, nullptr, &file, sizeof file, &count, 200, 0); },
      [&] { return NetSdk_QueryDeviceLog(login, &query, buffer.data(), 1080, &count, 200); },
      [&] { return NetSdk_Ordinal124(login, buffer.data(), 200); },
  };
  // Each time-out ends its login as a lost link.
  for (size_t i = 0; i < calls.size(); ++i) {
    login = Login();
    ASSERT_GT(login, 0);
    server_->SetStalled(true);
    EXPECT_EQ(calls[i](), 0) << i;
    EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_TIMEOUT) << i;
    server_->SetStalled(false);
    // The recorder's count runs on over the rounds, so round i waits for i + 1. Logging out
    // afterwards must still succeed although the link is gone.
    ASSERT_TRUE(recorder_.WaitDisconnects(i + 1)) << i;
    ASSERT_EQ(NetSdk_Logout(login), 1);
  }
  // The late answers went to closed links; a new login's query gets its own.
  login = Login();
  ASSERT_GT(login, 0);
  ASSERT_EQ(NetSdk_QueryRecordFile(login, 0, 0, &start, &end, nullptr, &file, sizeof file, &count, kWaitMs, 0), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(file.start.hour, 0);
}

// A device that logs anyone in and answers the first request after the login with the
// bytes it was given.
class ScriptedDevice {
 public:
  // Binding port 0 lets the system pick a free port, which is read back for port(). The thread
  // starts last, when the socket is already listening, so a client may connect once the
  // constructor returns.
  explicit ScriptedDevice(std::vector<uint8_t> answer) : answer_(std::move(answer)) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    EXPECT_EQ(listen(listen_, 1), 0);
    socklen_t len = sizeof sa;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  // The shutdowns wake the thread out of accept4 or recv; without them the join could wait
  // forever. The descriptors are closed after the join, so their numbers can't be reused while the
  // thread still works with them.
  ~ScriptedDevice() {
    shutdown(listen_, SHUT_RDWR);
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(listen_);
    if (fd_ >= 0) close(fd_);
  }
  uint16_t port() const { return port_; }

 private:
  // Reads until the splitter has one whole packet; false means the link ended or failed. TCP may
  // cut or join packets, so the caller passes the same splitter each time.
  bool Next(devproto::PacketSplitter& splitter, devproto::Packet& packet) {
    std::vector<uint8_t> buffer(65536);
    while (splitter.Next(packet) != devproto::PacketSplitter::State::Ready) {
      const ssize_t n = recv(fd_, buffer.data(), buffer.size(), 0);
      if (n <= 0) return false;
      splitter.Feed(buffer.data(), static_cast<size_t>(n));
    }
    return true;
  }
  // Serves a single connection, so each login needs a new device. The first packet counts as the
  // login whatever it holds.
  void Run() {
    fd_ = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd_ < 0) return;
    devproto::PacketSplitter splitter;
    devproto::Packet packet;
    if (!Next(splitter, packet)) return;
    devproto::LoginReply reply;
    reply.channels = 4;
    reply.loginId = 77;
    reply.summary.channels = 4;
    const auto login = devproto::EncodeLoginReply(reply).Serialize();
    send(fd_, login.data(), login.size(), MSG_NOSIGNAL);
    while (Next(splitter, packet)) {
      // A heartbeat that arrives ahead of the query must not draw the scripted answer.
      if (packet.command() == devproto::cmd::kHeartbeat) continue;
      send(fd_, answer_.data(), answer_.size(), MSG_NOSIGNAL);
    }
  }

  std::vector<uint8_t> answer_;
  int listen_ = -1;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

// The header's count and the real number of records are set separately, so that they can disagree.
// channelField counts from one: 1 matches a query for channel 0. Each record has 12, 3, 5, 1, 0, 0
// as both start and end, 2012-03-05 01:00:00, inside the span the test asks for.
std::vector<uint8_t> RecordReply(uint8_t channelField, uint32_t count, size_t records, uint8_t firstByte = 0) {
  devproto::Packet p(devproto::cmd::kRecordReply);
  p.SetU8(8, channelField);
  p.SetU32(12, count);
  std::vector<uint8_t> body(records * devproto::kWireRecordSize, 0);
  for (size_t i = 0; i < records; ++i) {
    uint8_t* r = &body[i * devproto::kWireRecordSize];
    r[0] = firstByte;
    const uint8_t time[6] = {12, 3, 5, 1, 0, 0};
    std::memcpy(r + 2, time, 6);
    std::memcpy(r + 8, time, 6);
  }
  p.SetBody(body);
  return p.Serialize();
}

TEST_F(RecordQueryTest, RepliesThatBreakTheProtocolAreRefusedWithALogLine) {
  std::vector<uint8_t> truncated = RecordReply(1, 2, 2);
  truncated.resize(truncated.size() - 24);  // the header still announces two records
  // The length field drops from 48 to 24 to match the shortened body. Otherwise the receiver would
  // wait for the missing bytes and report a time-out instead of a malformed reply.
  devproto::WriteU32(&truncated[4], 24);
  std::vector<uint8_t> badTime = RecordReply(1, 1, 1);
  // The first record starts at byte 32 and its start time two bytes later, with the year first and
  // the month next.
  badTime[32 + 3] = 13;  // month 13
  struct Case {
    const char* what;
    std::vector<uint8_t> answer;
  };
  const std::vector<Case> cases = {
      {"count beyond the body", truncated},
      {"more records than asked for", RecordReply(1, 2, 2)},
      {"another channel", RecordReply(2, 1, 1, 0x01)},
      {"a record of another channel", RecordReply(1, 1, 1, 0x03)},
      {"an invalid time", badTime},
      {"over 2,000 records", RecordReply(1, 2001, 0)},
  };
  std::vector<std::string> lines;
  std::mutex linesMutex;
  // The sink writes to locals of this test, so the previous one must be put back before they go.
  // An ASSERT in the loop would return early and skip that.
  auto previous = platform::SetLogSink([&](platform::LogLevel level, const std::string& line) {
    std::lock_guard<std::mutex> lock(linesMutex);
    if (level >= platform::LogLevel::Warning) lines.push_back(line);
  });
  for (const Case& c : cases) {
    ScriptedDevice device(c.answer);
    const int32_t login = NetSdk_LoginEx("127.0.0.1", device.port(), "a", "b", 0, nullptr, nullptr, nullptr);
    EXPECT_GT(login, 0) << c.what;
    {
      std::lock_guard<std::mutex> lock(linesMutex);
      // Drops what the login logged, so a line found later belongs to the query.
      lines.clear();
    }
    NetSdkRecordFile file;
    int32_t count = -1;
    NetSdkTime start = T(2012, 3, 5), end = T(2012, 3, 5, 23);
    EXPECT_EQ(NetSdk_QueryRecordFile(login, 0, 0, &start, &end, nullptr, &file, sizeof file, &count, kWaitMs, 0), 0)
        << c.what;
    EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_MALFORMED) << c.what;
    EXPECT_EQ(count, 0) << c.what;
    {
      std::lock_guard<std::mutex> lock(linesMutex);
      EXPECT_FALSE(lines.empty()) << c.what;
      if (!lines.empty()) {
        EXPECT_NE(lines.front().find("record reply"), std::string::npos) << lines.front();
      }
    }
    NetSdk_Logout(login);
  }
  platform::SetLogSink(previous);
}

}  // namespace
}  // namespace record_query_test
}  // namespace tavix::netsdk::test
