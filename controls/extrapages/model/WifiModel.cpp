/*
 * Translates between the Wi-Fi record and the choices shown on the page. TypeItemOf and KeysOf
 * read the record for display, and KeyRuleOf and KeyFits describe and test keys. On a save Check
 * has to come before Store, because Store validates nothing and simply cuts texts that are too
 * long. Search results become rows, and a chosen row goes through PickRow and ApplyPicked into the
 * record. No state is kept here.
 */
#include "controls/extrapages/model/WifiModel.h"

#include <algorithm>
#include <cstring>

namespace tavix::extrapages::wifi {

namespace w = devproto::wireless;

int TypeItemOf(int32_t encryption) { return encryption > 1 && encryption <= w::kEncryptWpaAes ? encryption - 2 : kWep64; }

// Inverse of TypeItemOf for stored values from 2 up. A stored 1 does not survive a round trip: it
// shows as item 0 and is saved as 2.
int32_t EncryptionOf(bool on, int typeItem) { return on ? typeItem + 2 : w::kEncryptOff; }

KeyRule KeyRuleOf(int typeItem, bool ascii) {
  switch (typeItem) {
    case kWep64: return ascii ? KeyRule{5, "Please input 5 ASIIC !"} : KeyRule{10, "Please input 10 HEX !"};
    case kWep128: return ascii ? KeyRule{13, "Please input 13 ASIIC !"} : KeyRule{26, "Please input 26 HEX  !"};
    case kWpaTkip:
    case kWpaAes: return ascii ? KeyRule{63, "Please input 8~63 ASIIC !"} : KeyRule{64, "Please input 64 HEX  !"};
    default: return {};
  }
}

bool KeyFits(int typeItem, bool ascii, const std::string& key) {
  const size_t n = key.size();
  // An empty key passes either character test and is refused by the length test below.
  if (!ascii) {
    const bool hex = std::all_of(key.begin(), key.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
    if (!hex) return false;
  } else if (std::any_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E; })) {
    return false;  // printable ASCII only
  }
  switch (typeItem) {
    case kWep64: return n == (ascii ? 5u : 10u);
    case kWep128: return n == (ascii ? 13u : 26u);
    case kWpaTkip:
    case kWpaAes: return ascii ? n >= 8 && n <= 63 : n == 64;
    default: return false;
  }
}

std::string CutKey(const std::string& key, int limit) {
  if (limit < 0 || key.size() <= static_cast<size_t>(limit)) return key;
  // key[end] is the first byte to be dropped; while it is a continuation byte, the cut moves back
  // to the start of its character. With limit 4, "abc" plus a two-byte character gives "abc".
  size_t end = static_cast<size_t>(limit);
  while (end > 0 && (static_cast<unsigned char>(key[end]) & 0xC0) == 0x80) --end;
  return key.substr(0, end);
}

