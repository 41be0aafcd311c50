/*
 * Brings up one DSP through the tmman calls and exchanges six-word messages with it, while bulk
 * data passes through SDRAM areas the DSP announces or through the host's DMA buffer. Requests
 * leave on the caller's thread through Call, one at a time, with ack_ as the token that admits the
 * next. Messages from the DSP arrive on the thread running Receive, which logs them for AwaitCode
 * and Messages. Payloads can only be copied once the RPCA message has set the areas, so a test
 * waits for it after Start and before its first request with data.
 */
#include "tests/sdk/trimedia/TestHost.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tavix::trimedia::test {

std::string WriteBoardFile(const std::string& name, const std::string& text) {
  // One file per test process: test programs run side by side and would read each
  // other's boards.
  auto path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
  // The unnamed stream closes at the end of this statement, so the text is written out before the
  // path is returned. A repeated name in one process replaces the earlier file.
  std::ofstream(path) << text;
  return path.string();
}

std::string ImagePath(const char* name) { return (std::filesystem::path(TmSim_ImageFolder()) / name).string(); }

TestHost::TestHost(uint32_t dsp) : dsp_(dsp) {}

TestHost::~TestHost() { Stop(); }

// Returns the first nonzero result and keeps what was already created in the members, where Stop
// finds and releases it.
int TestHost::Start(const std::vector<std::string>& arguments) {
  if (int rc = tmmanDSPOpen(dsp_, &handle)) return rc;
  tmmanWord info[21];
  if (int rc = tmmanDSPGetInfo(handle, info)) return rc;
  sdram_ = reinterpret_cast<uint8_t*>(info[tmmanInfoSdramMapped]);
  sdramPhysical_ = static_cast<uint32_t>(info[tmmanInfoSdramPhysical]);
  deviceWord = static_cast<uint32_t>(info[tmmanInfoDeviceVendor]);
  void* mapped = nullptr;
  uintptr_t cookie = 0;
  tmmanGetDmaBuffer(handle, &mapped, &dmaPhysical, &dmaSize, &cookie);
  dmaMapped = static_cast<uint8_t*>(mapped);
  // This buffer is optional: on failure pcMapped stays null and the start goes on.
  if (tmmanGetPscreenDmaBuffer(handle, &mapped, &pcPhysical, &pcSize, &cookie) == 0) pcMapped = static_cast<uint8_t*>(mapped);
  arrival_ = TmEventCreate(0);
  ack_ = TmEventCreate(0);
  if (int rc = tmmanMessageCreate(handle, "RPCSync", arrival_, 2, &channel_)) return rc;
  if (int rc = tmmanEventCreate(handle, "RPCSyncAck", ack_, 2, &event_)) return rc;
  const char* image = deviceWord == TMMAN_DEVICE_TYPE0 ? TMMAN_IMAGE_TYPE0 : TMMAN_IMAGE_TYPE1;
  if (int rc = tmmanDSPLoad(handle, constTMManDefault, ImagePath(image).c_str())) return rc;
  std::vector<const char*> argv = {"desc.out"};
  for (const auto& a : arguments) argv.push_back(a.c_str());
  uintptr_t options[8] = {0x10, 0, 1, 2, 500, 1, 0, dsp_};
  if (!cruntimeCreate(dsp_, static_cast<int>(argv.size()), argv.data(), options, &server_)) return 2;
  // No earlier request exists to be acknowledged, so the token is put in place for the first Call.
  TmEventSet(ack_);
  running_ = true;
  // Receiving begins before the DSP runs, so its first messages already have a reader.
  thread_ = std::thread([this] { Receive(); });
  return tmmanDSPStart(handle);
}

// Clearing running_ before setting arrival_ lets the woken thread see that it must end. The join
// comes before the destroy calls because Receive uses the channel and both events' handles.
// Zeroing the members at the end makes a second call, such as the destructor's, do nothing.
void TestHost::Stop() {
  if (handle) tmmanDSPStop(handle);
  running_ = false;
  if (arrival_) TmEventSet(arrival_);
  if (thread_.joinable()) thread_.join();
  if (server_) cruntimeDestroy(server_, nullptr);
  if (channel_) tmmanMessageDestroy(channel_);
  if (event_) tmmanEventDestroy(event_);
  if (handle) tmmanDSPClose(handle);
  if (arrival_) TmEventDestroy(arrival_);
  if (ack_) TmEventDestroy(ack_);
  server_ = channel_ = event_ = handle = 0;
  arrival_ = ack_ = nullptr;
}

