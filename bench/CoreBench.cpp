// The device table under load: GetDevice copies while another thread parses motion
// messages for every device, beside a bare record copy; listing 1,000 devices as whole
// records, as summaries and in place; and loading a device file of 1,000 devices. Reports
// only.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "config/RecordsAlarm.h"
#include "core/CDeviceManager.h"
#include "platform/Log.h"

namespace tavix {
namespace {

constexpr int kDevices = 50;
constexpr int kFirstId = 1001;

DeviceInfo MakeDevice(int id, int channels) {
  DeviceInfo d;
  d.id = id;
  SetText(d.title, "Device " + std::to_string(id));
  SetText(d.ip, "127.0.0.1");
  SetText(d.user, "admin");
  SetText(d.password, "secret");
  SetText(d.type, "NVR");
  d.loginHandle = id;  // one handle per device
  d.loggedIn = 1;
  d.channelCount = channels;
  d.alarmInCount = 16;
  for (int c = 0; c < channels; ++c) {
    d.channels[c].key = MakeChannelKey(id, kChannelVideo, c);
    SetText(d.channels[c].name, "Camera " + std::to_string(c + 1));
  }
  for (int a = 0; a < 16; ++a) SetText(d.alarmIns[a].name, "Input " + std::to_string(a + 1));
  return d;
}

// The message thread: 0x2102 for every device in turn, every channel toggling, so that
// half the messages begin 256 alarms and build their records.
class MessageThread {
 public:
  explicit MessageThread(CDeviceManager& table) : table_(table) {
    thread_ = std::thread([this] {
      std::vector<uint8_t> on(kMaxDeviceChannels, 1);
      std::vector<uint8_t> off(kMaxDeviceChannels, 0);
      std::vector<AlarmInfoRecord> records;
      for (uint64_t round = 0; running_.load(std::memory_order_relaxed); ++round) {
        const std::vector<uint8_t>& bytes = round % 2 == 0 ? on : off;
        for (int i = 0; i < kDevices; ++i) {
          table_.ParseAlarmMessage(kFirstId + i, 0x2102, bytes.data(), static_cast<uint32_t>(bytes.size()), records);
          messages_.fetch_add(1, std::memory_order_relaxed);
        }
      }
    });
  }
  ~MessageThread() {
    running_ = false;
    thread_.join();
  }
  uint64_t messages() const { return messages_.load(); }

 private:
  CDeviceManager& table_;
  std::atomic<bool> running_{true};
  std::atomic<uint64_t> messages_{0};
  std::thread thread_;
};

void BM_GetDeviceWhileParsing(benchmark::State& state) {
  CDeviceManager table;
  table.SetMaxDevices(kDevices);
  for (int i = 0; i < kDevices; ++i) {
    DeviceInfo d = MakeDevice(kFirstId + i, kMaxDeviceChannels);
    table.AddDevice(d);
  }
  std::unique_ptr<MessageThread> messages;
  if (state.range(0) != 0) messages = std::make_unique<MessageThread>(table);
  const uint64_t before = messages ? messages->messages() : 0;
  int next = 0;
  for (auto _ : state) {
    DeviceInfo copy = table.GetDevice(kFirstId + next);
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
    next = (next + 1) % kDevices;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sizeof(DeviceInfo)));
  if (messages) {
    state.counters["messages/s"] =
        benchmark::Counter(static_cast<double>(messages->messages() - before), benchmark::Counter::kIsRate);
  }
}
BENCHMARK(BM_GetDeviceWhileParsing)->Arg(0)->Arg(1)->ArgName("parsing")->UseRealTime();

void BM_BareRecordCopy(benchmark::State& state) {
  std::vector<std::unique_ptr<DeviceInfo>> records;
  for (int i = 0; i < kDevices; ++i) records.push_back(std::make_unique<DeviceInfo>(MakeDevice(kFirstId + i, 256)));
  int next = 0;
  for (auto _ : state) {
    DeviceInfo copy = *records[static_cast<size_t>(next)];
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
    next = (next + 1) % kDevices;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sizeof(DeviceInfo)));
}
BENCHMARK(BM_BareRecordCopy)->UseRealTime();

// A table of 1,000 devices of 16 named channels, 4 inputs and 2 outputs.
void FillTable(CDeviceManager& table) {
  table.SetMaxDevices(1000);
  for (int i = 0; i < 1000; ++i) {
    DeviceInfo d = MakeDevice(kFirstId + i, 16);
    d.alarmInCount = 4;
    d.alarmOutCount = 2;
    table.AddDevice(d);
  }
}

// The device list of 1,000 devices as the windows and workers take it, into a new vector
// each time: whole records (ListDevices) against summaries (ListDeviceSummaries), and a
// visit of the records in place that reads one field.
void BM_ListDevices1000(benchmark::State& state) {
  CDeviceManager table;
  FillTable(table);
  for (auto _ : state) {
    std::vector<DeviceInfo> devices;
    table.ListDevices(devices);
    benchmark::DoNotOptimize(devices.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ListDevices1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ListDeviceSummaries1000(benchmark::State& state) {
  CDeviceManager table;
  FillTable(table);
  for (auto _ : state) {
    std::vector<DeviceSummary> devices;
    table.ListDeviceSummaries(devices);
    benchmark::DoNotOptimize(devices.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ListDeviceSummaries1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_VisitDevices1000(benchmark::State& state) {
  CDeviceManager table;
  FillTable(table);
  for (auto _ : state) {
    int64_t channels = 0;
    table.VisitDevices([&channels](const DeviceInfo& d) { channels += d.channelCount; });
    benchmark::DoNotOptimize(channels);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_VisitDevices1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A device file of 1,000 devices of 16 named channels, 4 inputs and 2 outputs, with sealed
// passwords, in a program folder of its own: loaded again into the same table (fresh:0)
// and into a new table each time (fresh:1).
void BM_LoadOrganization1000(benchmark::State& state) {
  char pattern[] = "/tmp/tavix-bench-core-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path folder = pattern;
  const std::string file = (folder / "device.xml").string();
  {
    CDeviceManager writer;
    writer.SetProgramFolder(folder.string());
    FillTable(writer);
    writer.SaveToXml(file);
  }
  const bool fresh = state.range(0) != 0;
  auto table = std::make_unique<CDeviceManager>();
  for (auto _ : state) {
    if (fresh) table = std::make_unique<CDeviceManager>();
    table->SetProgramFolder(folder.string());
    table->SetMaxDevices(1000);
    if (table->LoadOrganization(file) != 0 || table->DeviceCount() != 1000) {
      state.SkipWithError("the file did not load");
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadOrganization1000)->Arg(0)->Arg(1)->ArgName("fresh")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavix

BENCHMARK_MAIN();
