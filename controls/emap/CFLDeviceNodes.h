/*
 * Holds the data of the organisation tree as plain nodes, with the element kind passed to
 * CFLXmlNode by each constructor. The readers fill the public fields of a free node and then hand
 * it to its holder through an add method; the writers walk the const collection accessors and
 * print the fields back. Nodes with children own them in NodeCollection members, keyed by index
 * for devices and servers and by id for the controllers.
 */
#pragma once
// The node classes below the root and the departments of the organisation tree: devices
// with their channels, alarms and alarm outputs; decoder servers with their channels;
// domains; door, alarm and PE controllers with their doors, inputs and outputs. Fields are
// public; text fields cut what is stored in them. Index maps are ordered by signed value,
// id maps by the bytes of the id. clone makes a free deep copy (no parent).
//
// A device's login password is never kept: the organisation reader drops it.
#include <cstdint>
#include <memory>
#include <string>

#include "controls/emap/CFLRights.h"
#include "controls/emap/CFLXmlNode.h"
#include "controls/emap/EmapFields.h"

namespace tavix::emap {

// Serves devices and servers alike, which have a map each. A server's channel gets no id, camera
// or desc from the reader.
class CFLChannel : public CFLXmlNode {
 public:
  explicit CFLChannel(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindChannel) {}
  std::unique_ptr<CFLChannel> clone() const;

  int32_t index = 0;  // num - 1; its key
  FixedText<31> id;
  FixedText<31> camera;
  FixedText<255> title;
  FixedText<255> desc;
};

// Keyed in the device by index; the id is optional in the document and is written back only when
// it is not empty.
class CFLAlarm : public CFLXmlNode {
 public:
  explicit CFLAlarm(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindAlarm) {}
  std::unique_ptr<CFLAlarm> clone() const;

  // The document's num less one: num 3 is stored as 2, and num 0 as -1, which sorts first.
  int32_t index = 0;
  FixedText<255> title;
  int32_t alertgrade = 0;
  int32_t alerttype = 0;
  FixedText<31> id;
};

class CFLAlarmout : public CFLXmlNode {
 public:
  explicit CFLAlarmout(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindAlarmout) {}
  std::unique_ptr<CFLAlarmout> clone() const;

  // Unlike the grade and type of an alarm, alertdev and alerttype must be present in the document.
  int32_t alertdev = 0;
  int32_t alerttype = 0;
  int32_t index = 0;
  FixedText<255> title;
  FixedText<31> id;
};

// Has three collections keyed by index, each with its own numbering, so a channel and an alarm may
// both have index 0. The device itself is keyed in its holder by its id.
class CFLDevice : public CFLXmlNode {
 public:
  explicit CFLDevice(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindDevice) {}
  ~CFLDevice() override;
  std::unique_ptr<CFLDevice> clone() const;

  TAVIX_EMAP_COLLECTION_CREATE(Channel, int32_t, CFLChannel)
  TAVIX_EMAP_COLLECTION_OPS(Channel, int32_t, CFLChannel)
  TAVIX_EMAP_COLLECTION_CREATE(Alarm, int32_t, CFLAlarm)
  TAVIX_EMAP_COLLECTION_OPS(Alarm, int32_t, CFLAlarm)
  TAVIX_EMAP_COLLECTION_CREATE(Alarmout, int32_t, CFLAlarmout)
  TAVIX_EMAP_COLLECTION_OPS(Alarmout, int32_t, CFLAlarmout)
  const NodeCollection<int32_t, CFLChannel>& channels() const { return channels_; }
  const NodeCollection<int32_t, CFLAlarm>& alarms() const { return alarms_; }
  const NodeCollection<int32_t, CFLAlarmout>& alarmouts() const { return alarmouts_; }

