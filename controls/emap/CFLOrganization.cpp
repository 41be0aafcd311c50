// The organisation document: the root's entry points and the reader and writer of every
// element. Readers look attributes up in the format's read order; the first one missing
// fails the element with its code before anything is built.
#include "controls/emap/CFLOrganization.h"

#include <cstring>
#include <string>

#include <tinyxml2.h>

#include "controls/emap/CFLDepartment.h"
#include "controls/emap/CFLDeviceNodes.h"
#include "controls/emap/EmapFiles.h"
#include "controls/emap/EmapXmlPrinter.h"
#include "controls/emap/EmapXmlRead.h"

namespace tavix::emap {

namespace {

using tinyxml2::XMLElement;

// Fixes the codes for the readers below: a failed number, text or real lookup has its own code,
// and Result gives the first one, or 0 when nothing required was missing.
AttributeReader Attributes(const XMLElement* element) {
  return AttributeReader(element, kCFLNoNumber, kCFLNoText, kCFLNoReal);
}

// Adds a node under its key; a taken key destroys it and gives -1.
template <typename Node, typename Add>
int AddOrDrop(std::unique_ptr<Node>& node, Add add) {
  // The add methods take the pointer by reference. If the key is taken the node is still
  // destroyed, at the latest when the caller's unique_ptr goes out of scope, and the exact code is
  // replaced by kCFLFailed.
  return add(node) == kCFLOk ? kCFLOk : kCFLFailed;
}

// Adds a node under its id as stored (cut to its field), so that a document written from
// the tree reads back to the same tree: two ids that differ only beyond the cut are
// refused here as a taken key.
template <typename Node, typename Add>
int AddUnderOwnId(std::unique_ptr<Node>& node, Add add) {
  // Copied out of the node first, because the add takes the node over while the key is still in
  // use.
  const std::string key = node->id.str();
  return add(key, node) == kCFLOk ? kCFLOk : kCFLFailed;
}

// Declared early because departments nest: ReadDepartment calls it and is called by it.
int ReadHolderChildren(const XMLElement* element, CFLXmlNode& holder);

// The num, id, camera and title are required, desc is not. The channel is built free and joins the
// device only through addChannel, which refuses an index already in use, so a num may occur once
// per device.
int ReadChannel(const XMLElement* element, CFLDevice& device) {
  AttributeReader a = Attributes(element);
  const uint32_t num = a.Unsigned("num");
  const char* id = a.Text("id");
  const char* camera = a.Text("camera");
  const char* title = a.Text("title");
  // Must come before the node is filled: past this point the required texts are known to be
  // present.
  if (a.Result() != 0) return a.Result();
  auto channel = std::make_unique<CFLChannel>(nullptr);
  // The subtraction is done unsigned, so it wraps and cannot overflow: num 1 gives index 0, num 0
  // gives 4294967295, which becomes -1.
  channel->index = static_cast<int32_t>(num - 1);
  channel->id = id;
  channel->camera = camera;
  channel->title = title;
  if (const char* desc = a.Optional("desc")) channel->desc = desc;
  return device.addChannel(channel->index, channel);
}

// An alarm needs only num and title. The grade, type and id are looked up after the check on
// Result, so leaving them out does not fail the alarm.
int ReadAlarm(const XMLElement* element, CFLDevice& device) {
  AttributeReader a = Attributes(element);
  const uint32_t num = a.Unsigned("num");
  const char* title = a.Text("title");
  if (a.Result() != 0) return a.Result();
  auto alarm = std::make_unique<CFLAlarm>(nullptr);
  alarm->index = static_cast<int32_t>(num - 1);
  alarm->title = title;
  alarm->alertgrade = a.OptionalSigned("alertgrade");
  alarm->alerttype = a.OptionalSigned("alerttype");
  if (const char* id = a.Optional("id")) alarm->id = id;
  return device.addAlarm(alarm->index, alarm);
}

// All four leading attributes are required here. The order decides the result when several are
// missing: without alertdev and title, the number code of alertdev is returned.
int ReadAlarmout(const XMLElement* element, CFLDevice& device) {
  AttributeReader a = Attributes(element);
  const int32_t alertdev = a.Signed("alertdev");
  const int32_t alerttype = a.Signed("alerttype");
  const uint32_t num = a.Unsigned("num");
  const char* title = a.Text("title");
  if (a.Result() != 0) return a.Result();
  auto alarmout = std::make_unique<CFLAlarmout>(nullptr);
  alarmout->alertdev = alertdev;
  alarmout->alerttype = alerttype;
  alarmout->index = static_cast<int32_t>(num - 1);
  alarmout->title = title;
  if (const char* id = a.Optional("id")) alarmout->id = id;
  return device.addAlarmout(alarmout->index, alarmout);
}

// The `rights` attribute, required: false when it is missing.
bool ReadRights(const XMLElement* element, CFLRights& rights) {
  // Asked from the element directly and not through AttributeReader, so a missing `rights` ends in
  // the callers' kCFLFailed and not in the text code. An attribute that is present but empty still
  // goes to Parse.
  const char* text = element->Attribute("rights");
  if (!text) return false;
  rights = CFLRights::Parse(text);
  return true;
}

// Reads the required attributes, then the children, then the optional attributes, and gives the
// device to the holder last. A failure at any step therefore leaves the holder without this
// device.
int ReadDevice(const XMLElement* element, CFLXmlNode& holder) {
  AttributeReader a = Attributes(element);
  const char* id = a.Text("id");
  const char* type = a.Text("type");
  const char* model = a.Text("model");
  const char* manufacturer = a.Text("manufacturer");
  const char* ip = a.Text("ip");
  const char* title = a.Text("title");
  const char* desc = a.Text("desc");
  const int32_t channelCount = a.Signed("channel");
  if (a.Result() != 0) return a.Result();
  CFLRights rights;
  // Comes after the check on Result, so an element lacking both id and rights reports the id.
  if (!ReadRights(element, rights)) return kCFLFailed;
  auto device = std::make_unique<CFLDevice>(nullptr);
  for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* name = child->Name();
    // Stays kCFLOk for an element with another name, so unknown children are skipped.
    int rc = kCFLOk;
    if (std::strcmp(name, "Channel") == 0) {
      // The channel's code is folded into kCFLFailed, while alarms pass theirs on: a missing title
      // gives kCFLFailed in a Channel and kCFLNoText in an Alarm.
      rc = ReadChannel(child, *device) == kCFLOk ? kCFLOk : kCFLFailed;
    } else if (std::strcmp(name, "Alarm") == 0) {
      rc = ReadAlarm(child, *device);
    } else if (std::strcmp(name, "Alarmout") == 0) {
      rc = ReadAlarmout(child, *device);
    }
    if (rc != kCFLOk) return rc;  // the device is destroyed with what it holds
  }
  // The texts point into the parsed document, which outlives this call, so they are still valid
  // after the children were read.
  device->id = id;
  device->type = type;
  device->model = model;
  device->manufacturer = manufacturer;
  device->ip = ip;
  device->title = title;
  device->desc = desc;
  device->channel = channelCount;
  device->alertout = a.OptionalSigned("alertout");
  device->assiststream = a.OptionalSigned("assiststream");
  device->multipreview = a.OptionalSigned("multipreview");
  device->rights = rights;
  device->port = a.OptionalSigned("port");
  if (const char* user = a.Optional("user")) device->user = user;
  // The login password is not kept: nothing here needs it.
  device->alert = a.OptionalSigned("alert");
  if (const char* coding = a.Optional("coding")) device->coding = coding;
  device->typeid_ = a.OptionalSigned("typeid");
  return AddUnderOwnId(device, [&](const std::string& key, auto& node) { return holder.addDevice(key, node); });
}

// Works like ReadDevice, but needs only id, type, title and rights, and its channels are read in
// place since num is all they require.
int ReadServer(const XMLElement* element, CFLXmlNode& holder) {
  AttributeReader a = Attributes(element);
  const char* id = a.Text("id");
  const char* type = a.Text("type");
  const char* title = a.Text("title");
  if (a.Result() != 0) return a.Result();
  CFLRights rights;
  if (!ReadRights(element, rights)) return kCFLFailed;
  auto server = std::make_unique<CFLServer>(nullptr);
  for (const XMLElement* child = element->FirstChildElement("Channel"); child;
       child = child->NextSiblingElement("Channel")) {
    AttributeReader c = Attributes(child);
    const uint32_t num = c.Unsigned("num");
    // Here the channel's own code goes up, in contrast to a device's channel.
    if (c.Result() != 0) return c.Result();
    auto channel = std::make_unique<CFLChannel>(nullptr);
    channel->index = static_cast<int32_t>(num - 1);
    if (const char* channelTitle = c.Optional("title")) channel->title = channelTitle;
    if (server->addChannel(channel->index, channel) != kCFLOk) return kCFLFailed;
  }
  server->id = id;
  server->type = type;
  server->title = title;
  server->rights = rights;
  server->channel = a.OptionalSigned("channel");
  if (const char* coding = a.Optional("coding")) server->coding = coding;
  server->typeid_ = a.OptionalSigned("typeid");
  return AddUnderOwnId(server, [&](const std::string& key, auto& node) { return holder.addServer(key, node); });
}

int ReadDomain(const XMLElement* element, CFLXmlNode& holder) {
  AttributeReader a = Attributes(element);
  const char* id = a.Text("id");
  const char* title = a.Text("title");
  const char* desc = a.Text("desc");
  if (a.Result() != 0) return a.Result();
  auto domain = std::make_unique<CFLDomain>(nullptr);
  domain->id = id;
  domain->title = title;
  domain->desc = desc;
  return AddUnderOwnId(domain, [&](const std::string& key, auto& node) { return holder.addDomain(key, node); });
}

// The eleven leading attributes of the controllers; PE devices read `manufacturer` before
// `physicalid`.
void ReadControllerFields(AttributeReader& a, CFLControllerFields& fields, bool manufacturerFirst) {
  // Nothing is checked here: the caller goes on with its own numbers on the same AttributeReader
  // and then tests Result once for all of them. Up to that test the fields may hold the values of
  // failed lookups.
  const char* id = a.Text("id");
  const char* title = a.Text("title");
  const char* coding = a.Text("coding");
  const char* mcdserverid = a.Text("mcdserverid");
  // Null only until the lookup two lines down; whichever order is asked for, physicalid is looked
  // up once.
  const char* physicalid = manufacturerFirst ? nullptr : a.Text("physicalid");
  const char* manufacturer = a.Text("manufacturer");
  if (manufacturerFirst) physicalid = a.Text("physicalid");
  const char* model = a.Text("model");
  const int32_t type = a.Signed("type");
  const char* ip = a.Text("ip");
  const int32_t port = a.Signed("port");
  const char* desc = a.Text("desc");
  fields.id = id;
  fields.title = title;
  fields.coding = coding;
  fields.mcdserverid = mcdserverid;
  fields.physicalid = physicalid;
  fields.manufacturer = manufacturer;
  fields.model = model;
  fields.type = type;
  fields.ip = ip;
  fields.port = port;
  fields.desc = desc;
}

// The door is keyed by id, and num only sets its index, so a repeated num is accepted and a
// repeated id is not.
int ReadDoor(const XMLElement* element, CFLDoorController& holder) {
  AttributeReader a = Attributes(element);
  const char* id = a.Text("id");
  const uint32_t num = a.Unsigned("num");
  const int32_t type = a.Signed("type");
  const char* title = a.Text("title");
  const char* physicalid = a.Text("physicalid");
  if (a.Result() != 0) return a.Result();
  auto door = std::make_unique<CFLDoor>(nullptr);
  door->id = id;
  door->index = static_cast<int32_t>(num - 1);
  door->type = type;
  door->title = title;
  door->physicalid = physicalid;
  return AddUnderOwnId(door, [&](const std::string& key, auto& node) { return holder.addDoor(key, node); });
}

// Unlike a device, the controller is built before the check, because ReadControllerFields writes
// straight into it. On failure it is destroyed on return and the holder never sees it.
int ReadDoorController(const XMLElement* element, CFLXmlNode& holder) {
  AttributeReader a = Attributes(element);
  auto controller = std::make_unique<CFLDoorController>(nullptr);
  ReadControllerFields(a, *controller, false);
  // Belongs to the required attributes, so it must be looked up before Result is tested; the
  // number of Door elements is not compared with it.
  controller->doornum = a.Signed("doornum");
  controller->virtualport = a.Signed("virtualport");
  if (a.Result() != 0) return a.Result();
  if (!ReadRights(element, controller->rights)) return kCFLFailed;
  for (const XMLElement* child = element->FirstChildElement("Door"); child; child = child->NextSiblingElement("Door")) {
    if (const int rc = ReadDoor(child, *controller); rc != kCFLOk) return rc;
  }
  return AddUnderOwnId(controller, [&](const std::string& key, auto& node) { return holder.addDoorController(key, node); });
}

int ReadAlarmInput(const XMLElement* element, CFLAlarmController& holder) {
  AttributeReader a = Attributes(element);
  const char* id = a.Text("id");
  const char* physicalid = a.Text("physicalid");
  const char* title = a.Text("title");
  const int32_t type = a.Signed("type");
  const int32_t level = a.Signed("level");
  const uint32_t num = a.Unsigned("num");
  if (a.Result() != 0) return a.Result();
  auto input = std::make_unique<CFLAlarmInput>(nullptr);
  input->id = id;
  input->physicalid = physicalid;
  input->title = title;
  input->type = type;
  input->level = level;
  input->index = static_cast<int32_t>(num - 1);
  return AddUnderOwnId(input, [&](const std::string& key, auto& node) { return holder.addAlarmInput(key, node); });
}

// AlarmOutput and SpotOutput: id, physicalid, title, type, num.
template <typename Output, typename Add>
int ReadOutput(const XMLElement* element, Add add) {
  // Output has to be named by the caller, and add wraps the holder's method, because
  // CFLAlarmController and CFLPEDevice store their outputs through differently named methods.
  AttributeReader a = Attributes(element);
  const char* id = a.Text("id");
  const char* physicalid = a.Text("physicalid");
  const char* title = a.Text("title");
  const int32_t type = a.Signed("type");
  const uint32_t num = a.Unsigned("num");
  if (a.Result() != 0) return a.Result();
  auto output = std::make_unique<Output>(nullptr);
  output->id = id;
  output->physicalid = physicalid;
  output->title = title;
  output->type = type;
  output->index = static_cast<int32_t>(num - 1);
  return AddUnderOwnId(output, add);
}

// Inputs and outputs may be mixed in the document; one pass sorts them into the two maps of the
// controller.
int ReadAlarmController(const XMLElement* element, CFLXmlNode& holder) {
  AttributeReader a = Attributes(element);
  auto controller = std::make_unique<CFLAlarmController>(nullptr);
  ReadControllerFields(a, *controller, false);
  controller->alarminputnum = a.Signed("alarminputnum");
  controller->alarmoutputnum = a.Signed("alarmoutputnum");
  controller->virtualport = a.Signed("virtualport");
  if (a.Result() != 0) return a.Result();
  if (!ReadRights(element, controller->rights)) return kCFLFailed;
  CFLAlarmController& target = *controller;
  for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    int rc = kCFLOk;
    if (std::strcmp(child->Name(), "AlarmInput") == 0) {
      rc = ReadAlarmInput(child, target);
    } else if (std::strcmp(child->Name(), "AlarmOutput") == 0) {
      rc = ReadOutput<CFLAlarmOutput>(child, [&](const std::string& k, auto& n) { return target.addAlarmOutput(k, n); });
    }
    if (rc != kCFLOk) return rc;
  }
  return AddUnderOwnId(controller, [&](const std::string& key, auto& node) { return holder.addAlarmController(key, node); });
}

