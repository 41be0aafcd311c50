#pragma once
// The nodes in alarm: node code -> (node type, item, its map and domain, start second),
// one entry per code, in code order, under its own lock. Taken before a node list's lock,
// never after.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/atlasviewer/NodeCodes.h"
#include "ui/base/CSectionLock.h"

namespace tavix::atlasviewer {

struct FlashItem {
  int nodeType = 0;
  const void* item = nullptr;  // the document's item (camera, alarm device, ...)
  XMLMapItem* map = nullptr;   // the map that holds it
  XMLDomain* domain = nullptr; // the domain whose sub-document holds it (null: own document)
  int64_t start = 0;           // seconds since 1970 of the last FlashInMap
};

class FlashTable {
 public:
  // Alarms last this long after their last start, then end at the next tick.
  static constexpr int64_t kFlashSeconds = 30;

  FlashTable();
  ~FlashTable();

  void Put(const std::string& code, const FlashItem& item);
  bool Has(const std::string& code);
  bool Empty();
  size_t Count();
  // The entries, in code order.
  std::vector<std::pair<std::string, FlashItem>> Snapshot();
  // Removes every entry of the domains (their sub-documents are about to be freed).
  void DropDomains(const std::set<const XMLDomain*>& domains);

  // For walks under the lock.
  CSectionLock& Lock() { return lock_; }
  std::map<std::string, FlashItem>& EntriesLocked() { return entries_; }

 private:
  CSectionLock lock_;
  std::map<std::string, FlashItem> entries_;
};

}  // namespace tavix::atlasviewer
