#pragma once
// A simulated device's user accounts: the account record (configuration command 500,
// docs/device-protocol.md "Account operations") with its rights, groups and users, the
// account operations 0..6 on it, and the users' passwords. Passwords are kept here only,
// never in the record the device serves, and never logged. Thread-safe.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/Packet.h"
#include "sim/devsim/DeviceProfile.h"

namespace tavix::devsim {

class ConfigStore;

// The second user of a profile with a guest password.
inline constexpr const char* kGuestUser = "guest";

class AccountBook {
 public:
  // The profile's user is the first user, in group "admin" with every right; with a guest
  // password, "guest" is the second, in group "user" without "Account" and "GeneralConfig".
  explicit AccountBook(const DeviceProfile& profile);

  // The record a device starts with, `size` bytes (the long form or the shorter one).
  static std::vector<uint8_t> DefaultRecord(size_t size, const DeviceProfile& profile);

  struct Outcome {
    devproto::ResultCode result = devproto::ResultCode::Ok;
    devproto::AccountRefusal reason = devproto::AccountRefusal::None;
  };
  // Applies operation `type` with its entries (`body`: one entry, two for 2, 5 and 6)
  // asked by the logged-in user `operatorName` to the store's account record.
  Outcome Apply(ConfigStore& store, uint32_t type, const std::vector<uint8_t>& body, const std::string& operatorName);
  // Pure form over a record (what Apply does under its lock); `passwords` by user name.
  static Outcome ApplyToRecord(std::vector<uint8_t>& record, uint32_t type, const std::vector<uint8_t>& body,
                               const std::string& operatorName, std::map<std::string, std::string>& passwords);

  // Whether a user of the record logs in with this password (constant-time comparison),
  // and whether the user exists at all.
  bool CheckLogin(const std::string& user, const std::string& password) const;
  bool HasUser(const std::string& user) const;
  // The name of the group a user of the record belongs to; empty for a user it does not list.
  static std::string GroupOf(std::vector<uint8_t> record, const std::string& user);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> passwords_;  // guarded by mutex_
};

}  // namespace tavix::devsim
