#pragma once
// The general page's rules without a window: its list items, the language names, which
// controls a device type enables, and the bounds of its number edits. Qt-free.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "controls/paramdesk/model/SystemRecords.h"

namespace tavix::paramdesk::general {

inline constexpr int kMaxListedLanguages = 38;
inline constexpr int kDefaultMaxPackMinutes = 120;
inline constexpr int kMaxDeviceNumber = 998;
inline constexpr size_t kDvrIdBytes = 63;

// A list item: its text (a translation key unless said otherwise) and its data.
using Item = std::pair<std::string, int>;

std::vector<Item> DateFormatItems();
std::vector<Item> DateSeparatorItems();  // not translated
std::vector<Item> TimeFormatItems();
std::vector<Item> HddFullItems();
// "ENGLISH" ... "BOSNIAN", "UNKNOWABLE" for other ids.
std::string LanguageName(int id);
// The languages the list offers: the record's ids (at most 38); an empty list becomes
// one entry of the current id, written into the record.
std::vector<Item> LanguageItems(LanguageListRecord& list, uint8_t currentId);
// PAL (0) and NTSC (1) as the mask offers them when the host shows the mask; both else.
std::vector<Item> VideoStandardItems(bool followMask, uint32_t mask);

struct TypeRules {
  bool separatorPackAndNumber;  // date separator, pack duration and device number
  bool videoStandard;
};
TypeRules RulesOfDeviceType(uint8_t deviceType, bool nve);

// The pack duration kept in 1..maximum, the device number at most 998.
int BoundPackMinutes(int minutes, int maximum);
int BoundDeviceNumber(int number);

// The device clock inside the supported dates: each field brought into its range, a
// time before 2000 the first moment of 2000-01-01, one after 2037 the last of 2037-12-31.
DeviceTimeRecord BoundDeviceTime(const DeviceTimeRecord& time);
// The device clock one second on, carrying into minutes, hours, days, months and years
// (bounded first); the last supported moment, 2037-12-31 23:59:59, stays where it is.
DeviceTimeRecord NextSecond(const DeviceTimeRecord& time);

// Only the digits of the text.
std::string KeepDigits(const std::string& text);

// Whether the device type keeps its ID text in record 74.
inline bool HasDvrIdRecord(int deviceType) { return deviceType == 27 || deviceType == 32; }

}  // namespace tavix::paramdesk::general
