/*
 * Streams made-up live video and sound to the sessions that ask for it. HandleRequest turns
 * requests into viewers of a stream, one per channel and type, whose Encode thread makes frames
 * and cuts them into packets. Push queues these on the session's link for the channel, and the
 * link's Write thread sends them. mutex_ guards the maps and viewers, each link's own mutex its
 * queue; where both are held, mutex_ is taken first. Retired streams and detached or replaced
 * links wait in retired_ and closedLinks_ until JoinRetired collects their threads, and Stop ends
 * them all.
 */
#include "sim/devsim/LiveStreams.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <tuple>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/devproto/StreamFrame.h"
#include "sim/devsim/SyntheticAudio.h"
#include "sim/devsim/SyntheticVideo.h"

namespace tavix::devsim {

using devproto::Packet;
using Steady = std::chrono::steady_clock;

namespace {

// One group of pictures of a stream type and size, shared by every stream that replays it.
struct Clip {
  std::vector<SyntheticFrame> frames;  // a key frame first
};

std::atomic<uint64_t> gClipsEncoded{0};

// The clip for these options, encoded on first use; null (and *error set) when it cannot be.
std::shared_ptr<const Clip> SharedClip(const SyntheticVideoOptions& options, std::string* error) {
  using Key = std::tuple<uint8_t, int, int, int, int>;  // stream type, width, height, fps, gop
  static std::mutex mutex;
  static auto* clips = new std::map<Key, std::shared_ptr<const Clip>>;  // lives to the end of the process
  // Device name and channel are not part of the key, so every channel with the same type, size and
  // rates replays one clip.
  const Key key{options.streamType, options.width, options.height, options.fps, options.gop};
  std::lock_guard<std::mutex> lock(mutex);  // a second stream waits for the first encoding
  auto found = clips->find(key);
  if (found != clips->end()) return found->second;
  SyntheticVideoOptions o = options;
  o.deviceName = "shared clip";
  o.channel = 0;
  auto video = SyntheticVideo::Create(o, error);
  if (!video) return nullptr;
  auto clip = std::make_shared<Clip>();
  const int64_t startMs = platform::WallMs();
  for (int i = 0; i < video->gop(); ++i) {
    SyntheticFrame frame;
    // Spaces the frames in milliseconds by rate: at 25 fps frame 3 is stamped 120 ms after the
    // first.
    if (!video->Encode(startMs + i * 1000 / video->fps(), &frame, error)) return nullptr;
    if (i == 0 && !frame.key) {
      if (error != nullptr) *error = "the clip does not start with a key frame";
      return nullptr;
    }
    clip->frames.push_back(std::move(frame));
  }
  gClipsEncoded.fetch_add(1);
  // Stored only when complete, so a failed encoding leaves no entry and the next caller tries
  // again.
  clips->emplace(key, clip);
  return clip;
}

// Frame `at` of the clip as the stream's own: its channel, time stamp and frame number.
bool ClipFrame(const Clip& clip, size_t at, uint8_t channel, int64_t deviceMs, uint32_t number,
               SyntheticFrame* frame) {
  const SyntheticFrame& source = clip.frames[at];
  auto header = devproto::DecodeFrameHeader(source.bytes.data(), source.bytes.size());
  if (!header) return false;
  header->channel = channel;
  header->timestampMs = deviceMs;
  header->frameNumber = number;
  // The header is rewritten in a copy, as other streams may read the same clip at the same time.
  frame->bytes = source.bytes;
  devproto::EncodeFrameHeader(*header, frame->bytes.data());
  frame->key = source.key;
  frame->timestampMs = deviceMs;
  frame->frameNumber = number;
  return true;
}

}  // namespace

uint64_t LiveStreams::clipsEncoded() { return gClipsEncoded.load(); }

// The way out to one session for one channel. Frames are queued by encoder threads and taken by
// the writer thread; closing, once set, stays set, and a new connection gets a new Link.
struct LiveStreams::Link {
  uint32_t session = 0;
  int channel = 0;
  SendFn send;
  DropFn drop;
  const void* owner = nullptr;  // the link's identity, set at attach
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::vector<uint8_t>> queue;  // guarded by mutex
  // Changes with queue under the same lock, as Push measures its limit against it.
  size_t queued = 0;                       // guarded by mutex: bytes in queue
  bool closing = false;                    // guarded by mutex
  std::thread writer;
};

// One encoder thread and the sessions that watch its output. It lives on through the thread's own
// shared_ptr after it has left streams_.
struct LiveStreams::Stream {
  struct Viewer {
    uint32_t sequence = 0;
    // Holds back frames until a key frame, without which a decoder could not start.
    bool waitKey = true;
    bool channelForm = false;
  };
  int channel = 0;
  int type = 0;
  std::map<uint32_t, Viewer> viewers;  // by session; guarded by the owner's mutex_
  bool stop = false;                   // guarded by the owner's mutex_
  std::atomic<bool> keyWanted{true};
  // Set as the encoder finishes, so that JoinRetired can join it without waiting out a frame.
  std::atomic<bool> done{false};
  std::thread encoder;
};

LiveStreams::LiveStreams(Options options, const PtzState* ptz) : options_(std::move(options)), ptz_(ptz) {}

LiveStreams::~LiveStreams() { Stop(); }

// Called with neither mutex_ nor the link's mutex held, since it takes the latter and runs the
// drop callback. It can run twice for one link, as when DropLinks closes it and the writer's send
// then fails, so drop has to bear repeated calls.
void LiveStreams::CloseLink(const std::shared_ptr<Link>& link) {
  {
    std::lock_guard<std::mutex> lock(link->mutex);
    link->closing = true;
    link->queue.clear();
    link->queued = 0;
  }
  link->ready.notify_all();
  if (link->drop) link->drop();
}

void LiveStreams::AttachLink(uint32_t session, int channel, SendFn send, DropFn drop, const void* owner) {
  auto link = std::make_shared<Link>();
  link->owner = owner;
  link->session = session;
  link->channel = channel;
  link->send = std::move(send);
  link->drop = std::move(drop);
  std::shared_ptr<Link> old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return;
    auto& slot = links_[{session, channel}];
    old = slot;
    slot = link;
    try {
      // The thread starts under mutex_, so JoinRetired, which reads writer under that lock, sees
      // the finished assignment.
      link->writer = std::thread([this, link] { Write(link); });
    } catch (const std::system_error& error) {
      TAVIX_LOG_ERROR(std::string("device live: media link closed, no thread to send on: ") + error.what());
      if (old) {
        slot = old;
      } else {
        links_.erase({session, channel});
      }
      old = link;  // closed below instead of the link it would have replaced
    }
    if (old) closedLinks_.push_back(old);
    // A session that already started streams of the channel gets them from a key frame.
    for (auto& [key, stream] : streams_) {
      auto it = stream->viewers.find(session);
      if (key.first == channel && it != stream->viewers.end()) {
        // The new connection has seen none of the earlier frames, so it cannot start in the middle
        // of a group.
        it->second.waitKey = true;
        stream->keyWanted = true;
      }
    }
  }
  if (old) CloseLink(old);
  changed_.notify_all();
}

