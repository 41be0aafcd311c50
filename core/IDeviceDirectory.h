#pragma once
// The read side of the client core that every window folder uses: the device table, its
// channels, the decoders and decoder servers, and the device types shown in the tree.
// CClientCore implements it; window folders reach it through their own view of the core.
//
// Threads: every method may be called from any thread; each list takes its owner's lock
// for the copy and returns whole records or, for the summaries, light lines.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DeviceInfo.h"
#include "core/DeviceSummary.h"
#include "core/decoders/DecoderRecords.h"

namespace tavix {

class IDeviceDirectory {
 public:
  virtual ~IDeviceDirectory() = default;

  // A copy of the device (an all-zero record, id 0, when there is none).
  virtual DeviceInfo GetDevice(int id) = 0;
  virtual DeviceInfo FindDeviceByAddress(const std::string& address, uint16_t port) = 0;
  // The channel of a channel key (device id x 10000 + channel).
  virtual ChannelInfo GetChannelInfo(int channelKey) = 0;
  virtual int ListDevices(std::vector<DeviceInfo>& out) = 0;
  virtual int ListLoggedInDevices(std::vector<DeviceInfo>& out) = 0;
  // The same devices in the same order with the same results as ListDevices and
  // ListLoggedInDevices, as summaries: for lists and queues that keep no whole record.
  virtual int ListDeviceSummaries(std::vector<DeviceSummary>& out) = 0;
  virtual int ListLoggedInDeviceSummaries(std::vector<DeviceSummary>& out) = 0;
  // Calls visit with each device's record in table order (ascending id), in place under the
  // table's lock: the visitor reads and copies what it needs and calls nothing else (no
  // window, no core method, no other lock).
  virtual void VisitDevices(const std::function<void(const DeviceInfo&)>& visit) = 0;
  virtual void ListDeviceTypes(std::vector<std::string>& out) = 0;
  // 1 when devices of the type are shown (NVRs only when the settings say so).
  virtual int IsDeviceTypeShown(const std::string& type) = 0;

  virtual NvdDeviceInfo GetDecoder(int id) = 0;
  virtual int ListDecoders(std::vector<NvdDeviceInfo>& out) = 0;
  virtual int ListLoggedInDecoders(std::vector<NvdDeviceInfo>& out) = 0;
  virtual VornServerInfo GetVornServer(int id) = 0;
  virtual int ListVornServers(std::vector<VornServerInfo>& out) = 0;
  virtual int ListLoggedInVornServers(std::vector<VornServerInfo>& out) = 0;

  // The number of main windows, fixed at construction.
  virtual int WindowCount() const = 0;
};

}  // namespace tavix
