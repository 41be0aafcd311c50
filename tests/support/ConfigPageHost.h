#pragma once
// The configuration controls' host for page tests: a devsim device in-process on
// 127.0.0.1 (port 0, read back), logged in through the network SDK, and the get and save
// callbacks the configuration controls call, served by the host control's command table.
// Tests also put and read the device's stored bytes directly, to seed records and compare
// what a save left there.
#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "controls/optionhost/model/CHostConfigTable.h"
#include "controls/optionhost/model/HostSdkApi.h"
#include "sim/devsim/DeviceProfile.h"
#include "sim/devsim/DeviceServer.h"

namespace tavix::test {

// The host callback of the configuration controls: command, channel (-1: not per channel),
// record buffer, its size in bytes, the user value given at registration (the host object),
// two extra values. Non-zero means success.
using ParmCallback = int32_t (*)(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user,
                                 intptr_t extra1, intptr_t extra2);

class ConfigPageHost {
 public:
  // The device played: four channels, "admin" with "12345".
  static devsim::DeviceProfile DefaultProfile();

  // `sdk` is the table of entry points the callbacks use (the real libraries by default);
  // it must outlive the host.
  explicit ConfigPageHost(devsim::DeviceProfile profile = DefaultProfile(),
                          const optionhost::HostSdkApi* sdk = nullptr);
  ~ConfigPageHost();
  ConfigPageHost(const ConfigPageHost&) = delete;
  ConfigPageHost& operator=(const ConfigPageHost&) = delete;

  // The device's clock of shielded addresses in ms, read from Start on (unset: monotonic).
  std::function<int64_t()> shieldClockMs;

  // Starts the device, the SDK and the login; false (and nothing left running) on failure.
  bool Start();
  // Ends the login; the callbacks fail from then on.
  void Logout();
  int32_t login() const { return login_.load(); }
  devsim::DeviceServer& device() { return *server_; }
  // The command table the callbacks go through.
  optionhost::CHostConfigTable& table() { return table_; }

  // The callbacks and the user value to register with them.
  static ParmCallback GetCallback() { return &GetParm; }
  static ParmCallback SaveCallback() { return &SaveParm; }
  intptr_t user() const { return reinterpret_cast<intptr_t>(this); }

  // The device's stored record of a command and channel as the callbacks name them (-1
  // not per channel), and a record put there whatever its size.
  std::optional<std::vector<uint8_t>> Stored(int32_t command, int32_t channel) const;
  void Put(int32_t command, int32_t channel, std::vector<uint8_t> record);

  // The device's record number a host read of the command reaches (blocks, named
  // configurations and extended records included); 0 for the reads devsim's store does not
  // answer (states, logs, accounts and the SDK's own operations).
  static uint16_t StoreCommand(int32_t command, int32_t channel);

  static constexpr int32_t kWaitMs = 5000;

  // The callbacks' calls in order: 'g' for a get, 's' for a save, with command and channel.
  struct Call {
    char kind;
    int32_t command;
    int32_t channel;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls() const;
  void ClearCalls();

 private:
  static int32_t GetParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user, intptr_t extra1,
                         intptr_t extra2);
  static int32_t SaveParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user,
                          intptr_t extra1, intptr_t extra2);
  // The channel field devsim keeps a record under.
  static int StoreChannel(int32_t command, int32_t channel);

  devsim::DeviceProfile profile_;
  const optionhost::HostSdkApi* sdk_;
  optionhost::CHostConfigTable table_;
  std::unique_ptr<devsim::DeviceServer> server_;
  bool sdkStarted_ = false;
  // Set by Start and Logout on the test's thread; read by the callbacks on any thread.
  std::atomic<int32_t> login_{0};
  mutable std::mutex callsLock_;
  std::vector<Call> calls_;  // guarded by callsLock_
  void Record(char kind, int32_t command, int32_t channel);
};

}  // namespace tavix::test
