#pragma once
// Configuration command numbers and record forms of the network SDK's own operations that
// travel as configuration records (docs/device-protocol.md, "Records of the SDK's own
// operations"). Both the SDK and the simulator use them.
#include <cstddef>
#include <cstdint>

namespace tavix::devproto::host {

inline constexpr uint16_t kAccounts = 500;         // 118,592 bytes
inline constexpr uint16_t kAccountsShort = 610;    // 108,576 bytes
inline constexpr uint16_t kTypedListBase = 620;    // + type (0..15)
inline constexpr uint16_t kGpsSubscription = 636;  // 12 bytes: on, keep time, interval
inline constexpr size_t kAccountsSize = 118592;
inline constexpr size_t kAccountsShortSize = 108576;
inline constexpr size_t kTypedListCapacity = 128;  // entries a typed list record holds
inline constexpr size_t kGpsSubscriptionSize = 12;
inline constexpr size_t kGpsStatusSize = 136;  // the body of a GPS report (0xE9)

// The account record (kAccounts): rights, groups and users.
inline constexpr size_t kRightCountAt = 0;
inline constexpr size_t kRightsAt = 4;
inline constexpr size_t kRightEntrySize = 68;      // id, 32-byte name, 32-byte memo
inline constexpr size_t kMaxRights = 100;
inline constexpr size_t kGroupCountAt = 6804;
inline constexpr size_t kGroupsAt = 6808;
inline constexpr size_t kGroupEntrySize = 456;     // id, 16-byte name, right count, 100 right ids, memo
inline constexpr size_t kMaxGroups = 20;
inline constexpr size_t kUserCountAt = 15928;
inline constexpr size_t kUsersAt = 15932;
inline constexpr size_t kUserEntrySize = 512;      // id, group id, 16-byte name, 16-byte password, right count, ids
inline constexpr size_t kMaxUsers = 200;
inline constexpr size_t kAccountCapsAt = 118332;
inline constexpr size_t kMaxNameLengthAt = 118336;
inline constexpr size_t kMaxPasswordLengthAt = 118337;
// Offsets inside the entries.
inline constexpr size_t kGroupNameAt = 4;
inline constexpr size_t kGroupRightCountAt = 20;
inline constexpr size_t kGroupRightIdsAt = 24;
inline constexpr size_t kUserGroupIdAt = 4;
inline constexpr size_t kUserNameAt = 8;
inline constexpr size_t kUserPasswordAt = 24;
inline constexpr size_t kUserRightCountAt = 40;
inline constexpr size_t kUserRightIdsAt = 44;
inline constexpr size_t kEntryNameBytes = 16;
inline constexpr size_t kEntryRightIds = 100;

// Online users: NetSdk_GetDevConfig block 34 (wire 3034), made from the device's live
// logins: a 32-bit count, then at most 32 entries of 1,292 bytes (address text 16 bytes at
// 0, user name 32 at 16, group name 32 at 48); the rest zero.
inline constexpr int32_t kOnlineUsersBlock = 34;
inline constexpr size_t kOnlineUsersSize = 41604;
inline constexpr size_t kOnlineUserEntry = 1292;
inline constexpr size_t kMaxOnlineUsers = 32;
inline constexpr size_t kOnlineUserNameAt = 16;
inline constexpr size_t kOnlineGroupNameAt = 48;
// Reject and shield: NetSdk_SetDevConfigEx 33 (wire 2033) on channel 214 or 215. A 32-bit
// count, then at most 11 entries: address text 16 bytes at 0, group 32 at 16, user 32 at
// 48; a shield entry holds the seconds (32-bit) at 80.
inline constexpr int32_t kUserControlNumber = 33;
inline constexpr int32_t kRejectChannel = 214;
inline constexpr int32_t kShieldChannel = 215;
inline constexpr size_t kRejectSize = 1700;
inline constexpr size_t kShieldSize = 1740;
inline constexpr size_t kRejectEntry = 144;
inline constexpr size_t kShieldEntry = 148;
inline constexpr size_t kMaxControlEntries = 11;
inline constexpr size_t kControlGroupAt = 16;
inline constexpr size_t kControlUserAt = 48;
inline constexpr size_t kShieldSecondsAt = 80;

// Entry size of a typed list: 32 bytes for type 7, 4 bytes otherwise.
inline size_t TypedListEntry(int type) { return type == 7 ? 32 : 4; }
// A typed list record: 32-bit count, then kTypedListCapacity entries.
inline size_t TypedListRecordSize(int type) { return 4 + kTypedListCapacity * TypedListEntry(type); }

}  // namespace tavix::devproto::host
