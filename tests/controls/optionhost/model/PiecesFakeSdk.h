/*
 * Stands in for the device calls so that page code can run without hardware. Api() stores the
 * device in a static pointer and returns a table whose functions capture nothing and find the
 * device through that pointer. Each of them logs the call, looks its record up and lets Answer
 * copy it out. PutLe32 and PutText fill the records that tests place in the maps.
 */
#pragma once
// A device behind the host's entry-point table, for the page-tree and variant pieces: the
// records it holds by number, and every call logged as "<call> <number>/<channel> <wait>".
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "controls/optionhost/model/HostSdkApi.h"

namespace tavix::optionhost::test {

struct FakeDevice {
  std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> channelConfigs;  // (command, channel)
  std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> extendedConfigs;  // (command, channel)
  std::map<int32_t, std::vector<uint8_t>> blocks;
  std::map<int32_t, std::vector<uint8_t>> states;
  std::vector<uint8_t> accounts;  // empty: the read fails
  std::vector<std::string> calls;

  // The pointer is not cleared when a device goes away, so a table may be used only while its
  // device lives. A later Api() call on another device redirects the earlier tables too.
  static FakeDevice*& Current() {
    static FakeDevice* current = nullptr;
    return current;
  }

  // Copies the record into the caller's buffer; 0 when there is none.
  static int32_t Answer(const std::vector<uint8_t>* record, void* buffer, uint32_t size, uint32_t* length) {
    if (record == nullptr) return 0;
    // Copies no more than the buffer holds, but the length below is that of the whole record. A
    // 12-byte record read into 8 bytes copies 8 and reports 12.
    std::memcpy(buffer, record->data(), std::min<size_t>(size, record->size()));
    if (length != nullptr) *length = static_cast<uint32_t>(record->size());
    return 1;
  }
  template <typename Map, typename Key>
  static const std::vector<uint8_t>* Find(const Map& map, const Key& key) {
    auto it = map.find(key);
    // Points into the map, so it is valid only while that entry stays there.
    return it == map.end() ? nullptr : &it->second;
  }
  void Log(const char* call, int32_t number, int32_t channel, int32_t wait) {
    calls.push_back(std::string(call) + " " + std::to_string(number) + "/" + std::to_string(channel) + " " +
                    std::to_string(wait));
  }

  // The entry-point table over this device (one device at a time).
  HostSdkApi Api() {
    // Keeps this object's address, so call it on the device in its final place, not before a copy
    // or move.
    Current() = this;
    HostSdkApi api;
    api.GetChannelConfig = [](int32_t, int32_t command, int32_t channel, void* buffer, uint32_t size,
                              uint32_t* length, int32_t wait) -> int32_t {
      FakeDevice& d = *Current();
      // Logged before the lookup, so a read that fails shows up as well.
      d.Log("config", command, channel, wait);
      return Answer(Find(d.channelConfigs, std::make_pair(command, channel)), buffer, size, length);
    };
    api.GetDevConfigEx = [](int32_t, int32_t command, int32_t channel, int32_t, void* buffer, uint32_t size,
                            uint32_t* length, int32_t wait) -> int32_t {
      FakeDevice& d = *Current();
      d.Log("configex", command, channel, wait);
      return Answer(Find(d.extendedConfigs, std::make_pair(command, channel)), buffer, size, length);
    };
    api.GetDevConfig = [](int32_t, int32_t block, void* buffer, uint32_t size, uint32_t* length,
                          int32_t wait) -> int32_t {
      FakeDevice& d = *Current();
      d.Log("block", block, 0, wait);
      return Answer(Find(d.blocks, block), buffer, size, length);
    };
    api.QueryDevState = [](int32_t, int32_t type, void* buffer, uint32_t size, uint32_t* length,
                           int32_t wait) -> int32_t {
      FakeDevice& d = *Current();
      d.Log("state", type, 0, wait);
      return Answer(Find(d.states, type), buffer, size, length);
    };
    api.Ordinal124 = [](int32_t, void* buffer, int32_t wait) -> int32_t {
      FakeDevice& d = *Current();
      d.Log("accounts", 124, 0, wait);
      // This call is given no buffer size, so the whole record is copied and the caller's buffer
      // must have room for it.
      return Answer(d.accounts.empty() ? nullptr : &d.accounts, buffer, static_cast<uint32_t>(d.accounts.size()),
                    nullptr);
    };
    return api;
  }
};

inline void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  // Low byte first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void PutText(std::vector<uint8_t>& bytes, size_t at, const std::string& text) {
  // Writes no closing zero and relies on the record being zeroed beforehand. The text must fit
  // behind the offset.
  std::memcpy(bytes.data() + at, text.data(), text.size());
}

}  // namespace tavix::optionhost::test