// Nine attributes of three types are required: a missing changerate or level gives the real code,
// a missing storespantime the number code.
int ReadSpotInput(const XMLElement* element, CFLPEDevice& holder) {
  AttributeReader a = Attributes(element);
  const char* id = a.Text("id");
  const char* physicalid = a.Text("physicalid");
  const char* title = a.Text("title");
  const int32_t type = a.Signed("type");
  const int32_t storespantime = a.Signed("storespantime");
  const double changerate = a.Real("changerate");
  const double level1 = a.Real("level1");
  const double level2 = a.Real("level2");
  const double level3 = a.Real("level3");
  if (a.Result() != 0) return a.Result();
  auto input = std::make_unique<CFLSpotInput>(nullptr);
  input->id = id;
  input->physicalid = physicalid;
  input->title = title;
  input->type = type;
  input->storespantime = storespantime;
  input->changerate = changerate;
  input->level1 = level1;
  input->level2 = level2;
  input->level3 = level3;
  input->index = -1;  // `num` is not read
  return AddUnderOwnId(input, [&](const std::string& key, auto& node) { return holder.addSpotInput(key, node); });
}

// Passes true, so manufacturer is looked up before physicalid; the rest follows the pattern of
// ReadAlarmController.
int ReadPEDevice(const XMLElement* element, CFLXmlNode& holder) {
  AttributeReader a = Attributes(element);
  auto device = std::make_unique<CFLPEDevice>(nullptr);
  ReadControllerFields(a, *device, true);
  device->inputnum = a.Signed("inputnum");
  device->outputnum = a.Signed("outputnum");
  device->virtualport = a.Signed("virtualport");
  if (a.Result() != 0) return a.Result();
  if (!ReadRights(element, device->rights)) return kCFLFailed;
  CFLPEDevice& target = *device;
  for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    int rc = kCFLOk;
    if (std::strcmp(child->Name(), "SpotInput") == 0) {
      rc = ReadSpotInput(child, target);
    } else if (std::strcmp(child->Name(), "SpotOutput") == 0) {
      rc = ReadOutput<CFLSpotOutput>(child, [&](const std::string& k, auto& n) { return target.addSpotOutput(k, n); });
    }
    if (rc != kCFLOk) return rc;
  }
  return AddUnderOwnId(device, [&](const std::string& key, auto& node) { return holder.addPEDevice(key, node); });
}