void LiveStreams::DetachLink(uint32_t session, int channel, const void* owner) {
  std::shared_ptr<Link> link;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = links_.find({session, channel});
    // A late detach from a replaced connection carries the old owner and must not remove its
    // successor.
    if (it == links_.end() || it->second->owner != owner) return;
    link = it->second;
    links_.erase(it);
    closedLinks_.push_back(link);
    for (int type = 0; type <= 2; ++type) {
      auto s = streams_.find({channel, type});
      if (s == streams_.end()) continue;
      s->second->viewers.erase(session);
      RetireIfIdle(s->first);
    }
  }
  CloseLink(link);
  changed_.notify_all();
  JoinRetired(false);
}

bool LiveStreams::HandleRequest(uint32_t session, const Packet& request) {
  if (devproto::IsLiveChannelForm(request)) {
    auto live = devproto::DecodeLiveChannelRequest(request);
    if (!live) {
      TAVIX_LOG_WARN("device live: request refused: " + live.what());
      return false;
    }
    // Clamped before the cast, as a large value would turn negative. A stream type of 300 becomes
    // 255, which Start refuses.
    const int channel = static_cast<int>(std::min<uint32_t>(live->channel, 1u << 16));
    const int type = static_cast<int>(std::min<uint32_t>(live->streamType, 255));
    if (live->start) {
      Start(session, channel, type, true);
    } else {
      StopView(session, channel, type);
    }
    // True means the request was understood; Start may still have refused the channel or type.
    return true;
  }
  auto mask = devproto::DecodeLiveMaskRequest(request);
  if (!mask) {
    TAVIX_LOG_WARN("device live: request refused: " + mask.what());
    return false;
  }
  for (size_t ch = 0; ch < devproto::kMaskChannels; ++ch) {
    // Without a stream list each channel means type 0, the main picture size.
    const int type = mask->streams ? (*mask->streams)[ch] : 0;
    switch (static_cast<devproto::LiveAction>(mask->actions[ch])) {
      case devproto::LiveAction::Start:
        Start(session, static_cast<int>(ch), type, false);
        break;
      case devproto::LiveAction::Stop:
        // A stop in the mask form covers all three types of the channel, whatever type it carries.
        for (int t = 0; t <= 2; ++t) StopView(session, static_cast<int>(ch), t);
        break;
      default:
        break;
    }
  }
  return true;
}

