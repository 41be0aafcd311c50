/*
 * Puts chosen sections of a configuration store back to the state of a fresh one. A table maps
 * each section to numbered and named configurations, RestoreSectionCommands turns a row into store
 * commands, and RestoreSections copies or removes the records of those commands for each section
 * the mask selects.
 */
#include "sim/devsim/RestoreDefaults.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "sdk/devproto/JsonConfigNames.h"

namespace tavix::devsim {

namespace {

// The row index is the section number and the bit in the mask, so the rows must keep their order.
struct SectionRow {
  std::initializer_list<uint16_t> configs;
  std::initializer_list<std::string_view> names;
};

// general, encode, schedule, RS-232, network, alarm, detection, PTZ, display, channel names
const SectionRow kSections[kRestoreSections] = {
    {{1, 10, 33, 74}, {"SystemAttr"}},
    {{3, 17, 20}, {"Encode", "WaterMark"}},
    {{5, 13, 14, 31}, {"Record", "HolidaySchedule"}},
    {{6}, {}},
    {{2, 12, 15, 18, 19, 27, 28, 29, 80, 81, 82}, {"NAS", "UPNP", "HealthMail"}},
    {{7, 25, 30, 34},
     {"Alarm", "NetAlarm", "StorageNotExist", "StorageFailure", "StorageLowSpace", "NetAbort", "IPConflict"}},
    {{}, {"MotionDetect", "LossDetect", "BlindDetect"}},
    {{}, {"Ptz"}},
    {{35}, {}},
    {{}, {}},
};

}  // namespace

std::vector<uint16_t> RestoreSectionCommands(int section) {
  std::vector<uint16_t> commands;
  if (section < 0 || section >= kRestoreSections) return commands;
  const SectionRow& row = kSections[section];
  commands.assign(row.configs.begin(), row.configs.end());
  for (std::string_view name : row.names) {
    // A name that the index does not know is skipped; the rest of the section is still restored.
    const int index = devproto::json::IndexOf(name);
    if (index >= 0) commands.push_back(static_cast<uint16_t>(devproto::json::kCommandBase + index));
  }
  return commands;
}

bool RestoresSection(uint32_t mask, int section) {
  // The range check also keeps the shift below within the width of the mask.
  if (section < 0 || section >= kRestoreSections) return false;
  // A mask of 0x5 selects sections 0 and 2; the top bit selects all ten.
  return (mask & kRestoreAll) != 0 || (mask & (1u << section)) != 0;
}

void RestoreSections(ConfigStore& store, const ConfigStore& fresh, uint32_t mask) {
  for (int section = 0; section < kRestoreSections; ++section) {
    if (!RestoresSection(mask, section)) continue;
    for (uint16_t command : RestoreSectionCommands(section)) {
      // Channels of both stores are needed: those only in `store` have to be removed, those only
      // in `fresh` have to be added. The list is a separate copy, so changing the store below does
      // not disturb the loop.
      std::vector<int> channels = store.Channels(command);
      for (int channel : fresh.Channels(command)) {
        // Skips channels already listed, so each is handled once.
        if (std::find(channels.begin(), channels.end(), channel) == channels.end()) channels.push_back(channel);
      }
      for (int channel : channels) {
        if (auto record = fresh.Get(command, channel)) {
          store.Put(command, channel, std::move(*record));
        } else {
          // Removing instead of writing an empty record keeps the channel absent, as it is in
          // `fresh`.
          store.Remove(command, channel);
        }
      }
    }
  }
}

}  // namespace tavix::devsim
