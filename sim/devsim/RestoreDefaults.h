#pragma once
// Restoring sections of a simulated device's configuration to the records a fresh device
// starts with (device control 110, the restore mask): bit n restores section n, bit 31
// every section.
#include <cstdint>
#include <vector>

#include "sim/devsim/ConfigStore.h"

namespace tavix::devsim {

inline constexpr uint32_t kRestoreAll = 0x80000000u;
inline constexpr int kRestoreSections = 10;
// Section 9: the channel names (not records of the store).
inline constexpr int kRestoreChannelNames = 9;

// The commands a section's records are kept under: configurations and named
// configurations (1000 + index). Empty for a section without records.
std::vector<uint16_t> RestoreSectionCommands(int section);
// Whether the mask restores the section.
bool RestoresSection(uint32_t mask, int section);

// Every record of the mask's sections takes the value it has in `fresh` (a store as a new
// device fills it), or is removed when `fresh` has none, so its zero default answers again.
void RestoreSections(ConfigStore& store, const ConfigStore& fresh, uint32_t mask);

}  // namespace tavix::devsim
