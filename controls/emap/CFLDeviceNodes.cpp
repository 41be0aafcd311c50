/*
 * Makes the deep copies of the device-side nodes and defines their child collection methods
 * through macros. A clone runs in a fixed sequence: CopyFields builds a parentless node and copies
 * the listed members, controllers add their shared fields with CopyController, classes with
 * children of their own copy them through the add methods, and copyFrom brings over what the base
 * class holds. The result belongs to the caller until it is added to a holder.
 */
#include "controls/emap/CFLDeviceNodes.h"

#include "controls/emap/CollectionOps.h"

namespace tavix::emap {

namespace {

// A free copy of a node whose fields are all copyable: the fields, then the seven base
// collections. Classes with children of their own add those first.
template <typename Node, typename... Fields>
std::unique_ptr<Node> CopyFields(const Node& source, Fields... fields) {
  // The arguments are pointers to members, and the fold assigns them one after another. A member
  // that a clone does not list keeps its default in the copy, so a new field in a class has to be
  // added to that class's list as well.
  auto copy = std::make_unique<Node>(nullptr);
  ((copy.get()->*fields = source.*fields), ...);
  return copy;
}

// Takes both sides as CFLControllerFields so that the assignment covers just that base: the
// controller's node part, with its parent and children, is not touched.
void CopyController(const CFLControllerFields& from, CFLControllerFields& to) { to = from; }

}  // namespace

// There are no child collections of its own here, so the listed fields plus copyFrom make the
// whole copy; the other leaf classes work the same way.
std::unique_ptr<CFLChannel> CFLChannel::clone() const {
  auto copy = CopyFields(*this, &CFLChannel::index, &CFLChannel::id, &CFLChannel::camera, &CFLChannel::title,
                         &CFLChannel::desc);
  copy->copyFrom(this);
  return copy;
}

std::unique_ptr<CFLAlarm> CFLAlarm::clone() const {
  auto copy = CopyFields(*this, &CFLAlarm::index, &CFLAlarm::title, &CFLAlarm::alertgrade, &CFLAlarm::alerttype,
                         &CFLAlarm::id);
  copy->copyFrom(this);
  return copy;
}

std::unique_ptr<CFLAlarmout> CFLAlarmout::clone() const {
  auto copy = CopyFields(*this, &CFLAlarmout::alertdev, &CFLAlarmout::alerttype, &CFLAlarmout::index,
                         &CFLAlarmout::title, &CFLAlarmout::id);
  copy->copyFrom(this);
  return copy;
}

CFLDevice::~CFLDevice() = default;

std::unique_ptr<CFLDevice> CFLDevice::clone() const {
  auto copy = CopyFields(*this, &CFLDevice::id, &CFLDevice::title, &CFLDevice::desc, &CFLDevice::ip, &CFLDevice::type,
                         &CFLDevice::manufacturer, &CFLDevice::model, &CFLDevice::channel, &CFLDevice::alertout,
                         &CFLDevice::rights, &CFLDevice::port, &CFLDevice::user, &CFLDevice::alert,
                         &CFLDevice::coding, &CFLDevice::typeid_, &CFLDevice::assiststream, &CFLDevice::multipreview);
  // The lambdas need only a plain pointer; copy keeps owning the device until it is returned.
  CFLDevice* target = copy.get();
  // Children go in through addChannel and not straight into the map, the same way a reader adds
  // them. The result is not looked at: the target starts empty and the keys come from one
  // collection, so none is taken yet.
  CloneChildrenInto(channels_, [target](int32_t k, auto& n) { target->addChannel(k, n); });
  CloneChildrenInto(alarms_, [target](int32_t k, auto& n) { target->addAlarm(k, n); });
  CloneChildrenInto(alarmouts_, [target](int32_t k, auto& n) { target->addAlarmout(k, n); });
  copy->copyFrom(this);
  return copy;
}

// The index collections name `index` as the key member, the id collections further down name `id`.
// CREATE and OPS are separate, so a class can have the second without the first, as CFLServer
// does.
TAVIX_EMAP_DEFINE_COLLECTION_CREATE(CFLDevice, Channel, int32_t, CFLChannel, channels_, index)
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLDevice, Channel, int32_t, CFLChannel, channels_)
TAVIX_EMAP_DEFINE_COLLECTION_CREATE(CFLDevice, Alarm, int32_t, CFLAlarm, alarms_, index)
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLDevice, Alarm, int32_t, CFLAlarm, alarms_)
TAVIX_EMAP_DEFINE_COLLECTION_CREATE(CFLDevice, Alarmout, int32_t, CFLAlarmout, alarmouts_, index)
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLDevice, Alarmout, int32_t, CFLAlarmout, alarmouts_)

CFLServer::~CFLServer() = default;

std::unique_ptr<CFLServer> CFLServer::clone() const {
  auto copy = CopyFields(*this, &CFLServer::id, &CFLServer::type, &CFLServer::title, &CFLServer::desc,
                         &CFLServer::rights, &CFLServer::channel, &CFLServer::coding, &CFLServer::typeid_);
  CFLServer* target = copy.get();
  CloneChildrenInto(channels_, [target](int32_t k, auto& n) { target->addChannel(k, n); });
  copy->copyFrom(this);
  return copy;
}

// OPS alone: a server's channel is built outside, as ReadServer does, and handed over with
// addChannel.
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLServer, Channel, int32_t, CFLChannel, channels_)

std::unique_ptr<CFLDomain> CFLDomain::clone() const {
  auto copy = CopyFields(*this, &CFLDomain::id, &CFLDomain::title, &CFLDomain::desc);
  copy->copyFrom(this);
  return copy;
}

