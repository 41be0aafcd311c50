/*
 * Answers record queries from the recording schedule and plays recordings over an extra link of
 * each login. AttachExtraLink puts a session in the table under its login id; OnPlayRequest looks
 * it up there to start, steer or stop streams, and ignores requests while there is none. Stream
 * packets and the beater thread's heartbeats all leave through Send. A session is taken out of the
 * table under mutex_ first and torn down by DetachSession afterwards without that lock, because
 * the threads it joins may themselves need the lock to finish.
 */
#include "sim/devsim/RecordingService.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "platform/Log.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/RecordPackets.h"
#include "sdk/devproto/SessionPackets.h"

namespace tavix::devsim {

using devproto::Packet;
using devproto::ResultCode;
using Steady = std::chrono::steady_clock;
namespace cmd = devproto::cmd;

RecordingService::RecordingService(std::string deviceName, int channels, std::vector<uint8_t> audioCodecs)
    : deviceName_(std::move(deviceName)), channels_(channels), audioCodecs_(std::move(audioCodecs)), schedule_(channels) {
  video_.deviceName = deviceName_;
  video_.width = 352;
  video_.height = 288;
  video_.fps = 12;
  video_.gop = 24;
}

// Ends the sessions before the members go, as their threads use this object.
RecordingService::~RecordingService() { Stop(); }

void RecordingService::SetVideo(const SyntheticVideoOptions& options) {
  std::lock_guard<std::mutex> lock(mutex_);
  // StartStream copies these options for each stream, so a change reaches only streams started
  // later.
  video_ = options;
  if (video_.deviceName.empty()) video_.deviceName = deviceName_;
}

namespace {

// Record types of a query that search by card number or by text fields.
constexpr uint8_t kCardSearch = 5;
constexpr uint8_t kFieldSearch = 10;

}  // namespace

std::string RecordingService::lastSearchText() const {
  std::lock_guard<std::mutex> lock(searchMutex_);
  return lastSearch_;
}

Packet RecordingService::AnswerRecordQuery(const Packet& request) const {
  ++recordQueries_;
  auto query = devproto::DecodeRecordQuery(request);
  // A reply that cannot be encoded becomes a bare "failed" reply, so the query is still answered.
  auto reply = [&](int channel, ResultCode result, const std::vector<devproto::WireRecord>& records) {
    auto encoded = devproto::EncodeRecordReply(channel, result, records);
    return encoded ? *encoded : devproto::MakeBareReply(cmd::kRecordReply, ResultCode::Failed);
  };
  if (!query) {
    TAVIX_LOG_WARN("device server: record query refused: " + query.what());
    Packet refusal = devproto::MakeBareReply(cmd::kRecordReply, ResultCode::InvalidParameter);
    refusal.SetU8(8, request.U8(8));  // the channel field as asked
    return refusal;
  }
  {
    // Stored ahead of the checks below, so the text of a query they refuse is kept too. A query
    // that did not decode leaves the earlier text in place.
    std::lock_guard<std::mutex> lock(searchMutex_);
    lastSearch_ = query->card;
  }
  if (refuseQueries_.load()) return reply(query->channel, ResultCode::Failed, {});
  if (query->channel >= channels_) return reply(query->channel, ResultCode::NoSuchChannel, {});
  const int64_t from = RecordingSchedule::ToLocalSeconds(query->start);
  const int64_t to = RecordingSchedule::ToLocalSeconds(query->end);
  const bool cardSearch = query->recordType == kCardSearch || query->recordType == kFieldSearch;
  // The schedule makes only types 0 to 2, so passing 5 or 10 on to Find would match nothing; 0
  // asks it for every file.
  const uint8_t type = cardSearch ? 0 : query->recordType;
  std::vector<devproto::WireRecord> records;
  for (const RecordedFile& file : schedule_.Find(query->channel, from, to, type, query->maxRecords)) {
    devproto::WireRecord record;
    record.recordType = cardSearch ? static_cast<uint8_t>(devproto::RecordType::Card) : file.type;
    record.start = RecordingSchedule::FromLocalSeconds(file.start);
    record.end = RecordingSchedule::FromLocalSeconds(file.end);
    record.sizeKb = file.sizeKb;
    record.serial = file.serial;
    records.push_back(record);
  }
  return reply(query->channel, records.empty() ? ResultCode::NoData : ResultCode::Ok, records);
}

void RecordingService::AttachExtraLink(uint32_t loginId, LinkSend send, LinkDrop drop, const void* owner) {
  auto session = std::make_shared<Session>();
  session->owner = owner;
  session->send = std::move(send);
  session->drop = std::move(drop);
  session->heartbeatMs = heartbeatMs_.load();
  // Counts the attach as traffic, so the first heartbeat comes one full interval later and not at
  // once.
  session->lastSent = Steady::now();
  std::shared_ptr<Session> old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A cut that was set earlier also holds for links attached later, each with the full count of
    // its own.
    if (cutAfter_) session->budget = *cutAfter_;
    auto& slot = sessions_[loginId];
    old = std::move(slot);
    slot = session;
    // Started under mutex_, so whoever takes the session from the table finds `beater` already
    // set. The thread holds its own reference to the session, which keeps it alive while Beat
    // runs.
    if (session->heartbeatMs > 0) session->beater = std::thread([this, session] { Beat(session); });
  }
  // Done after the lock is released, since DetachSession takes mutex_ itself.
  if (old) DetachSession(old);
}