// The subtree is read into a free department first and attached last, so a failure anywhere below
// drops the department with all that was read into it. Nested departments come back here through
// ReadHolderChildren.
int ReadDepartment(const XMLElement* element, CFLXmlNode& holder) {
  AttributeReader a = Attributes(element);
  const uint32_t id = a.Unsigned("id");
  const char* type = a.Text("type");
  const char* name = a.Text("name");
  if (a.Result() != 0) return a.Result();
  auto department = std::make_unique<CFLDepartment>(nullptr);
  if (const int rc = ReadHolderChildren(element, *department); rc != kCFLOk) return rc;
  department->id = id;
  department->type = type;
  department->name = name;
  if (const char* coding = a.Optional("coding")) department->coding = coding;
  if (const char* encode = a.Optional("encode")) department->encode = encode;
  // Uses AddOrDrop and not AddUnderOwnId, since the key is the number itself and no cut can change
  // it.
  return AddOrDrop(department, [&](auto& node) { return holder.addDepartment(id, node); });
}

// The seven child kinds of the root and of departments, in document order; the first
// failure stops the reading and is the result.
int ReadHolderChildren(const XMLElement* element, CFLXmlNode& holder) {
  // Children read before the failing one stay in the holder. For a department that does not
  // matter, as it is destroyed; the root keeps them.
  for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* name = child->Name();
    int rc = kCFLOk;
    if (std::strcmp(name, "Department") == 0) {
      rc = ReadDepartment(child, holder);
    } else if (std::strcmp(name, "Device") == 0) {
      rc = ReadDevice(child, holder);
    } else if (std::strcmp(name, "Decoders") == 0) {
      rc = ReadServer(child, holder);
    } else if (std::strcmp(name, "Domain") == 0) {
      rc = ReadDomain(child, holder);
    } else if (std::strcmp(name, "DoorController") == 0) {
      rc = ReadDoorController(child, holder);
    } else if (std::strcmp(name, "AlarmController") == 0) {
      rc = ReadAlarmController(child, holder);
    } else if (std::strcmp(name, "PEDevice") == 0) {
      rc = ReadPEDevice(child, holder);
    }
    if (rc != kCFLOk) return rc;
  }
  return kCFLOk;
}

