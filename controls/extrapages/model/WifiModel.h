#pragma once
// The Wi-Fi page's rules without a window: what the record (configuration 21) shows, the
// key limit and prompt of each encryption type and key format, the key checks a save
// enforces, the rows of a search result (22), what a double click takes from a row, and
// what a save writes. Bytes the page does not name go back as read.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sdk/devproto/WirelessRecords.h"

namespace tavix::extrapages::wifi {

using Record = devproto::wireless::WifiRecord;
using SearchRecord = devproto::wireless::WifiSearchRecord;
inline constexpr int32_t kCommand = devproto::wireless::kWifiConfig;
inline constexpr int32_t kSearchCommand = devproto::wireless::kWifiSearchConfig;
inline constexpr int kListedNetworks = 10;
inline constexpr int kSsidChars = 32;
inline constexpr int kKeyEditChars = 64;
inline constexpr int kDefaultKeyLimit = 31;

// The type radios: 0 WEP64bit, 1 WEP128bit, 2 WPA-PSK-TKIP, 3 WPA-PSK-AES.
enum TypeItem : int { kWep64 = 0, kWep128 = 1, kWpaTkip = 2, kWpaAes = 3 };
inline bool IsWpa(int typeItem) { return typeItem == kWpaTkip || typeItem == kWpaAes; }

// The type radio a stored encryption shows (1 "on" shows as WEP64bit), and the encryption
// a radio stores.
int TypeItemOf(int32_t encryption);
int32_t EncryptionOf(bool on, int typeItem);

// The longest key the edits take, and the prompt (English) naming what a key must be.
struct KeyRule {
  int limit = kDefaultKeyLimit;
  const char* prompt = "";
};
KeyRule KeyRuleOf(int typeItem, bool ascii);
// The key is what the prompt announces: WEP 5/13 ASCII or 10/26 hexadecimal digits, WPA
// 8 to 63 ASCII or 64 hexadecimal digits.
bool KeyFits(int typeItem, bool ascii, const std::string& key);
// A key cut to the limit in bytes, never inside a UTF-8 character.
std::string CutKey(const std::string& key, int limit);

// The keys the record holds for its encryption: four WEP slots, or the WPA key first.
std::array<std::string, 4> KeysOf(const Record& record);

// What the operator set, at a save.
struct Choice {
  bool enable = false;
  std::string ssid;
  int linkMode = 0;
  bool encryptionOn = false;
  int typeItem = kWep64;
  bool ascii = true;
  int keyIndex = 0;
  std::array<std::string, 4> keys;
  std::array<std::string, 4> checks;
};
// Why a save is refused; the key number (1..4) where it names one.
enum class Refusal { None, Mismatch, BadKey };
struct Verdict {
  Refusal refusal = Refusal::None;
  int key = 0;
};
// Keys and checks must match; the keys in use must fit the rule. With encryption off the
// keys do not count (they are saved empty).
Verdict Check(const Choice& choice);
// "Input Keys int ID n are differ!"
std::string MismatchText(int key);
// Writes the choice into the record; the key area is cleared first.
void Store(const Choice& choice, Record& record);

// One listed network of a search: its SSID, mode and encryption texts (English).
struct SearchRow {
  std::string ssid;
  const char* mode = "Auto";
  const char* encryption = "XXXXXXX";
};
std::vector<SearchRow> SearchRows(const SearchRecord& record);
// What a double click on a row copies into the record: the SSID (at most 35 bytes), the
// mode and encryption by the translated texts; a known encryption sets hexadecimal keys.
struct Picked {
  std::string ssid;
  int32_t linkMode = 0;
  int32_t encryption = 0;
};
Picked PickRow(const std::string& ssid, const std::string& modeText, const std::string& encryptionText,
               const std::function<std::string(const std::string&)>& translate);
void ApplyPicked(const Picked& picked, Record& record);

// A fixed text field from text, cut to the field and NUL-terminated.
void PutText(char* field, size_t size, const std::string& text);
std::string TextOf(const char* field, size_t size);

}  // namespace tavix::extrapages::wifi
