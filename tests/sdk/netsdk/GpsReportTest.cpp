// GPS reports from devsim: while record 636 is on the device sends its status (0xE9) on
// the main link and the library hands it, with the login, to the callback registered by
// NetSdk_Ordinal114 on the message thread; a report with a wrong body is refused; once
// the callback is taken back nothing more is called.
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "NetSdkFixture.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "platform/Log.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/Packet.h"
#include "sdk/devproto/Protocol.h"

namespace tavix::netsdk::test {
namespace {

struct Seen {
  std::mutex mutex;
  int calls = 0;
  int32_t login = 0;
  NetSdkGpsStatus last{};
  std::thread::id thread;
};

void OnGps(int32_t login, NetSdkGpsStatus status, intptr_t user) {
  auto* seen = reinterpret_cast<Seen*>(user);
  std::lock_guard<std::mutex> lock(seen->mutex);
  ++seen->calls;
  seen->login = login;
  seen->last = status;
  seen->thread = std::this_thread::get_id();
}

class GpsReportTest : public NetSdkTest {
 protected:
  void TearDown() override {
    NetSdk_Ordinal114(nullptr, 0);
    NetSdkTest::TearDown();
  }
  int Calls() {
    std::lock_guard<std::mutex> lock(seen_.mutex);
    return seen_.calls;
  }
  bool WaitForCalls(int n) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Calls() < n && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Calls() >= n;
  }
  Seen seen_;
};

TEST_F(GpsReportTest, TheSubscribedDeviceReportsToTheRegisteredCallback) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  std::vector<uint8_t> status(devproto::host::kGpsStatusSize, 0);
  const double latitude = 120500000.0;
  std::memcpy(&status[88], &latitude, 8);
  ASSERT_TRUE(server_->SetGpsStatus(status));
  EXPECT_FALSE(server_->SetGpsStatus(std::vector<uint8_t>(10, 0)));
  ASSERT_EQ(NetSdk_Ordinal114(&OnGps, reinterpret_cast<intptr_t>(&seen_)), 1);
  EXPECT_EQ(server_->SendGpsReport(), 1u) << "one logged-in main link";
  ASSERT_TRUE(WaitForCalls(1));
  {
    std::lock_guard<std::mutex> lock(seen_.mutex);
    EXPECT_EQ(seen_.login, login);
    double got = 0;
    std::memcpy(&got, &seen_.last.bytes[88], 8);
    EXPECT_EQ(got, latitude);
    int32_t year = 0;
    std::memcpy(&year, seen_.last.bytes, 4);
    EXPECT_GE(year, 2024) << "stamped with the device's time";
    EXPECT_NE(seen_.thread, std::this_thread::get_id());
  }
  // Record 636 on: reports follow without asking (one at once at least).
  ASSERT_EQ(NetSdk_Ordinal117(login, 1, 3600, 1), 1);
  ASSERT_TRUE(WaitForCalls(2));
  ASSERT_EQ(NetSdk_Ordinal117(login, 0, 0, 0), 1);
  // Taken back: once the registration returns, the old callback is not called again.
  ASSERT_EQ(NetSdk_Ordinal114(nullptr, 0), 1);
  const int before = Calls();
  EXPECT_EQ(server_->SendGpsReport(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Calls(), before);
  NetSdk_Logout(login);
}

TEST_F(GpsReportTest, AReportWithAnotherBodySizeIsRefused) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  ASSERT_EQ(NetSdk_Ordinal114(&OnGps, reinterpret_cast<intptr_t>(&seen_)), 1);
  devproto::Packet bad(devproto::cmd::kGpsReport);
  bad.SetBody(std::vector<uint8_t>(100, 1));
  EXPECT_EQ(server_->SendRaw(bad.Serialize()), 1u);
  EXPECT_EQ(server_->SendGpsReport(), 1u);
  ASSERT_TRUE(WaitForCalls(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Calls(), 1);
  NetSdk_Logout(login);
}

TEST_F(GpsReportTest, AFloodOfWrongSizesLogsTheFirstThenACountASecond) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  ASSERT_EQ(NetSdk_Ordinal114(&OnGps, reinterpret_cast<intptr_t>(&seen_)), 1);
  std::mutex mutex;
  std::vector<std::string> lines;
  auto previous = platform::SetLogSink([&](platform::LogLevel, const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    if (line.find("GPS report") != std::string::npos) lines.push_back(line);
  });
  auto refusedLines = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  };
  // The clock stands from here: only Advance moves the second on.
  platform::ManualClock clock(platform::MonotonicMs(), platform::WallMs());
  platform::IClockSource* system = platform::SetClockSource(&clock);
  devproto::Packet bad(devproto::cmd::kGpsReport);
  bad.SetBody(std::vector<uint8_t>(100, 1));
  // Reports are handled in order: the good one after them shows every bad one was seen.
  auto burst = [&](int count) {
    for (int i = 0; i < count; ++i) ASSERT_EQ(server_->SendRaw(bad.Serialize()), 1u);
    const int before = Calls();
    ASSERT_EQ(server_->SendGpsReport(), 1u);
    ASSERT_TRUE(WaitForCalls(before + 1));
  };
  burst(50);
  ASSERT_EQ(refusedLines().size(), 1u);
  EXPECT_NE(refusedLines()[0].find("GPS report from 127.0.0.1 refused: body of 100 bytes"), std::string::npos)
      << refusedLines()[0];
  clock.Advance(999);
  burst(10);
  EXPECT_EQ(refusedLines().size(), 1u) << "not a second yet";
  clock.Advance(1);
  burst(1);
  ASSERT_EQ(refusedLines().size(), 2u);
  EXPECT_NE(refusedLines()[1].find("GPS reports from 127.0.0.1 refused: 60 more (the last: body of 100 bytes)"),
            std::string::npos)
      << refusedLines()[1];
  clock.Advance(5000);
  burst(1);
  ASSERT_EQ(refusedLines().size(), 3u);
  EXPECT_NE(refusedLines()[2].find("refused: 1 more"), std::string::npos) << refusedLines()[2];
  platform::SetClockSource(system);
  platform::SetLogSink(previous);
  NetSdk_Logout(login);
}

}  // namespace
}  // namespace tavix::netsdk::test
