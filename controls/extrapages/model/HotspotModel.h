#pragma once
// The Wi-Fi hotspot page's rules without a window: the list rows (configuration 71, at
// most 64), the names of check and encryption types, the connected flag from the current
// hotspot (host row 124), the priority check, and the edits kept until Save. An edited row
// has one pending slot (a second edit of the row replaces the first, so at most 64
// pending entries); its mark and its pending entry are kept or dropped together. Save
// sends a delete (row 123) for each marked saved row's old SSID and priority, then the
// pending block.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/devproto/WirelessRecords.h"

namespace tavix::extrapages::hotspot {

using Entry = devproto::wireless::HotspotEntry;
using List = devproto::wireless::HotspotListRecord;
using Current = devproto::wireless::CurrentHotspotRecord;
using Configuration = devproto::wireless::HotspotConfigRecord;
inline constexpr int kRows = devproto::wireless::kHotspotEntries;

// Names by index; a number outside the tables shows as its number.
std::string CheckTypeName(int32_t index);
std::string EncryptionName(int32_t index);

// The rows a list shows: its count bounded to 0..64.
int RowCount(const List& list);
// Sets the connected word of every row whose SSID equals the current hotspot's.
void MarkConnected(List& list, const Current& current);

// The row's texts: "Num", "SSID", "ValidType", "EncrypType", "Signal", "PRI", "SAVE".
std::array<std::string, 7> RowTexts(const List& list, int row);

// The first row (in order) with this priority; none for priority 0.
std::optional<int> SamePriority(const List& list, int32_t priority);

// A configuration record from an entry: every field, or (for a delete) SSID and priority.
Configuration ConfigurationOf(const Entry& entry, bool whole);

class Edits {
 public:
  Edits();
  // A fresh read: the list as read becomes the base; pending edits and marks go together.
  void Reset(const List& read);
  const List& Shown() const { return *shown_; }
  const List& Read() const { return *read_; }
  // An edit of a row: shown at once; one pending slot per row; marked when asked.
  bool Edit(int row, const Entry& entry, bool mark);
  int PendingCount() const;
  bool Marked(int row) const;
  // What Save sends: the deletes (old SSID and priority of each marked row, as read), and
  // the block of 71: the switch, and either the pending entries in row order or, when the
  // switch changed, every shown entry. Empty when nothing changed.
  struct Plan {
    std::vector<Configuration> deletes;
    std::unique_ptr<List> block;
  };
  Plan MakePlan(bool on) const;

 private:
  std::unique_ptr<List> read_;
  std::unique_ptr<List> shown_;
  std::array<bool, kRows> pending_{};
  std::array<bool, kRows> marks_{};
};

}  // namespace tavix::extrapages::hotspot
