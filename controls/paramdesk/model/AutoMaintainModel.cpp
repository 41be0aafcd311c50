/*
 * Turns the maintenance record's reboot and delete bytes into list indexes and back. Show and
 * Store share the list orders: an index into DayItems or HourItems is the very byte stored, so the
 * order of the items is part of the record format.
 */
#include "controls/paramdesk/model/AutoMaintainModel.h"

#include <algorithm>
#include <cstdio>

namespace tavix::paramdesk::maintain {

std::vector<std::string> DayItems() {
  return {"NEVER",        "Everyday",        "Every Sunday", "Every Monday",  "Every Tuesday",
          "Every Wednesday", "Every Thursday", "Every Friday", "Every Saturday"};
}

std::vector<std::string> HourItems() {
  std::vector<std::string> hours;
  for (int h = 0; h < 24; ++h) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:00", h);
    hours.push_back(text);
  }
  return hours;
}

Fields Show(const AutoMaintainRecord& record) {
  Fields f;
  f.day = record.rebootDay <= 8 ? record.rebootDay : 0;
  f.hour = record.rebootHour <= 23 ? record.rebootHour : 0;
  f.custom = record.autoDeleteDays != 0;
  f.days = f.custom ? std::min<int>(record.autoDeleteDays, kMaxDeleteDays) : 0;
  return f;
}

void Store(const Fields& fields, AutoMaintainRecord& record) {
  record.rebootDay = static_cast<uint8_t>(std::clamp(fields.day, 0, 8));
  record.rebootHour = static_cast<uint8_t>(std::clamp(fields.hour, 0, 23));
  // With Custom chosen at least 1 is stored, since 0 in the record means never: 0 becomes 1, and
  // 45 becomes 31.
  record.autoDeleteDays = fields.custom ? static_cast<uint8_t>(std::clamp(fields.days, 1, kMaxDeleteDays)) : 0;
}

}  // namespace tavix::paramdesk::maintain