void LiveStreams::Start(uint32_t session, int channel, int streamType, bool channelForm) {
  if (channel < 0 || channel >= options_.channels || streamType < 0 || streamType > 2) {
    TAVIX_LOG_WARN("device live: start of channel " + std::to_string(channel) + " stream " +
                   std::to_string(streamType) + " refused");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return;
    // The lookup adds an empty slot for a new key, which is why the failure path below erases it.
    auto& stream = streams_[{channel, streamType}];
    if (!stream) {
      stream = std::make_shared<Stream>();
      stream->channel = channel;
      stream->type = streamType;
      auto started = stream;
      try {
        // The encoder needs mutex_ before its first frame, so it waits until the viewer below is
        // in place.
        stream->encoder = std::thread([this, started] { Encode(started); });
      } catch (const std::system_error& error) {
        TAVIX_LOG_ERROR(std::string("device live: stream not started, no thread to encode on: ") + error.what());
        streams_.erase({channel, streamType});
        return;
      }
    }
    // A repeated start keeps the viewer's sequence and key state and changes only the packet form.
    // No link is needed yet; Encode skips the viewer until one is attached.
    auto [it, added] = stream->viewers.try_emplace(session);
    it->second.channelForm = channelForm;
    if (added) stream->keyWanted = true;
  }
  changed_.notify_all();
  JoinRetired(false);
}

void LiveStreams::StopView(uint32_t session, int channel, int streamType) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = streams_.find({channel, streamType});
    if (it == streams_.end()) return;
    it->second->viewers.erase(session);
    RetireIfIdle(it->first);
  }
  changed_.notify_all();
  JoinRetired(false);
}

// The caller holds mutex_ and afterwards notifies changed_, which wakes the encoder to see stop.
// Since the key is freed at once, a new Start gets a fresh stream while the old thread is still
// ending.
void LiveStreams::RetireIfIdle(const StreamKey& key) {
  auto it = streams_.find(key);
  if (it == streams_.end() || !it->second->viewers.empty()) return;
  it->second->stop = true;
  retired_.push_back(it->second);
  streams_.erase(it);
}