// Requires only grade. The root is not emptied first: children are added to what it already holds,
// and an id already present there is refused like one repeated in the document.
int ReadOrganization(const XMLElement* element, CFLOrganization& root) {
  AttributeReader a = Attributes(element);
  const uint32_t grade = a.Unsigned("grade");
  if (a.Result() != 0) return a.Result();
  root.grade = grade;
  // If the attribute is missing, the root keeps the time it had.
  if (const char* modified = a.Optional("modifiedTime")) root.modifiedTime = ReadUnsigned64(modified);
  return ReadHolderChildren(element, root);
}

// Looks for Organization at the top level of the document; without one the result is kCFLFailed.
int ReadDocument(const tinyxml2::XMLDocument& document, CFLOrganization& root) {
  const XMLElement* element = document.FirstChildElement("Organization");
  if (!element) return kCFLFailed;
  return ReadOrganization(element, root);
}

// Writing.

// The `num` of an index, as the 32 bits wrap (an index of -1 writes 0).
std::string OneBased(int32_t index) { return FormatSigned(static_cast<int32_t>(static_cast<uint32_t>(index) + 1u)); }

// Uses one order for all three controller kinds, also for PE devices. The reader finds attributes
// by name, so their place in the text has no effect on reading.
void WriteControllerFields(XmlOutElement& e, const CFLControllerFields& f) {
  e.Attribute("id", f.id)
      .Attribute("title", f.title)
      .Attribute("coding", f.coding)
      .Attribute("mcdserverid", f.mcdserverid)
      .Attribute("physicalid", f.physicalid)
      .Attribute("manufacturer", f.manufacturer)
      .Attribute("model", f.model)
      .Attribute("type", FormatSigned(f.type))
      .Attribute("ip", f.ip)
      .Attribute("port", FormatSigned(f.port))
      .Attribute("desc", f.desc);
}

