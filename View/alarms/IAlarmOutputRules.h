#pragma once
// The alarm-linked video output rule as the global alarm settings page sees it: the rule
// (kind, device, display), its change, and the decoders and decoder servers it may name.
// The program binds it to its alarm-linked video output; tests give a fake.
//
// Threads: the UI thread.
#include <cstdint>
#include <vector>

#include "core/decoders/DecoderRecords.h"

namespace tavix {

struct AlarmVideoOutputRule {
  int32_t kind = -1;     // 1 network video decoder, 2 decoder server, -1 none
  int32_t deviceId = 0;  // the decoder's or server's id
  int32_t display = 0;   // display index from 0
  bool operator==(const AlarmVideoOutputRule&) const = default;
};

class IAlarmOutputRules {
 public:
  virtual ~IAlarmOutputRules() = default;
  virtual AlarmVideoOutputRule GetOutput() = 0;
  // Stores, saves and applies the rule when it differs from the current one. 0, or -1
  // when it could not be saved.
  virtual int SetOutput(const AlarmVideoOutputRule& rule) = 0;
  // Every network video decoder and every decoder server, in the managers' order.
  virtual int GetDevices(std::vector<NvdDeviceInfo>& out) = 0;
  virtual int GetServers(std::vector<VornServerInfo>& out) = 0;
};

}  // namespace tavix
