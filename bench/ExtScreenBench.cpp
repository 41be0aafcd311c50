// The extended screens' stream routing: InputStreamData per block with 3 screens x 16
// windows open, each on a connection of its own, against a bare loop over the same ports.
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "core/liveview/CExtScreenWndTable.h"

namespace {

using namespace tavix;

// Ports that only count what they are fed.
class CountingHost : public IExtScreenHost {
 public:
  ExtScreenDevice GetDevice(int id) override { return {id, "bench", 16, 1}; }
  int32_t OpenStreamPort(intptr_t) override { return nextPort_++; }
  void ClosePort(int32_t) override {}
  void InputData(int32_t, const uint8_t*, int32_t length) override {
    fed.fetch_add(static_cast<uint64_t>(length), std::memory_order_relaxed);
  }
  int32_t StartRealPlay(int32_t, int32_t, int32_t) override { return nextHandle_++; }
  void StopRealPlay(int32_t) override {}
  void GotoPreset(int32_t, int32_t, int32_t) override {}
  void NotifyChannelClosed(int32_t, int32_t) override {}
  std::string MakePictureFile(const ExtScreenDevice&, int32_t, time_t) override { return {}; }
  bool SnapshotPort(int32_t, const std::string&) override { return false; }
  int InsertRecordRow(const RecordFileRow&) override { return -1; }
  int ViewWindowCount(int) override { return 0; }
  bool GetViewPicture(int, int, ExtScreenPicture&) override { return false; }
  CMonitorSchemeStore* Schemes() override { return nullptr; }
  int MaxWindowSetting() override { return 16; }
  time_t Now() override { return 0; }
  std::atomic<uint64_t> fed{0};

 private:
  int32_t nextPort_ = 0;
  int32_t nextHandle_ = 1000;
};

struct Table {
  CountingHost host;
  CExtScreenWndTable table;
  std::vector<int32_t> handles;
  Table() {
    table.SetHost(&host);
    for (int s = 0; s < kExtScreenCount; ++s) {
      for (int w = 0; w < 16; ++w) {
        ExtScreenOpenRequest r;
        r.screen = s;
        r.window = w;
        r.deviceId = 1000 + s;
        r.channel = w;
        table.OpenChannel(r);
        ExtScreenWndInfo info;
        table.GetWindowInfo(s, w, info);
        handles.push_back(info.picture.realPlayHandle);
      }
    }
  }
};

// One table for every benchmark thread, as the network threads share the core's.
Table& Shared() {
  static Table table;
  return table;
}

// One block of a window's connection: the routing snapshot, one lookup, one port.
void BM_InputStreamData(benchmark::State& state) {
  Table& t = Shared();
  std::vector<uint8_t> block(static_cast<size_t>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.table.InputStreamData(t.handles[i], block.data(), block.size()));
    i = (i + 1) % t.handles.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InputStreamData)->Arg(1024)->Arg(65536)->ThreadRange(1, 4);

// A block of a main-window connection: the core calls the table for it too.
void BM_InputStreamDataMiss(benchmark::State& state) {
  Table& t = Shared();
  std::vector<uint8_t> block(1024);
  for (auto _ : state) benchmark::DoNotOptimize(t.table.InputStreamData(1, block.data(), block.size()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InputStreamDataMiss)->ThreadRange(1, 4);

// The bare hand-over to the port, without the table.
void BM_BarePortInput(benchmark::State& state) {
  Table& t = Shared();
  std::vector<uint8_t> block(1024);
  int32_t port = 0;
  for (auto _ : state) {
    t.host.InputData(port, block.data(), static_cast<int32_t>(block.size()));
    port = (port + 1) % 48;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarePortInput);

}  // namespace

BENCHMARK_MAIN();