void LiveStreams::EndSession(uint32_t session) {
  std::vector<std::shared_ptr<Link>> drop;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The keys are gathered first because RetireIfIdle erases from streams_, which would
    // invalidate the iterator of the loop below.
    std::vector<StreamKey> keys;
    for (auto& [key, stream] : streams_) {
      stream->viewers.erase(session);
      keys.push_back(key);
    }
    for (const auto& key : keys) RetireIfIdle(key);
    for (auto it = links_.begin(); it != links_.end();) {
      if (it->first.first == session) {
        drop.push_back(it->second);
        closedLinks_.push_back(it->second);
        it = links_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const auto& link : drop) CloseLink(link);
  changed_.notify_all();
  JoinRetired(false);
}

void LiveStreams::Stop() {
  std::vector<std::shared_ptr<Link>> links;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock that empties the maps, so no later Start or AttachLink can add a thread
    // that nobody joins.
    stopped_ = true;
    for (auto& [key, stream] : streams_) {
      stream->stop = true;
      retired_.push_back(stream);
    }
    streams_.clear();
    for (auto& [key, link] : links_) {
      links.push_back(link);
      closedLinks_.push_back(link);
    }
    links_.clear();
  }
  changed_.notify_all();
  for (const auto& link : links) CloseLink(link);
  JoinRetired(true);
}

void LiveStreams::JoinRetired(bool all) {
  std::vector<std::shared_ptr<Stream>> streams;
  std::vector<std::shared_ptr<Link>> links;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A thread that gets here through a callback must not join itself; its entry stays for a later
    // call.
    const auto self = std::this_thread::get_id();
    for (auto it = retired_.begin(); it != retired_.end();) {
      if ((*it)->encoder.get_id() != self && (all || (*it)->done.load())) {
        streams.push_back(*it);
        it = retired_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = closedLinks_.begin(); it != closedLinks_.end();) {
      bool ended = false;
      {
        std::lock_guard<std::mutex> linkLock((*it)->mutex);
        ended = (*it)->closing;
      }
      // A closing link's writer ends after the send it is in, so the join below may wait for that
      // send.
      if ((*it)->writer.get_id() != self && (all || ended)) {
        links.push_back(*it);
        it = closedLinks_.erase(it);
      } else {
        ++it;
      }
    }
  }
  changed_.notify_all();
  // Joined without mutex_, which an encoder may need to reach its end.
  for (auto& s : streams) {
    if (s->encoder.joinable()) s->encoder.join();
  }
  for (auto& l : links) {
    if (l->writer.joinable()) l->writer.join();
  }
}