// Sleeps until the last send plus the interval, then looks again, because Send moves lastSent on
// without waking this thread. With 5000 ms and a packet sent at 3000, it wakes at 5000, finds the
// time due is now 8000 and sleeps on.
void RecordingService::Beat(const std::shared_ptr<Session>& session) {
  pthread_setname_np(pthread_self(), "devsim-beat");
  const Packet heartbeat = devproto::EncodeHeartbeatReply();
  const std::atomic<bool> running{true};
  const auto interval = std::chrono::milliseconds(session->heartbeatMs);
  std::unique_lock<std::mutex> lock(session->beatMutex);
  while (!session->closing) {
    const Steady::time_point due = session->lastSent + interval;
    if (Steady::now() < due) {
      session->beatWake.wait_until(lock, due);
      continue;
    }
    // Send locks beatMutex to set lastSent, so calling it with the lock held would deadlock.
    lock.unlock();
    const bool sent = Send(session, heartbeat, running);  // moves lastSent on
    lock.lock();
    if (!sent) break;
  }
}

// Expects a session that has already left the table, so that StartStream can add no further stream
// to it. The order matters: streams are told to stop, then the link is dropped to free blocked
// senders, and only then are threads joined.
void RecordingService::DetachSession(const std::shared_ptr<Session>& session) {
  {
    // Set under the lock so that the beater cannot miss the wake-up between testing `closing` and
    // starting to wait.
    std::lock_guard<std::mutex> lock(session->beatMutex);
    session->closing = true;
  }
  session->beatWake.notify_all();
  std::vector<std::unique_ptr<RecordingStream>> streams;
  {
    // The streams are only moved out here. Joining them under mutex_ could deadlock, as a
    // finishing stream takes that lock in the callback StartStream gives it.
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : session->streams) streams.push_back(std::move(entry.second));
    session->streams.clear();
    for (auto& stream : session->ended) streams.push_back(std::move(stream));
    session->ended.clear();
  }
  for (auto& stream : streams) stream->Stop();
  if (session->drop) session->drop();  // wakes a sender that waits on a full link
  streams.clear();                      // joins
  if (session->beater.joinable()) {
    if (session->beater.get_id() == std::this_thread::get_id()) {
      session->beater.detach();  // the beater's own failed send ended the link
    } else {
      session->beater.join();
    }
  }
  // The session's streams no longer count, so WaitForRunningStreams has to look again.
  changed_.notify_all();
}

void RecordingService::DetachExtraLink(uint32_t loginId, const void* owner) {
  std::shared_ptr<Session> session;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sessions_.find(loginId);
    if (it == sessions_.end() || it->second->owner != owner) return;
    session = std::move(it->second);
    sessions_.erase(it);
  }
  DetachSession(session);
}

// Both the streams and the beater send through here, on their own threads. The result is false
// when the link failed or this packet used up the budget, and Beat ends on it.
bool RecordingService::Send(const std::shared_ptr<Session>& session, const Packet& packet,
                            const std::atomic<bool>& /*stop*/) {
  std::vector<uint8_t> bytes = packet.Serialize();
  bool cut = false;
  {
    std::lock_guard<std::mutex> lock(session->budgetMutex);
    if (session->budget != UINT64_MAX) {
      // With a budget of 1000 and packets of 600 bytes, the first leaves 400; the second is
      // trimmed to 400 bytes, sent, and the link is dropped. A packet that fits exactly goes out
      // whole and cuts the link as well. Once the budget is 0, later packets shrink to nothing and
      // are not sent.
      if (bytes.size() >= session->budget) {
        bytes.resize(static_cast<size_t>(session->budget));
        cut = true;
      }
      session->budget -= bytes.size();
    }
  }
  // Called without budgetMutex: a send may block on a full link, and CutExtraLinksAfter waits for
  // that mutex while it holds mutex_.
  const bool sent = bytes.empty() || session->send(bytes);
  {
    // Heartbeats count as well, which keeps them a full interval apart.
    std::lock_guard<std::mutex> lock(session->beatMutex);
    session->lastSent = Steady::now();
  }
  if (cut) {
    TAVIX_LOG_INFO("device server: extra link cut (fault)");
    if (session->drop) session->drop();
    return false;
  }
  return sent;
}

