/*
 * Keeps a department's regions in an ordered map by id, with one reference held per map entry.
 * addRegion takes the reference and sets the parent; removal, replacement and destruction all give
 * both back through DropRegion. getFirstRegion and getNextRegion share one stored cursor, so only
 * one walk per department can run at a time.
 */
#include "controls/emap/CFLDepartment.h"

#include "controls/emap/CFLDeviceNodes.h"
#include "controls/emap/CFLRegion.h"

namespace tavix::emap {

CFLDepartment::CFLDepartment(CFLXmlNode* parent) : CFLXmlNode(parent, kKindDepartment) {}

CFLDepartment::~CFLDepartment() {
  // The map is emptied before the first release, so nothing reached from a Release can find a
  // half-dropped region here.
  std::map<std::string, CFLRegion*> regions;
  regions.swap(regions_);
  for (auto& [key, region] : regions) DropRegion(region);
}

void CFLDepartment::DropRegion(CFLRegion* region) {
  // Cleared only when it is still this department: another department that took the region later
  // has set itself as parent, and that link must stay.
  if (region->getParent() == this) region->setParent(nullptr);
  region->Release();
}

std::unique_ptr<CFLDepartment> CFLDepartment::clone() const {
  auto copy = std::make_unique<CFLDepartment>(nullptr);
  copy->id = id;
  copy->name = name;
  copy->type = type;
  copy->coding = coding;
  copy->encode = encode;
  copy->copyFrom(this);
  for (const auto& [key, region] : regions_) {
    if (region->getId().empty()) continue;
    CFLRegion* regionCopy = region->clone();
    if (copy->addRegion(regionCopy->getId().c_str(), regionCopy) != kCFLOk) delete regionCopy;
  }
  return copy;
}

int CFLDepartment::addRegion(const char* key, CFLRegion* region) {
  if (!key || !*key || !region) return kCFLFailed;
  auto it = regions_.find(key);
  if (it != regions_.end() && it->second == region) return kCFLOk;
  // The new reference is taken before the old one is dropped.
  region->setParent(this);
  region->AddRef();
  if (it == regions_.end()) {
    regions_.emplace(key, region);
    return kCFLOk;
  }
  CFLRegion* old = it->second;
  it->second = region;
  DropRegion(old);
  return kCFLOk;
}

CFLRegion* CFLDepartment::findRegion(const char* key) const {
  if (!key) return nullptr;
  const auto it = regions_.find(key);
  return it == regions_.end() ? nullptr : it->second;
}

int CFLDepartment::removeRegion(const char* key) {
  if (!key) return kCFLFailed;
  auto it = regions_.find(key);
  if (it == regions_.end()) return kCFLFailed;
  CFLRegion* region = it->second;
  regions_.erase(it);
  DropRegion(region);
  return kCFLOk;
}

CFLRegion* CFLDepartment::getFirstRegion() {
  if (regions_.empty()) {
    regionAtEnd_ = true;
    return nullptr;
  }
  regionAtEnd_ = false;
  regionCursor_ = regions_.begin()->first;
  return regions_.begin()->second;
}

CFLRegion* CFLDepartment::getNextRegion() {
  if (regionAtEnd_) return nullptr;
  // The cursor is a copied key, not an iterator, so the walk survives removals: with a, b and c
  // stored and the cursor on b, removing b still leads to c.
  const auto it = regions_.upper_bound(regionCursor_);
  if (it == regions_.end()) {
    regionAtEnd_ = true;
    return nullptr;
  }
  regionCursor_ = it->first;
  return it->second;
}

}  // namespace tavix::emap