void LiveStreams::Encode(const std::shared_ptr<Stream>& stream) {
  // Benchmarks tell device work apart by the name.
  pthread_setname_np(pthread_self(), options_.sharedClip ? "devsim-clip" : "devsim-encode");
  SyntheticVideoOptions o;
  o.deviceName = options_.deviceName;
  o.channel = stream->channel;
  o.streamType = static_cast<uint8_t>(stream->type);
  o.width = stream->type == 0 ? options_.mainWidth : options_.subWidth;
  o.height = stream->type == 0 ? options_.mainHeight : options_.subHeight;
  o.fps = options_.fps;
  o.gop = options_.gop;
  std::string error;
  std::unique_ptr<SyntheticVideo> video;
  std::shared_ptr<const Clip> clip;
  if (options_.sharedClip) {
    clip = SharedClip(o, &error);
    if (!clip) TAVIX_LOG_ERROR("device live: no clip for channel " + std::to_string(o.channel) + ": " + error);
  } else {
    video = SyntheticVideo::Create(o, &error);
    if (!video) TAVIX_LOG_ERROR("device live: no encoder for channel " + std::to_string(o.channel) + ": " + error);
  }
  size_t clipAt = 0;        // the clip's next frame
  uint32_t clipNumber = 0;  // this stream's frame numbers
  std::unique_ptr<SyntheticAudio> sound;
  if (static_cast<size_t>(stream->channel) < options_.audioCodecs.size() &&
      options_.audioCodecs[static_cast<size_t>(stream->channel)] != 0) {
    sound = std::make_unique<SyntheticAudio>(stream->channel, options_.audioCodecs[static_cast<size_t>(stream->channel)],
                                             static_cast<uint8_t>(stream->type));
  }
  int64_t framesMade = 0;
  // At 25 fps this is 40,000 microseconds; a rate of 0 counts as 1 and avoids a division by zero.
  const auto period = std::chrono::microseconds(1000000 / std::max(1, options_.fps));
  Steady::time_point next = Steady::now();
  while (video || clip) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Doubles as the frame clock: other notifications leave the predicate false, so only stop
      // cuts the wait short.
      changed_.wait_until(lock, next, [&] { return stream->stop; });
      if (stream->stop) break;
    }
    // Counts from the planned time, so a short delay is made up by frames without a wait; past one
    // second the lost frames are given up.
    next += period;
    if (Steady::now() - next > std::chrono::seconds(1)) next = Steady::now();  // fell far behind
    // Read and cleared in one step, so a request that arrives later is kept for the next frame.
    const bool keyWanted = stream->keyWanted.exchange(false);
    const int64_t deviceMs = options_.deviceClockMs ? options_.deviceClockMs() : platform::WallMs();
    SyntheticFrame frame;
    if (clip) {
      if (keyWanted) clipAt = 0;  // a viewer joined: the clip starts again at its key frame
      // clipNumber runs on when the clip restarts, so the stream's frame numbers do not jump back.
      if (!ClipFrame(*clip, clipAt, static_cast<uint8_t>(stream->channel), deviceMs, clipNumber++, &frame)) {
        TAVIX_LOG_ERROR("device live: the shared clip holds a bad frame");
        break;
      }
      clipAt = (clipAt + 1) % clip->frames.size();
    } else {
      if (keyWanted) video->RequestKeyFrame();
      const PtzView view = ptz_ ? ptz_->View(stream->channel, platform::MonotonicMs()) : PtzView{};
      if (!video->Encode(deviceMs, view, &frame, &error)) {
        TAVIX_LOG_ERROR("device live: encoding failed: " + error);
        break;
      }
    }
    // The sound of the frame's time follows the frame.
    const std::vector<uint8_t> audio =
        sound ? sound->Next(SyntheticAudio::SamplesForFrame(framesMade, options_.fps), deviceMs) : std::vector<uint8_t>{};
    ++framesMade;
    std::vector<std::pair<std::shared_ptr<Link>, std::vector<std::vector<uint8_t>>>> out;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& [session, viewer] : stream->viewers) {
        auto link = links_.find({session, stream->channel});
        // A viewer without a link keeps waitKey and its sequence until one is attached.
        if (link == links_.end()) continue;
        if (viewer.waitKey && !frame.key) continue;
        viewer.waitKey = false;
        std::vector<std::vector<uint8_t>> packets;
        for (const std::vector<uint8_t>* bytes : {static_cast<const std::vector<uint8_t>*>(&frame.bytes), &audio}) {
          // A frame of two and a half times kMaxBodySize gives three packets; empty sound gives
          // none.
          for (size_t at = 0; at < bytes->size(); at += devproto::kMaxBodySize) {
            const size_t n = std::min(devproto::kMaxBodySize, bytes->size() - at);
            devproto::LiveData chunk;
            chunk.channel = static_cast<uint8_t>(stream->channel);
            chunk.streamType = static_cast<uint8_t>(stream->type);
            chunk.sequence = viewer.sequence++;
            chunk.channelForm = viewer.channelForm;
            chunk.data.assign(bytes->begin() + static_cast<std::ptrdiff_t>(at),
                              bytes->begin() + static_cast<std::ptrdiff_t>(at + n));
            auto packet = devproto::EncodeLiveData(chunk);
            if (packet) packets.push_back(packet->Serialize());
          }
        }
        out.emplace_back(link->second, std::move(packets));
      }
    }
    // Outside mutex_, because Push may close the link and run its drop callback.
    for (auto& [link, packets] : out) Push(link, std::move(packets));
  }
  stream->done = true;
  changed_.notify_all();
}

