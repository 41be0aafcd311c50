/*
 * Manages the contents of one map: nested maps, cameras, alarm devices, domains, doors, and the
 * alarm and spot inputs and outputs. Each Add method checks its required pointers, fills a new
 * item, points it back to this map and stores it by key; the macros generate lookup, removal and
 * walking over the same collections. Adding under a key already in use replaces the old item
 * instead of failing, unlike the add methods of CFLXmlNode. The pointers returned are owned by the
 * map and die with removal, replacement or clearing.
 */
#include "controls/emap/XMLMapItem.h"

#include "controls/emap/XMLMapParser.h"

namespace tavix::emap {

// Each domain starts with a parser of its own. Creating it needs the complete XMLMapParser type,
// which the include above supplies.
XMLDomain::XMLDomain() : subDocument(std::make_unique<XMLMapParser>()) {}
XMLDomain::~XMLDomain() = default;

XMLMapItem::XMLMapItem(int32_t mapId, const char* mapLinkPos, XMLMapItem* mapParent)
    : id(mapId), linkPos(mapLinkPos), parent(mapParent) {}

XMLMapItem::~XMLMapItem() = default;

// Null keys are answered before they reach the collection: not found for Has and Find,
// kMapInvalidParam for Remove. Remove therefore tells a null key from one that is merely absent,
// which gives -1. An item may be removed in the middle of a walk: with cameras "a", "b" and "c"
// and the cursor on "b", removing "b" still lets NextCamera return "c".
#define TAVIX_EMAP_DEFINE_TEXT_COLLECTION(Kind, Plural, Type, member)                              \
  bool XMLMapItem::Has##Kind(const char* key) const { return key && member.Has(key); }            \
  Type* XMLMapItem::Find##Kind(const char* key) const { return key ? member.Find(key) : nullptr; } \
  int XMLMapItem::Remove##Kind(const char* key) {                                                 \
    if (!key) return kMapInvalidParam;                                                            \
    return member.Erase(key) ? kMapOk : -1;                                                       \
  }                                                                                               \
  void XMLMapItem::Clear##Plural() { member.Clear(); }                                            \
  Type* XMLMapItem::First##Kind() { return member.First(); }                                      \
  Type* XMLMapItem::Next##Kind() { return member.Next(); }

// Every integer is a usable key, zero and negatives included, so Remove has only the two results
// kMapOk and -1.
#define TAVIX_EMAP_DEFINE_NUMBER_COLLECTION(Kind, Plural, Type, member)                \
  bool XMLMapItem::Has##Kind(int32_t key) const { return member.Has(key); }           \
  Type* XMLMapItem::Find##Kind(int32_t key) const { return member.Find(key); }        \
  int XMLMapItem::Remove##Kind(int32_t key) { return member.Erase(key) ? kMapOk : -1; } \
  void XMLMapItem::Clear##Plural() { member.Clear(); }                                \
  Type* XMLMapItem::First##Kind() { return member.First(); }                          \
  Type* XMLMapItem::Next##Kind() { return member.Next(); }

// Nested maps and domains are keyed by number, the other collections by text. Each has its own
// cursor, so walks over different collections don't disturb one another.
TAVIX_EMAP_DEFINE_NUMBER_COLLECTION(SubMap, SubMaps, XMLMapItem, subMaps_)
TAVIX_EMAP_DEFINE_TEXT_COLLECTION(Camera, Cameras, XMLCamera, cameras_)
TAVIX_EMAP_DEFINE_TEXT_COLLECTION(AlarmDev, AlarmDevs, XMLAlarmDev, alarmDevs_)
TAVIX_EMAP_DEFINE_NUMBER_COLLECTION(Domain, Domains, XMLDomain, domains_)
TAVIX_EMAP_DEFINE_TEXT_COLLECTION(Door, Doors, XMLDoor, doors_)
TAVIX_EMAP_DEFINE_TEXT_COLLECTION(AlarmOutput, AlarmOutputs, XMLAlarmOutput, alarmOutputs_)
TAVIX_EMAP_DEFINE_TEXT_COLLECTION(AlarmInput, AlarmInputs, XMLAlarmInput, alarmInputs_)
TAVIX_EMAP_DEFINE_TEXT_COLLECTION(SpotInput, SpotInputs, XMLSpotInput, spotInputs_)
TAVIX_EMAP_DEFINE_TEXT_COLLECTION(SpotOutput, SpotOutputs, XMLSpotOutput, spotOutputs_)

XMLMapItem* XMLMapItem::AddSubMap(int32_t mapId, const char* mapLinkPos) {
  if (!mapLinkPos) return nullptr;
  // Replacing a nested map destroys the earlier one with everything it holds, so pointers into it
  // must be dropped before its id is added again.
  return subMaps_.Put(mapId, std::make_unique<XMLMapItem>(mapId, mapLinkPos, this));
}

