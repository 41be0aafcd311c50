/*
 * Plays live streams to callbacks, with one media link per login and channel shared by its
 * real-plays. Start finds or opens the channel's feed, registers a real-play and asks the device
 * for the stream if none of that type is playing yet. The link's thread then assembles frames and
 * hands them to the callbacks. Stop and the End methods take entries out of the maps under mutex_,
 * then wait for callbacks and close links with it released, because the link's thread takes that
 * lock too. playsVersion_ tells that thread when its cached lists are stale.
 */
#include "sdk/netsdk/internal/LivePlay.h"

#include <array>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/netsdk/internal/SdkContext.h"

namespace tavix::netsdk {

using devproto::Packet;

// One started real-play. The link's thread may still hold it in a target list after Stop has taken
// it out of plays_; stopped then keeps its callback from being called.
struct LivePlay::Play {
  int32_t handle = 0;
  int32_t login = 0;
  int32_t channel = 0;
  int32_t streamType = 0;
  bool view = false;  // a multi-picture view
  std::mutex mutex;
  std::condition_variable idle;
  NetSdkRealDataCallback callback = nullptr;  // guarded by mutex
  intptr_t user = 0;                          // guarded by mutex
  bool stopped = false;                       // guarded by mutex
  int running = 0;                            // guarded by mutex: callbacks in progress
  std::thread::id runner;                     // guarded by mutex: thread of the running callback
  bool waitKey = true;                        // the link's thread only
  // Atomic because the link's thread adds to it without the mutex while Rate reads it.
  std::atomic<uint64_t> bytes{0};
  int64_t rateSinceMs = 0;   // guarded by mutex
  uint64_t rateBytes = 0;    // guarded by mutex
};

struct LivePlay::Feed {
  int32_t login = 0;
  int32_t channel = 0;
  std::shared_ptr<MediaLink> link;
  std::array<StreamAssembler, 3> assemblers;  // by stream type; the link's thread only
  std::set<int32_t> handles;                      // guarded by LivePlay::mutex_
  // The link's thread only: the real-plays of each stream type as of playsVersion.
  std::array<std::vector<std::shared_ptr<Play>>, 3> targets;
  uint64_t playsVersion = UINT64_MAX;
};

LivePlay& LivePlay::Instance() {
  static LivePlay* instance = new LivePlay();  // never destroyed: links may outlive statics
  return *instance;
}

namespace {

// SDK stream type -> device stream type; -1 refused. *view: a multi-picture view.
int DeviceStreamType(int32_t sdkType, bool* view) {
  *view = sdkType >= 7 && sdkType <= 12;
  // A view plays the device's stream 0: SDK type 9 gives 0 with *view set, while type 0 gives 0
  // with it clear.
  if (*view) return 0;
  switch (sdkType) {
    case 0: return 0;
    case 3: return 1;
    case 4: return 2;
    default: return -1;
  }
}

// The request travels over the login's session, not the media link, and no answer is read here.
bool SendLive(int32_t login, int32_t channel, int32_t streamType, bool start) {
  auto session = SdkContext::Instance().Find(login);
  if (!session) return false;
  devproto::LiveChannelRequest request;
  request.channel = static_cast<uint32_t>(channel);
  request.streamType = static_cast<uint32_t>(streamType);
  request.start = start;
  return session->Send(devproto::EncodeLiveChannelRequest(request)) == NETSDK_NOERROR;
}

}  // namespace

int32_t LivePlay::Start(int32_t login, int32_t channel, int32_t sdkStreamType, int32_t* error) {
  auto session = SdkContext::Instance().Find(login);
  if (!session || !session->alive()) {
    *error = session ? NETSDK_ERR_LINK_LOST : NETSDK_ERR_BAD_HANDLE;
    return 0;
  }
  const devproto::LoginReply& reply = session->loginReply();
  const int channels = reply.channels != 0 ? reply.channels : reply.summary.channels;
  bool view = false;
  const int streamType = DeviceStreamType(sdkStreamType, &view);
  // The link index is channel + 1 in one byte: channel 254 gives 255, but 255 would wrap to 0.
  if (channel < 0 || channel >= channels || channel > 254 || streamType < 0) {
    *error = NETSDK_ERR_BAD_ARGUMENT;
    return 0;
  }
  // Each login and channel has its own start mutex, held while the link opens, so two starts on
  // one channel cannot both open a link: the second waits and finds the first one's feed. mutex_
  // stays free meanwhile, and a slow connect does not stall other channels.
  std::shared_ptr<std::mutex> startMutex;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& entry = starting_[{login, channel}];
    if (!entry) entry = std::make_shared<std::mutex>();
    startMutex = entry;
  }
  std::lock_guard<std::mutex> starting(*startMutex);
  std::shared_ptr<Feed> feed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = feeds_.find({login, channel});
    if (it != feeds_.end()) feed = it->second;
  }
  bool newFeed = false;
  if (!feed) {
    std::shared_ptr<MediaLink> link;
    const int32_t opened =
        MediaLink::Open(session->address(), session->port(), reply.loginId, devproto::MediaLinkKind::Channel,
                        static_cast<uint8_t>(channel + 1), SdkContext::Instance().WaitMs(0), &link);
    if (opened != NETSDK_NOERROR) {
      *error = opened;
      return 0;
    }
    feed = std::make_shared<Feed>();
    feed->login = login;
    feed->channel = channel;
    feed->link = link;
    newFeed = true;
    // The link's thread holds these handlers and the feed holds the link, so a strong pointer here
    // would keep both alive through each other.
    std::weak_ptr<Feed> weak = feed;
    link->Start(
        [this, weak](const devproto::PacketView& packet) {
          if (auto f = weak.lock()) OnPacket(f, packet);
        },
        [this, weak](const std::string&) {
          if (auto f = weak.lock()) OnLost(f);
        },
        SdkContext::Instance().MediaSilenceMs());
  }
  auto play = std::make_shared<Play>();
  play->login = login;
  play->channel = channel;
  play->streamType = streamType;
  play->view = view;
  play->rateSinceMs = platform::MonotonicMs();
  bool first = true;
  {
    // Numbers in use or not positive are skipped, since 0 means failure. With 1 and 2 in use and
    // nextHandle_ at 1, the new handle is 3 and nextHandle_ becomes 4.
    std::lock_guard<std::mutex> lock(mutex_);
    while (plays_.count(nextHandle_) || nextHandle_ <= 0) nextHandle_ = nextHandle_ <= 0 ? 1 : nextHandle_ + 1;
    play->handle = nextHandle_++;
    // A second real-play of stream type 0 just joins, but the first of type 1 on the same feed
    // still needs its own request.
    for (int32_t h : feed->handles) {
      auto other = plays_.find(h);
      if (other != plays_.end() && other->second->streamType == streamType) first = false;
    }
    if (newFeed) feeds_[{login, channel}] = feed;
    feed->handles.insert(play->handle);
    plays_[play->handle] = play;
    playsVersion_.fetch_add(1, std::memory_order_release);
  }
  // The real-play is registered before asking, so the first data already has a receiver. If the
  // request cannot be sent, Stop undoes the registration and closes the link when nobody else uses
  // it.
  if (first && !SendLive(login, channel, streamType, true)) {
    Stop(play->handle);
    *error = NETSDK_ERR_LINK_LOST;
    return 0;
  }
  *error = NETSDK_NOERROR;
  return play->handle;
}

