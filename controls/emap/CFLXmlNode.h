#pragma once
// The organisation tree: one root organisation holding departments, devices, decoder
// servers, domains and controllers, each holding its own children. Every node class
// derives from CFLXmlNode, which carries the node's kind, its parent and seven keyed child
// collections (filled only under the root and departments). A node owns its children:
// adding a child hands it over, removing or clearing destroys it with its subtree.
//
// Each collection has one cursor (getFirstX / getNextX); one walk per collection at a time.
// No locks: the tree is used from one thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "controls/emap/NodeCollection.h"

namespace tavix::emap {

class CFLDevice;
class CFLDepartment;
class CFLServer;
class CFLDomain;
class CFLDoorController;
class CFLAlarmController;
class CFLPEDevice;

// Node kinds, as getKind answers them.
enum CFLNodeKind : int32_t {
  kKindOrganization = 0,
  kKindDepartment = 1,
  kKindDevice = 2,
  kKindChannel = 3,
  kKindAlarm = 4,
  kKindServer = 5,
  kKindDomain = 6,
  kKindAlarmout = 7,
  kKindRegion = 8,
  kKindRegionDevice = 9,
  kKindRegionChannel = 10,
  kKindDoorController = 11,
  kKindAlarmController = 12,
  kKindPEDevice = 13,
  kKindDoor = 14,
  kKindAlarmInput = 15,
  kKindAlarmOutput = 16,
  kKindSpotInput = 17,
  kKindSpotOutput = 18,
};

// Result codes of the organisation model.
enum CFLResult : int {
  kCFLOk = 0,
  kCFLFailed = -1,           // no argument, a key taken or not found, no root element
  kCFLInvalid = -101,        // no text, path or buffer; unparsable text
  kCFLFileFailed = -102,     // a file not loaded or written; the text does not fit the buffer
  kCFLNoNumber = -401,       // a required number attribute is missing
  kCFLNoText = -402,         // a required text attribute is missing
  kCFLNoReal = -403,         // a required real attribute is missing
};

// The operations of one collection, named after it: create (null when the key is taken;
// the new child gets this node as parent and the key as its id, cut to its field), add
// (-1 for a null node or a taken key, the node then stays with the caller), remove (-1 for
// a missing key), find, count and the cursor walk in key order.
#define TAVIX_EMAP_COLLECTION_OPS(Name, KeyParam, Type)          \
  int add##Name(KeyParam key, std::unique_ptr<Type>& node);      \
  int remove##Name(KeyParam key);                                \
  Type* find##Name(KeyParam key) const;                          \
  size_t get##Name##Count() const;                               \
  Type* getFirst##Name();                                        \
  Type* getNext##Name();
#define TAVIX_EMAP_COLLECTION_CREATE(Name, KeyParam, Type) Type* create##Name(KeyParam key);

class CFLXmlNode {
 public:
  using TextKey = const std::string&;

  CFLXmlNode(CFLXmlNode* parent, int32_t kind);
  virtual ~CFLXmlNode();
  CFLXmlNode(const CFLXmlNode&) = delete;
  CFLXmlNode& operator=(const CFLXmlNode&) = delete;

  int32_t getKind() const { return kind_; }
  CFLXmlNode* getParent() const { return parent_; }
  void setParent(CFLXmlNode* parent) { parent_ = parent; }

  // Destroys every child of the seven collections; the node's own fields and its class's
  // own children stay.
  virtual void clear();
  // -1 for no source. Otherwise this node's seven collections become deep copies of the
  // source's (the copies are made before anything is cleared, so a source inside this
  // node's subtree is safe); copying a node onto itself changes nothing. 0.
  int copyFrom(const CFLXmlNode* source);
  // True when all seven collections are empty.
  bool isEmpty() const;

  TAVIX_EMAP_COLLECTION_CREATE(Device, TextKey, CFLDevice)
  TAVIX_EMAP_COLLECTION_OPS(Device, TextKey, CFLDevice)
  TAVIX_EMAP_COLLECTION_CREATE(Department, uint32_t, CFLDepartment)
  TAVIX_EMAP_COLLECTION_OPS(Department, uint32_t, CFLDepartment)
  TAVIX_EMAP_COLLECTION_OPS(Server, TextKey, CFLServer)
  TAVIX_EMAP_COLLECTION_OPS(Domain, TextKey, CFLDomain)
  TAVIX_EMAP_COLLECTION_CREATE(DoorController, TextKey, CFLDoorController)
  TAVIX_EMAP_COLLECTION_OPS(DoorController, TextKey, CFLDoorController)
  TAVIX_EMAP_COLLECTION_CREATE(AlarmController, TextKey, CFLAlarmController)
  TAVIX_EMAP_COLLECTION_OPS(AlarmController, TextKey, CFLAlarmController)
  TAVIX_EMAP_COLLECTION_CREATE(PEDevice, TextKey, CFLPEDevice)
  TAVIX_EMAP_COLLECTION_OPS(PEDevice, TextKey, CFLPEDevice)

  // Key-ordered views that leave the cursors alone (writers and copies).
  const NodeCollection<std::string, CFLDevice>& devices() const { return devices_; }
  const NodeCollection<uint32_t, CFLDepartment>& departments() const { return departments_; }
  const NodeCollection<std::string, CFLServer>& servers() const { return servers_; }
  const NodeCollection<std::string, CFLDomain>& domains() const { return domains_; }
  const NodeCollection<std::string, CFLDoorController>& doorControllers() const { return doorControllers_; }
  const NodeCollection<std::string, CFLAlarmController>& alarmControllers() const { return alarmControllers_; }
  const NodeCollection<std::string, CFLPEDevice>& peDevices() const { return peDevices_; }

 private:
  int32_t kind_;
  CFLXmlNode* parent_;
  NodeCollection<std::string, CFLDevice> devices_;
  NodeCollection<uint32_t, CFLDepartment> departments_;
  NodeCollection<std::string, CFLServer> servers_;
  NodeCollection<std::string, CFLDomain> domains_;
  NodeCollection<std::string, CFLDoorController> doorControllers_;
  NodeCollection<std::string, CFLAlarmController> alarmControllers_;
  NodeCollection<std::string, CFLPEDevice> peDevices_;
};

}  // namespace tavix::emap
