#pragma once
// A map of the e-map document: a node of the map tree holding its sub maps and the items
// placed on its picture, in eight kinds. Each collection is keyed (text ids by their bytes,
// numeric ids by value), owns its objects and has one walking cursor (First / Next).
//
// Add stores under the id exactly as passed (an object keeps only the first characters of
// a long id) and replaces an entry with the same id; it returns null, storing nothing, for
// a null id or a null position (linkPos for sub maps, physicalid for doors, inputs and
// outputs). Remove answers 0, -1 for no entry, -101 for a null id.
#include <cstdint>
#include <memory>
#include <string>

#include "controls/emap/EmapFields.h"
#include "controls/emap/NodeCollection.h"

namespace tavix::emap {

class XMLMapItem;
class XMLMapParser;

struct XMLCamera {
  virtual ~XMLCamera() = default;
  FixedText<31> id;
  int32_t type = 0;
  int32_t direction = 0;
  FixedText<15> pos;
  XMLMapItem* map = nullptr;
};

struct XMLAlarmDev {
  virtual ~XMLAlarmDev() = default;
  FixedText<31> id;
  int32_t type = 0;
  FixedText<15> pos;
  XMLMapItem* map = nullptr;
};

struct XMLDoor {
  virtual ~XMLDoor() = default;
  FixedText<31> id;
  int32_t num = 0;
  int32_t type = 0;
  FixedText<255> title;
  FixedText<31> physicalid;
  FixedText<15> pos;
  XMLMapItem* map = nullptr;
};

struct XMLAlarmOutput {
  virtual ~XMLAlarmOutput() = default;
  FixedText<31> id;
  FixedText<31> physicalid;
  FixedText<255> title;
  int32_t type = 0;
  int32_t num = 0;
  FixedText<15> pos;
  XMLMapItem* map = nullptr;
};

struct XMLSpotOutput : XMLAlarmOutput {};

struct XMLAlarmInput {
  virtual ~XMLAlarmInput() = default;
  FixedText<31> id;
  FixedText<31> physicalid;
  FixedText<255> title;
  int32_t type = 0;
  int32_t level = 0;
  int32_t num = 0;
  FixedText<15> pos;
  XMLMapItem* map = nullptr;
};

struct XMLSpotInput {
  virtual ~XMLSpotInput() = default;
  FixedText<31> id;
  FixedText<31> physicalid;
  FixedText<255> title;
  int32_t type = 0;
  int32_t storespantime = 0;
  double changerate = 0;
  double level1 = 0;
  double level2 = 0;
  double level3 = 0;
  int32_t num = 0;
  FixedText<15> pos;
  XMLMapItem* map = nullptr;
};

// A domain placed on a map. It owns an empty sub-document, made and destroyed with it, into
// which the viewer loads the domain's own e-map; the entered flag and the previous domain
// are the viewer's.
struct XMLDomain {
  XMLDomain();
  virtual ~XMLDomain();
  int32_t id = 0;
  FixedText<15> pos;
  FixedText<31> title;
  std::unique_ptr<XMLMapParser> subDocument;
  int32_t entered = 0;
  XMLDomain* previous = nullptr;
  XMLMapItem* map = nullptr;
};

#define TAVIX_EMAP_MAP_COLLECTION(Kind, Plural, KeyParam, Type) \
  bool Has##Kind(KeyParam id) const;                          \
  Type* Find##Kind(KeyParam id) const;                        \
  int Remove##Kind(KeyParam id);                              \
  void Clear##Plural();                                       \
  Type* First##Kind();                                        \
  Type* Next##Kind();

class XMLMapItem {
 public:
  XMLMapItem(int32_t id, const char* linkPos, XMLMapItem* parent);
  virtual ~XMLMapItem();
  XMLMapItem(const XMLMapItem&) = delete;
  XMLMapItem& operator=(const XMLMapItem&) = delete;

  TAVIX_EMAP_MAP_COLLECTION(SubMap, SubMaps, int32_t, XMLMapItem)
  XMLMapItem* AddSubMap(int32_t id, const char* linkPos);

