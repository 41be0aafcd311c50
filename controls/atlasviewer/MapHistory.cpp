/*
 * Keeps the visited maps in a list, with a cursor on the one shown, or -1 when the list is empty.
 * Each operation holds the lock, and the entries are plain pointers that are never freed here.
 */
#include "controls/atlasviewer/MapHistory.h"

#include <algorithm>

#include "ui/base/CScopedLock.h"

namespace tavix::atlasviewer {

MapHistory::MapHistory() { lock_.Init(); }
MapHistory::~MapHistory() {
  Clear();
  lock_.Destroy();
}

void MapHistory::Add(XMLMapItem* map, XMLDomain* domain) {
  CScopedLock guard(lock_);
  // With four entries and the cursor at 1, two stay and the new one becomes index 2. An empty
  // history resizes to 0.
  entries_.resize(static_cast<size_t>(cursor_ + 1));
  entries_.push_back({map, domain});
  cursor_ = static_cast<int>(entries_.size()) - 1;
}

int MapHistory::Back(XMLMapItem*& map, XMLDomain*& domain) {
  CScopedLock guard(lock_);
  // On failure the cursor and both outputs stay untouched.
  if (entries_.empty() || cursor_ <= 0) return -1;
  --cursor_;
  map = entries_[cursor_].map;
  domain = entries_[cursor_].domain;
  return 0;
}

int MapHistory::Forward(XMLMapItem*& map, XMLDomain*& domain) {
  CScopedLock guard(lock_);
  if (entries_.empty() || cursor_ + 1 >= static_cast<int>(entries_.size())) return -1;
  ++cursor_;
  map = entries_[cursor_].map;
  domain = entries_[cursor_].domain;
  return 0;
}

void MapHistory::Clear() {
  CScopedLock guard(lock_);
  entries_.clear();
  cursor_ = -1;
}

void MapHistory::DropDomains(const std::set<const XMLDomain*>& domains) {
  CScopedLock guard(lock_);
  std::vector<Entry> kept;
  int cursor = -1;
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    if (domains.count(entries_[i].domain) != 0) continue;
    kept.push_back(entries_[i]);
    // Ends as the new index of the last kept entry at or before the old cursor.
    if (i <= cursor_) cursor = static_cast<int>(kept.size()) - 1;
  }
  entries_ = std::move(kept);
  // If all entries up to the cursor went, it moves to the first one left.
  cursor_ = entries_.empty() ? -1 : std::max(cursor, 0);
}

std::vector<MapHistory::Entry> MapHistory::Entries() {
  CScopedLock guard(lock_);
  return entries_;
}

int MapHistory::Cursor() {
  CScopedLock guard(lock_);
  return cursor_;
}

}  // namespace tavix::atlasviewer