// Once this returns, no other thread is in the real-play's callback and none will enter it, as
// Deliver checks stopped under the same mutex. A callback that stops its own real-play is not
// waited for, or it would wait for itself. Callers must not hold mutex_, which a running callback
// may need.
void LivePlay::Quiesce(Play& play) {
  std::unique_lock<std::mutex> lock(play.mutex);
  play.stopped = true;
  play.callback = nullptr;
  const auto self = std::this_thread::get_id();
  play.idle.wait(lock, [&] { return play.running == 0 || play.runner == self; });
}

int32_t LivePlay::Stop(int32_t handle) {
  std::shared_ptr<Play> play;
  std::shared_ptr<Feed> closing;
  bool lastOfStream = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = plays_.find(handle);
    if (it == plays_.end()) return NETSDK_ERR_BAD_HANDLE;
    play = it->second;
    plays_.erase(it);
    playsVersion_.fetch_add(1, std::memory_order_release);
    auto f = feeds_.find({play->login, play->channel});
    if (f != feeds_.end()) {
      f->second->handles.erase(handle);
      for (int32_t h : f->second->handles) {
        auto other = plays_.find(h);
        if (other != plays_.end() && other->second->streamType == play->streamType) lastOfStream = false;
      }
      if (f->second->handles.empty()) {
        closing = f->second;
        feeds_.erase(f);
      }
    }
  }
  Quiesce(*play);
  // Of two real-plays of one stream type, stopping the first sends nothing; stopping the second
  // sends the stop request.
  if (lastOfStream) SendLive(play->login, play->channel, play->streamType, false);
  // Close joins the link's thread, which may be waiting for mutex_ in OnPacket, so it is called
  // after the lock is released.
  if (closing) closing->link->Close();
  return NETSDK_NOERROR;
}

