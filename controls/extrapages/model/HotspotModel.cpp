/*
 * Formats hotspot rows for display and collects row edits until they are turned into what a save
 * sends. Edits holds two lists with matching row numbers: the one read from the device and the one
 * shown with the edits applied. Reset must load both before Edit accepts a row, since an empty
 * list has none. MakePlan then compares the switch and the pending flags with that base and builds
 * the block and the deletes.
 */
#include "controls/extrapages/model/HotspotModel.h"

#include <algorithm>
#include <cstring>

namespace tavix::extrapages::hotspot {

namespace {

// strnlen stops at the field's end, so a field filled to its last byte without a terminator is
// still read correctly.
std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

std::string CheckTypeName(int32_t index) {
  static constexpr const char* kNames[] = {"OPEN", "RESTRICTE", "WEP", "WPA", "WPA2", "WPA-PSK", "WPA2-PSK"};
  return index >= 0 && index < 7 ? kNames[index] : std::to_string(index);
}

std::string EncryptionName(int32_t index) {
  static constexpr const char* kNames[] = {"OPEN", "TKIP", "WEP", "AES", "NONE"};
  return index >= 0 && index < 5 ? kNames[index] : std::to_string(index);
}

int RowCount(const List& list) { return std::clamp(list.count, 0, kRows); }

void MarkConnected(List& list, const Current& current) {
  const std::string ssid = Text(current.ssid, sizeof current.ssid);
  for (int n = 0; n < RowCount(list); ++n) {
    // The comparison is on the text before the terminator, so bytes after it do not matter, and
    // several rows with the same SSID are all marked.
    if (Text(list.entries[n].ssid, sizeof list.entries[n].ssid) == ssid) list.entries[n].connected = 1;
  }
}

std::array<std::string, 7> RowTexts(const List& list, int row) {
  // The row is not checked here; the caller keeps it below RowCount.
  const Entry& e = list.entries[row];
  return {std::to_string(row), Text(e.ssid, sizeof e.ssid), CheckTypeName(e.checkType), EncryptionName(e.encryption),
          std::to_string(e.signal) + "%", std::to_string(e.priority), e.saved != 0 ? "Y" : "N"};
}

std::optional<int> SamePriority(const List& list, int32_t priority) {
  // Priority 0 is exempt, so several rows may share it. For other values the row found can be the
  // very one being edited, which the caller has to tell apart.
  if (priority == 0) return std::nullopt;
  for (int n = 0; n < RowCount(list); ++n) {
    if (list.entries[n].priority == priority) return n;
  }
  return std::nullopt;
}

Configuration ConfigurationOf(const Entry& entry, bool whole) {
  Configuration c{};
  std::memcpy(c.ssid, entry.ssid, sizeof c.ssid);
  // The copy may fill the field completely, so the last byte is forced to a terminator; the same
  // is done for the other texts below.
  c.ssid[sizeof c.ssid - 1] = '\0';
  c.priority = entry.priority;
  if (!whole) return c;
  c.checkType = entry.checkType;
  c.encryption = entry.encryption;
  std::memcpy(c.password, entry.password, sizeof c.password);
  std::memcpy(c.address, entry.address, sizeof c.address);
  std::memcpy(c.mask, entry.mask, sizeof c.mask);
  std::memcpy(c.gateway, entry.gateway, sizeof c.gateway);
  c.password[sizeof c.password - 1] = c.address[sizeof c.address - 1] = c.mask[sizeof c.mask - 1] =
      c.gateway[sizeof c.gateway - 1] = '\0';
  return c;
}

Edits::Edits() : read_(std::make_unique<List>()), shown_(std::make_unique<List>()) {}

void Edits::Reset(const List& read) {
  *read_ = read;
  *shown_ = read;
  pending_.fill(false);
  marks_.fill(false);
}

// A mark is only ever added here: a later edit of the row without one replaces the entry but keeps
// the earlier mark until Reset.
bool Edits::Edit(int row, const Entry& entry, bool mark) {
  if (row < 0 || row >= RowCount(*shown_)) return false;
  shown_->entries[row] = entry;
  pending_[static_cast<size_t>(row)] = true;
  if (mark) marks_[static_cast<size_t>(row)] = true;
  return true;
}

int Edits::PendingCount() const { return static_cast<int>(std::count(pending_.begin(), pending_.end(), true)); }

bool Edits::Marked(int row) const { return row >= 0 && row < kRows && marks_[static_cast<size_t>(row)]; }

Edits::Plan Edits::MakePlan(bool on) const {
  Plan plan;
  // Both sides are reduced to 0 or 1, so any non-zero stored switch equals "on" and does not count
  // as a change.
  const bool switched = (on ? 1 : 0) != (read_->on != 0 ? 1 : 0);
  if (!switched && PendingCount() == 0) return plan;
  plan.block = std::make_unique<List>();
  std::memset(plan.block.get(), 0, sizeof(List));
  plan.block->on = on ? 1 : 0;
  if (switched) {
    plan.block->count = RowCount(*shown_);
    for (int n = 0; n < plan.block->count; ++n) plan.block->entries[n] = shown_->entries[n];
    return plan;
  }
  // Pending rows are packed to the front: with rows 2 and 5 pending they land in slots 0 and 1 and
  // the count is 2.
  int k = 0;
  for (int n = 0; n < RowCount(*shown_); ++n) {
    if (!pending_[static_cast<size_t>(n)]) continue;
    plan.block->entries[k++] = shown_->entries[n];
    // The delete is built from the list as read, because the shown entry may already carry the new
    // SSID and priority.
    if (marks_[static_cast<size_t>(n)]) plan.deletes.push_back(ConfigurationOf(read_->entries[n], false));
  }
  plan.block->count = k;
  return plan;
}

}  // namespace tavix::extrapages::hotspot
