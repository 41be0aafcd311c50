#pragma once
// The pieces every page's default records are made of: a record's bytes, a record put only
// where the store has none, a zero-filled text, and the filler of bytes no page writes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"
#include "sim/devsim/ConfigStore.h"

namespace tavix::devsim {

// Bytes no page writes hold this, so a save that touches them shows.
inline constexpr uint8_t kUnwritten = 0xA5;

template <typename Record>
std::vector<uint8_t> Bytes(const Record& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

inline void PutIfMissing(ConfigStore& store, uint16_t command, std::vector<uint8_t> record,
                         int channel = devproto::kDeviceWide) {
  if (!store.Get(command, channel)) store.Put(command, channel, std::move(record));
}

// The text in the field, cut to leave its terminator, the rest zero.
template <size_t N>
void Text(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

template <size_t N>
void Unwritten(uint8_t (&bytes)[N]) {
  std::memset(bytes, kUnwritten, N);
}

}  // namespace tavix::devsim
