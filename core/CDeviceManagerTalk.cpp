// Two-way talk with one device at a time, and the SDK's talk audio callback.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/CDeviceManager.h"
#include "platform/Log.h"
#include "ui/base/CScopedLock.h"

namespace tavix {
namespace {

constexpr intptr_t kTalkUserValue = 5;
constexpr int32_t kTalkFormatOption = 2;

// The SDK table of the running talk, for the callback (which gets no manager).
std::atomic<const NetSdkApi*> g_talkSdk{nullptr};

}  // namespace

// Runs from the SDK without a manager, so the function table comes from g_talkSdk, and data is
// dropped while that is null. Kind 0 is sent to the talk, kind 1 is played locally, and other
// kinds are ignored.
void CDeviceManager::OnTalkData(int32_t talk, const uint8_t* data, uint32_t length, uint8_t kind,
                                intptr_t /*user*/) {
  const NetSdkApi* sdk = g_talkSdk.load();
  if (!sdk || !data) return;
  if (kind == 0) {
    sdk->SendTalkData(talk, data, length);
  } else if (kind == 1) {
    sdk->PlayTalkAudio(data, length);
  }
}

// Leaves talkDevice_ as it is; StartTalk clears it after this call.
int CDeviceManager::StopTalkOf(int id) {
  const DeviceInfo d = GetDevice(id);
  if (d.id == 0 || d.loggedIn == 0 || d.talking == 0) return -1;
  sdk_->StopAudioCapture();
  sdk_->StopTalk(d.talkHandle);
  UpdateDevice(id, [&](DeviceInfo& entry) {
    // The SDK calls ran on a copy of the entry, so an entry that meanwhile holds another handle
    // keeps its state.
    if (entry.talkHandle != d.talkHandle) return;
    entry.talking = 0;
    entry.talkHandle = 0;
    std::memset(entry.talkFormatInUse, 0, sizeof entry.talkFormatInUse);
  });
  return 0;
}

int CDeviceManager::StartTalk(int id, int formatIndex) {
  DeviceInfo d = GetDevice(id);
  // The clamp keeps formatIndex inside the entries array even if the device reports more formats
  // than fit.
  const int formats = std::min(d.talkFormats.count, kMaxTalkFormats);
  if (formatIndex < 0 || formatIndex >= formats) return -1;

  // At most one talk: the running one of another device ends first.
  int running = 0;
  {
    CScopedLock lock(tableLock_);
    running = talkDevice_;
  }
  if (running != 0 && running != id) {
    StopTalkOf(running);
    CScopedLock lock(tableLock_);
    // The lock was free during the stop, so only the value read before is cleared.
    if (talkDevice_ == running) talkDevice_ = 0;
  }
  {
    CScopedLock lock(tableLock_);
    if (talkDevice_ == id) return -1;
  }
  // Read again because stopping the other talk takes time in which this device may have changed.
  d = GetDevice(id);
  if (d.id == 0 || d.loggedIn == 0 || d.loginHandle == 0 || d.talking != 0) return -1;

  const TalkFormat format = d.talkFormats.entries[formatIndex];
  sdk_->SetTalkOption(d.loginHandle, kTalkFormatOption, format.bytes);
  // Must precede StartTalk, since the callback needs the table from its first block on.
  g_talkSdk.store(sdk_);
  const int32_t handle = sdk_->StartTalk(d.loginHandle, &CDeviceManager::OnTalkData, kTalkUserValue);
  if (handle == 0) return -1;
  if (sdk_->StartAudioCapture() == 0) {
    TAVIX_LOG_WARN("device " + std::to_string(id) + ": audio capture failed, talk ended");
    sdk_->StopTalk(handle);
    sdk_->StopAudioCapture();
    return -1;
  }
  UpdateDevice(id, [&](DeviceInfo& entry) {
    entry.talking = 1;
    entry.talkHandle = handle;
    std::memset(entry.talkFormatInUse, 0, sizeof entry.talkFormatInUse);
    entry.talkFormatInUse[formatIndex] = 1;
  });
  CScopedLock lock(tableLock_);
  talkDevice_ = id;
  return 0;
}

}  // namespace tavix
