#pragma once
// A devsim device logged in with the network SDK, as a record the core keeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/DeviceInfo.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/DeviceServer.h"

namespace tavix::test {

// Logs in to the device on loopback as "admin" with "12345" (the fixtures' devices) and
// returns its record as a login leaves it: id, title, address, port, the login handle and
// the channel count; `info` gets what the login reported. A refused login fails the test
// and leaves the handle at 0 or below.
inline DeviceInfo LoginDevsimDevice(const devsim::DeviceServer& server, int id, const std::string& title,
                                    NetSdkDeviceInfo* info = nullptr) {
  NetSdkDeviceInfo reported{};
  int32_t error = 0;
  const int32_t login = NetSdk_LoginEx("127.0.0.1", server.port(), "admin", "12345", 0, nullptr, &reported, &error);
  EXPECT_GT(login, 0) << "login to devsim on port " << server.port() << ": error " << error;
  DeviceInfo d;
  d.id = id;
  SetText(d.title, title);
  SetText(d.ip, "127.0.0.1");
  d.port = server.port();
  d.loggedIn = 1;
  d.loginHandle = login;
  d.channelCount = reported.channels;
  if (info) *info = reported;
  return d;
}

}  // namespace tavix::test
