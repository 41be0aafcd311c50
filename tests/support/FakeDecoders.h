#pragma once
// A decoder manager for tests that reach no decoder.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/decoders/CNvdManager.h"

namespace tavix::test {

// A decoder manager over a table of records: it keeps every decode channel's block and logs
// each call; a record is found by its login handle as by its id.
class FakeDecoders : public CNvdManager {
 public:
  NvdDeviceInfo GetDevice(int id) override {
    auto it = records.find(id);
    return it == records.end() ? NvdDeviceInfo{} : it->second;
  }
  NvdDeviceInfo FindByLoginHandle(int handle) override {
    for (const auto& entry : records) {
      if (handle != 0 && entry.second.loginHandle == handle) return entry.second;
    }
    return {};
  }
  int ControlDecodeTour(int id, int channel, int start, int waitMs) override {
    calls.push_back("tour " + std::to_string(id) + "/" + std::to_string(channel) + " " + std::to_string(start) +
                    " " + std::to_string(waitMs));
    return 0;
  }
  int GetConfig(int id, int channel, DecodeChannelBlock& block, int) override {
    calls.push_back("get " + std::to_string(id) + "/" + std::to_string(channel));
    if (failingReads.count(channel)) return -1;
    // What the decoder held: old entries and a tail that must come back unchanged.
    std::memset(&block, 0x5A, sizeof(block));
    block.entryCount = 3;
    return 0;
  }
  int SetConfig(int id, int channel, const DecodeChannelBlock& block, int) override {
    std::string text = "set " + std::to_string(id) + "/" + std::to_string(channel) + ": " +
                       std::to_string(block.entryCount);
    for (int k = 0; k < block.entryCount && k < DecodeChannelBlock::kMaxEntries; ++k) {
      const DecodeTourEntry& e = block.entries[k];
      text += " | " + std::string(e.ip) + ":" + std::to_string(e.port) + " ch" + std::to_string(e.channel) + " s" +
              std::to_string(e.subStream) + " t" + std::to_string(e.timeSpan) + " " + e.user + "/" + e.password;
    }
    calls.push_back(text);
    written[channel] = block;
    return 0;
  }

  std::map<int, NvdDeviceInfo> records;
  std::set<int> failingReads;
  std::vector<std::string> calls;
  std::map<int, DecodeChannelBlock> written;
};

}  // namespace tavix::test
