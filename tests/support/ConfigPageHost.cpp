/*
 * Plays a device in the test's own process, logs in to it through a table of SDK entry points, and
 * serves get and save callbacks from that session. Start brings up the server, the SDK and the
 * login in that order, and teardown runs the other way. A callback finds its host through the user
 * value, notes the call under a lock and passes it to the command table. Stored and Put bypass the
 * session and reach the server's store directly, so they need a successful Start first.
 */
#include "tests/support/ConfigPageHost.h"

#include <map>
#include <utility>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/JsonConfigNames.h"

namespace tavix::test {

devsim::DeviceProfile ConfigPageHost::DefaultProfile() {
  devsim::DeviceProfile profile;
  profile.serial = "TVX0055";
  profile.channels = 4;
  profile.user = "admin";
  profile.password = "12345";
  return profile;
}

// The table is built from sdk_, so sdk_ must stay declared before table_ in the class.
ConfigPageHost::ConfigPageHost(devsim::DeviceProfile profile, const optionhost::HostSdkApi* sdk)
    : profile_(std::move(profile)),
      sdk_(sdk ? sdk : &optionhost::RealHostSdkApi()),
      table_(*sdk_) {}

// The logout still needs the SDK and the device, so the server stops last.
ConfigPageHost::~ConfigPageHost() {
  Logout();
  if (sdkStarted_) sdk_->Cleanup();
  if (server_) server_->Stop();
}

bool ConfigPageHost::Start() {
  devsim::DeviceServer::Settings settings;  // 127.0.0.1, port 0
  // Copied into the settings here, so a clock assigned after Start has no effect on this server.
  settings.shieldClockMs = shieldClockMs;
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
  if (login_ > 0) {
    table_.SetSession(login_, optionhost::CHostConfigTable::QueryLongTimeouts(*sdk_, login_), "");
    return true;
  }
  // A failed login may have left a negative code here; 0 is the one value for no login. Clearing
  // sdkStarted_ below keeps the destructor from a second Cleanup.
  login_ = 0;
  if (sdkStarted_) sdk_->Cleanup();
  sdkStarted_ = false;
  server_->Stop();
  server_.reset();
  return false;
}

void ConfigPageHost::Logout() {
  // The exchange hands the login to one caller only, so the destructor's call after an explicit
  // Logout finds 0 and does not log out twice.
  const int32_t login = login_.exchange(0);
  table_.SetSession(0, false, "");
  if (login > 0) sdk_->Logout(login);
}

int32_t ConfigPageHost::GetParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user,
                                intptr_t extra1, intptr_t extra2) {
  auto* host = reinterpret_cast<ConfigPageHost*>(user);
  // Noted before the table runs, so calls that fail are listed too.
  if (host) host->Record('g', command, channel);
  return host ? host->table_.Get(command, channel, buffer, size, extra1, extra2) : 0;
}

int32_t ConfigPageHost::SaveParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user,
                                 intptr_t extra1, intptr_t extra2) {
  auto* host = reinterpret_cast<ConfigPageHost*>(user);
  if (host) host->Record('s', command, channel);
  return host ? host->table_.Save(command, channel, buffer, size, extra1, extra2) : 0;
}

int ConfigPageHost::StoreChannel(int32_t command, int32_t channel) {
  const int wire = channel == -1 ? devproto::kAllChannels : channel;
  return devsim::DeviceServer::RecordChannel(static_cast<uint16_t>(command), wire);
}

// The named texts are looked up first, then the blocks, then the special cases, and the plain
// range last. The order matters: 84 and 110 also lie within 1 to 120 but must not stand for
// themselves.
uint16_t ConfigPageHost::StoreCommand(int32_t command, int32_t channel) {
  static const std::map<int32_t, int32_t> blocks = {
      {110, 23}, {124, 30}, {136, 36}, {140, 37}, {200, 8},  {201, 15},  {202, 17},  {203, 16}, {204, 14},
      {205, 18}, {206, 21}, {210, 9},  {211, 22}, {460, 31}, {470, 32}, {2003, 35}, {2005, 19}};
  static const std::map<int32_t, const char*> texts = {
      {400, "Alarm"},    {401, "NetAlarm"}, {402, "MotionDetect"}, {403, "LossDetect"},     {404, "BlindDetect"},
      {406, "SnapInfo"}, {407, "NAS"},      {408, "WaterMark"},    {409, "Ptz"},            {411, "Record"},
      {412, "Encode"},   {413, "DspEncodeCap"}, {83, "SpotMatrix"}, {84, "HolidaySchedule"}, {85, "HealthMail"}};
  if (auto it = texts.find(command); it != texts.end()) {
    return static_cast<uint16_t>(devproto::json::kCommandBase + devproto::json::IndexOf(it->second));
  }
  if (auto it = blocks.find(command); it != blocks.end()) {
    const int32_t b = it->second;
    // These blocks are stored under their bare number, the others above a base: 200 maps to block
    // 8 and gives 8, while 204 maps to 14 and gives the base plus 14.
    const bool road = b == 3 || b == 4 || b == 8 || b == 9 || b == 10 || b == 15 || b == 17 || b == 28;
    return static_cast<uint16_t>(road ? b : devproto::sdkblock::kCommandBase + b);
  }
  if (command == 82) return static_cast<uint16_t>(devproto::extended::kCommandBase + devproto::extended::kUpnpText);
  // With channel 10, command 16 falls through to the plain range and gives 16.
  if (command == 16 && channel != 10) return static_cast<uint16_t>(devproto::extended::kCommandBase + 190);
  if (command >= 1 && command <= 120) return static_cast<uint16_t>(command);
  return 0;
}

std::optional<std::vector<uint8_t>> ConfigPageHost::Stored(int32_t command, int32_t channel) const {
  // The command is used as the store's number without StoreCommand: 200 looks up 200, not 8.
  return server_->config().Get(static_cast<uint16_t>(command), StoreChannel(command, channel));
}

void ConfigPageHost::Put(int32_t command, int32_t channel, std::vector<uint8_t> record) {
  server_->config().Put(static_cast<uint16_t>(command), StoreChannel(command, channel), std::move(record));
}

void ConfigPageHost::Record(char kind, int32_t command, int32_t channel) {
  std::lock_guard<std::mutex> lock(callsLock_);
  // Once full, the list keeps the earliest calls and drops later ones.
  if (calls_.size() < 100000) calls_.push_back({kind, command, channel});
}

std::vector<ConfigPageHost::Call> ConfigPageHost::calls() const {
  std::lock_guard<std::mutex> lock(callsLock_);
  return calls_;
}

void ConfigPageHost::ClearCalls() {
  std::lock_guard<std::mutex> lock(callsLock_);
  calls_.clear();
}

}  // namespace tavix::test