int32_t LivePlay::SetCallback(int32_t handle, NetSdkRealDataCallback callback, intptr_t user) {
  std::shared_ptr<Play> play;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = plays_.find(handle);
    if (it == plays_.end()) return NETSDK_ERR_BAD_HANDLE;
    play = it->second;
  }
  std::unique_lock<std::mutex> lock(play->mutex);
  play->callback = callback;
  play->user = user;
  // Clearing the callback waits for a call in progress, so the caller can release what user points
  // to afterwards. Swapping in another callback does not wait, and the old one may still be
  // finishing.
  if (!callback) {
    const auto self = std::this_thread::get_id();
    play->idle.wait(lock, [&] { return play->running == 0 || play->runner == self; });
  }
  return NETSDK_NOERROR;
}

// Bytes per second since the previous call, or since Start for the first; -1 for an unknown handle
// or another login's. 500000 bytes in 2000 ms give 250000. Two calls within one millisecond count
// as 1 ms apart, which avoids dividing by zero.
int32_t LivePlay::Rate(int32_t login, int32_t handle) {
  std::shared_ptr<Play> play;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = plays_.find(handle);
    if (it == plays_.end() || it->second->login != login) return -1;
    play = it->second;
  }
  std::lock_guard<std::mutex> lock(play->mutex);
  const int64_t now = platform::MonotonicMs();
  const uint64_t bytes = play->bytes.load();
  const int64_t elapsed = std::max<int64_t>(1, now - play->rateSinceMs);
  const uint64_t perSecond = (bytes - play->rateBytes) * 1000 / static_cast<uint64_t>(elapsed);
  play->rateSinceMs = now;
  play->rateBytes = bytes;
  return static_cast<int32_t>(std::min<uint64_t>(perSecond, INT32_MAX));
}

// The callback runs without the mutex, so it may itself call SetCallback, Rate or Stop. running
// and runner, set before the lock is released, are what Quiesce and SetCallback wait on.
void LivePlay::Deliver(Play& play, int32_t type, const uint8_t* data, size_t size) {
  NetSdkRealDataCallback callback = nullptr;
  intptr_t user = 0;
  {
    std::lock_guard<std::mutex> lock(play.mutex);
    if (play.stopped || !play.callback) return;
    callback = play.callback;
    user = play.user;
    ++play.running;
    play.runner = std::this_thread::get_id();
  }
  callback(play.handle, type, data, static_cast<uint32_t>(size), user);
  {
    std::lock_guard<std::mutex> lock(play.mutex);
    --play.running;
    if (play.running == 0) play.runner = std::thread::id();
  }
  play.idle.notify_all();
}

