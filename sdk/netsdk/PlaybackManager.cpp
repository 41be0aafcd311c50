/*
 * Keeps one extra media link per login and shares it among that login's playbacks and downloads,
 * at most one per channel. Commands go out through the device session, while the answers and the
 * data come back over the link and are routed to a stream by channel number. A start registers the
 * stream, sends the request, waits for the device's answer and only then runs the stream's thread.
 * mutex_ guards the tables and is released before calls that may block; where openMutex_ is needed
 * as well, it is taken first.
 */
#include "sdk/netsdk/internal/PlaybackManager.h"

#include <vector>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/netsdk/internal/SdkContext.h"

namespace tavix::netsdk {

using devproto::Packet;
using devproto::PlayEvent;

PlaybackManager& PlaybackManager::Instance() {
  static PlaybackManager* manager = new PlaybackManager();  // never destroyed: threads may outlive statics
  return *manager;
}

// Returns at once if the login has a live link, else opens one. openMutex_ is held throughout, so
// two starts at the same time cannot open two links for one login. mutex_ is taken only briefly,
// so packets of other links keep flowing while the connection is made.
int32_t PlaybackManager::EnsureLink(int32_t login, DeviceSession& session, int64_t deadlineMs) {
  std::lock_guard<std::mutex> opening(openMutex_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = logins_.find(login);
    // An entry can exist without a link: OnLost takes the link out but leaves the login and its
    // channels.
    if (it != logins_.end() && it->second.link) return NETSDK_NOERROR;
  }
  const devproto::LoginReply& reply = session.loginReply();
  const int channels = reply.channels != 0 ? reply.channels : reply.summary.channels;
  // The link is opened with the number channels + 1, which must fit in a byte: 254 channels give
  // 255, while 255 would wrap round to 0.
  if (channels >= 255) return NETSDK_ERR_NOT_SUPPORTED;
  // A deadline that has already passed still gives a wait of 1 ms, never zero or a negative value.
  const int waitMs = static_cast<int>(std::max<int64_t>(1, deadlineMs - platform::MonotonicMs()));
  std::shared_ptr<MediaLink> link;
  const int32_t code = MediaLink::Open(session.address(), session.port(), reply.loginId, devproto::MediaLinkKind::Extra,
                                       static_cast<uint8_t>(channels + 1), waitMs, &link);
  if (code != NETSDK_NOERROR) return code;
  {
    // Stored before the link starts. If it were stored afterwards, a link lost at once would be
    // put in the table after OnLost had run and would look alive.
    std::lock_guard<std::mutex> lock(mutex_);
    logins_[login].link = link;
  }
  link->Start([this, login](const devproto::PacketView& packet) { OnPacket(login, packet.ToPacket()); },
              [this, login](const std::string&) { OnLost(login); });
  return NETSDK_NOERROR;
}

// Returns a positive handle once the device has confirmed the start, or 0 with the reason in
// error. It blocks the caller until the answer, the loss of the link or the deadline.
int32_t PlaybackManager::Start(int32_t login, const std::shared_ptr<DeviceSession>& session,
                               const devproto::PlayStart& start, const std::shared_ptr<PlaybackStream>& stream,
                               int64_t deadlineMs, int32_t* error) {
  // Encoded first, so a request that cannot be sent opens no link and takes no handle.
  auto packet = devproto::EncodePlayStart(start);
  if (!packet) {
    *error = NETSDK_ERR_BAD_ARGUMENT;
    return 0;
  }
  *error = EnsureLink(login, *session, deadlineMs);
  if (*error != NETSDK_NOERROR) return 0;
  int32_t handle = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    LoginLinks& links = logins_[login];
    // The link may have been lost between EnsureLink and this lock.
    if (!links.link) {
      *error = NETSDK_ERR_LINK_LOST;
      return 0;
    }
    if (links.channels.count(start.channel) != 0) {
      *error = NETSDK_ERR_BUSY;  // one playback or download per channel
      return 0;
    }
    handle = handles_.Add(stream.get());
    if (handle <= 0) {
      *error = NETSDK_ERR_TOO_MANY;
      return 0;
    }
    // Handle and tables must be set before the request is sent, because OnPacket drops packets for
    // a channel without a stream and the answer may come at once.
    stream->SetHandle(handle);
    links.channels[start.channel] = stream;
    streams_[handle] = stream;
  }
  *error = session->Send(*packet);
  // The values are those of WaitStarted: 0 for started, above 0 the device's refusal, -1 for no
  // answer yet, -2 for a lost link. If the send fails, -2 stays and the error of the send is kept.
  int started = -2;
  if (*error == NETSDK_NOERROR) {
    started = stream->WaitStarted(deadlineMs);
    if (started == -1) *error = NETSDK_ERR_TIMEOUT;
    if (started == -2) *error = NETSDK_ERR_LINK_LOST;
    if (started > 0) *error = ErrorFromResult(static_cast<devproto::ResultCode>(started));
  }
  if (*error != NETSDK_NOERROR) {
    // Frees the channel and the handle, so a new start on the channel is not refused as busy.
    Take(handle);
    if (started == -1) {
      auto stop = devproto::EncodePlayStop(start.channel);
      if (stop) session->Send(*stop);  // the device may still start late
    }
    // No thread runs yet, but this releases a link thread that waits in Push for queue space.
    stream->Stop();
    return 0;
  }
  // Data that arrived since the answer is waiting in the stream's queue and is delivered from here
  // on.
  stream->Start();
  return handle;
}