// Works in two locked steps with a join between them: the new stream takes the channel's slot, the
// earlier ones are stopped and joined without the lock, and then the new one starts if it still
// holds the slot.
void RecordingService::StartStream(uint32_t loginId, const std::shared_ptr<Session>& session,
                                   RecordingStream::Request request) {
  SyntheticVideoOptions video;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    video = video_;
  }
  // A channel beyond the end of the codec list keeps the request's own default.
  if (request.channel >= 0 && static_cast<size_t>(request.channel) < audioCodecs_.size()) {
    request.audioCodec = audioCodecs_[static_cast<size_t>(request.channel)];
  }
  auto stream = std::make_unique<RecordingStream>(
      schedule_, video, request,
      [this, session](const Packet& packet, const std::atomic<bool>& stop) { return Send(session, packet, stop); });
  RecordingStream* raw = stream.get();
  std::vector<std::unique_ptr<RecordingStream>> previous;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sessions_.find(loginId);
    if (it == sessions_.end() || it->second != session) return;  // the link went meanwhile
    // One stream per channel: the new one starts once the channel's earlier streams have
    // sent their last packet, so nothing of theirs follows its "started".
    auto& slot = session->streams[request.channel];
    if (slot) previous.push_back(std::move(slot));
    slot = std::move(stream);
    // Streams that a stop request ended may still have a thread winding down, so those of this
    // channel are joined as well.
    for (auto e = session->ended.begin(); e != session->ended.end();) {
      if ((*e)->channel() == request.channel) {
        previous.push_back(std::move(*e));
        e = session->ended.erase(e);
      } else {
        ++e;
      }
    }
  }
  for (auto& old : previous) old->Stop();
  previous.clear();  // joins
  bool started = false;
  {
    // Started under the lock, and only while the session still holds it: a link that ends
    // meanwhile takes the stream away under the same lock, before or after its thread is
    // there, never while it is being made.
    std::lock_guard<std::mutex> lock(mutex_);
    // The lock was free during the join, so the link may have gone or a newer request may have
    // taken the slot. In that case `raw` may point to a destroyed stream, so it is only compared
    // until this test has passed.
    auto it = sessions_.find(loginId);
    if (it == sessions_.end() || it->second != session) return;
    auto slot = session->streams.find(request.channel);
    if (slot == session->streams.end() || slot->second.get() != raw) return;
    try {
      // The callback takes mutex_ before notifying, so a waiter cannot miss the change between its
      // count and its sleep.
      raw->Start([this] {
        std::lock_guard<std::mutex> guard(mutex_);
        changed_.notify_all();
      });
      started = true;
    } catch (const std::system_error& error) {
      TAVIX_LOG_ERROR(std::string("device server: extra link closed, no thread to play on: ") + error.what());
    }
    changed_.notify_all();
  }
  // The stream stays without a thread until the link ends.
  if (!started && session->drop) session->drop();
}