// The inverse of ReadOutput: a num of 5 was stored as index 4 and is written as 5 again.
template <typename Output>
void WriteOutput(XmlOutElement& e, const Output& o) {
  e.Attribute("id", o.id)
      .Attribute("physicalid", o.physicalid)
      .Attribute("title", o.title)
      .Attribute("type", FormatSigned(o.type))
      .Attribute("num", OneBased(o.index));
}

// Attributes come first, then the three groups of children, each in the order of its map: channels
// read as num 3 and then num 1 are written as 1 and then 3.
void WriteDevice(XmlOutElement& e, const CFLDevice& d) {
  e.Attribute("channel", FormatSigned(d.channel))
      .Attribute("desc", d.desc)
      .Attribute("id", d.id)
      .Attribute("ip", d.ip)
      .Attribute("manufacturer", d.manufacturer)
      .Attribute("model", d.model)
      .Attribute("rights", d.rights.Format())
      .Attribute("title", d.title)
      .Attribute("type", d.type)
      .Attribute("alertout", FormatSigned(d.alertout))
      .Attribute("assiststream", FormatSigned(d.assiststream))
      .Attribute("multipreview", FormatSigned(d.multipreview));
  if (d.port != 0) e.Attribute("port", FormatSigned(d.port));
  if (!d.user.empty()) {
    e.Attribute("user", d.user);
    e.Attribute("password", "");  // the layout has it; the password itself is never kept
  }
  e.Attribute("alert", FormatSigned(d.alert));
  // Left out when empty, like the desc of a channel and the id of an alarm below; the reader
  // treats these as optional.
  if (!d.coding.empty()) e.Attribute("coding", d.coding);
  if (d.typeid_ != 0) e.Attribute("typeid", FormatSigned(d.typeid_));
  for (const auto& [key, c] : d.channels().Entries()) {
    XmlOutElement& ce = e.Child("Channel");
    ce.Attribute("camera", c->camera)
        .Attribute("id", c->id)
        .Attribute("num", OneBased(c->index))
        .Attribute("title", c->title);
    if (!c->desc.empty()) ce.Attribute("desc", c->desc);
  }
  for (const auto& [key, al] : d.alarms().Entries()) {
    XmlOutElement& ae = e.Child("Alarm");
    ae.Attribute("alertgrade", FormatSigned(al->alertgrade))
        .Attribute("alerttype", FormatSigned(al->alerttype))
        .Attribute("num", OneBased(al->index))
        .Attribute("title", al->title);
    if (!al->id.empty()) ae.Attribute("id", al->id);
  }
  for (const auto& [key, o] : d.alarmouts().Entries()) {
    XmlOutElement& oe = e.Child("Alarmout");
    oe.Attribute("alertdev", FormatSigned(o->alertdev))
        .Attribute("alerttype", FormatSigned(o->alerttype))
        .Attribute("num", OneBased(o->index))
        .Attribute("title", o->title);
    if (!o->id.empty()) oe.Attribute("id", o->id);
  }
}