// Removes the stream from all tables under one lock. Only one of several callers with the same
// handle gets it; the others receive null.
std::shared_ptr<PlaybackStream> PlaybackManager::Take(int32_t handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = streams_.find(handle);
  if (it == streams_.end()) return nullptr;
  std::shared_ptr<PlaybackStream> stream = std::move(it->second);
  streams_.erase(it);
  handles_.Remove(handle);
  auto links = logins_.find(stream->login());
  if (links != logins_.end()) {
    auto slot = links->second.channels.find(stream->channel());
    // The slot is freed only if it still holds this stream, so another stream on the channel keeps
    // its place.
    if (slot != links->second.channels.end() && slot->second == stream) links->second.channels.erase(slot);
  }
  return stream;
}

// The kind is checked before anything is removed, so a handle of the wrong kind leaves its stream
// running.
int32_t PlaybackManager::Stop(int32_t handle, bool download) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = streams_.find(handle);
    if (it == streams_.end() || it->second->download() != download) return NETSDK_ERR_BAD_HANDLE;
  }
  std::shared_ptr<PlaybackStream> stream = Take(handle);
  // The lock was released in between, so another thread may have taken the stream first.
  if (!stream) return NETSDK_ERR_BAD_HANDLE;
  if (auto session = SdkContext::Instance().Find(stream->login())) {
    auto stop = devproto::EncodePlayStop(stream->channel());
    if (stop) session->Send(*stop);  // a lost link needs no stop
  }
  stream->Stop();
  return NETSDK_NOERROR;
}

// The copied pointer keeps the stream alive if another thread stops it meanwhile, and the packet
// is sent without holding the lock.
int32_t PlaybackManager::Seek(int32_t handle, int32_t timeOffset, int32_t positionKb) {
  std::shared_ptr<PlaybackStream> stream;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = streams_.find(handle);
    if (it == streams_.end() || it->second->download()) return NETSDK_ERR_BAD_HANDLE;
    stream = it->second;
  }
  auto session = SdkContext::Instance().Find(stream->login());
  if (!session) return NETSDK_ERR_BAD_HANDLE;
  auto packet = devproto::EncodePlaySeek(devproto::PlaySeek{stream->channel(), timeOffset, positionKb});
  if (!packet) return NETSDK_ERR_BAD_ARGUMENT;
  return session->Send(*packet);
}