  // Also the key in the holder. The reader takes the key from this field after the cut, so the two
  // agree for a device from a document.
  FixedText<31> id;
  FixedText<255> title;
  FixedText<255> desc;
  FixedText<63> ip;
  FixedText<31> type;
  FixedText<63> manufacturer;
  FixedText<31> model;
  // The number that the `channel` attribute states. The reader does not compare it with the size
  // of channels_ or derive one from the other.
  int32_t channel = 0;
  int32_t alertout = 0;
  CFLRights rights;
  // 0 counts as not set: the writer then leaves the attribute out.
  int32_t port = 0;
  // When empty, the writer leaves out both `user` and the empty `password` that goes with it.
  FixedText<63> user;
  int32_t alert = 0;
  FixedText<127> coding;
  int32_t typeid_ = 0;  // the `typeid` attribute
  int32_t assiststream = 0;
  int32_t multipreview = 0;

 private:
  NodeCollection<int32_t, CFLChannel> channels_;
  NodeCollection<int32_t, CFLAlarm> alarms_;
  NodeCollection<int32_t, CFLAlarmout> alarmouts_;
};

// One decoder server (element `Decoders`); its channels carry only index and title.
class CFLServer : public CFLXmlNode {
 public:
  explicit CFLServer(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindServer) {}
  ~CFLServer() override;
  std::unique_ptr<CFLServer> clone() const;

  // No CREATE here, in contrast to a device: channels are built by the caller and passed in
  // through addChannel.
  TAVIX_EMAP_COLLECTION_OPS(Channel, int32_t, CFLChannel)
  const NodeCollection<int32_t, CFLChannel>& channels() const { return channels_; }

  FixedText<31> id;
  FixedText<31> type;
  FixedText<255> title;
  FixedText<255> desc;
  CFLRights rights;
  // Written only when it is not 0, while a device writes its number in all cases.
  int32_t channel = 0;
  FixedText<127> coding;
  // The underscore is needed because typeid is a C++ keyword.
  int32_t typeid_ = 0;

 private:
  NodeCollection<int32_t, CFLChannel> channels_;
};

class CFLDomain : public CFLXmlNode {
 public:
  explicit CFLDomain(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindDomain) {}
  std::unique_ptr<CFLDomain> clone() const;

  FixedText<31> id;
  FixedText<255> title;
  FixedText<255> desc;
};

// Keyed by id in its controller. The index is only data for `num`, so two doors may share one.
class CFLDoor : public CFLXmlNode {
 public:
  explicit CFLDoor(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindDoor) {}
  std::unique_ptr<CFLDoor> clone() const;

  FixedText<31> id;
  int32_t index = 0;
  int32_t type = 0;
  FixedText<255> title;
  FixedText<31> physicalid;
};

class CFLAlarmInput : public CFLXmlNode {
 public:
  explicit CFLAlarmInput(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindAlarmInput) {}
  std::unique_ptr<CFLAlarmInput> clone() const;

  FixedText<31> id;
  FixedText<31> physicalid;
  FixedText<255> title;
  int32_t type = 0;
  int32_t level = 0;
  int32_t index = 0;
};

// Has the same five fields as CFLSpotOutput, under the same names: the ReadOutput and WriteOutput
// templates rely on that.
class CFLAlarmOutput : public CFLXmlNode {
 public:
  explicit CFLAlarmOutput(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindAlarmOutput) {}
  std::unique_ptr<CFLAlarmOutput> clone() const;

  FixedText<31> id;
  FixedText<31> physicalid;
  FixedText<255> title;
  int32_t type = 0;
  int32_t index = 0;
};

class CFLSpotInput : public CFLXmlNode {
 public:
  explicit CFLSpotInput(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindSpotInput) {}
  std::unique_ptr<CFLSpotInput> clone() const;

  FixedText<31> id;
  FixedText<31> physicalid;
  FixedText<255> title;
  int32_t type = 0;
  int32_t storespantime = 0;
  double changerate = 0;
  double level1 = 0;
  double level2 = 0;
  double level3 = 0;
  int32_t index = 0;  // -1 after reading a document (the element's `num` is not read)
};

class CFLSpotOutput : public CFLXmlNode {
 public:
  explicit CFLSpotOutput(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindSpotOutput) {}
  std::unique_ptr<CFLSpotOutput> clone() const;

