#pragma once
// Layouts of the network function records of the extended pages: the address filter (37),
// auto registration (23), the per-channel multi-address table (54), the event message
// receivers (40) and the two activation number lists (41, 42), the service port switch
// (56) and the idle logout (120). The DNS record (28) is in NetworkLayouts.h. Shared by
// the extended pages and the simulator. Packed, little-endian; texts are NUL-padded in
// fixed fields.
#include <cstddef>
#include <cstdint>

#include "sdk/devproto/NetworkLayouts.h"

namespace tavix::devproto::netfunc {

inline constexpr uint16_t kIpFilterConfig = 37;
inline constexpr uint16_t kAutoRegisterConfig = 23;
inline constexpr uint16_t kMultiAddressConfig = 54;
inline constexpr uint16_t kEventMessageConfig = 40;
inline constexpr uint16_t kSmsActivateConfig = 41;
inline constexpr uint16_t kDialActivateConfig = 42;
inline constexpr uint16_t kDnsConfig = net::kDnsConfig;
inline constexpr uint16_t kPortEnableConfig = 56;
inline constexpr uint16_t kAutoLogoutConfig = 120;

inline constexpr int kFilterAddresses = 200;
inline constexpr size_t kFilterAddressText = 16;
inline constexpr int kRegisterEntries = 10;
inline constexpr int kAddressChannels = 16;
inline constexpr int kAddressSlots = 5;
inline constexpr int kPhoneNumbers = 100;
inline constexpr size_t kPhoneText = 32;

#pragma pack(push, 1)

struct IpFilterRecord {  // configuration 37
  uint8_t reserved0[4];
  int32_t enable;
  int32_t mode;  // 0 white list, 1 black list
  int32_t blackCount;
  char black[kFilterAddresses][kFilterAddressText];
  uint8_t blackTail[32];  // zeroed on save
  int32_t whiteCount;
  char white[kFilterAddresses][kFilterAddressText];
  uint8_t whiteTail[32];  // zeroed on save
  uint8_t reserved6484[256];
};
static_assert(sizeof(IpFilterRecord) == 6740);
static_assert(offsetof(IpFilterRecord, enable) == 4);
static_assert(offsetof(IpFilterRecord, mode) == 8);
static_assert(offsetof(IpFilterRecord, blackCount) == 12);
static_assert(offsetof(IpFilterRecord, black) == 16);
static_assert(offsetof(IpFilterRecord, blackTail) == 3216);
static_assert(offsetof(IpFilterRecord, whiteCount) == 3248);
static_assert(offsetof(IpFilterRecord, white) == 3252);
static_assert(offsetof(IpFilterRecord, whiteTail) == 6452);
static_assert(offsetof(IpFilterRecord, reserved6484) == 6484);

struct RegisterEntry {
  char address[32];
  int32_t port;  // 1..65535
  uint8_t reserved36[64];
};
static_assert(sizeof(RegisterEntry) == 100);

struct AutoRegisterRecord {  // configuration 23
  uint8_t reserved0[4];
  uint8_t count;  // entries in use; the page lists at most kRegisterEntries
  uint8_t reserved5[3];
  RegisterEntry entries[kRegisterEntries];
  uint8_t enable;
  char deviceId[32];
  uint8_t reserved1041[95];
};
static_assert(sizeof(AutoRegisterRecord) == 1136);
static_assert(offsetof(AutoRegisterRecord, count) == 4);
static_assert(offsetof(AutoRegisterRecord, entries) == 8);
static_assert(offsetof(AutoRegisterRecord, enable) == 1008);
static_assert(offsetof(AutoRegisterRecord, deviceId) == 1009);

struct AddressSlot {
  uint8_t value;  // 0..80
  uint8_t enable;
  uint8_t reserved2[2];
};
static_assert(sizeof(AddressSlot) == 4);

struct AddressChannel {
  uint8_t reserved0[4];
  char address[16];
  int32_t port;
  AddressSlot points[kAddressSlots];
  uint8_t reserved44[552];
};
static_assert(sizeof(AddressChannel) == 596);
static_assert(offsetof(AddressChannel, address) == 4);
static_assert(offsetof(AddressChannel, port) == 20);
static_assert(offsetof(AddressChannel, points) == 24);

struct MultiAddressRecord {  // configuration 54
  AddressChannel channels[kAddressChannels];
  uint8_t reserved9536[260];
};
static_assert(sizeof(MultiAddressRecord) == 9796);

struct EventMessageRecord {  // configuration 40
  uint8_t reserved0[4];
  int32_t send;
  int32_t count;
  char receivers[kPhoneNumbers][kPhoneText];
  uint8_t kind;  // 0 MMS, 1 SMS
  char title[kPhoneText];
  uint8_t reserved3245[223];
};
static_assert(sizeof(EventMessageRecord) == 3468);
static_assert(offsetof(EventMessageRecord, receivers) == 12);
static_assert(offsetof(EventMessageRecord, kind) == 3212);
static_assert(offsetof(EventMessageRecord, title) == 3213);
static_assert(offsetof(EventMessageRecord, reserved3245) == 3245);

struct PhoneListRecord {  // configurations 41 and 42
  uint8_t reserved0[4];
  int32_t enable;
  int32_t count;
  char numbers[kPhoneNumbers][kPhoneText];
  uint8_t reserved3212[256];
};
static_assert(sizeof(PhoneListRecord) == 3468);
static_assert(offsetof(PhoneListRecord, numbers) == 12);
static_assert(offsetof(PhoneListRecord, reserved3212) == 3212);

struct PortEnableRecord {  // configuration 56
  int32_t enable;
  int32_t port;  // 0..65535
  uint8_t reserved8[64];
};
static_assert(sizeof(PortEnableRecord) == 72);

struct AutoLogoutRecord {  // configuration 120
  int32_t enable;
  int32_t minutes;  // 0..120
};
static_assert(sizeof(AutoLogoutRecord) == 8);

#pragma pack(pop)

}  // namespace tavix::devproto::netfunc
