/*
 * Brings up a simulated device and a proxy server that relays to it, and logs clients in. Start
 * goes step by step and returns false at the first failure, leaving whatever is already running to
 * the destructor. The device starts first because its port goes into the record given to the
 * server.
 */
#include "ProxyBench.h"

#include "tests/BuildPaths.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::relayhub::test {

ProxyBench::ProxyBench() : ProxyBench(Config{}) {}

ProxyBench::ProxyBench(Config config) : config_(std::move(config)) {}

ProxyBench::~ProxyBench() {
  // The server stops and goes away before the device, so it does not lose its device while still
  // running.
  if (server_) server_->Stop();
  server_.reset();
  StopDevice();
}

void ProxyBench::StopDevice() {
  if (device_) device_->Stop();
}

bool ProxyBench::Start() {
  folder_ = tavix::test::MakeTempDir("plugins");
  if (!CopyModule(TAVIX_FIXTURE_ENROLLEE, folder_, "libenrollee.so")) return false;
  devsim::DeviceProfile profile;
  profile.user = config_.user;
  profile.password = config_.password;
  profile.channels = static_cast<uint8_t>(config_.channels);
  device_ = std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, profile);
  if (!device_->Start()) return false;

  CProxyServer::Options options;
  options.moduleFolder = folder_.string();
  options.loginTimeoutMs = config_.loginTimeoutMs;
  options.timerPeriodMs = config_.timerPeriodMs;
  options.stopBoundMs = 5000;
  options.engineWorkers = 2;
  options.enginePollThreads = 2;
  server_ = std::make_unique<CProxyServer>(options);
  if (server_->Start() != 1) return false;
  const ProxyDeviceRecord record =
      MakeRecord(device_->port(), config_.user, config_.password, "DEV-0001", 0, config_.channels);
  handle_ = server_->AddDevice(static_cast<int>(PluginKind::Enrollee), &record, 1);
  if (handle_ <= 0 || !hooks_.Bind(folder_ / "libenrollee.so")) return false;
  // The plug-in reports the device online on its first heartbeat; the listener starts then.
  return WaitUntil([&] { return clientPort() != 0; });
}

uint32_t ProxyBench::Login(RawClient& client) {
  if (!client.Send(LoginPacket(config_.user, config_.password))) return 0;
  auto reply = client.Read();
  // A zero byte at offset 8 marks an accepted login; the link id follows at offset 16.
  if (!reply || reply->command() != devproto::cmd::kLoginReply || reply->U8(8) != 0) return 0;
  return reply->U32(16);
}

}  // namespace tavix::relayhub::test
