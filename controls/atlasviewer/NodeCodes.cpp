/*
 * Writes and reads the text codes that name nodes and domains, and searches the map tree they
 * point into. MakeNodeCode and MakeDomainCode list the nearest domain first; ResolveNodeCode takes
 * the code apart from its right end, so it enters the outermost domain first and goes on inside
 * that domain's sub-document. The searches share depth-first walkers that look in a map's own
 * collection before its sub-maps. No state is kept between calls and no lock is taken, and the
 * pointers returned point into the document's tree.
 */
#include "controls/atlasviewer/NodeCodes.h"

#include <cstdio>

namespace tavix::atlasviewer {

using emap::ReadSigned32;
using emap::ReadUnsigned32;

bool IsCameraType(int type) { return type == kCamera || type == kSpeedDome || type == kHemisphere || type == kIpc; }

bool IsFlashType(int type) { return IsCameraType(type) || type == kAlarmDev || (type >= kAlarmInput && type <= kSpotOutput); }

// The id is printed unsigned and padded to at least three digits: 7 gives "007", 1234 gives "1234"
// and -1 gives "4294967295". That ten-digit maximum fits the buffer.
std::string FormatDomainId(int32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%03u", static_cast<uint32_t>(id));
  return text;
}

// Follows the previous links outwards, so domain 3 inside domain 12 gives "003@012". With a null
// domain the code is left as it was.
int MakeDomainCode(const XMLDomain* domain, std::string& code) {
  if (!domain) return -1;
  code = FormatDomainId(domain->id);
  const XMLDomain* outer = domain->previous;
  for (int depth = 0; outer && depth < kMaxDepth; ++depth, outer = outer->previous) {
    if (outer == domain) break;  // a loop of links ends at the start
    code += "@" + FormatDomainId(outer->id);
  }
  return 0;
}

// A camera "5" in domain 3 inside domain 12 becomes "5@003@012"; without a domain the id alone is
// the code.
int MakeNodeCode(const std::string& id, const XMLDomain* domain, int nodeType, std::string& code) {
  std::string domainCode;
  if (domain) MakeDomainCode(domain, domainCode);
  if (IsCameraType(nodeType) || (nodeType >= kAlarmInput && nodeType <= kSpotOutput)) {
    code = domainCode.empty() ? id : id + "@" + domainCode;
    return 0;
  }
  if (nodeType == kAlarmDev) {
    if (domainCode.empty()) {
      code = id;
    } else {
      // An alarm device's domain code goes in front of its "A" part: "12A3" in domain 3 becomes
      // "12@003A3". ResolveNodeCode relies on this place when it cuts the suffix off.
      const size_t a = id.find('A');
      const size_t at = a == std::string::npos ? 0 : a;
      code = id.substr(0, at) + "@" + domainCode + id.substr(at);
    }
    return 0;
  }
  // Other types still get the domain code, or an empty text without a domain, along with the -1.
  code = domainCode;
  return -1;
}

int ParseNodePos(const std::string& text, int& x, int& y) {
  x = 0;
  y = 0;
  if (text.empty()) return 0;
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return -102;
  // The first colon splits the text, so "120:45" gives x 120 and y 45. Once a colon is found the
  // result is 0, whatever the two parts hold.
  x = ReadSigned32(text.substr(0, colon));
  y = ReadSigned32(text.substr(colon + 1));
  return 0;
}

int GetIconKey(int nodeType, int direction, std::string& key) {
  // The order matters because the direction is the index: eighth turns clockwise from up, so 2
  // picks CAMERARIGHT. Only kCamera looks at the direction; on -102 the key is not written.
  static const char* const kDirections[] = {"CAMERAUP", "CAMERARU", "CAMERARIGHT", "CAMERARD",
                                            "CAMERADOWN", "CAMERALD", "CAMERALEFT", "CAMERALU"};
  switch (nodeType) {
    case kCamera:
      if (direction < 0 || direction > 7) return -102;
      key = kDirections[direction];
      return 0;
    case kSpeedDome: key = "SPEEDDOME"; return 0;
    case kHemisphere: key = "HEMISPHERE"; return 0;
    case kSubMap: key = "EMAP"; return 0;
    case kAlarmDev: key = "ALARMDEV"; return 0;
    case kDomain: key = "DOMAINS"; return 0;
    case kIpc: key = "IPC"; return 0;
    case kAlarmInput: key = "ALARMINPUT"; return 0;
    case kAlarmOutput: key = "ALARMOUTPUT"; return 0;
    case kDoor: key = "DOOR"; return 0;
    case kSpotInput: key = "SPOTINPUT"; return 0;
    case kSpotOutput: key = "SPOTOUTPUT"; return 0;
    default: return -102;
  }
}

// "5@003@012" gives 12 and leaves "5@003". Both outputs stay untouched on -1.
int SplitLastDomain(const std::string& code, uint32_t& domainId, std::string& rest) {
  const size_t at = code.rfind('@');
  if (at == std::string::npos) return -1;
  domainId = ReadUnsigned32(code.substr(at + 1));
  rest = code.substr(0, at);
  return 0;
}

// Takes the nearest domain out of the middle: "5@003@012" gives 3 and "5@012". A code whose only
// domain ends the text, such as "5@003", gives -1.
int SplitFirstDomain(const std::string& code, uint32_t& domainId, std::string& rest) {
  const size_t i = code.find('@');
  if (i == std::string::npos || i + 1 >= code.size()) return -1;
  size_t j = code.find('@', i + 1);
  // The "A" is tried only when no further "@" follows, so "12@003A3" gives 3 and "12A3", while
  // "12@003@012A3" loses just its "003".
  if (j == std::string::npos) j = code.find('A', i + 1);
  if (j == std::string::npos) return -1;
  domainId = ReadUnsigned32(code.substr(i + 1, j - i - 1));
  rest = code.substr(0, i) + code.substr(j);
  return 0;
}

XMLMapItem* FirstRootMap(XMLMapParser* document) {
  if (!document || document->maps().Empty()) return nullptr;
  return document->maps().Entries().begin()->second.get();
}

// For the alarm device code "12@003@012A3" the suffix "A3" is set aside, domain 12 is looked up in
// the document, then domain 3 in 12's sub-document, and the item id becomes "12A3". After a
// failure the item id is empty, but domain may already point to the last domain that was entered.
int ResolveNodeCode(XMLMapParser& document, const std::string& code, bool alarmDevice, XMLDomain*& domain,
                    std::string& itemId) {
  domain = nullptr;
  itemId.clear();
  if (code.empty()) return -1;
  std::string work = code;
  std::string suffix;
  if (alarmDevice) {
    const size_t at = work.rfind('@');
    // The search starts at the last "@", so an "A" earlier in the id stays where it is. Without an
    // "@" nothing is cut.
    const size_t a = at == std::string::npos ? std::string::npos : work.find('A', at);
    if (a != std::string::npos) {
      suffix = work.substr(a);
      work.erase(a);
    }
  }
  if (work.find('@') == std::string::npos) {
    itemId = work + suffix;
    return 0;
  }
  // A document without a root map gives a null start, which the domain search answers with null,
  // so the result is -2.
  XMLMapItem* start = FirstRootMap(&document);
  for (int depth = 0; work.find('@') != std::string::npos; ++depth) {
    if (depth >= kMaxDepth) return -2;
    uint32_t id = 0;
    std::string rest;
    SplitLastDomain(work, id, rest);
    XMLDomain* found = FindDomainBelow(start, static_cast<int32_t>(id));
    if (!found) return -2;
    // The next, inner domain is looked for only in the first root map of this sub-document and the
    // maps below it.
    start = FirstRootMap(found->subDocument.get());
    if (!start) return -3;
    domain = found;
    work = rest;
  }
  itemId = work + suffix;
  return 0;
}

namespace {

// The collection is a member function pointer, so one walker serves all seven item kinds. The
// first hit wins: an id in the map itself hides the same id in a sub-map.
template <class Item, class Collection>
Item* FindBelow(XMLMapItem* map, const std::string& id, Collection collection, int depth) {
  if (!map || depth > kMaxDepth) return nullptr;
  if (Item* item = (map->*collection)().Find(id)) return item;
  for (const auto& [childId, child] : map->subMaps().Entries()) {
    if (Item* item = FindBelow<Item>(child.get(), id, collection, depth + 1)) return item;
  }
  return nullptr;
}

// Tests only maps below the given one; the starting map itself is not compared with the id.
XMLMapItem* FindMapBelowAt(XMLMapItem* map, int32_t id, int depth) {
  if (!map || depth > kMaxDepth) return nullptr;
  if (XMLMapItem* child = map->subMaps().Find(id)) return child;
  for (const auto& [childId, child] : map->subMaps().Entries()) {
    if (XMLMapItem* found = FindMapBelowAt(child.get(), id, depth + 1)) return found;
  }
  return nullptr;
}

// Goes down sub-maps but not into a domain's sub-document. ResolveNodeCode crosses that border
// itself, one domain at a time.
XMLDomain* FindDomainBelowAt(XMLMapItem* map, int32_t id, int depth) {
  if (!map || depth > kMaxDepth) return nullptr;
  if (XMLDomain* domain = map->domains().Find(id)) return domain;
  for (const auto& [childId, child] : map->subMaps().Entries()) {
    if (XMLDomain* found = FindDomainBelowAt(child.get(), id, depth + 1)) return found;
  }
  return nullptr;
}

// Declared ahead because the two collectors call each other: a domain leads to maps and a map to
// domains.
void CollectInMap(XMLMapItem* map, std::set<const XMLDomain*>& out, int depth);

void CollectInside(XMLDomain* domain, std::set<const XMLDomain*>& out, int depth) {
  // The insert is also the visited test: a domain already in the set is not entered again, which
  // ends a loop of sub-documents. Domains the caller put in the set beforehand are skipped in the
  // same way.
  if (!domain || depth > kMaxDepth || !out.insert(domain).second) return;
  if (!domain->subDocument) return;
  // Covers each root map, not just the first. Maps and domains both use up depth, so a domain
  // directly on a root map lies two levels deeper than the one around it.
  for (const auto& [id, map] : domain->subDocument->maps().Entries()) CollectInMap(map.get(), out, depth + 1);
}

void CollectInMap(XMLMapItem* map, std::set<const XMLDomain*>& out, int depth) {
  if (!map || depth > kMaxDepth) return;
  for (const auto& [id, domain] : map->domains().Entries()) CollectInside(domain.get(), out, depth + 1);
  for (const auto& [id, child] : map->subMaps().Entries()) CollectInMap(child.get(), out, depth + 1);
}

}  // namespace

emap::XMLCamera* FindCameraBelow(XMLMapItem* map, const std::string& id) {
  return FindBelow<emap::XMLCamera>(map, id, &XMLMapItem::cameras, 0);
}
emap::XMLAlarmDev* FindAlarmDevBelow(XMLMapItem* map, const std::string& id) {
  return FindBelow<emap::XMLAlarmDev>(map, id, &XMLMapItem::alarmDevs, 0);
}
emap::XMLDoor* FindDoorBelow(XMLMapItem* map, const std::string& id) {
  return FindBelow<emap::XMLDoor>(map, id, &XMLMapItem::doors, 0);
}
emap::XMLAlarmInput* FindAlarmInputBelow(XMLMapItem* map, const std::string& id) {
  return FindBelow<emap::XMLAlarmInput>(map, id, &XMLMapItem::alarmInputs, 0);
}
emap::XMLAlarmOutput* FindAlarmOutputBelow(XMLMapItem* map, const std::string& id) {
  return FindBelow<emap::XMLAlarmOutput>(map, id, &XMLMapItem::alarmOutputs, 0);
}
emap::XMLSpotInput* FindSpotInputBelow(XMLMapItem* map, const std::string& id) {
  return FindBelow<emap::XMLSpotInput>(map, id, &XMLMapItem::spotInputs, 0);
}
emap::XMLSpotOutput* FindSpotOutputBelow(XMLMapItem* map, const std::string& id) {
  return FindBelow<emap::XMLSpotOutput>(map, id, &XMLMapItem::spotOutputs, 0);
}
XMLMapItem* FindMapBelow(XMLMapItem* map, int32_t id) { return FindMapBelowAt(map, id, 0); }
XMLDomain* FindDomainBelow(XMLMapItem* map, int32_t id) {
  // Id 0 matches no domain, so a code part that reads as 0 makes ResolveNodeCode return -2.
  if (id == 0) return nullptr;
  return FindDomainBelowAt(map, id, 0);
}

std::string MapName(XMLMapParser* document, const XMLMapItem* map) {
  if (!document || !map) return {};
  const emap::XMLImage* image = document->FindImage(map->id);
  return image ? image->name.str() : std::string();
}

int MakeMapPath(XMLMapParser& document, XMLMapItem* map, const XMLDomain* domain, std::string& path) {
  path.clear();
  if (!map) return -1;
  // Climbs the parent links within one document. A map without a picture adds nothing to the path,
  // but its ancestors still do.
  auto append = [&path](XMLMapParser* doc, const XMLMapItem* m) {
    for (int depth = 0; m && depth < kMaxDepth; ++depth, m = m->parent) {
      if (!doc) break;
      if (const emap::XMLImage* image = doc->FindImage(m->id)) path += image->name.str() + "<-";
    }
  };
  const XMLMapItem* current = map;
  for (int depth = 0; domain && depth < kMaxDepth; ++depth) {
    append(domain->subDocument.get(), current);
    // The map that holds the domain lies in the enclosing document, so the climb goes on there. It
    // must be read before domain moves outwards.
    current = domain->map;
    domain = domain->previous;
  }
  append(&document, current);
  // Each name was added with "<-" behind it, so the last one is cut off here.
  if (path.size() >= 2 && path.compare(path.size() - 2, 2, "<-") == 0) path.resize(path.size() - 2);
  return 0;
}

void CollectDomainsInside(XMLDomain* domain, std::set<const XMLDomain*>& out) { CollectInside(domain, out, 0); }

bool InDomainChain(const XMLDomain* domain, const XMLDomain* candidate) {
  // The bound covers the domain and kMaxDepth enclosing ones, the same reach as MakeDomainCode.
  for (int depth = 0; domain && depth <= kMaxDepth; ++depth, domain = domain->previous) {
    if (domain == candidate) return true;
  }
  return false;
}

// Checks length and characters only, not the shape: "003@012" passes, and so does "@".
bool IsDomainCodeText(const std::string& code) {
  if (code.empty() || code.size() > kMaxTextChars) return false;
  for (char c : code) {
    if (!(c == '@' || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace tavix::atlasviewer