// Keeps its own reference to the session, so a link that ends meanwhile does not free it. Start
// requests are handled without mutex_, because StartStream takes it and joins threads; the other
// requests run under it.
void RecordingService::OnPlayRequest(uint32_t loginId, const Packet& request) {
  std::shared_ptr<Session> session;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sessions_.find(loginId);
    if (it != sessions_.end()) session = it->second;
  }
  if (!session) {
    TAVIX_LOG_INFO("device server: playback request without an extra link ignored");
    return;
  }
  switch (request.command()) {
    case cmd::kPlayByTime:
    case cmd::kPlayByFile: {
      auto start = devproto::DecodePlayStart(request);
      if (!start) {
        TAVIX_LOG_WARN("device server: playback start refused: " + start.what());
        return;
      }
      if (start->channel >= channels_) {
        // Answered like a span without recordings: "started" with the result, nothing after.
        TAVIX_LOG_WARN("device server: playback start refused: no such channel");
        devproto::PlayData d;
        d.channel = start->channel;
        d.event = devproto::PlayEvent::Started;
        d.result = ResultCode::NoSuchChannel;
        if (auto packet = devproto::EncodePlayData(d)) Send(session, *packet, std::atomic<bool>{false});
        return;
      }
      RecordingStream::Request r;
      r.channel = start->channel;
      r.download = start->download;
      r.byFile = start->byFile;
      if (start->byFile) {
        auto file = schedule_.FindBySerial(start->channel, start->file.serial);
        // The start time is compared too, since FindBySerial works from the current plan: after a
        // plan change the same serial can name a file with another start.
        if (!file || RecordingSchedule::FromLocalSeconds(file->start) != start->file.start) {
          // Unknown file: the stream answers "started" with "no data".
          r.byFile = false;
          r.start = 0;
          // An end before the start makes an empty span, for which Find returns no files.
          r.end = -1;
        } else {
          r.file = *file;
        }
      } else {
        r.start = RecordingSchedule::ToLocalSeconds(start->start);
        r.end = RecordingSchedule::ToLocalSeconds(start->end);
      }
      StartStream(loginId, session, r);
      return;
    }
    default:
      break;
  }
  // Held while a stream is used, so that neither a closing link nor a new start can take it away
  // during the call.
  std::lock_guard<std::mutex> lock(mutex_);
  switch (request.command()) {
    case cmd::kPlayStop: {
      auto channel = devproto::DecodePlayStop(request);
      if (!channel) break;
      auto it = session->streams.find(*channel);
      if (it == session->streams.end()) return;
      // Only told to stop, not joined: a join here would wait under mutex_ for a thread that may
      // need it. The stream waits in `ended` until the channel's next start or the end of the
      // session joins it.
      it->second->Stop();
      session->ended.push_back(std::move(it->second));
      session->streams.erase(it);
      return;
    }
    case cmd::kPlaySeek: {
      auto seek = devproto::DecodePlaySeek(request);
      if (!seek) break;
      auto it = session->streams.find(seek->channel);
      if (it != session->streams.end()) it->second->Seek(seek->timeOffset, seek->positionKb);
      return;
    }
    case cmd::kPlayPace: {
      auto pace = devproto::DecodePlayPace(request);
      if (!pace) break;
      auto it = session->streams.find(pace->channel);
      if (it == session->streams.end()) return;
      if (pace->action == devproto::PaceAction::Speed) {
        it->second->SetSpeed(pace->speed);
      } else {
        // Every action other than Speed and Pause resumes the stream.
        it->second->Pause(pace->action == devproto::PaceAction::Pause);
      }
      return;
    }
    default:
      return;
  }
  // Reached only by a `break` above, when a request did not decode; a request for a channel
  // without a stream returns silently.
  TAVIX_LOG_WARN("device server: malformed playback request ignored");
}

void RecordingService::EndSession(uint32_t loginId) {
  std::shared_ptr<Session> session;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sessions_.find(loginId);
    if (it == sessions_.end()) return;
    session = std::move(it->second);
    sessions_.erase(it);
  }
  DetachSession(session);
}

void RecordingService::Stop() {
  std::vector<uint32_t> ids;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The ids are copied first because EndSession locks mutex_ and erases from the table. A
    // session that ends by itself in between is simply not found.
    for (const auto& entry : sessions_) ids.push_back(entry.first);
  }
  for (uint32_t id : ids) EndSession(id);
}

void RecordingService::CutExtraLinksAfter(std::optional<uint64_t> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  cutAfter_ = bytes;
  for (auto& entry : sessions_) {
    std::lock_guard<std::mutex> counting(entry.second->budgetMutex);
    // Counting starts anew from this call, whatever the link has sent before; no value lifts the
    // limit. The lock order is mutex_, then budgetMutex.
    entry.second->budget = bytes ? *bytes : UINT64_MAX;
  }
}

size_t RecordingService::runningStreams() const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t count = 0;
  for (const auto& entry : sessions_) {
    // Streams moved to `ended` are not counted, even if their thread is still winding down.
    for (const auto& stream : entry.second->streams) count += stream.second->finished() ? 0 : 1;
  }
  return count;
}

bool RecordingService::WaitForRunningStreams(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // Counts here because runningStreams would lock mutex_ a second time. The number must match
  // exactly, so fewer streams than `count` also keep it waiting; a timeout gives false.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    size_t running = 0;
    for (const auto& entry : sessions_) {
      for (const auto& stream : entry.second->streams) running += stream.second->finished() ? 0 : 1;
    }
    return running == count;
  });
}

}  // namespace tavix::devsim
