// Device alarms into the monthly alarm log through the client core, beside the bare log
// writer:
//  1. Latency: one motion alarm at a time from a simulated device (message over loopback,
//     the network library's message thread, the core's alarm road, the log database's
//     queue and writer) until its row is committed in "Alarm_{Y4}_{M2}.db".
//  2. Throughput: 50 devices of 16 channels toggle motion on every channel (each "on"
//     message begins 16 alarms, one row each) for some seconds, paced at several rates and
//     then as fast as one sender can send: messages per second sent, rows per second
//     committed, when the last row came, latency under load, and what was dropped (the
//     network library's message queue, the log database's queue, rows missing).
//  3. The bare log writer: the same number of alarm rows handed to CLogDb directly.
// Everything on loopback in this process. Reports only; gates nothing.
// Usage: bench_core_alarm [seconds of toggling] [latency samples]
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "config/CClientConfig.h"
#include "config/CLogDb.h"
#include "core/CClientCore.h"
#include "platform/AppMessages.h"
#include "platform/ProfileIni.h"
#include "platform/SoundPlayer.h"
#include "tests/support/FakeSoundPlayer.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavix::CClientConfig;
using tavix::CClientCore;
using tavix::CoreParts;

constexpr int kDevices = 50;
constexpr int kChannels = 16;
constexpr int kFirstId = 1001;
constexpr uint8_t kMotionKind = 2;

using tavix::bench::QuietProxy;
using tavix::bench::Seconds;

bool Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// Motion armed on every channel of every device, every day; no sound, no link actions.
std::string EnableFile() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmEnable>\n  <ByType>\n"
      "    <MotionDetect enable=\"1\" Sunday=\"2\" Monday=\"2\" Tuesday=\"2\" Wednesday=\"2\" Thursday=\"2\" "
      "Friday=\"2\" Saturday=\"2\"/>\n  </ByType>\n  <ByDevice>\n";
  for (int d = 0; d < kDevices; ++d) {
    xml += "    <Device id=\"" + std::to_string(kFirstId + d) + "\" harddisk=\"0\" outside=\"0\">\n";
    for (int c = 1; c <= kChannels; ++c) {
      xml += "      <Channel num=\"" + std::to_string(c) + "\" motion=\"1\" lost=\"0\" cover=\"0\" ivs=\"0\"/>\n";
    }
    xml += "    </Device>\n";
  }
  return xml + "  </ByDevice>\n</AlarmEnable>\n";
}

const char kGlobalFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmGlobal>\n  <Notice>\n"
    "    <MotionDetect sound=\"0\" view=\"1\" file=\"\" linkPriorty=\"0\"/>\n"
    "  </Notice>\n  <Other>\n    <AlarmStay value=\"15\"/>\n  </Other>\n</AlarmGlobal>\n";

// The rows committed in an SQLite file's D_Logs (0 while it does not exist yet): the last
// row id, which a fresh file gives out one by one (a quick read that keeps clear of the writer).
class RowCounter {
 public:
  explicit RowCounter(std::string path) : path_(std::move(path)) {}
  ~RowCounter() {
    sqlite3_finalize(count_);
    sqlite3_close(db_);
  }
  RowCounter(const RowCounter&) = delete;
  RowCounter& operator=(const RowCounter&) = delete;
  int64_t Rows() {
    if (db_ == nullptr) {
      if (!std::filesystem::exists(path_)) return 0;
      if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        return 0;
      }
      sqlite3_busy_timeout(db_, 1000);
    }
    if (count_ == nullptr && sqlite3_prepare_v2(db_, "SELECT COALESCE(MAX(L_ID), 0) FROM D_Logs", -1, &count_, nullptr) != SQLITE_OK) {
      sqlite3_finalize(count_);
      count_ = nullptr;
      return 0;  // the table is not made yet
    }
    int64_t rows = 0;
    if (sqlite3_step(count_) == SQLITE_ROW) rows = sqlite3_column_int64(count_, 0);
    sqlite3_reset(count_);
    return rows;
  }

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* count_ = nullptr;
};