  FixedText<31> id;
  FixedText<31> physicalid;
  FixedText<255> title;
  int32_t type = 0;
  int32_t index = 0;
};

// The fields door, alarm and PE controllers share, in their order.
struct CFLControllerFields {
  FixedText<127> coding;
  FixedText<31> id;
  FixedText<255> title;
  FixedText<31> mcdserverid;
  FixedText<31> physicalid;
  FixedText<63> manufacturer;
  FixedText<31> model;
  // A number here, while the `type` of a device or server is text.
  int32_t type = 0;
  FixedText<63> ip;
  int32_t port = 0;
  FixedText<255> desc;
};

// Has two bases: CFLXmlNode links it into the tree, and CFLControllerFields lets one function
// read, write or copy the common attributes of all three controller classes.
class CFLDoorController : public CFLXmlNode, public CFLControllerFields {
 public:
  explicit CFLDoorController(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindDoorController) {}
  ~CFLDoorController() override;
  std::unique_ptr<CFLDoorController> clone() const;

  TAVIX_EMAP_COLLECTION_CREATE(Door, TextKey, CFLDoor)
  TAVIX_EMAP_COLLECTION_OPS(Door, TextKey, CFLDoor)
  const NodeCollection<std::string, CFLDoor>& doors() const { return doors_; }

  // Stated by the document, not counted from doors_.
  int32_t doornum = 0;
  int32_t virtualport = 0;
  CFLRights rights;

 private:
  NodeCollection<std::string, CFLDoor> doors_;
};

class CFLAlarmController : public CFLXmlNode, public CFLControllerFields {
 public:
  explicit CFLAlarmController(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindAlarmController) {}
  ~CFLAlarmController() override;
  std::unique_ptr<CFLAlarmController> clone() const;

  TAVIX_EMAP_COLLECTION_CREATE(AlarmInput, TextKey, CFLAlarmInput)
  TAVIX_EMAP_COLLECTION_OPS(AlarmInput, TextKey, CFLAlarmInput)
  TAVIX_EMAP_COLLECTION_CREATE(AlarmOutput, TextKey, CFLAlarmOutput)
  TAVIX_EMAP_COLLECTION_OPS(AlarmOutput, TextKey, CFLAlarmOutput)
  const NodeCollection<std::string, CFLAlarmInput>& alarmInputs() const { return alarmInputs_; }
  const NodeCollection<std::string, CFLAlarmOutput>& alarmOutputs() const { return alarmOutputs_; }

  // Like doornum, both numbers are attributes that the reader stores without comparing them with
  // the maps below.
  int32_t alarminputnum = 0;
  int32_t alarmoutputnum = 0;
  int32_t virtualport = 0;
  CFLRights rights;

 private:
  NodeCollection<std::string, CFLAlarmInput> alarmInputs_;
  NodeCollection<std::string, CFLAlarmOutput> alarmOutputs_;
};

class CFLPEDevice : public CFLXmlNode, public CFLControllerFields {
 public:
  explicit CFLPEDevice(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindPEDevice) {}
  ~CFLPEDevice() override;
  std::unique_ptr<CFLPEDevice> clone() const;

  TAVIX_EMAP_COLLECTION_CREATE(SpotInput, TextKey, CFLSpotInput)
  TAVIX_EMAP_COLLECTION_OPS(SpotInput, TextKey, CFLSpotInput)
  TAVIX_EMAP_COLLECTION_CREATE(SpotOutput, TextKey, CFLSpotOutput)
  TAVIX_EMAP_COLLECTION_OPS(SpotOutput, TextKey, CFLSpotOutput)
  const NodeCollection<std::string, CFLSpotInput>& spotInputs() const { return spotInputs_; }
  const NodeCollection<std::string, CFLSpotOutput>& spotOutputs() const { return spotOutputs_; }

  int32_t inputnum = 0;
  int32_t outputnum = 0;
  int32_t virtualport = 0;
  CFLRights rights;

 private:
  // Ordered by id, so the inputs are written in id order and not in the order of their index.
  NodeCollection<std::string, CFLSpotInput> spotInputs_;
  NodeCollection<std::string, CFLSpotOutput> spotOutputs_;
};

}  // namespace tavix::emap
