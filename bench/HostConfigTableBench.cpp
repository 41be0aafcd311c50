// The configuration host's command table against devsim in-process on loopback: every get
// row once, at its record size, as a configuration window's first load asks for them;
// beside one read of the 212-byte system record (the round trip every row pays at least).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/optionhost/model/CHostConfigTable.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"

namespace {

using tavix::optionhost::CHostConfigTable;

struct Row {
  int32_t command;
  int32_t channel;
  int32_t size;
};

// Every get row of the table with the size its page reads (8 channels).
std::vector<Row> GetRows() {
  std::vector<Row> rows;
  // Must equal profile.channels in Device, since the per-channel records are sized from it:
  // command 3 asks for 8 * 340 = 2720 bytes.
  const int32_t n = 8;
  // Pairs of command and buffer size in bytes. These 81 rows are asked for once each, with channel
  // -1 except for the two single-channel records.
  const std::pair<int32_t, int32_t> configs[] = {
      {1, 212},      {2, 1852},    {3, n * 340},  {5, n * 1184}, {6, 1916},    {7, 142956}, {8, 24},
      {10, 20},      {11, 1256},   {12, 9448},    {13, n * 56},  {14, 344},    {15, 19416}, {17, n * 904},
      {18, 12},      {19, 8},      {20, n * 4752}, {25, 34184},  {27, 1382},   {28, 288},   {29, 308},
      {30, 26760},   {31, n * 396}, {33, 184},    {34, 1232},    {35, 820},    {36, 1092},  {49, 4},
      {53, 6276},    {55, 1544},   {56, 72},      {57, 68352},   {58, 68352},  {59, 101248}, {60, 68352},
      {61, 68352},   {62, 6408},   {63, 960},     {64, 7956},    {66, 532},    {72, 103424}, {73, 4480},
      {74, 256},     {75, 1544},   {80, 19416},   {81, 324},     {82, 972},    {83, 392},   {84, 7296},
      {85, 8},       {100, 6152},  {102, 32},     {103, 128},    {104, n},     {109, 256},  {110, 26760},
      {120, 8},      {121, 552960}, {124, 26760}, {136, 144},    {140, 128},   {200, 4},    {201, 1004},
      {202, 280},    {203, 256},   {204, n * 136}, {205, 384},   {206, 5508},  {207, 48},   {209, 2048},
      {210, 4932},   {211, 176},   {212, 68},     {460, 36},     {470, 6496},  {500, 118592}, {2003, 8},
      {2005, 8},     {405, 3504},  {407, 25752},  {2002, 41604},
  };
  // The OSD and UPNP records are one channel's: channel 0.
  for (const auto& [command, size] : configs) rows.push_back({command, command == 35 || command == 82 ? 0 : -1, size});
  // Per-channel named configurations: every channel of the device.
  const std::pair<int32_t, int32_t> perChannel[] = {{400, 61440},  {401, 61440},  {402, 93312},  {403, 60160},
                                                    {404, 60288},  {406, 168704}, {408, 131584}, {409, 142956},
                                                    {411, 38144},  {412, 50304},  {413, 8960}};
  // Eleven commands times eight channels add 88 rows, which makes 169 in the whole list.
  for (const auto& [command, size] : perChannel) {
    for (int32_t channel = 0; channel < n; ++channel) rows.push_back({command, channel, size});
  }
  return rows;
}

// One device, one login and one table for the whole program.
struct Device {
  Device() {
    tavix::devsim::DeviceProfile profile;
    profile.channels = 8;
    profile.user = "admin";
    profile.password = "12345";
    server = std::make_unique<tavix::devsim::DeviceServer>(tavix::devsim::DeviceServer::Settings{}, profile);
    // If either call fails, the constructor returns with login still 0, and that is what the
    // benchmarks test before they use the table. The || also keeps the SDK from being initialised
    // when the server did not start.
    if (!server->Start() || !NetSdk_Init(nullptr, 0)) return;
    int32_t error = 0;
    login = NetSdk_LoginEx("127.0.0.1", server->port(), "admin", "12345", 0, nullptr, nullptr, &error);
    table.SetSession(login, false, "");
  }
  ~Device() {
    // Order matters: the logout needs the SDK still initialised and the device still listening, so
    // the server is stopped last.
    if (login > 0) NetSdk_Logout(login);
    NetSdk_Cleanup();
    server->Stop();
  }
  std::unique_ptr<tavix::devsim::DeviceServer> server;
  int32_t login = 0;
  CHostConfigTable table{tavix::optionhost::RealHostSdkApi()};
};

Device& TheDevice() {
  // Built on the first call and kept until the program exits. Both benchmarks call this ahead of
  // their timing loops, so server start and login are not measured.
  static Device device;
  return device;
}

void WholeGetTable(benchmark::State& state) {
  Device& device = TheDevice();
  if (device.login <= 0) {
    state.SkipWithError("no login to devsim");
    return;
  }
  const std::vector<Row> rows = GetRows();
  std::vector<std::vector<uint8_t>> buffers;
  // One buffer per row, at the same index and of exactly the size passed to Get, allocated before
  // timing starts.
  for (const Row& row : rows) buffers.emplace_back(static_cast<size_t>(row.size));
  int64_t answered = 0;
  for (auto _ : state) {
    // Reset on each pass, so the "answered" counter reports the last pass alone and can be
    // compared directly with "rows".
    answered = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      // The comparison turns any non-zero result into 1, so this counts rows and does not add up
      // return values.
      answered += device.table.Get(rows[i].command, rows[i].channel, buffers[i].data(), rows[i].size, 0, 0) != 0;
    }
  }
  state.counters["rows"] = static_cast<double>(rows.size());
  state.counters["answered"] = static_cast<double>(answered);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
// Wall-clock time is used because a get spends much of its time waiting on the loopback
// connection, which this thread's CPU time would leave out.
BENCHMARK(WholeGetTable)->Unit(benchmark::kMillisecond)->UseRealTime();

void SystemRecord(benchmark::State& state) {
  Device& device = TheDevice();
  if (device.login <= 0) {
    state.SkipWithError("no login to devsim");
    return;
  }
  // Same command, channel and size as the first row of GetRows, so the two results can be set side
  // by side.
  std::vector<uint8_t> buffer(212);
  for (auto _ : state) benchmark::DoNotOptimize(device.table.Get(1, -1, buffer.data(), 212, 0, 0));
}
BENCHMARK(SystemRecord)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