// Waits until the file holds `rows` rows or nothing has moved for `idleMs`, taking the main
// window's messages meanwhile. The rows reached.
int64_t AwaitRows(RowCounter& counter, int64_t rows, int idleMs) {
  int64_t last = counter.Rows();
  auto moved = Clock::now();
  while (last < rows) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    const int64_t now = counter.Rows();
    if (now != last) {
      last = now;
      moved = Clock::now();
    } else if (Seconds(moved) * 1000 > idleMs) {
      break;
    }
  }
  return last;
}

uint64_t MessageDrops() {
  NetSdkQueueStats stats{};
  NetSdk_GetQueueStats(&stats);
  return stats.messageDrops;
}

struct Rig {
  std::filesystem::path folder;
  std::unique_ptr<CClientConfig> config;
  std::unique_ptr<CClientCore> core;
  std::vector<std::unique_ptr<tavix::devsim::DeviceServer>> devices;
  std::atomic<uint64_t> posted{0};
  std::atomic<Clock::rep> arrived{0};  // when the main window last took WM_ALARMS_ARRIVED
  tavix::platform::AppMessageReceiver receiver{[this](uint32_t message, intptr_t, intptr_t) {
    posted.fetch_add(1);
    if (message == tavix::platform::WM_ALARMS_ARRIVED) arrived.store(Clock::now().time_since_epoch().count());
  }};

  bool Start() {
    char pattern[] = "/tmp/bench_core_alarm_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    folder = pattern;
    const std::string ini = (folder / "Tavix_Config.ini").string();
    tavix::platform::WritePrivateProfileString("Version_Info", "Tavix_PasswordHashIterations", "1000", ini);
    std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization MaxDeviceId=\"" +
                       std::to_string(kFirstId + kDevices - 1) + "\">\n";
    for (int d = 0; d < kDevices; ++d) {
      tavix::devsim::DeviceProfile profile;
      profile.deviceType = 31;
      profile.channels = kChannels;
      profile.user = "admin";
      profile.password = "12345";
      devices.push_back(std::make_unique<tavix::devsim::DeviceServer>(tavix::devsim::DeviceServer::Settings{}, profile));
      if (!devices.back()->Start()) return false;
      list += "<Device id=\"" + std::to_string(kFirstId + d) + "\" title=\"Recorder " + std::to_string(d + 1) +
              "\" ip=\"127.0.0.1\" port=\"" + std::to_string(devices.back()->port()) +
              "\" user=\"admin\" password=\"12345\" logintype=\"0\"/>\n";
    }
    list += "</Organization>\n";
    config = std::make_unique<CClientConfig>(folder.string() + "/");
    config->SetSaveOnDestroy(false);
    if (!Write(config->DeviceFile, list) || !Write(config->AlarmEnableFile, EnableFile()) ||
        !Write(config->AlarmGlobalFile, kGlobalFile)) {
      return false;
    }
    CoreParts parts;
    parts.proxy = &QuietProxy();
    parts.soundPlayer = std::make_unique<tavix::platform::FakeSoundPlayer>();
    core = std::make_unique<CClientCore>(*config, std::move(parts));
    tavix::platform::SetMainWindowTarget(&receiver);
    for (int d = 0; d < kDevices; ++d) {
      if (core->LoginDevice(kFirstId + d) != 0) {
        std::fprintf(stderr, "device %d did not log in\n", kFirstId + d);
        return false;
      }
    }
    for (auto& device : devices) {
      if (!device->WaitForSubscribers(kMotionKind, 1, 20000)) return false;
    }
    return true;
  }
  ~Rig() {
    core.reset();
    tavix::platform::SetMainWindowTarget(nullptr);
    for (auto& device : devices) device->Stop();
    config.reset();
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

std::vector<uint8_t> States(int onChannel) {
  std::vector<uint8_t> states(kChannels, 0);
  if (onChannel >= 0) states[static_cast<size_t>(onChannel)] = 1;
  return states;
}

void Latency(Rig& rig, RowCounter& counter, int samples) {
  std::vector<double> ms;
  std::vector<double> handled;  // to the main window's WM_ALARMS_ARRIVED, posted after the row was queued
  int64_t rows = counter.Rows();
  for (int i = 0; i < samples; ++i) {
    auto& device = *rig.devices[static_cast<size_t>(i % kDevices)];
    const int channel = (i / kDevices) % kChannels;
    const auto sent = Clock::now();
    device.SendNotification(kMotionKind, States(channel));
    if (AwaitRows(counter, rows + 1, 5000) != rows + 1) {
      std::printf("latency: sample %d gave no row\n", i);
      break;
    }
    ms.push_back(Seconds(sent) * 1000);
    while (Clock::time_point(Clock::duration(rig.arrived.load())) < sent && Seconds(sent) < 5) {
      QCoreApplication::processEvents();
    }
    handled.push_back(std::chrono::duration<double, std::milli>(Clock::time_point(Clock::duration(rig.arrived.load())) -
                                                                 sent).count());
    ++rows;
    device.SendNotification(kMotionKind, States(-1));  // the alarm ends: no row
  }
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  std::sort(handled.begin(), handled.end());
  std::printf("latency, message to the main window's alarm message, one at a time: p50 %.2f ms, p99 %.2f ms\n",
              handled[handled.size() / 2], handled[std::min(handled.size() - 1, handled.size() * 99 / 100)]);
  auto at = [&ms](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))]; };
  std::printf("latency, message to committed row, %zu alarms one at a time: p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, "
              "max %.2f ms\n",
              ms.size(), at(0.5), at(0.9), at(0.99), ms.back());
}

