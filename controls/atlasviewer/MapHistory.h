#pragma once
// Back and forward between the maps shown: entries of (map, domain) with a cursor.
#include <set>
#include <vector>

#include "controls/atlasviewer/NodeCodes.h"
#include "ui/base/CSectionLock.h"

namespace tavix::atlasviewer {

class MapHistory {
 public:
  struct Entry {
    XMLMapItem* map = nullptr;
    XMLDomain* domain = nullptr;
    bool operator==(const Entry&) const = default;
  };

  MapHistory();
  ~MapHistory();

  // Drops every entry after the cursor, appends the pair and puts the cursor on it.
  void Add(XMLMapItem* map, XMLDomain* domain);
  // 0 with the entry before (after) the cursor, which moves there; -1 at the end.
  int Back(XMLMapItem*& map, XMLDomain*& domain);
  int Forward(XMLMapItem*& map, XMLDomain*& domain);
  void Clear();
  // Removes the entries of the given domains (their sub-documents are about to be freed);
  // the cursor stays on the entry it was on, or the one before when that went.
  void DropDomains(const std::set<const XMLDomain*>& domains);

  std::vector<Entry> Entries();
  int Cursor();

 private:
  CSectionLock lock_;
  std::vector<Entry> entries_;
  int cursor_ = -1;
};

}  // namespace tavix::atlasviewer