XMLCamera* XMLMapItem::AddCamera(const char* key, int32_t type, int32_t direction, const char* pos) {
  // The position is required here, as for alarm devices and domains; doors, inputs and outputs are
  // accepted without that check.
  if (!key || !pos) return nullptr;
  auto item = std::make_unique<XMLCamera>();
  item->id = key;
  item->type = type;
  item->direction = direction;
  item->pos = pos;
  item->map = this;
  return cameras_.Put(key, std::move(item));
}

XMLAlarmDev* XMLMapItem::AddAlarmDev(const char* key, int32_t type, const char* pos) {
  if (!key || !pos) return nullptr;
  auto item = std::make_unique<XMLAlarmDev>();
  item->id = key;
  item->type = type;
  item->pos = pos;
  item->map = this;
  return alarmDevs_.Put(key, std::move(item));
}

XMLDomain* XMLMapItem::AddDomain(int32_t key, const char* pos, const char* title) {
  if (!pos) return nullptr;
  auto item = std::make_unique<XMLDomain>();
  item->id = key;
  item->pos = pos;
  item->title = title;  // null leaves it empty
  item->map = this;
  return domains_.Put(key, std::move(item));
}

XMLDoor* XMLMapItem::AddDoor(const char* key, const char* physicalid, const char* title, const char* pos,
                             int32_t type, int32_t num) {
  // Only the key and physicalid are checked, since a door is refused without them; title and pos
  // go to their fields as passed.
  if (!key || !physicalid) return nullptr;
  auto item = std::make_unique<XMLDoor>();
  item->id = key;
  item->num = num;
  item->type = type;
  item->title = title;
  item->physicalid = physicalid;
  item->pos = pos;
  item->map = this;
  return doors_.Put(key, std::move(item));
}

namespace {

template <typename Output>
std::unique_ptr<Output> MakeOutput(const char* key, const char* physicalid, const char* title, const char* pos,
                                   int32_t type, int32_t num, XMLMapItem* map) {
  // Fills the fields that alarm and spot outputs have in common. It makes no null checks of its
  // own, so both callers test key and physicalid first.
  auto item = std::make_unique<Output>();
  item->id = key;
  item->physicalid = physicalid;
  item->title = title;
  item->type = type;
  item->num = num;
  item->pos = pos;
  item->map = map;
  return item;
}

}  // namespace

XMLAlarmOutput* XMLMapItem::AddAlarmOutput(const char* key, const char* physicalid, const char* title,
                                           const char* pos, int32_t type, int32_t num) {
  if (!key || !physicalid) return nullptr;
  return alarmOutputs_.Put(key, MakeOutput<XMLAlarmOutput>(key, physicalid, title, pos, type, num, this));
}

XMLSpotOutput* XMLMapItem::AddSpotOutput(const char* key, const char* physicalid, const char* title, const char* pos,
                                         int32_t num, int32_t type) {
  // Here num comes before type, the reverse of AddAlarmOutput, and the call below swaps them back
  // for MakeOutput. Both are int32_t, so a mix-up compiles silently: a final 3, 7 means num 3 and
  // type 7 here, but type 3 and num 7 for an alarm output.
  if (!key || !physicalid) return nullptr;
  return spotOutputs_.Put(key, MakeOutput<XMLSpotOutput>(key, physicalid, title, pos, type, num, this));
}

XMLAlarmInput* XMLMapItem::AddAlarmInput(const char* key, const char* physicalid, const char* title, const char* pos,
                                         int32_t type, int32_t num, int32_t level) {
  // A refused call returns before anything is built, so an item already stored under the key stays
  // in place.
  if (!key || !physicalid) return nullptr;
  auto item = std::make_unique<XMLAlarmInput>();
  item->id = key;
  item->physicalid = physicalid;
  item->title = title;
  item->type = type;
  item->level = level;
  item->num = num;
  item->pos = pos;
  item->map = this;
  return alarmInputs_.Put(key, std::move(item));
}

XMLSpotInput* XMLMapItem::AddSpotInput(const char* key, const char* physicalid, const char* title, const char* pos,
                                       int32_t num, int32_t type, int32_t storespantime, double changerate,
                                       double level1, double level2, double level3) {
  // As with AddSpotOutput, num precedes type in the parameters, while AddAlarmInput takes type
  // first.
  if (!key || !physicalid) return nullptr;
  auto item = std::make_unique<XMLSpotInput>();
  item->id = key;
  item->physicalid = physicalid;
  item->title = title;
  item->type = type;
  item->storespantime = storespantime;
  // The change rate and the three levels are stored as given; neither their range nor the order of
  // the levels is checked here.
  item->changerate = changerate;
  item->level1 = level1;
  item->level2 = level2;
  item->level3 = level3;
  item->num = num;
  item->pos = pos;
  item->map = this;
  return spotInputs_.Put(key, std::move(item));
}

}  // namespace tavix::emap
