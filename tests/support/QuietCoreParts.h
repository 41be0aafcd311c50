#pragma once
// Core parts for tests that reach no device: the SDK and proxy entry points the core calls
// while it is built and shut down do nothing.
#include <memory>

#include "core/CoreParts.h"
#include "core/NetSdkApi.h"
#include "core/RelayHubApi.h"
#include "core/decoders/CVornServerMgr.h"
#include "platform/SoundPlayer.h"
#include "tests/support/FakeSoundPlayer.h"

namespace tavix::test {

// SDK, proxy and decoder-server tables that start nothing (the proxy would listen).
inline const NetSdkApi& QuietSdkApi() {
  static const NetSdkApi api = [] {
    NetSdkApi a;
    a.Init = [](NetSdkDisconnectCallback, intptr_t) { return int32_t{1}; };
    a.Cleanup = [] {};
    a.SetNetworkParam = [](const NetSdkNetworkParam*) { return int32_t{1}; };
    a.SetMessageCallback = [](NetSdkMessageCallback, intptr_t) { return int32_t{1}; };
    return a;
  }();
  return api;
}

inline const RelayHubApi& QuietProxyApi() {
  static const RelayHubApi api = [] {
    RelayHubApi a;
    a.Init = [] { return int32_t{1}; };
    a.Cleanup = [] { return int32_t{1}; };
    a.AddDevice = [](int32_t, const ProxyDeviceRecord*) { return ProxyDeviceHandle{1}; };
    a.DeleteDevice = [](ProxyDeviceHandle) { return int32_t{1}; };
    return a;
  }();
  return api;
}

inline const VornApi& QuietVornApi() {
  static const VornApi api{[](VornNotifyCallback, intptr_t) { return int32_t{1}; }, [] {}};
  return api;
}

inline CoreParts QuietCoreParts() {
  CoreParts parts;
  parts.netSdk = &QuietSdkApi();
  parts.proxy = &QuietProxyApi();
  parts.vorn = &QuietVornApi();
  parts.soundPlayer = std::make_unique<platform::FakeSoundPlayer>();  // no test plays a sound
  return parts;
}

}  // namespace tavix::test