void LiveStreams::Push(const std::shared_ptr<Link>& link, std::vector<std::vector<uint8_t>> packets) {
  bool overflow = false;
  {
    std::lock_guard<std::mutex> lock(link->mutex);
    if (link->closing) return;
    size_t size = 0;
    for (const auto& p : packets) size += p.size();
    // A frame goes in whole or not at all. With a limit of 1,000 bytes and 900 queued, 100 more
    // fit and 101 close the link.
    if (link->queued + size > options_.maxQueuedBytes) {
      overflow = true;
    } else {
      for (auto& p : packets) link->queue.push_back(std::move(p));
      link->queued += size;
      // Counts a frame per link as it is queued, not once it is sent.
      framesSent_.fetch_add(1);
    }
  }
  if (overflow) {
    TAVIX_LOG_WARN("device live: media link of channel " + std::to_string(link->channel) +
                   " stopped reading; dropped");
    dropped_.fetch_add(1);
    CloseLink(link);
    return;
  }
  link->ready.notify_one();
}

void LiveStreams::Write(const std::shared_ptr<Link>& link) {
  pthread_setname_np(pthread_self(), "devsim-send");
  while (true) {
    std::vector<uint8_t> bytes;
    {
      std::unique_lock<std::mutex> lock(link->mutex);
      const bool ready = link->ready.wait_for(lock, std::chrono::milliseconds(options_.heartbeatMs),
                                              [&] { return link->closing || !link->queue.empty(); });
      // Tested first because closing also ends the wait with an empty queue, where front() would
      // be invalid.
      if (link->closing) break;
      if (!ready) {
        bytes = devproto::EncodeHeartbeatReply().Serialize();  // a quiet link still shows it is alive
      } else {
        bytes = std::move(link->queue.front());
        link->queue.pop_front();
        link->queued -= bytes.size();
      }
    }
    // Sent without the lock, so a slow connection does not hold up the encoder in Push.
    if (!link->send(bytes)) {
      CloseLink(link);
      break;
    }
  }
}

size_t LiveStreams::SendRaw(const std::vector<uint8_t>& bytes) {
  std::vector<std::shared_ptr<Link>> links;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [key, link] : links_) links.push_back(link);
  }
  size_t sent = 0;
  for (const auto& link : links) {
    std::lock_guard<std::mutex> lock(link->mutex);
    if (link->closing) continue;
    // Skips the maxQueuedBytes test that Push makes, and the bytes go out after what is already
    // queued.
    link->queue.push_back(bytes);
    link->queued += bytes.size();
    link->ready.notify_one();
    ++sent;
  }
  return sent;
}

size_t LiveStreams::DropLinks() {
  std::vector<std::shared_ptr<Link>> links;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [key, link] : links_) links.push_back(link);
  }
  // CloseLink leaves links_ and the viewers alone, so the count can include links that were closed
  // before.
  for (const auto& link : links) CloseLink(link);
  return links.size();
}

size_t LiveStreams::DropChannelLinks(int channel) {
  std::vector<std::shared_ptr<Link>> links;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [key, link] : links_) {
      if (key.second == channel) links.push_back(link);
    }
  }
  for (const auto& link : links) CloseLink(link);
  return links.size();
}

size_t LiveStreams::runningEncoders() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A retired stream is no longer counted, even if its thread is still ending.
  return streams_.size();
}

size_t LiveStreams::viewers(int channel, int streamType) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = streams_.find({channel, streamType});
  return it == streams_.end() ? 0 : it->second->viewers.size();
}

bool LiveStreams::WaitForViewers(int channel, int streamType, size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // Waits for exactly count viewers; a missing stream counts as 0, so 0 waits for the stream to
  // go. False means the time ran out.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    auto it = streams_.find({channel, streamType});
    return (it == streams_.end() ? 0 : it->second->viewers.size()) == count;
  });
}

size_t LiveStreams::links() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return links_.size();
}

}  // namespace tavix::devsim
