#pragma once
// A record cache for the converter tests: records written out by the tests byte by byte,
// the loaded marks and the host values they set, and a trace of the mark replacements.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "controls/paramdesk/model/ConvertContext.h"

namespace tavix::paramdesk::test {

using Bytes = std::vector<uint8_t>;

inline void Put8(Bytes& b, size_t at, uint8_t v) { b.at(at) = v; }
inline void Put16(Bytes& b, size_t at, uint16_t v) {
  b.at(at) = static_cast<uint8_t>(v);
  b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t Get32(const Bytes& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | b.at(at + i);
  return v;
}
inline uint16_t Get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8); }
inline void PutText(Bytes& b, size_t at, const std::string& text) { std::memcpy(b.data() + at, text.data(), text.size()); }
// Every byte a distinct-looking value, so a byte copied from the wrong place shows.
inline Bytes Pattern(size_t size, uint8_t seed) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return b;
}
// Offsets where two buffers differ.
inline std::vector<size_t> Diff(const Bytes& a, const Bytes& b) {
  std::vector<size_t> at;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) at.push_back(i);
  return at;
}

class FakeCache final : public IConvertCache {
 public:
  std::map<int32_t, Bytes> records;
  std::map<int32_t, std::vector<uint32_t>> marks;
  std::map<std::pair<std::string, std::string>, std::string> hostValues;
  DeviceSummary summary{};
  bool perChannel = false;
  bool nve = false;

  uint8_t* Cached(int32_t command, size_t* size) override {
    auto it = records.find(command);
    if (it == records.end()) {
      *size = 0;
      return nullptr;
    }
    *size = it->second.size();
    return it->second.data();
  }
  bool ChannelLoaded(int32_t command, int32_t channel) const override {
    auto it = marks.find(command);
    return it != marks.end() && channel >= 0 && channel < 32 && it->second[channel] != 0;
  }
  void SetChannelMarks(int32_t command, const uint32_t* m) override { marks[command].assign(m, m + 32); }
  DeviceSummary& Summary() override { return summary; }
  void SetPerChannelMode(bool on) override { perChannel = on; }
  bool PerChannelMode() const override { return perChannel; }
  std::string HostValue(const std::string& section, const std::string& key) override {
    auto it = hostValues.find({section, key});
    return it == hostValues.end() ? std::string() : it->second;
  }
  bool IsNveDevice() override { return nve; }

  void Load(int32_t command, int32_t channel) {
    auto& row = marks[command];
    row.resize(32);
    row[channel] = 1;
  }
};

// The base records of a device: system record (type, channels, ports), capabilities,
// protocol level and function list.
struct Device {
  uint8_t type = 5;
  uint8_t channels = 8;
  uint8_t netPorts = 1;
  int32_t protocolLevel = 5;
  bool perChannelFunction = false;
};

inline Bytes SystemRecord(const Device& d) {
  Bytes sys = Pattern(212, 0x10);
  Put8(sys, 148, d.type);
  Put8(sys, 181, d.channels);
  Put8(sys, 182, 4);   // audio inputs
  Put8(sys, 186, 16);  // alarm inputs
  Put8(sys, 187, 3);   // alarm outputs
  Put8(sys, 188, d.netPorts);
  Put8(sys, 204, 0);  // PAL
  return sys;
}

inline void AddBase(FakeCache& cache, const Device& d) {
  cache.records[1] = SystemRecord(d);
  Bytes caps = Pattern(280, 0x40);
  Put32(caps, 144, 5000);
  cache.records[202] = caps;
  Bytes level(4);
  Put32(level, 0, static_cast<uint32_t>(d.protocolLevel));
  cache.records[200] = level;
  Bytes functions(2048);
  Put32(functions, 120, d.perChannelFunction ? 1 : 0);
  Put32(functions, 52, 0x1234);
  cache.records[209] = functions;
}

}  // namespace tavix::paramdesk::test
