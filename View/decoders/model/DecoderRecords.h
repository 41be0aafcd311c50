#pragma once
// The network decoder and decoder-server records the core passes through. They hold only
// what the core reads of them until the decoders are built.
#include <cstdint>

namespace tavix {

struct NvdDeviceInfo {
  int32_t id = 0;  // 0: not found
  char title[33] = {};
  char ip[257] = {};
  uint16_t port = 0;
  int32_t loggedIn = 0;
  int32_t loginHandle = 0;
};

struct VornServerInfo {
  int32_t id = 0;  // 0: not found
  char title[33] = {};
  char ip[257] = {};
  uint16_t port = 0;
  int32_t loggedIn = 0;
  int32_t loginHandle = 0;
};

// One channel of a decoder-server task window (the library's 128-byte record).
struct VornTaskRecord {
  char address[32] = {};
  int32_t port = 0;
  char user[32] = {};
  char password[32] = {};
  int32_t channel = 0;
  int32_t streamType = 0;
  int32_t stayTime = 0;
  int32_t preset = 0;
  int32_t reserved = 0;
  int32_t windowCount = 0;
  int32_t window = 0;
};
static_assert(sizeof(VornTaskRecord) == 128);

}  // namespace tavix