std::unique_ptr<CFLDoor> CFLDoor::clone() const {
  auto copy = CopyFields(*this, &CFLDoor::id, &CFLDoor::index, &CFLDoor::type, &CFLDoor::title, &CFLDoor::physicalid);
  copy->copyFrom(this);
  return copy;
}

std::unique_ptr<CFLAlarmInput> CFLAlarmInput::clone() const {
  auto copy = CopyFields(*this, &CFLAlarmInput::id, &CFLAlarmInput::physicalid, &CFLAlarmInput::title,
                         &CFLAlarmInput::type, &CFLAlarmInput::level, &CFLAlarmInput::index);
  copy->copyFrom(this);
  return copy;
}

std::unique_ptr<CFLAlarmOutput> CFLAlarmOutput::clone() const {
  auto copy = CopyFields(*this, &CFLAlarmOutput::id, &CFLAlarmOutput::physicalid, &CFLAlarmOutput::title,
                         &CFLAlarmOutput::type, &CFLAlarmOutput::index);
  copy->copyFrom(this);
  return copy;
}

std::unique_ptr<CFLSpotInput> CFLSpotInput::clone() const {
  // The span time, the change rate and the three levels exist only on this class. The index is
  // copied as it is, also when it is -1.
  auto copy = CopyFields(*this, &CFLSpotInput::id, &CFLSpotInput::physicalid, &CFLSpotInput::title,
                         &CFLSpotInput::type, &CFLSpotInput::storespantime, &CFLSpotInput::changerate,
                         &CFLSpotInput::level1, &CFLSpotInput::level2, &CFLSpotInput::level3, &CFLSpotInput::index);
  copy->copyFrom(this);
  return copy;
}

std::unique_ptr<CFLSpotOutput> CFLSpotOutput::clone() const {
  auto copy = CopyFields(*this, &CFLSpotOutput::id, &CFLSpotOutput::physicalid, &CFLSpotOutput::title,
                         &CFLSpotOutput::type, &CFLSpotOutput::index);
  copy->copyFrom(this);
  return copy;
}

CFLDoorController::~CFLDoorController() = default;

// Own numbers and rights are listed here, while the fields shared with the other controllers come
// from CopyController; leaving out either call would give a copy with defaults in that half.
std::unique_ptr<CFLDoorController> CFLDoorController::clone() const {
  auto copy = CopyFields(*this, &CFLDoorController::doornum, &CFLDoorController::virtualport,
                         &CFLDoorController::rights);
  CopyController(*this, *copy);
  CFLDoorController* target = copy.get();
  // The key handed on is the source's map key, so the door lands under the same id in the copy.
  CloneChildrenInto(doors_, [target](const std::string& k, auto& n) { target->addDoor(k, n); });
  copy->copyFrom(this);
  return copy;
}

TAVIX_EMAP_DEFINE_COLLECTION_CREATE(CFLDoorController, Door, TextKey, CFLDoor, doors_, id)
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLDoorController, Door, TextKey, CFLDoor, doors_)

CFLAlarmController::~CFLAlarmController() = default;

std::unique_ptr<CFLAlarmController> CFLAlarmController::clone() const {
  auto copy = CopyFields(*this, &CFLAlarmController::alarminputnum, &CFLAlarmController::alarmoutputnum,
                         &CFLAlarmController::virtualport, &CFLAlarmController::rights);
  CopyController(*this, *copy);
  CFLAlarmController* target = copy.get();
  // Inputs and outputs are two separate maps, so an input and an output may have the same id.
  CloneChildrenInto(alarmInputs_, [target](const std::string& k, auto& n) { target->addAlarmInput(k, n); });
  CloneChildrenInto(alarmOutputs_, [target](const std::string& k, auto& n) { target->addAlarmOutput(k, n); });
  copy->copyFrom(this);
  return copy;
}

TAVIX_EMAP_DEFINE_COLLECTION_CREATE(CFLAlarmController, AlarmInput, TextKey, CFLAlarmInput, alarmInputs_, id)
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLAlarmController, AlarmInput, TextKey, CFLAlarmInput, alarmInputs_)
TAVIX_EMAP_DEFINE_COLLECTION_CREATE(CFLAlarmController, AlarmOutput, TextKey, CFLAlarmOutput, alarmOutputs_, id)
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLAlarmController, AlarmOutput, TextKey, CFLAlarmOutput, alarmOutputs_)

CFLPEDevice::~CFLPEDevice() = default;

std::unique_ptr<CFLPEDevice> CFLPEDevice::clone() const {
  auto copy = CopyFields(*this, &CFLPEDevice::inputnum, &CFLPEDevice::outputnum, &CFLPEDevice::virtualport,
                         &CFLPEDevice::rights);
  // Brings the id and the other shared fields; the list above holds only what is particular to a
  // PE device.
  CopyController(*this, *copy);
  CFLPEDevice* target = copy.get();
  CloneChildrenInto(spotInputs_, [target](const std::string& k, auto& n) { target->addSpotInput(k, n); });
  CloneChildrenInto(spotOutputs_, [target](const std::string& k, auto& n) { target->addSpotOutput(k, n); });
  copy->copyFrom(this);
  return copy;
}

TAVIX_EMAP_DEFINE_COLLECTION_CREATE(CFLPEDevice, SpotInput, TextKey, CFLSpotInput, spotInputs_, id)
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLPEDevice, SpotInput, TextKey, CFLSpotInput, spotInputs_)
TAVIX_EMAP_DEFINE_COLLECTION_CREATE(CFLPEDevice, SpotOutput, TextKey, CFLSpotOutput, spotOutputs_, id)
TAVIX_EMAP_DEFINE_COLLECTION_OPS(CFLPEDevice, SpotOutput, TextKey, CFLSpotOutput, spotOutputs_)

}  // namespace tavix::emap
