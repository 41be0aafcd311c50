#pragma once
// A department of the organisation tree. Besides the seven collections it holds regions:
// shared, reference-counted nodes keyed by region id, each carrying one reference taken by
// the department, released when it is removed or replaced and when the department goes.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "controls/emap/CFLXmlNode.h"
#include "controls/emap/EmapFields.h"

namespace tavix::emap {

class CFLRegion;

class CFLDepartment : public CFLXmlNode {
 public:
  explicit CFLDepartment(CFLXmlNode* parent = nullptr);
  ~CFLDepartment() override;

  // A free copy: fields, the seven collections deep, and a clone of every region with a
  // non-empty id, stored under that id.
  std::unique_ptr<CFLDepartment> clone() const;

  // -1 for a null or empty id or no region. Storing the region already held under the id
  // changes nothing. Otherwise the region takes this department as parent and gains one
  // reference, and a different region held under the id before is detached and released. 0.
  int addRegion(const char* id, CFLRegion* region);
  // The region under the id, or null (also for a null id).
  CFLRegion* findRegion(const char* id) const;
  // -1 for a null id or none stored; else the region is detached, released and its entry
  // erased. 0.
  int removeRegion(const char* id);
  size_t getRegionCount() const { return regions_.size(); }
  CFLRegion* getFirstRegion();
  CFLRegion* getNextRegion();

  uint32_t id = 0;
  FixedText<31> type;
  FixedText<255> name;
  FixedText<127> coding;
  FixedText<31> encode;

 private:
  void DropRegion(CFLRegion* region);

  std::map<std::string, CFLRegion*> regions_;
  bool regionAtEnd_ = true;
  std::string regionCursor_;
};

}  // namespace tavix::emap
