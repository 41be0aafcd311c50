#pragma once
// Layouts of the wireless records: the Wi-Fi settings (configuration 21), the networks a
// device's Wi-Fi search found (22, channel 0, read only), the mobile dial-up settings (36)
// and the mobile signal state (host row 110, device block 23, read only). Shared by the
// extended pages and the simulator. Packed, little-endian; texts are NUL-terminated in
// fixed fields. Also the hotspot list (71), the hotspot the device is connected to (host
// row 124, device block 30) and the hotspot configurations the host adds and deletes
// (rows 122 and 123).
#include <cstddef>
#include <cstdint>

namespace tavix::devproto::wireless {

inline constexpr uint16_t kWifiConfig = 21;
inline constexpr uint16_t kWifiSearchConfig = 22;
inline constexpr uint16_t kDialConfig = 36;
inline constexpr uint16_t kSignalCommand = 110;  // the host reads device block 23
inline constexpr int kSignalBlock = 23;
inline constexpr uint16_t kHotspotListConfig = 71;
inline constexpr uint16_t kCurrentHotspotCommand = 124;  // the host reads device block 30
inline constexpr int kCurrentHotspotBlock = 30;
inline constexpr uint16_t kAddHotspotCommand = 122;     // the host sends control 210
inline constexpr uint16_t kDeleteHotspotCommand = 123;  // the host sends control 211
inline constexpr int kHotspotRoom = 65;      // entries the list record has room for
inline constexpr int kHotspotEntries = 64;   // entries a page handles

inline constexpr int kWifiKeySlots = 4;
inline constexpr size_t kWifiKeySlot = 32;
inline constexpr int kSearchEntries = 12;  // room in the record; pages list 10
inline constexpr size_t kSsidText = 36;

// Encryption numbers of the Wi-Fi record.
inline constexpr int32_t kEncryptOff = 0;
inline constexpr int32_t kEncryptOn = 1;  // no known type: shown as WEP 64-bit
inline constexpr int32_t kEncryptWep64 = 2;
inline constexpr int32_t kEncryptWep128 = 3;
inline constexpr int32_t kEncryptWpaTkip = 4;
inline constexpr int32_t kEncryptWpaAes = 5;

#pragma pack(push, 1)

struct WifiRecord {  // configuration 21
  int32_t disabled;   // 0: Wi-Fi on
  char ssid[kSsidText];
  int32_t linkMode;   // 0 auto, 1 ad hoc, 2 infrastructure
  int32_t encryption; // kEncrypt...
  int32_t keyFormat;  // 1 ASCII, 0 hexadecimal
  int32_t keyIndex;   // 0..3
  // WEP: key n in slot n; WPA: one key text from the first byte.
  char keys[kWifiKeySlots][kWifiKeySlot];
  uint8_t reserved184[16];
};
static_assert(sizeof(WifiRecord) == 200);
static_assert(offsetof(WifiRecord, ssid) == 4);
static_assert(offsetof(WifiRecord, linkMode) == 40);
static_assert(offsetof(WifiRecord, keyIndex) == 52);
static_assert(offsetof(WifiRecord, keys) == 56);
static_assert(offsetof(WifiRecord, reserved184) == 184);

struct WifiSearchEntry {
  char ssid[kSsidText];
  int32_t linkMode;    // 1 ad hoc, 2 infrastructure, else auto
  int32_t encryption;  // 0 off, 1 on, 2 WEP 64-bit, 3 WEP 128-bit, else unknown
  uint8_t reserved44[48];
};
static_assert(sizeof(WifiSearchEntry) == 92);

struct WifiSearchRecord {  // configuration 22, channel 0
  uint8_t reserved0[4];
  uint8_t count;
  uint8_t reserved5[3];
  WifiSearchEntry entries[kSearchEntries];
  uint8_t reserved1112[72];
};
static_assert(sizeof(WifiSearchRecord) == 1184);
static_assert(offsetof(WifiSearchRecord, count) == 4);
static_assert(offsetof(WifiSearchRecord, entries) == 8);

struct DialSection {  // one dial period
  uint8_t enable, beginHour, beginMinute, beginSecond, endHour, endMinute, endSecond;
  uint8_t reserved7;
};
static_assert(sizeof(DialSection) == 8);

struct DialRecord {  // configuration 36
  uint8_t reserved0[4];
  int32_t enable;
  uint32_t typeBits;  // bit i: network type i offered
  int32_t type;       // the type chosen
  char apn[128];
  char dialNumber[128];
  char user[128];
  char password[128];
  int32_t loggedIn;  // read only
  char address[16];  // read only, the three
  char mask[16];
  char gateway[16];
  int32_t keepAlive;  // seconds
  DialSection periods[7][6];  // Sunday first
  uint8_t activation;
  uint8_t simPresent;  // read only
  uint8_t reserved922[170];
};
static_assert(sizeof(DialRecord) == 1092);
static_assert(offsetof(DialRecord, apn) == 16);
static_assert(offsetof(DialRecord, dialNumber) == 144);
static_assert(offsetof(DialRecord, user) == 272);
static_assert(offsetof(DialRecord, password) == 400);
static_assert(offsetof(DialRecord, loggedIn) == 528);
static_assert(offsetof(DialRecord, address) == 532);
static_assert(offsetof(DialRecord, keepAlive) == 580);
static_assert(offsetof(DialRecord, periods) == 584);
static_assert(offsetof(DialRecord, activation) == 920);
static_assert(offsetof(DialRecord, simPresent) == 921);

struct SignalRecord {  // host row 110 (device block 23)
  uint8_t reserved0[4];
  int32_t signal[5];  // percent, by type 1..5: TD-SCDMA, WCDMA, CDMA 1x, EDGE, EVDO
  int32_t typeInUse;  // 1..5
  uint8_t reserved28[252];
};
static_assert(sizeof(SignalRecord) == 280);
static_assert(offsetof(SignalRecord, signal) == 4);
static_assert(offsetof(SignalRecord, typeInUse) == 24);

struct HotspotEntry {
  uint8_t reserved0[4];
  char ssid[128];
  int32_t checkType;   // 0 OPEN .. 6 WPA2-PSK
  int32_t encryption;  // 0 OPEN, 1 TKIP, 2 WEP, 3 AES, 4 NONE
  char password[128];
  int32_t signal;  // percent
  uint8_t reserved272[4];
  int32_t connected;
  int32_t saved;     // 1: the device holds a configuration for it
  int32_t priority;  // 1..5, 0 none
  char address[128];
  char mask[128];
  char gateway[128];
  uint8_t reserved672[1028];
};
static_assert(sizeof(HotspotEntry) == 1700);
static_assert(offsetof(HotspotEntry, ssid) == 4 && offsetof(HotspotEntry, password) == 140);
static_assert(offsetof(HotspotEntry, signal) == 268 && offsetof(HotspotEntry, connected) == 276);
static_assert(offsetof(HotspotEntry, priority) == 284 && offsetof(HotspotEntry, address) == 288);
static_assert(offsetof(HotspotEntry, gateway) == 544);

struct HotspotListRecord {  // configuration 71
  int32_t on;     // Wi-Fi on (not 0)
  int32_t count;  // entries
  HotspotEntry entries[kHotspotRoom];
  uint8_t reserved110508[348];
};
static_assert(sizeof(HotspotListRecord) == 110856);
static_assert(offsetof(HotspotListRecord, entries) == 8);

struct CurrentHotspotRecord {  // host row 124 (device block 30), read only
  char ssid[144];
  char address[128];
  char mask[128];
  char gateway[128];
  uint8_t reserved528[1024];
};
static_assert(sizeof(CurrentHotspotRecord) == 1552);
static_assert(offsetof(CurrentHotspotRecord, address) == 144 && offsetof(CurrentHotspotRecord, gateway) == 400);

struct HotspotConfigRecord {  // host rows 122 and 123 (controls 210 and 211)
  char ssid[128];
  int32_t priority;
  int32_t checkType;
  int32_t encryption;
  char password[128];
  char address[128];
  char mask[128];
  char gateway[128];
  uint8_t zero652[1024];
};
static_assert(sizeof(HotspotConfigRecord) == 1676);
static_assert(offsetof(HotspotConfigRecord, priority) == 128 && offsetof(HotspotConfigRecord, password) == 140);
static_assert(offsetof(HotspotConfigRecord, address) == 268 && offsetof(HotspotConfigRecord, gateway) == 524);

#pragma pack(pop)

}  // namespace tavix::devproto::wireless