// Only command 3 uses value, from -4 to 4. Command 3 with 5 is refused, while command 1 with 5 is
// accepted and sent with 0.
int32_t PlaybackManager::Pace(int32_t handle, int32_t command, int32_t value) {
  if (command < 1 || command > 3 || (command == 3 && (value < -4 || value > 4))) return NETSDK_ERR_BAD_ARGUMENT;
  std::shared_ptr<PlaybackStream> stream;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = streams_.find(handle);
    if (it == streams_.end() || it->second->download()) return NETSDK_ERR_BAD_HANDLE;
    stream = it->second;
  }
  auto session = SdkContext::Instance().Find(stream->login());
  if (!session) return NETSDK_ERR_BAD_HANDLE;
  devproto::PlayPace pace{stream->channel(), static_cast<devproto::PaceAction>(command), command == 3 ? value : 0};
  auto packet = devproto::EncodePlayPace(pace);
  if (!packet) return NETSDK_ERR_BAD_ARGUMENT;
  return session->Send(*packet);
}

// Runs for each packet of a login's link. The stream is called after mutex_ is released because
// Push can wait for queue space, and a stop needs mutex_ to end that wait.
void PlaybackManager::OnPacket(int32_t login, const Packet& packet) {
  auto data = devproto::DecodePlayData(packet);
  if (!data) {
    TAVIX_LOG_WARN("playback packet refused: " + data.what());
    return;
  }
  std::shared_ptr<PlaybackStream> stream;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto links = logins_.find(login);
    if (links == logins_.end()) return;
    auto it = links->second.channels.find(data->channel);
    if (it == links->second.channels.end()) return;  // a stream that was stopped
    stream = it->second;
  }
  switch (data->event) {
    case PlayEvent::Started:
      stream->OnStarted(static_cast<uint8_t>(data->result), data->totalKb);
      break;
    case PlayEvent::Data:
      stream->OnData(std::move(data->data));
      break;
    case PlayEvent::Position:
      stream->OnPosition(data->counter, data->totalKb, data->timeOffset);
      break;
    case PlayEvent::End:
      stream->OnEnd();
      break;
    case PlayEvent::Stopped:
      // Only a stream taken out of the tables by Stop is stopped by the device: this one
      // belongs to an earlier stream of the channel.
      break;
  }
}

void PlaybackManager::OnLost(int32_t login) {
  std::vector<std::shared_ptr<PlaybackStream>> streams;
  std::shared_ptr<MediaLink> link;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = logins_.find(login);
    if (it == logins_.end()) return;
    // Leaves a null link in the entry, which makes EnsureLink open a new one. The channels stay
    // taken, so a start on one of them is busy until its old handle is stopped.
    link = std::move(it->second.link);
    for (auto& entry : it->second.channels) streams.push_back(entry.second);
  }
  // The handles stay until the caller stops them; the next start opens a new link.
  for (auto& stream : streams) stream->OnLost();
}

// Empties the tables first, so late packets find no stream. The streams are stopped before the
// link is closed, which frees a link thread waiting in Push.
void PlaybackManager::EndLogin(int32_t login) {
  std::vector<std::shared_ptr<PlaybackStream>> streams;
  std::shared_ptr<MediaLink> link;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = streams_.begin(); it != streams_.end();) {
      if (it->second->login() == login) {
        handles_.Remove(it->first);
        streams.push_back(std::move(it->second));
        it = streams_.erase(it);
      } else {
        ++it;
      }
    }
    auto links = logins_.find(login);
    if (links != logins_.end()) {
      link = std::move(links->second.link);
      logins_.erase(links);
    }
  }
  for (auto& stream : streams) stream->Stop();
  if (link) link->Close();
}

// Works on a copy of the logins, because EndLogin takes mutex_ itself and erases from the map.
void PlaybackManager::EndAll() {
  std::vector<int32_t> logins;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : logins_) logins.push_back(entry.first);
  }
  for (int32_t login : logins) EndLogin(login);
}

}  // namespace tavix::netsdk
