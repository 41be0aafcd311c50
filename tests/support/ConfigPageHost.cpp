#include "tests/support/ConfigPageHost.h"

#include <cstring>
#include <utility>

#include "sdk/devproto/ConfigPackets.h"
#include "sim/devsim/ConfigStore.h"

namespace tavix::test {

namespace {

const NetSdkApi& RealSdk() {
  static const NetSdkApi api;  // every entry the library's own function
  return api;
}

}  // namespace

devsim::DeviceProfile ConfigPageHost::DefaultProfile() {
  devsim::DeviceProfile profile;
  profile.serial = "TVX0055";
  profile.channels = 4;
  profile.user = "admin";
  profile.password = "12345";
  return profile;
}

ConfigPageHost::ConfigPageHost(devsim::DeviceProfile profile, const NetSdkApi* sdk)
    : profile_(std::move(profile)), sdk_(sdk ? sdk : &RealSdk()) {}

ConfigPageHost::~ConfigPageHost() {
  Logout();
  if (sdkStarted_) sdk_->Cleanup();
  if (server_) server_->Stop();
}

bool ConfigPageHost::Start() {
  devsim::DeviceServer::Settings settings;  // 127.0.0.1, port 0
  server_ = std::make_unique<devsim::DeviceServer>(settings, profile_);
  if (!server_->Start()) {
    server_.reset();
    return false;
  }
  sdkStarted_ = sdk_->Init(nullptr, 0) == 1;
  int32_t error = 0;
  if (sdkStarted_) {
    login_ = sdk_->LoginEx("127.0.0.1", server_->port(), profile_.user.c_str(), profile_.password.c_str(), 0, nullptr,
                           nullptr, &error);
  }
  if (login_ > 0) return true;
  login_ = 0;
  if (sdkStarted_) sdk_->Cleanup();
  sdkStarted_ = false;
  server_->Stop();
  server_.reset();
  return false;
}

void ConfigPageHost::Logout() {
  const int32_t login = login_.exchange(0);
  if (login > 0) sdk_->Logout(login);
}

int32_t ConfigPageHost::GetParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user,
                                intptr_t /*extra1*/, intptr_t /*extra2*/) {
  const auto* host = reinterpret_cast<const ConfigPageHost*>(user);
  return host ? host->Forward(false, command, channel, buffer, size) : 0;
}

int32_t ConfigPageHost::SaveParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user,
                                 intptr_t /*extra1*/, intptr_t /*extra2*/) {
  const auto* host = reinterpret_cast<const ConfigPageHost*>(user);
  return host ? host->Forward(true, command, channel, buffer, size) : 0;
}

int32_t ConfigPageHost::Forward(bool save, int32_t command, int32_t channel, void* buffer, int32_t size) const {
  const int32_t login = login_.load();
  if (login <= 0 || !buffer || size <= 0 || static_cast<size_t>(size) > devsim::ConfigStore::kMaxStoreBytes) return 0;
  // The device's record, read into a buffer one byte longer than the caller's: a record of
  // another size is found out before anything is copied or sent.
  std::vector<uint8_t> record(static_cast<size_t>(size) + 1);
  uint32_t length = 0;
  if (sdk_->GetChannelConfig(login, command, channel, record.data(), static_cast<uint32_t>(record.size()), &length,
                             kWaitMs) == 0 ||
      length != static_cast<uint32_t>(size)) {
    return 0;
  }
  if (save) return sdk_->SetChannelConfig(login, command, channel, buffer, static_cast<uint32_t>(size), kWaitMs) ? 1 : 0;
  std::memcpy(buffer, record.data(), static_cast<size_t>(size));
  return 1;
}

int ConfigPageHost::StoreChannel(int32_t command, int32_t channel) {
  const int wire = channel == -1 ? devproto::kAllChannels : channel;
  return devsim::DeviceServer::RecordChannel(static_cast<uint16_t>(command), wire);
}

std::optional<std::vector<uint8_t>> ConfigPageHost::Stored(int32_t command, int32_t channel) const {
  return server_->config().Get(static_cast<uint16_t>(command), StoreChannel(command, channel));
}

void ConfigPageHost::Put(int32_t command, int32_t channel, std::vector<uint8_t> record) {
  server_->config().Put(static_cast<uint16_t>(command), StoreChannel(command, channel), std::move(record));
}

}  // namespace tavix::test
