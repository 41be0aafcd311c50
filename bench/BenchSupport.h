#pragma once
// Pieces shared by the core benchmarks.
#include <chrono>
#include <cstdint>

#include "core/RelayHubApi.h"

namespace tavix::bench {

// Seconds of the steady clock since `from`.
inline double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A proxy table that starts nothing (the real proxy would listen).
inline const RelayHubApi& QuietProxy() {
  static const RelayHubApi api = [] {
    RelayHubApi a;
    a.Init = [] { return int32_t{1}; };
    a.Cleanup = [] { return int32_t{1}; };
    a.AddDevice = [](int32_t, const ProxyDeviceRecord*) { return ProxyDeviceHandle{0}; };
    a.DeleteDevice = [](ProxyDeviceHandle) { return int32_t{1}; };
    return a;
  }();
  return api;
}

}  // namespace tavix::bench
