#pragma once
// Core parts for tests that reach no device: the SDK and proxy entry points the core calls
// while it is built and shut down do nothing.
#include <memory>

#include "core/CClientCore.h"
#include "platform/SoundPlayer.h"

namespace tavix::test {

inline CoreParts QuietCoreParts() {
  static const NetSdkApi sdk = [] {
    NetSdkApi a;
    a.Init = [](NetSdkDisconnectCallback, intptr_t) { return int32_t{1}; };
    a.Cleanup = [] {};
    a.SetNetworkParam = [](const NetSdkNetworkParam*) { return int32_t{1}; };
    a.SetMessageCallback = [](NetSdkMessageCallback, intptr_t) { return int32_t{1}; };
    return a;
  }();
  static const RelayHubApi proxy = [] {
    RelayHubApi a;
    a.Init = [] { return int32_t{1}; };
    a.Cleanup = [] { return int32_t{1}; };
    a.AddDevice = [](int32_t, const ProxyDeviceRecord*) { return ProxyDeviceHandle{0}; };
    a.DeleteDevice = [](ProxyDeviceHandle) { return int32_t{1}; };
    return a;
  }();
  CoreParts parts;
  parts.netSdk = &sdk;
  parts.proxy = &proxy;
  parts.soundPlayer = std::make_unique<platform::FakeSoundPlayer>();  // no test plays a sound
  return parts;
}

}  // namespace tavix::test
