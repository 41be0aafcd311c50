/*
 * Builds the general page's lists and keeps its values in range. The fixed lists number their
 * entries from 0, while the language list takes its ids from the device record, which
 * LanguageItems may fill in first. The clock functions build on each other: NextSecond passes its
 * time through BoundDeviceTime before it carries, so the carry starts from a valid date.
 */
#include "controls/paramdesk/model/GeneralPageModel.h"

#include <algorithm>

#include "controls/paramdesk/model/DstRuleModel.h"
#include "ui/base/DateRange.h"

namespace tavix::paramdesk::general {

namespace {

constexpr DeviceTimeRecord kLastSupportedTime{kLastSupportedYear, 12, 31, 23, 59, 59};

// The position is the language id (0 is "ENGLISH", 37 is "BOSNIAN"), so inserting or reordering
// entries would rename languages.
constexpr const char* kLanguages[] = {
    "ENGLISH",   "CHINESE(S)", "CHINESE(T)", "ITALIAN",   "SPANISH",  "JAPANESE",   "RUSSIAN", "FRENCH",
    "GERMAN",    "PORTUGUESE", "TURKEY",     "POLISH",    "ROMANIAN", "HUNGARIAN",  "FINNISH", "ESTONIAN",
    "KOREAN",    "FARSI",      "DANSK",      "CZECHISH",  "BULGARIA", "SLOVAKIAN",  "SLOVENIAN", "CROATIAN",
    "DUTCH",     "GREEK",      "UKRAINIAN",  "SWEDISH",   "SERBIAN",  "VIETNAMESE", "LITHUANIAN", "FILIPINO",
    "ARABIC",    "CATALAN",    "LATVIAN",    "THAI",      "HEBREW",   "BOSNIAN",
};

std::vector<Item> Indexed(std::initializer_list<const char*> texts) {
  std::vector<Item> items;
  // The size is read before the item is added, so the data runs 0, 1, 2 in list order.
  for (const char* text : texts) items.emplace_back(text, static_cast<int>(items.size()));
  return items;
}

}  // namespace

std::vector<Item> DateFormatItems() { return Indexed({"YYYY MM DD", "MM DD YYYY", "DD MM YYYY"}); }
std::vector<Item> DateSeparatorItems() { return Indexed({"' . '", "' - '", "' / '"}); }
std::vector<Item> TimeFormatItems() { return Indexed({"24-HOUR", "12-HOUR"}); }
std::vector<Item> HddFullItems() { return Indexed({"Stop Record", "Overwrite"}); }

std::string LanguageName(int id) {
  constexpr int count = static_cast<int>(std::size(kLanguages));
  return id >= 0 && id < count ? kLanguages[id] : "UNKNOWABLE";
}

std::vector<Item> LanguageItems(LanguageListRecord& list, uint8_t currentId) {
  if (list.languageCount == 0) {
    list.languageCount = 1;
    list.languageIds[0] = currentId;
  }
  std::vector<Item> items;
  // The record's count can exceed the id array, so the array's size and the 38-entry limit bound
  // the loop as well.
  const uint32_t shown = std::min<uint32_t>({list.languageCount, kMaxListedLanguages, sizeof list.languageIds});
  for (uint32_t i = 0; i < shown; ++i) items.emplace_back(LanguageName(list.languageIds[i]), list.languageIds[i]);
  return items;
}

std::vector<Item> VideoStandardItems(bool followMask, uint32_t mask) {
  std::vector<Item> items;
  // A followed mask with neither bit 0 nor bit 1 set gives an empty list.
  if (!followMask || (mask & 1u)) items.emplace_back("PAL", 0);
  if (!followMask || (mask & 2u)) items.emplace_back("NTSC", 1);
  return items;
}

TypeRules RulesOfDeviceType(uint8_t deviceType, bool nve) {
  TypeRules rules{true, false};
  const bool full = deviceType == 12 || (deviceType >= 19 && deviceType <= 24) || deviceType == 28 || deviceType == 31;
  if (full) rules = {true, true};
  else if (deviceType == 16) rules = {false, true};
  // Applied last, so it adds the video standard to whatever the type gave and leaves the other
  // rule alone.
  if (nve) rules.videoStandard = true;
  return rules;
}

// A maximum below 1 counts as 1, because std::clamp needs an upper bound that is not below the
// lower one.
int BoundPackMinutes(int minutes, int maximum) { return std::clamp(minutes, 1, std::max(1, maximum)); }
int BoundDeviceNumber(int number) { return std::clamp(number, 0, kMaxDeviceNumber); }

DeviceTimeRecord BoundDeviceTime(const DeviceTimeRecord& time) {
  if (time.year < kFirstSupportedYear) return {kFirstSupportedYear, 1, 1, 0, 0, 0};
  if (time.year > kLastSupportedYear) return kLastSupportedTime;
  DeviceTimeRecord bounded = time;
  bounded.month = std::clamp(bounded.month, 1, 12);
  // Year and month must already be in range here, since they decide the last day: 2023-02-31
  // becomes 2023-02-28.
  bounded.day = std::clamp(bounded.day, 1, dst::DaysInMonth(bounded.year, bounded.month));
  bounded.hour = std::clamp(bounded.hour, 0, 23);
  bounded.minute = std::clamp(bounded.minute, 0, 59);
  bounded.second = std::clamp(bounded.second, 0, 59);
  return bounded;
}

DeviceTimeRecord NextSecond(const DeviceTimeRecord& time) {
  DeviceTimeRecord next = BoundDeviceTime(time);
  if (next.year == kLastSupportedYear && next.month == 12 && next.day == 31 && next.hour == 23 && next.minute == 59 &&
      next.second == 59) {
    return next;
  }
  // The first unit that stays in range ends the carry: 2024-02-28 23:59:59 clears the time, day 29
  // still fits, and the result is 2024-02-29 00:00:00.
  if (++next.second < 60) return next;
  next.second = 0;
  if (++next.minute < 60) return next;
  next.minute = 0;
  if (++next.hour < 24) return next;
  next.hour = 0;
  if (++next.day <= dst::DaysInMonth(next.year, next.month)) return next;
  next.day = 1;
  if (++next.month <= 12) return next;
  next.month = 1;
  ++next.year;
  return next;
}

std::string KeepDigits(const std::string& text) {
  std::string digits;
  std::copy_if(text.begin(), text.end(), std::back_inserter(digits), [](char c) { return c >= '0' && c <= '9'; });
  return digits;
}

}  // namespace tavix::paramdesk::general
