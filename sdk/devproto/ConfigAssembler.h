#pragma once
// Collects the fragments of one configuration record, in order, up to its total size.
// The device uses it for 0xC1 writes, the client for 0xB3 replies.
#include <cstdint>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"

namespace tavix::devproto {

class ConfigAssembler {
 public:
  enum class Status { Incomplete, Complete, Refused };

  // `maxTotal` bounds the record size a peer may announce.
  explicit ConfigAssembler(uint32_t maxTotal = 1u << 20);

  // Adds the next fragment. The first fragment starts at offset 0 and fixes the command,
  // channel and total; every later one must continue exactly where the record stands.
  // A refused fragment discards the partial record.
  Status Add(const ConfigFragment& fragment);

  // The offset the next fragment must start at.
  uint32_t nextOffset() const { return static_cast<uint32_t>(record_.size()); }
  bool active() const { return active_; }
  // The whole record once Add() said Complete; the assembler is then empty again.
  std::vector<uint8_t> TakeRecord();
  void Reset();

 private:
  uint32_t maxTotal_;
  bool active_ = false;
  bool complete_ = false;
  uint16_t command_ = 0;
  int channel_ = kDeviceWide;
  uint32_t total_ = 0;
  std::vector<uint8_t> record_;
};

}  // namespace tavix::devproto