void TestHost::Receive() {
  while (running_) {
    TmEventWait(arrival_, TM_INFINITE);
    uint32_t words[6];
    while (running_ && tmmanMessageReceive(channel_, words) == 0) {
      DspMessage m;
      std::copy(words, words + 6, m.words);
      if ((words[0] >> 16) == 0xAAAA) {
        // The low half is a byte count rounded up to whole words: 0xAAAA0005 gives (5 + 3) & ~3 =
        // 8.
        uint32_t length = ((words[0] & 0xFFFF) + 3) & ~3u;
        if (words[1] == Code("RPCA")) {
          area_ = words[2];
          // The DSP announces physical addresses; their distance from the SDRAM base is applied to
          // the host's mapping. Until then area_ is 0, so any payload counts as too long.
          toDsp_ = sdram_ + (words[3] - sdramPhysical_);
          toHost_ = sdram_ + (words[4] - sdramPhysical_);
        } else if (length > area_) {
          m.overArea = true;  // refused: nothing read
        } else if (length && toHost_) {
          m.payload.assign(toHost_, toHost_ + length);
          std::lock_guard<std::mutex> guard(handlerMutex_);
          // The handler runs before the message is logged and acknowledged, so its changes to m
          // show in the log and its answer is in the area before the DSP is signalled. It must not
          // call SetOnMessage, which takes the same mutex.
          if (onMessage_) onMessage_(m, toHost_);
        }
      }
      {
        std::lock_guard<std::mutex> guard(mutex_);
        messages_.push_back(m);
      }
      changed_.notify_all();
      tmmanEventSignal(event_);
    }
  }
}

// The whole log from index `from` is searched, so a message that came before the call counts too.
// To wait for a new one, take MessageCount() before triggering it and pass that.
bool TestHost::AwaitCode(uint32_t code, int realMs, size_t from) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(realMs), [&] {
    return std::any_of(messages_.begin() + static_cast<std::ptrdiff_t>(std::min(from, messages_.size())),
                       messages_.end(), [&](const DspMessage& m) { return m.words[1] == code; });
  });
}

int TestHost::Call(uint32_t service, uint32_t op, uint32_t arg, uint32_t value, void* payload, uint32_t length,
                   bool noWait, uint32_t boardMs) {
  std::lock_guard<std::mutex> guard(callMutex_);
  // Waits until the previous request is acknowledged, including one sent with noWait, so its
  // payload is not overwritten too early.
  if (TmEventWait(ack_, boardMs) != 0) return 1;
  if (payload && length && toDsp_) std::memcpy(toDsp_, payload, length);
  uint32_t message[6] = {service, op, arg, value, 0, 0};
  int rc = tmmanMessageSend(channel_, message);
  if (rc) {
    // Nothing was sent, so no acknowledge will come; the token goes back or the next Call would
    // time out.
    TmEventSet(ack_);
    return rc;
  }
  if (noWait) return 0;
  if (TmEventWait(ack_, boardMs) != 0) return 1;
  TmEventSet(ack_);
  // The reply comes back in the area that carried the request, and overwrites the caller's buffer
  // only on success.
  if (payload && length && toDsp_) std::memcpy(payload, toDsp_, length);
  return 0;
}

std::vector<DspMessage> TestHost::Messages() {
  std::lock_guard<std::mutex> guard(mutex_);
  return messages_;
}

size_t TestHost::MessageCount() {
  std::lock_guard<std::mutex> guard(mutex_);
  return messages_.size();
}

int TestHost::OpenEndpoint(int channel, uint32_t* remoteId) {
  // The zero fill ends the name; channel 0 asks for "playback-channel-1". The reply's first word
  // is the endpoint's id, and 0 there gives result 6.
  uint8_t payload[128] = {};
  std::string name = "playback-channel-" + std::to_string(channel + 1);
  std::memcpy(payload, name.data(), name.size());
  int rc = Call(Code("EPDI"), Code("ERCT"), 0, 0, payload, sizeof payload);
  std::memcpy(remoteId, payload, 4);
  return rc ? rc : (*remoteId ? 0 : 6);
}

int TestHost::FeedStream(uint32_t remoteId, const uint8_t* data, size_t size) {
  // Pieces of at most the grant, from the DMA buffer's first 0x8000 bytes in two halves.
  size_t offset = 0;
  int half = 0;
  while (offset < size) {
    uint32_t w[15] = {};
    // A grant left from an earlier call is used first; only without one is a request sent with no
    // piece in it.
    if (!grant_) {
      w[0] = remoteId;
      if (int rc = Call(Code("EPDI"), Code("DMAE"), 0, 0, w, 60)) return rc;
      if (w[3] != kGrantMarker) return 6;
      grant_ = w[1];
      grantSize_ = w[2];
    }
    // With 0x9000 bytes and grants of 0x4000 the pieces are 0x4000, 0x4000 and 0x1000, in halves
    // 0, 1 and 0.
    uint32_t piece = static_cast<uint32_t>(std::min<size_t>({size - offset, grantSize_, 0x4000}));
    std::memcpy(dmaMapped + half * 0x4000, data + offset, piece);
    // The same words carry request and reply, so the previous answer is cleared first.
    std::memset(w, 0, sizeof w);
    w[0] = remoteId;
    w[1] = grant_;
    w[2] = piece;
    w[3] = dmaPhysical + static_cast<uint32_t>(half * 0x4000);
    if (int rc = Call(Code("EPDI"), Code("DMAE"), 0, 0, w, 60)) return rc;
    // The reply to a piece also brings the grant for the next one; without the marker the feed
    // ends with 7.
    if (w[3] == kGrantMarker) {
      grant_ = w[1];
      grantSize_ = w[2];
    } else {
      grant_ = 0;
      return 7;
    }
    offset += piece;
    half ^= 1;
  }
  return 0;
}

}  // namespace tavix::trimedia::test