std::string TextOf(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

void PutText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  // One byte is kept back for the NUL, so size must be at least 1.
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

std::array<std::string, 4> KeysOf(const Record& record) {
  std::array<std::string, 4> keys;
  if (record.encryption >= w::kEncryptOn && record.encryption <= w::kEncryptWep128) {
    for (int n = 0; n < 4; ++n) keys[n] = TextOf(record.keys[n], w::kWifiKeySlot);
  } else if (record.encryption == w::kEncryptWpaTkip || record.encryption == w::kEncryptWpaAes) {
    // A WPA key runs on across the slots, so its bound is the whole key area rather than one slot.
    keys[0] = TextOf(record.keys[0], sizeof record.keys);
  }
  return keys;
}

Verdict Check(const Choice& choice) {
  if (!choice.encryptionOn) return {};
  // All four pairs are compared, even for WPA where only the first key is used, and a mismatch is
  // reported ahead of a badly formed key.
  for (int n = 0; n < 4; ++n) {
    if (choice.keys[n] != choice.checks[n]) return {Refusal::Mismatch, n + 1};
  }
  const int used = IsWpa(choice.typeItem) ? 1 : 4;
  for (int n = 0; n < used; ++n) {
    const bool active = IsWpa(choice.typeItem) || n == choice.keyIndex;
    // Unused WEP slots may stay empty, but a filled one must fit as well. For WEP64 ASCII with
    // keyIndex 1, keys "", "abcde", "", "" pass, while "abc" in the third slot is refused as key
    // 3. keyIndex counts from 0, the reported key from 1.
    if (choice.keys[n].empty() && !active) continue;
    if (!KeyFits(choice.typeItem, choice.ascii, choice.keys[n])) return {Refusal::BadKey, n + 1};
  }
  return {};
}

std::string MismatchText(int key) { return "Input Keys int ID " + std::to_string(key) + " are differ!"; }

void Store(const Choice& choice, Record& record) {
  // The record stores the opposite sense of the page's enable choice.
  record.disabled = choice.enable ? 0 : 1;
  PutText(record.ssid, sizeof record.ssid, choice.ssid);
  record.linkMode = choice.linkMode;
  record.encryption = EncryptionOf(choice.encryptionOn, choice.typeItem);
  record.keyFormat = choice.ascii ? 1 : 0;
  record.keyIndex = choice.keyIndex;
  // Clearing the whole area removes the tail of an earlier WPA key, which could otherwise show up
  // in the WEP slots.
  std::memset(record.keys, 0, sizeof record.keys);
  if (!choice.encryptionOn) return;
  if (IsWpa(choice.typeItem)) {
    PutText(&record.keys[0][0], sizeof record.keys, choice.keys[0]);
  } else {
    for (int n = 0; n < 4; ++n) PutText(record.keys[n], w::kWifiKeySlot, choice.keys[n]);
  }
}

std::vector<SearchRow> SearchRows(const SearchRecord& record) {
  std::vector<SearchRow> rows;
  // A reported count above kListedNetworks lists only the first ten entries.
  const int count = std::min<int>(record.count, kListedNetworks);
  for (int n = 0; n < count; ++n) {
    const w::WifiSearchEntry& e = record.entries[n];
    SearchRow row;
    row.ssid = TextOf(e.ssid, sizeof e.ssid);
    row.mode = e.linkMode == 1 ? "Adhoc" : e.linkMode == 2 ? "Infrastructure" : "Auto";
    switch (e.encryption) {
      case 0: row.encryption = "off"; break;
      case 1: row.encryption = "on"; break;
      case 2: row.encryption = "WEP64bit"; break;
      case 3: row.encryption = "WEP128bit"; break;
      default: row.encryption = "XXXXXXX"; break;
    }
    rows.push_back(row);
  }
  return rows;
}

Picked PickRow(const std::string& ssid, const std::string& modeText, const std::string& encryptionText,
               const std::function<std::string(const std::string&)>& translate) {
  Picked picked;
  // Cutting here leaves room for the NUL, so that PutText has no need to cut again in the middle
  // of a character.
  picked.ssid = CutKey(ssid, static_cast<int>(w::kSsidText) - 1);
  // The row's texts are compared in their shown language, so translate must be the one used to
  // display them. Texts that match nothing, such as "Auto" or "off", leave 0.
  if (modeText == translate("Adhoc")) picked.linkMode = 1;
  else if (modeText == translate("Infrastructure")) picked.linkMode = 2;
  if (encryptionText == translate("on")) picked.encryption = w::kEncryptOn;
  else if (encryptionText == translate("WEP64bit")) picked.encryption = w::kEncryptWep64;
  else if (encryptionText == translate("WEP128bit")) picked.encryption = w::kEncryptWep128;
  return picked;
}

void ApplyPicked(const Picked& picked, Record& record) {
  PutText(record.ssid, sizeof record.ssid, picked.ssid);
  record.linkMode = picked.linkMode;
  record.encryption = picked.encryption;
  // The key format is left as it was when the picked network has no recognised encryption.
  if (picked.encryption != 0) record.keyFormat = 0;
}

}  // namespace tavix::extrapages::wifi
