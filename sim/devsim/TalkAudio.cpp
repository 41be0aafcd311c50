/*
 * Keeps the format of each session's running talk and counts the audio bytes that arrive for it.
 * HandleTalk adds and removes entries, HandleAudio accepts bytes just for sessions that have one,
 * and EndSession drops the entry. One mutex guards this shared state, and changes wake
 * WaitForBytes through the condition variable.
 */
#include "sim/devsim/TalkAudio.h"

#include <chrono>

#include "platform/Log.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/NotifyPackets.h"

namespace tavix::devsim {

using devproto::Packet;
using devproto::ResultCode;

Packet TalkAudio::HandleTalk(uint32_t session, const Packet& request) {
  auto talk = devproto::DecodeTalkRequest(request);
  if (!talk) {
    TAVIX_LOG_WARN("device talk: request refused: " + talk.what());
    return devproto::EncodeTalkReply(ResultCode::InvalidParameter);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (talk->start) {
    // A second start in the same session replaces its format.
    talks_[session] = talk->format;
    lastFormat_ = talk->format;
  } else {
    talks_.erase(session);
  }
  changed_.notify_all();
  return devproto::EncodeTalkReply(ResultCode::Ok);
}

void TalkAudio::HandleAudio(uint32_t session, const Packet& request, bool echo, const SendFn& send) {
  if (request.body().empty()) {
    TAVIX_LOG_WARN("device talk: empty audio packet dropped");
    return;
  }
  {
    // The lock ends before the echo, so a slow send doesn't hold up other sessions.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!talks_.count(session)) {
      TAVIX_LOG_INFO("device talk: audio outside a talk dropped");
      return;
    }
    received_ += request.body().size();
  }
  changed_.notify_all();
  if (!echo || !send) return;
  auto packet = devproto::EncodeNotification({devproto::kind::kTalkAudio, request.body()});
  if (packet) send(*packet);
}

// The byte count and lastFormat_ outlast the session, so both can still be read afterwards.
void TalkAudio::EndSession(uint32_t session) {
  std::lock_guard<std::mutex> lock(mutex_);
  talks_.erase(session);
  changed_.notify_all();
}

bool TalkAudio::talking(uint32_t session) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return talks_.count(session) != 0;
}

size_t TalkAudio::activeTalks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return talks_.size();
}

uint64_t TalkAudio::bytesReceived() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::vector<uint8_t> TalkAudio::format(uint32_t session) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = talks_.find(session);
  return it == talks_.end() ? std::vector<uint8_t>{} : it->second;
}

std::vector<uint8_t> TalkAudio::lastFormat() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastFormat_;
}

bool TalkAudio::WaitForBytes(uint64_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested before the first wait too, so bytes already counted return at once.
  // The count covers all sessions together.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return received_ >= count; });
}

}  // namespace tavix::devsim
