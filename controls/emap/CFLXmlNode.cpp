/*
 * Implements the child handling shared by the tree's nodes: emptying the seven collections,
 * deep-copying them from another node, and the keyed operations on each. Those operations are
 * generated by the macros of CollectionOps.h and work on the same NodeCollection members that
 * clear and copyFrom use. A copy runs in three stages, clone, clear, add, and it goes through the
 * ordinary add methods so that every clone ends up with this node as its parent.
 */
#include "controls/emap/CFLXmlNode.h"

#include <utility>
#include <vector>

#include "controls/emap/CFLDepartment.h"
#include "controls/emap/CFLDeviceNodes.h"
#include "controls/emap/CollectionOps.h"

namespace tavix::emap {

CFLXmlNode::CFLXmlNode(CFLXmlNode* parent, int32_t kind) : kind_(kind), parent_(parent) {}

// Defined here because destroying the collections destroys the children, which needs their
// complete types; the header only forward-declares them.
CFLXmlNode::~CFLXmlNode() = default;

// Clearing a collection also ends its cursor walk, so getNextX answers null until getFirstX is
// called again.
void CFLXmlNode::clear() {
  devices_.Clear();
  departments_.Clear();
  servers_.Clear();
  domains_.Clear();
  doorControllers_.Clear();
  alarmControllers_.Clear();
  peDevices_.Clear();
}

bool CFLXmlNode::isEmpty() const {
  return devices_.Empty() && departments_.Empty() && servers_.Empty() && domains_.Empty() &&
         doorControllers_.Empty() && alarmControllers_.Empty() && peDevices_.Empty();
}

namespace {

// Deep copies of every child of one collection, in key order.
template <typename Collection>
auto CloneAll(const Collection& source) {
  using Node = typename Collection::Map::mapped_type::element_type;
  // Each key is copied beside its clone, so the list stays usable after the source's map is gone.
  std::vector<std::pair<typename Collection::Map::key_type, std::unique_ptr<Node>>> copies;
  for (const auto& [key, child] : source.Entries()) copies.emplace_back(key, child->clone());
  return copies;
}

template <typename Copies, typename Add>
void AddAll(Copies& copies, Add add) {
  // The add takes the clone by reference and moves it out. Its result can be ignored: the keys
  // come from a map, so none repeats, and the target was just cleared.
  for (auto& [key, copy] : copies) add(key, copy);
}

}  // namespace

int CFLXmlNode::copyFrom(const CFLXmlNode* source) {
  if (!source) return kCFLFailed;
  if (source == this) return kCFLOk;
  // The copies are complete before anything here is destroyed: the source may lie inside
  // this node's subtree.
  auto devices = CloneAll(source->devices_);
  auto departments = CloneAll(source->departments_);
  auto servers = CloneAll(source->servers_);
  auto domains = CloneAll(source->domains_);
  auto doorControllers = CloneAll(source->doorControllers_);
  auto alarmControllers = CloneAll(source->alarmControllers_);
  auto peDevices = CloneAll(source->peDevices_);
  // From here on the source must not be read, since this call may have destroyed it. The call is
  // virtual, so a derived class's override runs too.
  clear();
  AddAll(devices, [this](const std::string& k, auto& n) { addDevice(k, n); });
  AddAll(departments, [this](uint32_t k, auto& n) { addDepartment(k, n); });
  AddAll(servers, [this](const std::string& k, auto& n) { addServer(k, n); });
  AddAll(domains, [this](const std::string& k, auto& n) { addDomain(k, n); });
  AddAll(doorControllers, [this](const std::string& k, auto& n) { addDoorController(k, n); });
  AddAll(alarmControllers, [this](const std::string& k, auto& n) { addAlarmController(k, n); });
  AddAll(peDevices, [this](const std::string& k, auto& n) { addPEDevice(k, n); });
  return kCFLOk;
}

// Servers and domains have no create line; they enter the tree only through addServer and
// addDomain, with a node the caller has built.
TAVIX_EMAP_DEFINE_COLLECTION_CREATE(CFLXmlNode, Device, TextKey, CFLDevice, devices_, id)
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLXmlNode, Device, TextKey, CFLDevice, devices_)
TAVIX_EMAP_DEFINE_COLLECTION_CREATE(CFLXmlNode, Department, uint32_t, CFLDepartment, departments_, id)
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLXmlNode, Department, uint32_t, CFLDepartment, departments_)
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLXmlNode, Server, TextKey, CFLServer, servers_)
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLXmlNode, Domain, TextKey, CFLDomain, domains_)
TAVIX_EMAP_DEFINE_COLLECTION_CREATE(CFLXmlNode, DoorController, TextKey, CFLDoorController, doorControllers_, id)
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLXmlNode, DoorController, TextKey, CFLDoorController, doorControllers_)
TAVIX_EMAP_DEFINE_COLLECTION_CREATE(CFLXmlNode, AlarmController, TextKey, CFLAlarmController, alarmControllers_, id)
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLXmlNode, AlarmController, TextKey, CFLAlarmController, alarmControllers_)
TAVIX_EMAP_DEFINE_COLLECTION_CREATE(CFLXmlNode, PEDevice, TextKey, CFLPEDevice, peDevices_, id)
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLXmlNode, PEDevice, TextKey, CFLPEDevice, peDevices_)

}  // namespace tavix::emap
