#pragma once
// A host for the configuration manager: records by config command, a call trace and
// scripted failures.
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/paramdesk/model/IParamHost.h"

namespace tavix::paramdesk::test {

struct HostCall {
  char kind;  // 'g' get, 's' save, 'w' a wait of the refresh sleeper
  int32_t command;
  int32_t channel;
  int32_t size;
  bool buffer;
  intptr_t extra1;
  intptr_t extra2;
  std::vector<uint8_t> bytes;  // what a save sent
};

class FakeParamHost : public IParamHost {
 public:
  std::map<int32_t, std::vector<uint8_t>> records;
  std::map<std::pair<std::string, std::string>, std::string> values;
  std::set<int32_t> failGets;
  std::set<int32_t> failSaves;
  std::vector<HostCall> trace;
  std::vector<std::pair<int32_t, int16_t>> previews;

  // Held by the callbacks, as a host serialises its own calls: the manager calls it from
  // a worker and the UI thread at once.
  std::mutex lock;

  int32_t CallGetParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t extra1,
                      intptr_t extra2) override {
    std::lock_guard<std::mutex> hold(lock);
    trace.push_back({'g', command, channel, size, buffer != nullptr, extra1, extra2, {}});
    if (failGets.count(command)) return 0;
    auto found = records.find(command);
    if (buffer && found != records.end()) {
      std::memcpy(buffer, found->second.data(), std::min<size_t>(found->second.size(), static_cast<size_t>(size)));
    }
    return 1;
  }
  int32_t CallSaveParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t extra1,
                       intptr_t extra2) override {
    std::lock_guard<std::mutex> hold(lock);
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    trace.push_back({'s', command, channel, size, buffer != nullptr, extra1, extra2,
                     bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>()});
    if (failSaves.count(command)) return 0;
    if (bytes && command < 500) records[command].assign(bytes, bytes + size);
    return 1;
  }
  std::string GetConfigValue(const std::string& section, const std::string& key) override {
    auto found = values.find({section, key});
    return found == values.end() ? std::string() : found->second;
  }
  void FirePreviewVideo(int32_t window, int16_t channel, bool) override { previews.push_back({window, channel}); }

  std::vector<int32_t> GetCommands() const {
    std::vector<int32_t> out;
    for (const HostCall& call : trace) {
      if (call.kind == 'g') out.push_back(call.command);
    }
    return out;
  }
};

// A 212-byte system record: device type at 148, its text at 149, channel, audio, alarm
// in/out and network port counts at 181, 182, 186, 187, 188.
inline std::vector<uint8_t> SystemRecord(uint8_t type, uint8_t channels, const char* typeText = "DVR") {
  std::vector<uint8_t> record(212, 0);
  record[0] = 0x11;
  record[148] = type;
  std::memcpy(record.data() + 149, typeText, std::strlen(typeText));
  record[181] = channels;
  record[182] = 2;
  record[186] = 4;
  record[187] = 3;
  record[188] = 1;
  return record;
}

// The four base records with a device of the given type and channel count.
inline void PutBaseRecords(FakeParamHost& host, uint8_t type, uint8_t channels, bool perChannel = false) {
  host.records[1] = SystemRecord(type, channels);
  host.records[202] = std::vector<uint8_t>(280, 0);
  host.records[202][12] = 0x10;  // snapshots supported
  host.records[200] = {5, 0, 0, 0};
  host.records[209] = std::vector<uint8_t>(2048, 0);
  host.records[209][4] = 1;                     // entry 1: e-mail
  host.records[209][120] = perChannel ? 1 : 0;  // entry 30: per-channel records
}

}  // namespace tavix::paramdesk::test
