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

// Entry size of a typed list: 32 bytes for type 7, 4 bytes otherwise.
inline size_t TypedListEntry(int type) { return type == 7 ? 32 : 4; }
// A typed list record: 32-bit count, then kTypedListCapacity entries.
inline size_t TypedListRecordSize(int type) { return 4 + kTypedListCapacity * TypedListEntry(type); }

}  // namespace tavix::devproto::host
