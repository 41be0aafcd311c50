/*
 * Keeps a region's devices and their channels in memory and carries them to and from a stand-alone
 * XML text. Both readers parse their input and pass the `Region` element to one shared function,
 * which fills the fields, then adds devices through addDevice and channels through createChannel.
 * In the other direction toText builds the element tree, and toFile and toStream pass on its
 * result. The region owns its devices under a string key, and each device owns its channels in
 * list order. Reading does not clear the devices already held.
 */
#include "controls/emap/CFLRegion.h"

#include <cstring>

#include <tinyxml2.h>

#include "controls/emap/EmapFiles.h"
#include "controls/emap/EmapXmlPrinter.h"
#include "controls/emap/EmapXmlRead.h"

namespace tavix::emap {

namespace {
constexpr int kRegionFailed = -1;
// addDevice also returns this for an id already held.
constexpr int kRegionDocumentFailed = -2;
// Stands for a buffer that is too small and also for a file that could not be written.
constexpr int kRegionNoRoom = -3;
}  // namespace

// Region devices.

CFLRegionDevice::~CFLRegionDevice() = default;

CFLRegionChannel* CFLRegionDevice::createChannel() {
  channels_.push_back(std::make_unique<CFLRegionChannel>(this));
  return channels_.back().get();
}

// Ids are not compared, so a device may hold several channels with one id; findChannel and
// removeChannel then take the first. On success the caller's pointer is left empty.
int CFLRegionDevice::addChannel(std::unique_ptr<CFLRegionChannel>& channel) {
  if (!channel) return kRegionFailed;
  channel->setParent(this);
  channels_.push_back(std::move(channel));
  return kCFLOk;
}

int CFLRegionDevice::removeChannel(const char* key) {
  if (!key) return kRegionFailed;
  for (auto it = channels_.begin(); it != channels_.end(); ++it) {
    if ((*it)->id.str() != key) continue;
    // Taken before the erase, which makes `it` invalid. With A, B, C in the list and A and B
    // already given, next_ is 2: removing A (index 0) lowers it to 1, where C now stands, while
    // removing C (index 2) leaves it alone.
    const size_t removed = static_cast<size_t>(it - channels_.begin());
    // Holds the channel until the return, so it is destroyed only after the list and the walk's
    // place agree again.
    std::unique_ptr<CFLRegionChannel> old = std::move(*it);
    channels_.erase(it);
    // A paused walk keeps its place.
    if (removed < next_) --next_;
    return kCFLOk;
  }
  return kRegionFailed;
}

CFLRegionChannel* CFLRegionDevice::findChannel(const char* key) const {
  if (!key) return nullptr;
  for (const auto& channel : channels_) {
    if (channel->id.str() == key) return channel.get();
  }
  return nullptr;
}

CFLRegionChannel* CFLRegionDevice::getFirstChannel() {
  atEnd_ = channels_.empty();
  // The first channel is handed out here, so the walk goes on at index 1.
  next_ = 1;
  return atEnd_ ? nullptr : channels_.front().get();
}

// The end is sticky: a channel appended after null was returned is not given until getFirstChannel
// restarts the walk. The same flag gives null when no walk was started.
CFLRegionChannel* CFLRegionDevice::getNextChannel() {
  if (atEnd_ || next_ >= channels_.size()) {
    atEnd_ = true;
    return nullptr;
  }
  return channels_[next_++].get();
}

std::unique_ptr<CFLRegionDevice> CFLRegionDevice::clone() const {
  auto copy = std::make_unique<CFLRegionDevice>(nullptr);
  copy->id = id;
  copy->type = type;
  for (const auto& channel : channels_) {
    // Going through createChannel makes the copied device the parent, not the original.
    CFLRegionChannel* channelCopy = copy->createChannel();
    channelCopy->id = channel->id;
    channelCopy->type = channel->type;
  }
  return copy;
}

// Regions.

CFLRegion::~CFLRegion() = default;

CFLRegionDevice* CFLRegion::createDevice(const char* id) {
  if (!id || devices_.Has(id)) return nullptr;
  auto device = std::make_unique<CFLRegionDevice>(this);
  device->id = id;
  CFLRegionDevice* raw = device.get();
  // The key is the whole id even where the device's own field holds a cut one, so findDevice and
  // removeDevice need the whole id.
  devices_.Insert(id, device);
  return raw;
}

// The argument becomes the key; the device's own id is neither compared nor changed, and it is
// that one toText writes.
int CFLRegion::addDevice(const char* id, std::unique_ptr<CFLRegionDevice>& device) {
  if (!id || !device) return kRegionFailed;
  if (devices_.Has(id)) return kRegionDocumentFailed;
  device->setParent(this);
  devices_.Insert(id, device);
  return kCFLOk;
}

int CFLRegion::removeDevice(const char* id) {
  if (!id) return kRegionFailed;
  return devices_.Erase(id) ? kCFLOk : kRegionFailed;
}

CFLRegionDevice* CFLRegion::findDevice(const char* id) const { return id ? devices_.Find(id) : nullptr; }

CFLRegion* CFLRegion::clone() const {
  auto* copy = new CFLRegion();
  copy->id_ = id_;
  copy->title_ = title_;
  copy->regionid_ = regionid_;
  copy->coding_ = coding_;
  copy->depid_ = depid_;
  copy->modifiedTime_ = modifiedTime_;
  for (const auto& [key, device] : devices_.Entries()) {
    auto deviceCopy = device->clone();
    // Sets the copy as the device's parent and reuses the original key, which may be longer than
    // the id stored in the device.
    copy->addDevice(key.c_str(), deviceCopy);
  }
  return copy;
}

namespace {

// Reads the `Region` element into the region's fields and devices.
int ReadRegionElement(const tinyxml2::XMLElement* element, CFLRegion& region, FixedText<31>& id,
                      FixedText<255>& title, FixedText<31>& regionid, FixedText<127>& coding, uint32_t& depid,
                      uint64_t& modifiedTime) {
  AttributeReader attributes(element, kCFLNoNumber, kCFLNoText, kCFLNoReal);
  const char* idText = attributes.Text("id");
  const char* titleText = attributes.Text("title");
  const char* regionidText = attributes.Text("regionid");
  const char* codingText = attributes.Text("coding");
  // Nothing has been stored yet, so a missing required attribute leaves the region as it was.
  if (attributes.Result() != 0) return attributes.Result();
  // When depid or modifiedTime is absent, the field keeps its present value; it is not reset to 0.
  if (const char* value = attributes.Optional("depid")) depid = ReadUnsigned32(value);
  if (const char* value = attributes.Optional("modifiedTime")) modifiedTime = ReadUnsigned64(value);
  id = idText;
  title = titleText;
  regionid = regionidText;
  coding = codingText;
  for (const auto* deviceElement = element->FirstChildElement("Device"); deviceElement;
       deviceElement = deviceElement->NextSiblingElement("Device")) {
    const char* deviceId = deviceElement->Attribute("id");
    const char* deviceType = deviceElement->Attribute("type");
    // An incomplete device is passed over with its channels, and the result is still 0.
    if (!deviceId || !deviceType) continue;
    auto device = std::make_unique<CFLRegionDevice>(nullptr);
    device->id = deviceId;
    device->type = ReadSigned32(deviceType);
    // addDevice empties `device`, so the pointer for adding channels is taken first. Channels are
    // read only once the device is accepted; those of a repeated id are dropped, not merged into
    // the device already held.
    CFLRegionDevice* raw = device.get();
    // Keyed by the id as stored, so that the written document reads back the same.
    const std::string key = device->id.str();
    if (region.addDevice(key.c_str(), device) != kCFLOk) continue;  // a taken id: skipped
    for (const auto* channelElement = deviceElement->FirstChildElement("Channel"); channelElement;
         channelElement = channelElement->NextSiblingElement("Channel")) {
      const char* channelId = channelElement->Attribute("id");
      const char* channelType = channelElement->Attribute("type");
      if (!channelId || !channelType) continue;
      CFLRegionChannel* channel = raw->createChannel();
      channel->id = channelId;
      channel->type = ReadSigned32(channelType);
    }
  }
  return kCFLOk;
}

}  // namespace

int CFLRegion::fromStream(const char* text) {
  if (!text || !*text) return kRegionFailed;
  tinyxml2::XMLDocument document;
  if (document.Parse(text) != tinyxml2::XML_SUCCESS) return kRegionDocumentFailed;
  const tinyxml2::XMLElement* element = document.FirstChildElement("Region");
  if (!element) return kRegionFailed;
  return ReadRegionElement(element, *this, id_, title_, regionid_, coding_, depid_, modifiedTime_);
}

int CFLRegion::fromFile(const char* path) {
  if (!path || !*path) return kRegionFailed;
  std::string text;
  if (!ReadDocumentFile(path, text)) return kRegionDocumentFailed;
  tinyxml2::XMLDocument document;
  // An empty file ends here with -2, whereas fromStream tests for an empty text before parsing and
  // returns -1.
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return kRegionDocumentFailed;
  const tinyxml2::XMLElement* element = document.FirstChildElement("Region");
  if (!element) return kRegionFailed;
  return ReadRegionElement(element, *this, id_, title_, regionid_, coding_, depid_, modifiedTime_);
}

std::string CFLRegion::toText() const {
  XmlOutElement root("Region");
  root.Attribute("id", id_)
      .Attribute("title", title_)
      .Attribute("regionid", regionid_)
      .Attribute("coding", coding_)
      .Attribute("depid", FormatUnsigned(depid_));
  // Left out when 0; a new region reading the document then keeps its initial 0.
  if (modifiedTime_ != 0) root.Attribute("modifiedTime", FormatUnsigned64(modifiedTime_));
  for (const auto& [key, device] : devices_.Entries()) {
    XmlOutElement& deviceElement = root.Child("Device");
    deviceElement.Attribute("id", device->id).Attribute("type", FormatSigned(device->type));
    for (const auto& channel : device->channels()) {
      deviceElement.Child("Channel").Attribute("id", channel->id).Attribute("type", FormatSigned(channel->type));
    }
  }
  return PrintXmlDocument(root);
}

int CFLRegion::toFile(const char* path) const {
  if (!path || !*path) return kRegionFailed;
  return WriteDocumentFile(path, toText()) ? kCFLOk : kRegionNoRoom;
}

int CFLRegion::toStream(char* buffer, size_t bufferSize, size_t* outLength) const {
  if (!buffer) return kRegionFailed;
  if (outLength) *outLength = 0;
  const std::string text = toText();
  // A text of 100 bytes needs a buffer of 102, although 101 are written. On this return the buffer
  // is untouched and outLength already reads 0.
  if (bufferSize < text.size() + 2) return kRegionNoRoom;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  if (outLength) *outLength = text.size();
  return kCFLOk;
}

}  // namespace tavix::emap