  TAVIX_EMAP_MAP_COLLECTION(Camera, Cameras, const char*, XMLCamera)
  XMLCamera* AddCamera(const char* id, int32_t type, int32_t direction, const char* pos);

  TAVIX_EMAP_MAP_COLLECTION(AlarmDev, AlarmDevs, const char*, XMLAlarmDev)
  XMLAlarmDev* AddAlarmDev(const char* id, int32_t type, const char* pos);

  TAVIX_EMAP_MAP_COLLECTION(Domain, Domains, int32_t, XMLDomain)
  XMLDomain* AddDomain(int32_t id, const char* pos, const char* title);

  TAVIX_EMAP_MAP_COLLECTION(Door, Doors, const char*, XMLDoor)
  XMLDoor* AddDoor(const char* id, const char* physicalid, const char* title, const char* pos, int32_t type,
                   int32_t num);

  TAVIX_EMAP_MAP_COLLECTION(AlarmOutput, AlarmOutputs, const char*, XMLAlarmOutput)
  XMLAlarmOutput* AddAlarmOutput(const char* id, const char* physicalid, const char* title, const char* pos,
                                 int32_t type, int32_t num);

  TAVIX_EMAP_MAP_COLLECTION(AlarmInput, AlarmInputs, const char*, XMLAlarmInput)
  XMLAlarmInput* AddAlarmInput(const char* id, const char* physicalid, const char* title, const char* pos,
                               int32_t type, int32_t num, int32_t level);

  TAVIX_EMAP_MAP_COLLECTION(SpotInput, SpotInputs, const char*, XMLSpotInput)
  XMLSpotInput* AddSpotInput(const char* id, const char* physicalid, const char* title, const char* pos, int32_t num,
                             int32_t type, int32_t storespantime, double changerate, double level1, double level2,
                             double level3);

  TAVIX_EMAP_MAP_COLLECTION(SpotOutput, SpotOutputs, const char*, XMLSpotOutput)
  XMLSpotOutput* AddSpotOutput(const char* id, const char* physicalid, const char* title, const char* pos,
                               int32_t num, int32_t type);

  // Key-ordered views that leave the cursors alone (the writer).
  const NodeCollection<int32_t, XMLMapItem>& subMaps() const { return subMaps_; }
  const NodeCollection<std::string, XMLCamera>& cameras() const { return cameras_; }
  const NodeCollection<std::string, XMLAlarmDev>& alarmDevs() const { return alarmDevs_; }
  const NodeCollection<int32_t, XMLDomain>& domains() const { return domains_; }
  const NodeCollection<std::string, XMLDoor>& doors() const { return doors_; }
  const NodeCollection<std::string, XMLAlarmOutput>& alarmOutputs() const { return alarmOutputs_; }
  const NodeCollection<std::string, XMLSpotInput>& spotInputs() const { return spotInputs_; }
  const NodeCollection<std::string, XMLAlarmInput>& alarmInputs() const { return alarmInputs_; }
  const NodeCollection<std::string, XMLSpotOutput>& spotOutputs() const { return spotOutputs_; }

  int32_t id;
  FixedText<16> linkPos;
  XMLMapItem* parent;

 private:
  NodeCollection<int32_t, XMLMapItem> subMaps_;
  NodeCollection<std::string, XMLCamera> cameras_;
  NodeCollection<std::string, XMLAlarmDev> alarmDevs_;
  NodeCollection<int32_t, XMLDomain> domains_;
  NodeCollection<std::string, XMLDoor> doors_;
  NodeCollection<std::string, XMLAlarmOutput> alarmOutputs_;
  NodeCollection<std::string, XMLSpotInput> spotInputs_;
  NodeCollection<std::string, XMLAlarmInput> alarmInputs_;
  NodeCollection<std::string, XMLSpotOutput> spotOutputs_;
};

#undef TAVIX_EMAP_MAP_COLLECTION

}  // namespace tavix::emap
