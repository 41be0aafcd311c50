/*
 * Shares SDK real-play connections by counting users in a table keyed by SDK handle. StartRealPlay
 * first tries to join an entry through FindShared and opens a new connection only when there is
 * none; StopRealPlay gives one use back through Release and stops the SDK connection once nobody
 * is left. So each successful start needs exactly one stop. The table is read and changed under
 * lock_.
 */
#include "core/CRealPlayShare.h"

#include "ui/base/CScopedLock.h"

namespace tavix {

namespace {

constexpr int32_t kMultiViewChannel = 1000;

}  // namespace

CRealPlayShare::CRealPlayShare(const NetSdkApi* api) : sdk_(api ? api : &RealNetSdkApi()) { lock_.Init(); }

int32_t CRealPlayShare::SdkStreamType(int32_t channel, int32_t streamType) {
  if (channel < kMultiViewChannel) {
    if (streamType == 1) return 3;
    if (streamType == 2) return 4;
    return 0;
  }
  // The thousands give the picture count: 4001 is 4 pictures, type 7. A count without a case, such
  // as 5001, gives -1, and StartRealPlay then returns 0 without calling the SDK.
  switch (channel / kMultiViewChannel) {
    case 4: return 7;
    case 6: return 11;
    case 8: return 8;
    case 9: return 9;
    case 12: return 12;
    case 16: return 10;
    default: return -1;
  }
}

int32_t CRealPlayShare::FindShared(int32_t login, int32_t channel, int32_t& streamType, bool exactStream) {
  CScopedLock lock(lock_);
  for (auto& [handle, entry] : connections_) {
    if (entry.login != login) continue;
    if (channel < kMultiViewChannel) {
      if (entry.channel != channel) continue;
      if (exactStream && entry.streamType != streamType) continue;
      ++entry.users;
      // Tells the caller what it really joined: a request for type 2 that joins a type 0
      // connection comes back as 0.
      streamType = entry.streamType;
      return handle;
    }
    // A multi-picture request passes over single channels. The login's first multi-picture entry
    // decides: the same channel value is joined, another gives -2, which StartRealPlay turns into
    // 0.
    if (entry.channel < kMultiViewChannel) continue;
    if (entry.channel != channel) return -2;
    ++entry.users;
    return handle;
  }
  return -1;
}

int32_t CRealPlayShare::StartRealPlay(int32_t login, int32_t channel, int32_t& streamType, bool exactStream) {
  const int32_t shared = FindShared(login, channel, streamType, exactStream);
  if (shared == -2) return 0;
  if (shared != -1) return shared;
  const int32_t sdkType = SdkStreamType(channel, streamType);
  if (sdkType < 0) return 0;
  // The SDK takes the first channel without the picture count: 4001 becomes 1, while the table
  // keeps 4001 for later matching.
  const int32_t sdkChannel = channel < kMultiViewChannel ? channel : channel % kMultiViewChannel;
  const int32_t handle = sdk_->StartRealPlay(login, sdkChannel, 0, sdkType);
  if (handle == 0) return 0;
  if (callback_ != nullptr) sdk_->SetRealDataCallback(handle, callback_, user_);
  CScopedLock lock(lock_);
  connections_[handle] = RealPlayEntry{login, channel, streamType, handle, 1};
  return handle;
}

int32_t CRealPlayShare::Release(int32_t handle) {
  CScopedLock lock(lock_);
  auto found = connections_.find(handle);
  if (found == connections_.end()) return -1;
  // With 2 users this leaves 1 and the entry stays; with 1 it reaches 0 and the entry goes.
  if (--found->second.users > 0) return 1;
  connections_.erase(found);
  return 0;
}

int32_t CRealPlayShare::StopRealPlay(int32_t handle) {
  const int32_t result = Release(handle);
  if (result != 1) sdk_->StopRealPlay(handle);
  return result;
}

int32_t CRealPlayShare::GetChannel(int32_t handle, int32_t& channel) {
  CScopedLock lock(lock_);
  auto found = connections_.find(handle);
  if (found == connections_.end()) return -1;
  channel = found->second.channel;
  return 0;
}

int32_t CRealPlayShare::Users(int32_t handle) {
  CScopedLock lock(lock_);
  auto found = connections_.find(handle);
  return found == connections_.end() ? 0 : found->second.users;
}

size_t CRealPlayShare::ConnectionCount() {
  CScopedLock lock(lock_);
  return connections_.size();
}

}  // namespace tavix