// One run of the toggling devices at `rate` messages per second (0: as fast as one sender
// can send). Latency under load is read from the committed row count over time: rows go in
// in the order their alarms began, so a count reached at time t belongs to the message
// that made the expected count reach it (valid while nothing is dropped). Returns the rows
// written.
int64_t Throughput(Rig& rig, RowCounter& counter, double seconds, int rate) {
  const int64_t rowsBefore = counter.Rows();
  const uint64_t sdkDropsBefore = MessageDrops();
  const uint64_t logDropsBefore = rig.core->LogDb().DropCounts().Total();
  const uint64_t postedBefore = rig.posted.load();
  const std::vector<uint8_t> on(kChannels, 1);
  const std::vector<uint8_t> off(kChannels, 0);
  // Every channel off first (not counted): the run's first "on" then begins every alarm.
  for (auto& device : rig.devices) device->SendNotification(kMotionKind, off);
  std::atomic<bool> running{true};
  uint64_t messages = 0;
  std::vector<std::pair<double, int64_t>> sent;  // seconds from the start, rows expected so far
  sent.reserve(1 << 20);
  const auto start = Clock::now();
  std::thread sender([&] {
    int64_t expected = 0;
    for (uint64_t round = 0; running.load(std::memory_order_relaxed); ++round) {
      const bool begin = round % 2 == 0;
      for (auto& device : rig.devices) {
        if (rate > 0) {
          std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(static_cast<double>(messages) / rate)));
        }
        device->SendNotification(kMotionKind, begin ? on : off);
        ++messages;
        if (begin) {
          expected += kChannels;
          sent.emplace_back(Seconds(start), expected);
        }
      }
    }
  });
  // Samples of the committed rows while sending, then until every row is in or nothing
  // has moved for 10 s.
  std::vector<std::pair<double, int64_t>> committed;  // seconds from the start, rows committed
  double sendSeconds = 0;
  double lastRowSeconds = 0;  // when the last row came
  int64_t expected = 0;
  int64_t written = 0;
  auto moved = Clock::now();
  for (bool sending = true;;) {
    QCoreApplication::processEvents();
    const int64_t rows = counter.Rows() - rowsBefore;
    if (committed.empty() || rows != committed.back().second) {
      moved = Clock::now();
      lastRowSeconds = Seconds(start);
    }
    committed.emplace_back(Seconds(start), rows);
    written = rows;
    if (sending && Seconds(start) >= seconds) {
      running = false;
      sender.join();
      sending = false;
      sendSeconds = Seconds(start);
      expected = sent.empty() ? 0 : sent.back().second;
    }
    if (!sending && (written >= expected || Seconds(moved) > 10)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double drainMs = std::max(0.0, lastRowSeconds - sendSeconds) * 1000;
  const double allSeconds = std::max(lastRowSeconds, sendSeconds);
  const uint64_t sdkDrops = MessageDrops() - sdkDropsBefore;
  const uint64_t logDrops = rig.core->LogDb().DropCounts().Total() - logDropsBefore;
  std::printf("%s %.0f messages/s sent (%llu), rows %lld of %lld committed, %.0f rows/s; last row %.0f ms after the last message; "
              "dropped %llu messages, %llu rows; %llu main window messages\n",
              rate > 0 ? "paced   " : "unpaced ", static_cast<double>(messages) / sendSeconds,
              static_cast<unsigned long long>(messages), static_cast<long long>(written),
              static_cast<long long>(expected), static_cast<double>(written) / allSeconds, drainMs,
              static_cast<unsigned long long>(sdkDrops), static_cast<unsigned long long>(logDrops),
              static_cast<unsigned long long>(rig.posted.load() - postedBefore));
  if (written == expected && sdkDrops == 0 && logDrops == 0) {
    // Each "on" message: from its send to the first sample that holds its rows.
    std::vector<double> lag;
    size_t j = 0;
    for (const auto& [at, rows] : sent) {
      while (j < committed.size() && committed[j].second < rows) ++j;
      if (j < committed.size()) lag.push_back((committed[j].first - at) * 1000);
    }
    if (!lag.empty()) {
      std::sort(lag.begin(), lag.end());
      std::printf("         latency under load, message to committed row: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                  lag[lag.size() / 2], lag[std::min(lag.size() - 1, lag.size() * 99 / 100)], lag.back());
    }
  }
  return written;
}

void BareWriter(int64_t rows) {
  char pattern[] = "/tmp/bench_core_alarm_bare_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return;
  const std::filesystem::path folder = pattern;
  const auto start = Clock::now();
  {
    tavix::CLogDb db;
    db.SetBaseDir(folder.string() + "/");
    for (int64_t i = 0; i < rows; ++i) {
      if (i % 1000 == 0) {
        while (db.PendingRows() > tavix::LogDbFile::kMaxQueued - 1000) {
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      }
      tavix::LogEntry entry;
      entry.kind = 1;
      entry.logType = 2;
      entry.subType = 3000;
      entry.srcDeviceId = kFirstId + static_cast<int32_t>(i % kDevices);
      entry.srcChannelIndex = static_cast<int32_t>(i % kChannels);
      entry.information = "Device[Recorder 1] [Channel 1] Motion Detect";
      entry.userId = "admin";
      entry.updateTime = time(nullptr);
      db.Enqueue(entry);
    }
    db.Close();
    std::printf("bare log writer (CLogDb, paced so nothing drops): %lld alarm rows in %.2f s, %.0f rows/s, "
                "%llu dropped\n",
                static_cast<long long>(rows), Seconds(start), static_cast<double>(rows) / Seconds(start),
                static_cast<unsigned long long>(db.DropCounts().Total()));
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;
  const int samples = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  int64_t written = 0;
  {
    Rig rig;
    const auto start = Clock::now();
    if (!rig.Start()) {
      std::fprintf(stderr, "the devices or the core did not start\n");
      return 1;
    }
    std::printf("%d devices of %d channels logged in through the core in %.1f s\n", kDevices, kChannels,
                Seconds(start));
    RowCounter counter(rig.core->LogDb().MonthFilePath(time(nullptr), 1));
    Latency(rig, counter, samples);
    std::printf("%d devices x %d channels toggling motion, %.0f s per line (each \"on\" message begins %d alarms):\n",
                kDevices, kChannels, seconds, kChannels);
    for (int rate : {250, 500, 1000, 2000, 3000, 0}) written = std::max(written, Throughput(rig, counter, seconds, rate));
  }
  BareWriter(std::max<int64_t>(written, 10000));
  return 0;
}
