#pragma once
// A proxy server in the test process with one auto-registration device served by the test
// plug-in, which relays to a simulated device on loopback.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "ProxyTestSupport.h"
#include "libs/relayhub/internal/CProxyServer.h"
#include "sim/devsim/DeviceServer.h"

namespace tavix::relayhub::test {

class ProxyBench {
 public:
  struct Config {
    std::string user = "admin";
    std::string password = "s3cret-pass";
    int64_t loginTimeoutMs = 10000;
    int64_t timerPeriodMs = 3600000;  // timers run when a test calls them
    int32_t channels = 4;
  };

  ProxyBench();
  explicit ProxyBench(Config config);
  ~ProxyBench();

  // Starts the device and the proxy, adds the device and waits until it listens.
  bool Start();
  void StopDevice();
  // Logs the client in; the link id from the reply, or 0.
  uint32_t Login(RawClient& client);

  CProxyServer& server() { return *server_; }
  devsim::DeviceServer& device() { return *device_; }
  FixtureHooks& hooks() { return hooks_; }
  int32_t handle() const { return handle_; }
  uint16_t clientPort() { return server_->ClientPort(handle_); }
  const Config& config() const { return config_; }
  const std::filesystem::path& pluginFolder() const { return folder_; }

 private:
  Config config_;
  std::filesystem::path folder_;
  std::unique_ptr<devsim::DeviceServer> device_;
  std::unique_ptr<CProxyServer> server_;
  FixtureHooks hooks_;
  int32_t handle_ = 0;
};

}  // namespace tavix::relayhub::test
