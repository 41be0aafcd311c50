#pragma once
// The core's device command sender: switches one alarm output of a device through the
// network SDK, with the wait time the core chose for its network rate class.
#include <array>
#include <cstdint>

namespace tavix {

struct NetSdkApi;

class CDeviceCommand {
 public:
  static constexpr int32_t kAlarmOutputControl = 101;

  CDeviceCommand();

  // The SDK table the commands go through (the real library by default).
  void SetNetSdkApi(const NetSdkApi* api);
  // The core's five SDK timing words; the first is the wait time in ms.
  void Set(const std::array<int32_t, 5>& words);
  std::array<int32_t, 5> words() const { return words_; }

  // Sends {12, index, state} as control 101: 0 when the SDK accepts it, else -1.
  int SetAlarmOutput(int32_t loginHandle, int32_t index, int32_t state) const;

 private:
  const NetSdkApi* sdk_;
  std::array<int32_t, 5> words_{};
};

}  // namespace tavix
