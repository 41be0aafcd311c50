#pragma once
// What a task batch runs its tasks against: the configuration manager's reads and saves,
// called on the control's device-call worker. Each returns non-zero for success.
#include <cstdint>
#include <span>

namespace tavix::paramdesk {

class ITaskTarget {
 public:
  virtual ~ITaskTarget() = default;
  virtual int32_t Save(int32_t pageCommand, std::span<const uint8_t> page, int32_t channel,
                       const uint32_t* channelMarks) = 0;
  virtual int32_t Get(int32_t pageCommand, std::span<uint8_t> page, int32_t channel, intptr_t extra1, intptr_t extra2) = 0;
  virtual int32_t SaveRaw(int32_t pageCommand, const void* buffer, int32_t size, int32_t channel) = 0;
  virtual int32_t Refresh(int32_t pageCommand, std::span<uint8_t> page, int32_t channel, intptr_t extra1, intptr_t extra2) = 0;
  // Direct host calls by config command, past the cache (0 when the target has no host).
  virtual int32_t GetDirect(int32_t configCommand, int32_t channel, std::span<uint8_t> buffer, intptr_t extra1,
                            intptr_t extra2) {
    (void)configCommand, (void)channel, (void)buffer, (void)extra1, (void)extra2;
    return 0;
  }
  virtual int32_t SaveDirect(int32_t configCommand, int32_t channel, std::span<uint8_t> buffer, intptr_t extra1,
                             intptr_t extra2) {
    (void)configCommand, (void)channel, (void)buffer, (void)extra1, (void)extra2;
    return 0;
  }
  // A get or refresh of a page record built from one part of the device's records (the
  // alarm page's "FACE_..." families on per-channel devices); the default ignores the part.
  virtual int32_t GetPart(int32_t pageCommand, std::span<uint8_t> page, int32_t channel, const char* part, bool refresh) {
    (void)part;
    return refresh ? Refresh(pageCommand, page, channel, 0, 0) : Get(pageCommand, page, channel, 0, 0);
  }
  // Makes sure the records of a page command's part ("FACE_ALARM", ...) are cached; no page
  // record is built. The default ignores the part.
  virtual int32_t CachePart(int32_t pageCommand, int32_t channel, const char* part) {
    (void)part;
    return Get(pageCommand, {}, channel, 0, 0);
  }
  // Tells the host that a batch saved (its get callback with command 0) instead of a
  // re-read.
  virtual void RefreshSignal() = 0;
};

}  // namespace tavix::paramdesk
