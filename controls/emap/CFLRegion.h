#pragma once
// Regions: a named grouping of devices and their channels that departments hold by
// reference. A region is reference-counted (starts at 0; the last Release destroys it) and
// reads and writes a stand-alone document whose root element is `Region`.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/emap/CFLXmlNode.h"
#include "controls/emap/EmapFields.h"
#include "net/AX_IAddRefAble.h"

namespace tavix::emap {

class CFLRegionChannel : public CFLXmlNode {
 public:
  explicit CFLRegionChannel(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindRegionChannel) {}

  FixedText<31> id;
  int32_t type = 1;
};

class CFLRegionDevice : public CFLXmlNode {
 public:
  explicit CFLRegionDevice(CFLXmlNode* parent = nullptr) : CFLXmlNode(parent, kKindRegionDevice) {}
  ~CFLRegionDevice() override;

  // A new channel (type 1, empty id) appended with this device as parent.
  CFLRegionChannel* createChannel();
  // -1 for no channel; else it is appended with this device as parent. 0.
  int addChannel(std::unique_ptr<CFLRegionChannel>& channel);
  // -1 for a null id or when no channel has it; else the first with the id is destroyed. 0.
  int removeChannel(const char* id);
  // The first channel with the id, or null.
  CFLRegionChannel* findChannel(const char* id) const;
  size_t getChannelCount() const { return channels_.size(); }
  CFLRegionChannel* getFirstChannel();
  CFLRegionChannel* getNextChannel();
  // A free copy (no parent) with copies of the channels in list order.
  std::unique_ptr<CFLRegionDevice> clone() const;

  const std::vector<std::unique_ptr<CFLRegionChannel>>& channels() const { return channels_; }

  FixedText<31> id;
  int32_t type = 1;

 private:
  std::vector<std::unique_ptr<CFLRegionChannel>> channels_;
  size_t next_ = 0;     // index of the channel the walk gives next
  bool atEnd_ = true;
};

class CFLRegion : public CFLXmlNode, public net::AX_IAddRefAble {
 public:
  CFLRegion() : CFLXmlNode(nullptr, kKindRegion) {}
  ~CFLRegion() override;

  // -1 for no or an empty path; -2 when the file cannot be read or parsed; -1 without a
  // `Region` element; else the reading result (0, or -402 for a missing required text).
  int fromFile(const char* path);
  // -1 for no or an empty text; -2 when it does not parse; then as fromFile.
  int fromStream(const char* text);
  // -1 for no or an empty path; -3 when the file cannot be written. 0.
  int toFile(const char* path) const;
  // -1 for no buffer; -3 unless the buffer is at least two bytes longer than the text. 0.
  int toStream(char* buffer, size_t bufferSize, size_t* outLength) const;
  std::string toText() const;

  // Null for a null id or one already held; else a new device (id cut to its field) stored
  // under the whole id.
  CFLRegionDevice* createDevice(const char* id);
  // -1 for a null id or no device; -2 when the id is taken (the device stays with the
  // caller); else it is stored with this region as parent. 0.
  int addDevice(const char* id, std::unique_ptr<CFLRegionDevice>& device);
  // -1 for a null id or when no device has it; else the device is destroyed. 0.
  int removeDevice(const char* id);
  CFLRegionDevice* findDevice(const char* id) const;
  size_t getDeviceCount() const { return devices_.Count(); }
  CFLRegionDevice* getFirstDevice() { return devices_.First(); }
  CFLRegionDevice* getNextDevice() { return devices_.Next(); }
  const NodeCollection<std::string, CFLRegionDevice>& regionDevices() const { return devices_; }

  // A free copy with a count of 0 and no parent: fields and cloned devices; the seven base
  // collections are not copied.
  CFLRegion* clone() const;

  const std::string& getId() const { return id_.str(); }
  const std::string& getTitle() const { return title_.str(); }
  const std::string& getRegionId() const { return regionid_.str(); }
  const std::string& getCoding() const { return coding_.str(); }
  uint32_t getDepId() const { return depid_; }
  uint64_t getModifiedTime() const { return modifiedTime_; }
  void setTitle(const char* title) { title_ = title; }

 private:
  FixedText<31> id_;
  FixedText<31> regionid_;
  FixedText<255> title_;
  uint32_t depid_ = 0;
  FixedText<127> coding_;
  NodeCollection<std::string, CFLRegionDevice> devices_;
  uint64_t modifiedTime_ = 0;
};

}  // namespace tavix::emap
