/*
 * Each operation takes the lock for its own duration, so callers need it only when they walk the
 * entries in place.
 */
#include "controls/atlasviewer/FlashTable.h"

#include "ui/base/CScopedLock.h"

namespace tavix::atlasviewer {

FlashTable::FlashTable() { lock_.Init(); }
FlashTable::~FlashTable() { lock_.Destroy(); }

void FlashTable::Put(const std::string& code, const FlashItem& item) {
  CScopedLock guard(lock_);
  // A repeated alarm replaces the whole entry, including its start second.
  entries_[code] = item;
}

bool FlashTable::Has(const std::string& code) {
  CScopedLock guard(lock_);
  return entries_.count(code) != 0;
}

bool FlashTable::Empty() {
  CScopedLock guard(lock_);
  return entries_.empty();
}

size_t FlashTable::Count() {
  CScopedLock guard(lock_);
  return entries_.size();
}

// Returns a copy that can be walked after the lock is released.
std::vector<std::pair<std::string, FlashItem>> FlashTable::Snapshot() {
  CScopedLock guard(lock_);
  return {entries_.begin(), entries_.end()};
}

void FlashTable::DropDomains(const std::set<const XMLDomain*>& domains) {
  CScopedLock guard(lock_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Erasing returns the next valid iterator.
    it = domains.count(it->second.domain) != 0 ? entries_.erase(it) : std::next(it);
  }
}

}  // namespace tavix::atlasviewer