void WriteServer(XmlOutElement& e, const CFLServer& s) {
  e.Attribute("id", s.id)
      .Attribute("type", s.type)
      .Attribute("title", s.title)
      .Attribute("desc", s.desc)
      .Attribute("rights", s.rights.Format());
  // Zero is left out here, whereas WriteDevice writes channel in all cases: the reader requires it
  // of a device and not of a server.
  if (s.channel != 0) e.Attribute("channel", FormatSigned(s.channel));
  if (s.typeid_ != 0) e.Attribute("typeid", FormatSigned(s.typeid_));
  if (!s.coding.empty()) e.Attribute("coding", s.coding);
  for (const auto& [key, c] : s.channels().Entries()) e.Child("Channel").Attribute("num", OneBased(c->index));
}

void WriteHolderChildren(XmlOutElement& e, const CFLXmlNode& holder);

void WriteDepartment(XmlOutElement& e, const CFLDepartment& d) {
  e.Attribute("id", FormatUnsigned(d.id)).Attribute("name", d.name).Attribute("type", d.type);
  if (!d.coding.empty()) e.Attribute("coding", d.coding);
  if (!d.encode.empty()) e.Attribute("encode", d.encode);
  // Nested departments come out of this call, each inside its parent's element.
  WriteHolderChildren(e, d);
}

