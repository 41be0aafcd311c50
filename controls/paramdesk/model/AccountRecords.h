#pragma once
// The device's account record (config command 500): named rights, groups and users.
#include <cstddef>
#include <cstdint>

namespace tavix::paramdesk {

#pragma pack(push, 1)

struct RightEntry {
  uint32_t id;
  char name[32];  // NUL-terminated; the tree's translation key is "r_" + name
  char memo[32];
};
static_assert(sizeof(RightEntry) == 68);

struct GroupEntry {
  uint32_t id;
  char name[16];
  uint32_t rightCount;
  uint32_t rightIds[100];  // unused slots 0
  char memo[32];
};
static_assert(sizeof(GroupEntry) == 456);
static_assert(offsetof(GroupEntry, rightCount) == 20 && offsetof(GroupEntry, memo) == 424);

struct UserEntry {
  uint32_t id;
  uint32_t groupId;
  char name[16];
  char password[16];
  uint32_t rightCount;
  uint32_t rightIds[100];
  char memo[32];
  uint32_t userFlags;  // bit 0: reusable account
  uint8_t reserved[32];
};
static_assert(sizeof(UserEntry) == 512);
static_assert(offsetof(UserEntry, password) == 24 && offsetof(UserEntry, rightCount) == 40 &&
              offsetof(UserEntry, memo) == 444 && offsetof(UserEntry, userFlags) == 476);

struct AccountRecord {
  static constexpr uint32_t kMaxRights = 100;
  static constexpr uint32_t kMaxGroups = 20;
  static constexpr uint32_t kMaxUsers = 200;
  uint32_t rightCount;
  RightEntry rights[kMaxRights];
  uint32_t groupCount;
  GroupEntry groups[kMaxGroups];
  uint32_t userCount;
  UserEntry users[kMaxUsers];
  uint32_t accountCaps;  // bit 0: reusable accounts supported
  uint8_t maxNameLength;
  uint8_t maxPasswordLength;
  uint8_t reserved[254];
};
static_assert(sizeof(AccountRecord) == 118592);
static_assert(offsetof(AccountRecord, rights) == 4 && offsetof(AccountRecord, groupCount) == 6804 &&
              offsetof(AccountRecord, groups) == 6808 && offsetof(AccountRecord, userCount) == 15928 &&
              offsetof(AccountRecord, users) == 15932 && offsetof(AccountRecord, accountCaps) == 118332 &&
              offsetof(AccountRecord, maxNameLength) == 118336 && offsetof(AccountRecord, maxPasswordLength) == 118337);

#pragma pack(pop)

// The account operations a save of page command 64 carries in place of the channel.
enum AccountOperation : int32_t {
  OpAddGroup = 0,
  OpDeleteGroup = 1,
  OpModifyGroup = 2,
  OpAddUser = 3,
  OpDeleteUser = 4,
  OpModifyUser = 5,
  OpModifyPassword = 6,
};

}  // namespace tavix::paramdesk
