// The e-map model: reading and printing an e-map document of 1,000 maps holding 20,000
// items (20 a map, all eight kinds, a tree three levels deep), and an organisation of 1,000
// devices of 16 channels each.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "controls/emap/CFLDeviceNodes.h"
#include "controls/emap/CFLOrganization.h"
#include "controls/emap/XMLMapItem.h"
#include "controls/emap/XMLMapParser.h"

namespace {

using namespace tavix::emap;

constexpr int kMaps = 1000;
constexpr int kItemsPerMap = 20;

// Maps numbered 1..1000, map n under map (n - 2) / 32 + 1.
std::string LargeEmap() {
  XMLMapParser document;
  // Slot 0 stays unused, so a map's number is also its index.
  std::vector<XMLMapItem*> maps(kMaps + 1, nullptr);
  maps[1] = document.AddMap(1, "0:0");
  // The parent is always a lower number, so its pointer is already set when it is read. Maps 2 to
  // 33 go under map 1 ((33 - 2) / 32 + 1 = 1), and map 34 is the first under map 2. Map 1000 lands
  // under map 32, which keeps the tree at three levels.
  for (int n = 2; n <= kMaps; ++n) maps[n] = maps[(n - 2) / 32 + 1]->AddSubMap(n, "100:200");
  for (int n = 1; n <= kMaps; ++n) {
    XMLMapItem* map = maps[n];
    for (int i = 0; i < kItemsPerMap; ++i) {
      // The "I" between the two numbers keeps ids distinct: map 1 item 11 is "M1I11", map 11 item
      // 1 is "M11I1".
      const std::string id = "M" + std::to_string(n) + "I" + std::to_string(i);
      const char* pos = "1024:768";
      // Twenty items do not divide evenly by eight: each map gets three of the kinds in cases 0 to
      // 3 and two of each of the others.
      switch (i % 8) {
        case 0: map->AddCamera(id.c_str(), 1, 90, pos); break;
        case 1: map->AddAlarmDev(id.c_str(), 2, pos); break;
        case 2: map->AddDoor(id.c_str(), "P1", "Front door of the hall", pos, 1, 3); break;
        case 3: map->AddAlarmInput(id.c_str(), "P2", "Smoke detector", pos, 1, 2, 3); break;
        case 4: map->AddAlarmOutput(id.c_str(), "P3", "Siren", pos, 1, 2); break;
        case 5: map->AddSpotInput(id.c_str(), "P4", "Temperature", pos, 1, 2, 30, 0.5, 10, 20, 30); break;
        case 6: map->AddSpotOutput(id.c_str(), "P5", "Fan", pos, 1, 2); break;
        // Domains take a number instead of the text id. It stays unique while a map has at most
        // 100 items: map 1 uses 107 and 115, map 2 uses 207 and 215.
        default: map->AddDomain(n * 100 + i, pos, "Branch"); break;
      }
    }
  }
  for (int i = 1; i <= 200; ++i) document.AddImage("Picture", "Floor plan", "1_2_3.JPG");
  return document.ToText();
}

void EmapLoad(benchmark::State& state) {
  const std::string text = LargeEmap();
  XMLMapParser document;
  // One document takes every load, so passes after the first call it on a document that has been
  // loaded before.
  for (auto _ : state) benchmark::DoNotOptimize(document.LoadFromString(text.c_str()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}

void EmapPrint(benchmark::State& state) {
  const std::string text = LargeEmap();
  XMLMapParser document;
  document.LoadFromString(text.c_str());
  // Allocated once, ahead of the loop, so the timing leaves out the buffer's own allocation.
  std::vector<char> buffer(text.size() + 2);
  size_t length = 0;
  for (auto _ : state) benchmark::DoNotOptimize(document.SaveToString(buffer.data(), buffer.size(), &length));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

std::string LargeOrganization() {
  CFLOrganization root;
  root.grade = 1;
  for (int d = 0; d < 1000; ++d) {
    CFLDevice* device = root.createDevice("DEV" + std::to_string(d));
    device->title = "Device " + std::to_string(d);
    device->ip = "127.0.0.1";
    device->channel = 16;
    device->rights = CFLRights::Parse("9001:1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16$9005");
    for (int c = 0; c < 16; ++c) {
      CFLChannel* channel = device->createChannel(c);
      channel->id = "DEV" + std::to_string(d) + "_" + std::to_string(c);
      channel->camera = "cam";
      channel->title = "Camera " + std::to_string(c);
    }
  }
  return root.toText();
}

void OrganizationLoad(benchmark::State& state) {
  const std::string text = LargeOrganization();
  for (auto _ : state) {
    // A new root for each pass puts its construction and the release of the whole tree inside the
    // measured time.
    CFLOrganization root;
    benchmark::DoNotOptimize(root.fromStream(text.c_str()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void OrganizationPrint(benchmark::State& state) {
  const std::string text = LargeOrganization();
  CFLOrganization root;
  // What gets printed is the tree read back from text, not the one built in memory.
  root.fromStream(text.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(root.toText());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

BENCHMARK(EmapLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(EmapPrint)->Unit(benchmark::kMillisecond);
BENCHMARK(OrganizationLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(OrganizationPrint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
