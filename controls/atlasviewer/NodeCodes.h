#pragma once
// The names that cross the viewer's boundary, without widgets: node types, node and domain
// codes, positions, icon keys, map paths, the searches over a document's map tree and the
// resolution of a code's domain part. Every walk stops at kMaxDepth levels, so a document
// or a chain of domain links that loops ends the walk instead of the program.
#include <cstdint>
#include <set>
#include <string>

#include "controls/emap/XMLMapItem.h"
#include "controls/emap/XMLMapParser.h"

namespace tavix::atlasviewer {

using emap::XMLDomain;
using emap::XMLMapItem;
using emap::XMLMapParser;

inline constexpr int kMaxDepth = 64;
// Texts longer than this are refused (-101), never cut.
inline constexpr size_t kMaxTextChars = 1024;

enum NodeType : int {
  kCamera = 1,
  kSpeedDome = 2,
  kHemisphere = 3,
  kSubMap = 4,
  kAlarmDev = 5,
  kDomain = 6,
  kIpc = 10,
  kAlarmInput = 11,
  kAlarmOutput = 12,
  kDoor = 13,
  kSpotInput = 14,
  kSpotOutput = 15,
};

bool IsCameraType(int type);  // 1, 2, 3, 10
// A type FlashInMap and the placing accept: 1, 2, 3, 5, 10 to 15.
bool IsFlashType(int type);

// "%.3lu" of the id's 32 bits.
std::string FormatDomainId(int32_t id);
// The domain's id, then "@" and the id of each enclosing domain, nearest first. -1 for a
// null domain.
int MakeDomainCode(const XMLDomain* domain, std::string& code);
// A node's code from its id for the node type, inside the domain (null: none). -1 for a
// type outside the table (4 and 6 included).
int MakeNodeCode(const std::string& id, const XMLDomain* domain, int nodeType, std::string& code);

// "x:y" as the editor writes it: 0 (also for an empty text, position (0, 0)), -102 without
// a colon (position (0, 0)).
int ParseNodePos(const std::string& text, int& x, int& y);

// The icon key of a node type (and a general camera's direction); -102 for none.
int GetIconKey(int nodeType, int direction, std::string& key);

// One split step of a code: the id after the last "@" and the text before it.
int SplitLastDomain(const std::string& code, uint32_t& domainId, std::string& rest);
// The id between the first "@" and the next "@" (or the next "A"), and the code without it.
int SplitFirstDomain(const std::string& code, uint32_t& domainId, std::string& rest);

// Resolves a node code's domain part, outermost domain first (the domain code lists the
// nearest first). An alarm device code carries its domain code before its "A<n>": that
// part is cut first and put back on the item id. Results: 0; -1 empty code; -2 a domain is
// not found (or the code is deeper than kMaxDepth); -3 a domain's sub-document has no map.
int ResolveNodeCode(XMLMapParser& document, const std::string& code, bool alarmDevice, XMLDomain*& domain,
                    std::string& itemId);

// Depth-first searches of the map and the maps below it.
emap::XMLCamera* FindCameraBelow(XMLMapItem* map, const std::string& id);
emap::XMLAlarmDev* FindAlarmDevBelow(XMLMapItem* map, const std::string& id);
emap::XMLDoor* FindDoorBelow(XMLMapItem* map, const std::string& id);
emap::XMLAlarmInput* FindAlarmInputBelow(XMLMapItem* map, const std::string& id);
emap::XMLAlarmOutput* FindAlarmOutputBelow(XMLMapItem* map, const std::string& id);
emap::XMLSpotInput* FindSpotInputBelow(XMLMapItem* map, const std::string& id);
emap::XMLSpotOutput* FindSpotOutputBelow(XMLMapItem* map, const std::string& id);
XMLMapItem* FindMapBelow(XMLMapItem* map, int32_t id);
XMLDomain* FindDomainBelow(XMLMapItem* map, int32_t id);

// The first root map of a document (null when none or for a null document).
XMLMapItem* FirstRootMap(XMLMapParser* document);
// The map's name: its picture's name in the document.
std::string MapName(XMLMapParser* document, const XMLMapItem* map);
// "Floor 2<-Building A<-Site": the map and its ancestors, then through the domains out to
// the control's own document. -1 without a map.
int MakeMapPath(XMLMapParser& document, XMLMapItem* map, const XMLDomain* domain, std::string& path);

// The domain and every domain inside its sub-document, at any depth (what a reload of the
// sub-document frees).
void CollectDomainsInside(XMLDomain* domain, std::set<const XMLDomain*>& out);
// Whether the candidate is the domain or one of its enclosing domains by previous links.
bool InDomainChain(const XMLDomain* domain, const XMLDomain* candidate);

// A code the host may name a domain by: digits and "@" only, not empty.
bool IsDomainCodeText(const std::string& code);

}  // namespace tavix::atlasviewer
