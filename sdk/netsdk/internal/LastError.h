#pragma once
// The calling thread's last error of the network library (NetSdk_GetLastError) and the
// helpers every exported operation shares.
#include <cstdint>
#include <memory>

namespace tavix::netsdk {

class DeviceSession;

void SetLastError(int32_t code);
// Helpers of the exported operations: 0 with the code set, 1 with the error cleared.
inline int32_t FailWith(int32_t code) {
  SetLastError(code);
  return 0;
}
inline int32_t Succeed() {
  SetLastError(0);
  return 1;
}
// The live session of a login handle; none (with the last error set) when the library is
// not initialised or the handle is unknown.
std::shared_ptr<DeviceSession> FindSession(int32_t login);
// The monotonic deadline of a call that waits `waitMs` (0: the configured wait time).
int64_t DeadlineAfter(int32_t waitMs);
// The short names the exported operations' files use for the two.
inline std::shared_ptr<DeviceSession> Session(int32_t login) { return FindSession(login); }
inline int64_t Deadline(int32_t waitMs) { return DeadlineAfter(waitMs); }

}  // namespace tavix::netsdk