void LivePlay::OnPacket(const std::shared_ptr<Feed>& feed, const devproto::PacketView& packet) {
  if (packet.command() != devproto::cmd::kLiveData) {
    TAVIX_LOG_WARN("live link: packet " + std::to_string(packet.command()) + " dropped");
    return;
  }
  auto data = devproto::DecodeLiveData(packet);
  if (!data) {
    TAVIX_LOG_WARN("live link of channel " + std::to_string(feed->channel) + ": data refused: " + data.what());
    return;
  }
  if (data->channel != static_cast<uint8_t>(feed->channel) || data->streamType > 2) {
    TAVIX_LOG_WARN("live link of channel " + std::to_string(feed->channel) + ": data of another stream refused");
    return;
  }
  const int32_t streamType = data->streamType;
  // Between starts and stops the cached lists are used without a lock. After a change they are
  // rebuilt under mutex_, where the version cannot move because each increment is made under it
  // too.
  if (feed->playsVersion != playsVersion_.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(mutex_);
    feed->playsVersion = playsVersion_.load(std::memory_order_relaxed);
    for (auto& list : feed->targets) list.clear();
    for (int32_t h : feed->handles) {
      auto it = plays_.find(h);
      const int32_t type = it != plays_.end() ? it->second->streamType : -1;
      if (type >= 0 && type < static_cast<int32_t>(feed->targets.size())) feed->targets[type].push_back(it->second);
    }
  }
  // A real-play stopped since then is skipped by Deliver.
  const std::vector<std::shared_ptr<Play>>& targets = feed->targets[static_cast<size_t>(streamType)];
  for (const auto& play : targets) play->bytes.fetch_add(packet.size());
  feed->assemblers[static_cast<size_t>(streamType)].Feed(
      data->sequence, data->data, data->size,
      [&](const devproto::FrameHeader& header, const uint8_t* frame, size_t size) {
        const bool audio = header.type == static_cast<uint8_t>(devproto::FrameType::Audio);
        const bool key = header.type == static_cast<uint8_t>(devproto::FrameType::VideoKey);
        // targets changes only at the top of this method on this same thread, so a callback that
        // starts or stops real-plays does not disturb the loop.
        for (const auto& play : targets) {
          // Audio is held back as well until the first video key frame.
          if (play->waitKey && !key) continue;  // a joining real-play starts at a key frame
          play->waitKey = false;
          Deliver(*play, audio ? NETSDK_DATA_AUDIO : NETSDK_DATA_VIDEO, frame, size);
        }
      });
}

// The real-plays stay in plays_, so their handles remain valid until stopped; they just get no
// more data.
void LivePlay::OnLost(const std::shared_ptr<Feed>& feed) {
  std::vector<std::pair<int32_t, bool>> lost;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = feeds_.find({feed->login, feed->channel});
    if (it == feeds_.end() || it->second != feed) return;  // already stopped
    feeds_.erase(it);  // the next start opens a new link
    for (int32_t h : feed->handles) {
      auto play = plays_.find(h);
      if (play != plays_.end()) lost.emplace_back(h, play->second->view);
    }
  }
  for (const auto& [handle, view] : lost) {
    SdkContext::Instance().PostStreamEvent(view ? NETSDK_STREAM_VIEW_LOST : NETSDK_STREAM_LIVE_LOST, handle,
                                           feed->login);
  }
}

// Removes the real-plays and links of one login, or of all, without sending stop requests to the
// device.
void LivePlay::EndWhere(bool all, int32_t login) {
  std::vector<std::shared_ptr<Play>> plays;
  std::vector<std::shared_ptr<Feed>> feeds;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = plays_.begin(); it != plays_.end();) {
      if (all || it->second->login == login) {
        plays.push_back(it->second);
        it = plays_.erase(it);
        playsVersion_.fetch_add(1, std::memory_order_release);
      } else {
        ++it;
      }
    }
    for (auto it = feeds_.begin(); it != feeds_.end();) {
      if (all || it->first.first == login) {
        feeds.push_back(it->second);
        it = feeds_.erase(it);
      } else {
        ++it;
      }
    }
    // A Start still in progress keeps its mutex alive through its own shared_ptr.
    for (auto it = starting_.begin(); it != starting_.end();) {
      it = (all || it->first.first == login) ? starting_.erase(it) : std::next(it);
    }
  }
  for (const auto& play : plays) Quiesce(*play);
  for (const auto& feed : feeds) feed->link->Close();
}

void LivePlay::EndLogin(int32_t login) { EndWhere(false, login); }
void LivePlay::EndAll() { EndWhere(true, 0); }

}  // namespace tavix::netsdk
