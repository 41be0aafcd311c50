#pragma once
// What a device's client links need of the device: the plug-in's verdicts and forwards,
// the credentials a client login must present, and the event notice.
#include <cstdint>
#include <string>

#include "libs/relayhub/PluginAbi.h"

namespace tavix::relayhub {

class ILinkOwner {
 public:
  virtual ~ILinkOwner() = default;
  virtual int ParseCommand(const ProxyPacketRef* packet, ProxyCommandResult* result) = 0;
  virtual int SendToDevice(const uint8_t* data, int32_t length, uint32_t linkId, uint32_t secondId) = 0;
  virtual int ConnectCommand() = 0;
  virtual int CloseCommand(uint32_t linkId) = 0;
  // Value 0: closed client links wait to be purged on the server's event thread.
  virtual void NotifyEvent(int32_t value) = 0;
  virtual void GetCredentials(std::string& user, std::string& password) = 0;
};

}  // namespace tavix::relayhub