void WriteHolderChildren(XmlOutElement& e, const CFLXmlNode& holder) {
  // The groups have a fixed order, departments first and PE devices last. A document with a Device
  // before a Department is therefore written with the two swapped, and within a group the map
  // order applies.
  for (const auto& [key, d] : holder.departments().Entries()) WriteDepartment(e.Child("Department"), *d);
  for (const auto& [key, d] : holder.devices().Entries()) WriteDevice(e.Child("Device"), *d);
  for (const auto& [key, s] : holder.servers().Entries()) WriteServer(e.Child("Decoders"), *s);
  for (const auto& [key, d] : holder.domains().Entries()) {
    e.Child("Domain").Attribute("id", d->id).Attribute("title", d->title).Attribute("desc", d->desc);
  }
  for (const auto& [key, c] : holder.doorControllers().Entries()) {
    XmlOutElement& ce = e.Child("DoorController");
    WriteControllerFields(ce, *c);
    // The number of doors is written from its field, not from the size of the map, so it can
    // differ from the Door elements that follow.
    ce.Attribute("doornum", FormatSigned(c->doornum))
        .Attribute("virtualport", FormatSigned(c->virtualport))
        .Attribute("rights", c->rights.Format());
    for (const auto& [doorKey, door] : c->doors().Entries()) {
      ce.Child("Door")
          .Attribute("id", door->id)
          .Attribute("num", OneBased(door->index))
          .Attribute("type", FormatSigned(door->type))
          .Attribute("title", door->title)
          .Attribute("physicalid", door->physicalid);
    }
  }
  for (const auto& [key, c] : holder.alarmControllers().Entries()) {
    XmlOutElement& ce = e.Child("AlarmController");
    WriteControllerFields(ce, *c);
    ce.Attribute("alarminputnum", FormatSigned(c->alarminputnum))
        .Attribute("alarmoutputnum", FormatSigned(c->alarmoutputnum))
        .Attribute("virtualport", FormatSigned(c->virtualport))
        .Attribute("rights", c->rights.Format());
    for (const auto& [inputKey, in] : c->alarmInputs().Entries()) {
      ce.Child("AlarmInput")
          .Attribute("id", in->id)
          .Attribute("physicalid", in->physicalid)
          .Attribute("title", in->title)
          .Attribute("type", FormatSigned(in->type))
          .Attribute("level", FormatSigned(in->level))
          .Attribute("num", OneBased(in->index));
    }
    for (const auto& [outputKey, out] : c->alarmOutputs().Entries()) WriteOutput(ce.Child("AlarmOutput"), *out);
  }
  for (const auto& [key, p] : holder.peDevices().Entries()) {
    XmlOutElement& pe = e.Child("PEDevice");
    WriteControllerFields(pe, *p);
    pe.Attribute("inputnum", FormatSigned(p->inputnum))
        .Attribute("outputnum", FormatSigned(p->outputnum))
        .Attribute("virtualport", FormatSigned(p->virtualport))
        .Attribute("rights", p->rights.Format());
    // An input that came from a document has index -1, so its num is written as 0; the reader does
    // not look at it.
    for (const auto& [inputKey, in] : p->spotInputs().Entries()) {
      pe.Child("SpotInput")
          .Attribute("id", in->id)
          .Attribute("physicalid", in->physicalid)
          .Attribute("title", in->title)
          .Attribute("type", FormatSigned(in->type))
          .Attribute("storespantime", FormatSigned(in->storespantime))
          .Attribute("num", OneBased(in->index))
          .Attribute("changerate", FormatReal(in->changerate))
          .Attribute("level1", FormatReal(in->level1))
          .Attribute("level2", FormatReal(in->level2))
          .Attribute("level3", FormatReal(in->level3));
    }
    for (const auto& [outputKey, out] : p->spotOutputs().Entries()) WriteOutput(pe.Child("SpotOutput"), *out);
  }
}

}  // namespace

// Null, empty and malformed text all give kCFLInvalid, before the root is touched. From
// ReadDocument on, the codes of the readers come through unchanged.
int CFLOrganization::fromStream(const char* text) {
  if (!text || !*text) return kCFLInvalid;
  // Owns the memory that the readers' text pointers refer to, so it must live until ReadDocument
  // returns.
  tinyxml2::XMLDocument document;
  if (document.Parse(text) != tinyxml2::XML_SUCCESS) return kCFLInvalid;
  return ReadDocument(document, *this);
}

// Malformed content counts as a file failure here, where fromStream calls it invalid; a null path
// is what gives kCFLInvalid.
int CFLOrganization::fromFile(const char* path) {
  if (!path) return kCFLInvalid;
  std::string text;
  if (!ReadDocumentFile(path, text)) return kCFLFileFailed;
  tinyxml2::XMLDocument document;
  // The length is passed along, so parsing does not have to search for a terminator; an empty file
  // fails to parse.
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return kCFLFileFailed;
  return ReadDocument(document, *this);
}

// Builds the whole element tree in memory and prints it at the end; toStream and toFile both go
// through it.
std::string CFLOrganization::toText() const {
  XmlOutElement root("Organization");
  root.Attribute("grade", FormatUnsigned(grade));
  if (modifiedTime != 0) root.Attribute("modifiedTime", FormatUnsigned64(modifiedTime));
  WriteHolderChildren(root, *this);
  return PrintXmlDocument(root);
}

int CFLOrganization::toStream(char* buffer, size_t bufferSize, size_t* outLength) const {
  if (!buffer) return kCFLInvalid;
  // Zeroed before the size check, so a buffer that is too small reports a length of 0; with a null
  // buffer the value is left as it was.
  if (outLength) *outLength = 0;
  const std::string text = toText();
  // Asks for two bytes more than the text although one terminator is written: text of 100 bytes
  // needs a buffer of 102, and 101 is refused with nothing written to it.
  if (bufferSize < text.size() + 2) return kCFLFileFailed;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  // Counts the text without the terminator.
  if (outLength) *outLength = text.size();
  return kCFLOk;
}

int CFLOrganization::toFile(const char* path) const {
  if (!path) return kCFLInvalid;
  // The text is complete before the file function is called, so building it cannot leave a partly
  // written file.
  return WriteDocumentFile(path, toText()) ? kCFLOk : kCFLFileFailed;
}

int CFLOrganization::copyFrom(const CFLOrganization* source) {
  if (!source) return kCFLFailed;
  // Only the root's own fields are set here; the rest follows in the base call, whose result is
  // returned.
  grade = source->grade;
  modifiedTime = source->modifiedTime;
  // The class name is required: a plain copyFrom would call this method again without end.
  return CFLXmlNode::copyFrom(source);
}

}  // namespace tavix::emap
