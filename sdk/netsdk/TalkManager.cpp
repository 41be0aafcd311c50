/*
 * Runs two-way talk with devices: Start negotiates a format and registers a talk, Send passes
 * application audio to the device, and device or captured audio goes through one bounded queue to
 * the talk callbacks. OnDeviceAudio and CaptureLoop fill the queue, and DeliveryLoop empties it on
 * its own thread, calling out with no lock held. mutex_ guards the talk map, formats, queue and
 * capture state, while each talk has a mutex for its callback state. SdkContext is called without
 * mutex_ held, so the two locks do not nest. Stop and EndWhere remove a talk from the map before
 * Quiesce waits for its callback.
 */
#include "sdk/netsdk/internal/TalkManager.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/AudioOutput.h"
#include "platform/AudioSource.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/devproto/G711.h"
#include "sdk/devproto/MediaPackets.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/netsdk/internal/SdkContext.h"

namespace tavix::netsdk {

using devproto::Packet;

// Shared by the map and by the thread delivering to it, so it outlives its removal from the map.
// The handle, login and encoding are not changed once the talk is in the map, and are read without
// its mutex.
struct TalkManager::Talk {
  int32_t handle = 0;
  int32_t login = 0;
  int32_t encoding = 0;  // first word of the format
  std::mutex mutex;
  std::condition_variable idle;
  NetSdkTalkDataCallback callback = nullptr;  // guarded by mutex
  intptr_t user = 0;                          // guarded by mutex
  bool stopped = false;                       // guarded by mutex
  int running = 0;                            // guarded by mutex
  std::thread::id runner;                     // guarded by mutex
};

TalkManager& TalkManager::Instance() {
  static TalkManager* instance = new TalkManager();  // never destroyed: its thread may outlive statics
  return *instance;
}

namespace {
constexpr int32_t kOptionProbe = 1;
constexpr int32_t kOptionFormat = 2;
// Talk encodings (the first word of a talk format) this library captures and plays.
constexpr int32_t kEncodingPcm = 0;  // "NoHead PCM": 16-bit little-endian samples
constexpr int32_t kEncodingG711A = 2;
constexpr int32_t kEncodingG711U = 4;
constexpr uint16_t kTalkFormatsBlock = 9;

// Encodings outside these three can still be negotiated and used with Send, but CaptureLoop passes
// them over and DecodeSamples gives nothing for them.
bool CanCode(int32_t encoding) {
  return encoding == kEncodingPcm || encoding == kEncodingG711A || encoding == kEncodingG711U;
}

// PCM gives two bytes a sample, low byte first: 0x1234 becomes 34 12. Anything that is neither PCM
// nor A-law is coded as mu-law, so the caller must check CanCode first.
std::vector<uint8_t> EncodeSamples(int32_t encoding, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  if (encoding == kEncodingPcm) {
    out.reserve(samples.size() * 2);
    for (int16_t s : samples) {
      out.push_back(static_cast<uint8_t>(s & 0xFF));
      out.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
  } else {
    out.reserve(samples.size());
    for (int16_t s : samples) {
      out.push_back(encoding == kEncodingG711A ? devproto::LinearToALaw(s) : devproto::LinearToMuLaw(s));
    }
  }
  return out;
}

std::vector<int16_t> DecodeSamples(int32_t encoding, const uint8_t* data, size_t length) {
  std::vector<int16_t> out;
  if (encoding == kEncodingPcm) {
    out.reserve(length / 2);
    // An odd last byte is ignored: 5 bytes give 2 samples. The cast restores the sign, so FE FF
    // becomes -2.
    for (size_t i = 0; i + 1 < length; i += 2) out.push_back(static_cast<int16_t>(data[i] | data[i + 1] << 8));
  } else if (encoding == kEncodingG711A || encoding == kEncodingG711U) {
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
      out.push_back(encoding == kEncodingG711A ? devproto::ALawToLinear(data[i]) : devproto::MuLawToLinear(data[i]));
    }
  }
  return out;
}

// Start takes an all-zero format as none chosen. As PCM is encoding 0, a PCM format counts as
// chosen only if some other byte is set.
bool AllZero(const std::vector<uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}
}  // namespace

// Returns 1 on success and 0 on failure, and writes the error just on failure. For the format
// option, value must point to at least kTalkFormatSize readable bytes. The format is stored for
// the login and used by the next Start; running talks keep theirs.
int32_t TalkManager::SetOption(int32_t login, int32_t option, const void* value, int32_t* error) {
  if (!SdkContext::Instance().Find(login)) {
    *error = NETSDK_ERR_BAD_HANDLE;
    return 0;
  }
  if (option == kOptionProbe) return 1;
  if (option != kOptionFormat || value == nullptr) {
    *error = NETSDK_ERR_BAD_ARGUMENT;
    return 0;
  }
  const auto* bytes = static_cast<const uint8_t*>(value);
  std::lock_guard<std::mutex> lock(mutex_);
  formats_[login].assign(bytes, bytes + devproto::kTalkFormatSize);
  return 1;
}

// Blocks for up to one default wait for the format list, if it is needed, and another for the talk
// reply. Audio that arrives before the talk is in the map matches nothing in OnDeviceAudio and is
// dropped.
int32_t TalkManager::Start(int32_t login, NetSdkTalkDataCallback callback, intptr_t user, int32_t* error) {
  auto session = SdkContext::Instance().Find(login);
  if (!session) {
    *error = NETSDK_ERR_BAD_HANDLE;
    return 0;
  }
  std::vector<uint8_t> format(devproto::kTalkFormatSize, 0);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = formats_.find(login);
    if (it != formats_.end()) format = it->second;
    if (!delivery_.joinable()) delivery_ = std::thread([this] { DeliveryLoop(); });
  }
  if (AllZero(format)) {
    // No format chosen: the device's first talk format (command 9: count, 76-byte entries).
    std::vector<uint8_t> formats;
    const int64_t deadline = platform::MonotonicMs() + SdkContext::Instance().WaitMs(0);
    const int32_t read = session->GetConfig(kTalkFormatsBlock, devproto::kDeviceWide, deadline, formats);
    uint32_t count = 0;
    // The reply must hold the 4-byte count and one whole entry. If it is shorter or the read
    // failed, count stays 0 and the talk is refused.
    if (read == NETSDK_NOERROR && formats.size() >= 4 + devproto::kTalkFormatSize) {
      std::memcpy(&count, formats.data(), sizeof count);
    }
    if (count == 0) {
      TAVIX_LOG_WARN("talk refused: no talk format chosen and the device lists none");
      *error = read != NETSDK_NOERROR ? read : NETSDK_ERR_NOT_SUPPORTED;
      return 0;
    }
    format.assign(formats.begin() + 4, formats.begin() + 4 + devproto::kTalkFormatSize);
  }
  // Device audio arrives as notification kind 156: subscribe before starting.
  if (int32_t sent = session->Send(devproto::EncodeSubscribe({devproto::kind::kTalkAudio, false}));
      sent != NETSDK_NOERROR) {
    *error = sent;
    return 0;
  }
  auto request = devproto::EncodeTalkRequest({true, format});
  Packet reply;
  const int64_t deadline = platform::MonotonicMs() + SdkContext::Instance().WaitMs(0);
  int32_t result = request ? session->Request(*request, devproto::cmd::kTalkReply, deadline, reply)
                           : NETSDK_ERR_BAD_ARGUMENT;
  // A reply that arrives in time can still carry a refusal, which is turned into an SDK error
  // here.
  if (result == NETSDK_NOERROR && reply.result() != devproto::ResultCode::Ok) result = ErrorFromResult(reply.result());
  if (result != NETSDK_NOERROR) {
    // Takes back the subscription made above, as no talk will use the audio.
    session->Send(devproto::EncodeSubscribe({devproto::kind::kTalkAudio, true}));
    *error = result;
    return 0;
  }
  auto talk = std::make_shared<Talk>();
  talk->login = login;
  int32_t encoding = 0;
  std::memcpy(&encoding, format.data(), sizeof encoding);
  talk->encoding = encoding;
  talk->callback = callback;
  talk->user = user;
  if (!CanCode(encoding)) {
    TAVIX_LOG_WARN("talk format " + std::to_string(encoding) + " is neither PCM nor G.711: nothing is captured or played");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Play has no talk handle to go by, so it decodes with the encoding of the talk started last.
  playEncoding_ = encoding;
  while (talks_.count(nextTalk_) || nextTalk_ <= 0) nextTalk_ = nextTalk_ <= 0 ? 1 : nextTalk_ + 1;
  // The loop above has passed over handles in use: with 3 and 4 taken, a nextTalk_ of 3 moves to
  // 5. Values below 1 go to 1, which keeps 0 free to mean failure.
  talk->handle = nextTalk_++;
  talks_[talk->handle] = talk;
  return talk->handle;
}

// After this returns, the callback is not running and will not be called again. The exception is a
// call from within that callback, where runner is the calling thread and waiting would never end.
// The caller must not hold mutex_, since the running callback may be in Send, which needs it.
void TalkManager::Quiesce(Talk& talk) {
  std::unique_lock<std::mutex> lock(talk.mutex);
  talk.stopped = true;
  talk.callback = nullptr;
  const auto self = std::this_thread::get_id();
  talk.idle.wait(lock, [&] { return talk.running == 0 || talk.runner == self; });
}

int32_t TalkManager::Stop(int32_t handle, int32_t* error) {
  std::shared_ptr<Talk> talk;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = talks_.find(handle);
    if (it == talks_.end()) {
      *error = NETSDK_ERR_BAD_HANDLE;
      return 0;
    }
    talk = it->second;
    talks_.erase(it);
  }
  // Done before the device is asked to stop, so the application gets no more audio during the wait
  // for the reply.
  Quiesce(*talk);
  auto session = SdkContext::Instance().Find(talk->login);
  if (!session) return 1;  // logged out: the device ended the talk with the session
  auto request = devproto::EncodeTalkRequest({false, {}});
  Packet reply;
  const int64_t deadline = platform::MonotonicMs() + SdkContext::Instance().WaitMs(0);
  // The outcome is not looked at: the talk is already gone on this side, so Stop returns 1 even
  // when the device does not answer.
  if (request) session->Request(*request, devproto::cmd::kTalkReply, deadline, reply);
  session->Send(devproto::EncodeSubscribe({devproto::kind::kTalkAudio, true}));
  return 1;
}

int32_t TalkManager::Send(int32_t handle, const void* data, uint32_t length, int32_t* error) {
  if (data == nullptr || length == 0) {
    *error = NETSDK_ERR_BAD_ARGUMENT;
    return 0;
  }
  int32_t login = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = talks_.find(handle);
    if (it == talks_.end()) {
      *error = NETSDK_ERR_BAD_HANDLE;
      return 0;
    }
    // Just the login is taken under the lock, so a slow send does not hold up delivery or capture.
    login = it->second->login;
  }
  auto session = SdkContext::Instance().Find(login);
  if (!session) {
    *error = NETSDK_ERR_BAD_HANDLE;
    return 0;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (uint32_t at = 0; at < length;) {
    // Data longer than one packet body is split: two and a half times kMaxBodySize goes out as
    // three packets. If one fails, those before it have already been sent.
    const uint32_t n = std::min<uint32_t>(length - at, static_cast<uint32_t>(devproto::kMaxBodySize));
    auto packet = devproto::EncodeTalkAudio(std::vector<uint8_t>(bytes + at, bytes + at + n));
    const int32_t sent = packet ? session->Send(*packet) : NETSDK_ERR_BAD_ARGUMENT;
    if (sent != NETSDK_NOERROR) {
      *error = sent;
      return 0;
    }
    at += n;
  }
  return 1;
}

// Each talk on the login gets its own copy of the audio. Kind 1 marks device audio; CaptureLoop
// uses 0 for captured sound.
void TalkManager::OnDeviceAudio(int32_t login, std::vector<uint8_t> audio) {
  std::vector<Item> items;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [handle, talk] : talks_) {
      if (talk->login == login) items.push_back({handle, 1, audio});
    }
  }
  Queue(std::move(items));
}

// The caller must hold mutex_. A full queue loses its oldest item, so its size stays within
// kMaxQueuedItems. The result is true just for the first drop of a burst, and the caller logs it
// after releasing the lock.
bool TalkManager::PushLocked(Item item) {
  bool burstStarts = false;
  if (queue_.size() >= kMaxQueuedItems) {
    queue_.pop_front();
    ++dropped_;
    burstStarts = burstDrops_++ == 0;
  }
  queue_.push_back(std::move(item));
  peakQueued_ = std::max(peakQueued_, queue_.size());
  return burstStarts;
}

void TalkManager::QueueStats(uint32_t* queued, uint32_t* peak, uint64_t* drops) const {
  std::lock_guard<std::mutex> lock(mutex_);
  *queued = static_cast<uint32_t>(queue_.size());
  *peak = static_cast<uint32_t>(peakQueued_);
  *drops = dropped_;
}

namespace {
void LogBurstStart() {
  TAVIX_LOG_WARN("talk audio dropped: the talk callback is behind by " + std::to_string(TalkManager::kMaxQueuedItems) +
                 " items; the oldest go first");
}
}  // namespace

void TalkManager::Queue(std::vector<Item> items) {
  if (items.empty()) return;
  bool burstStarts = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // PushLocked stands to the left of the || so that it runs for each item; the other way round,
    // items after the first reported drop would be skipped.
    for (auto& item : items) burstStarts = PushLocked(std::move(item)) || burstStarts;
  }
  queued_.notify_one();
  if (burstStarts) LogBurstStart();
}

// Started once, by the first Start or StartCapture, and then runs without an end condition,
// sleeping while the queue is empty.
void TalkManager::DeliveryLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    queued_.wait(lock, [&] { return !queue_.empty(); });
    Item item = std::move(queue_.front());
    queue_.pop_front();
    // An empty queue ends the burst, so the total is logged and the next drop counts as a new
    // first one.
    if (queue_.empty() && burstDrops_ != 0) {
      const uint64_t dropped = burstDrops_;
      burstDrops_ = 0;
      lock.unlock();
      TAVIX_LOG_WARN("talk audio dropped: " + std::to_string(dropped) + " items in all before the queue drained");
      lock.lock();
    }
    // Items name their talk by handle, so those left over from a stopped talk find nothing here
    // and are discarded.
    auto it = talks_.find(item.talk);
    if (it == talks_.end()) continue;
    std::shared_ptr<Talk> talk = it->second;
    lock.unlock();
    NetSdkTalkDataCallback callback = nullptr;
    intptr_t user = 0;
    {
      std::lock_guard<std::mutex> talkLock(talk->mutex);
      // The talk may have been stopped after mutex_ was released, so this is checked under its own
      // mutex. Raising running in the same step means Quiesce either prevents the call or waits
      // for it.
      if (!talk->stopped && talk->callback) {
        callback = talk->callback;
        user = talk->user;
        ++talk->running;
        talk->runner = std::this_thread::get_id();
      }
    }
    if (callback) {
      // No lock is held, so the callback may call Send or Stop. The data belongs to the local item
      // and is valid only during the call.
      callback(talk->handle, item.data.data(), static_cast<uint32_t>(item.data.size()), item.kind, user);
      {
        std::lock_guard<std::mutex> talkLock(talk->mutex);
        --talk->running;
        if (talk->running == 0) talk->runner = std::thread::id();
      }
      talk->idle.notify_all();
    }
    lock.lock();
  }
}

void TalkManager::StartCapture() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (capturing_) return;
  if (capture_.joinable()) capture_.detach();  // an old loop that already saw its stop
  capturing_ = true;
  // Each capture loop remembers its number, so an older loop ends even though capturing_ is true
  // again.
  ++captureGeneration_;
  if (!delivery_.joinable()) delivery_ = std::thread([this] { DeliveryLoop(); });
  capture_ = std::thread([this, generation = captureGeneration_] { CaptureLoop(generation); });
}

void TalkManager::StopCapture() {
  std::thread capture;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!capturing_) return;
    capturing_ = false;
    // The thread is moved out and joined after the lock is released, because CaptureLoop needs
    // mutex_ to see that it should end.
    capture = std::move(capture_);
  }
  captureWake_.notify_all();
  if (capture.joinable()) {
    if (capture.get_id() == std::this_thread::get_id()) {
      capture.detach();
    } else {
      capture.join();
    }
  }
}

// Produces one frame each period and queues it, encoded, for each talk that CanCode accepts. If
// the sound source cannot be opened or a read fails, silence is sent for the rest of this run.
void TalkManager::CaptureLoop(uint64_t generation) {
  // Declared before the lock, so the device is closed after the lock is let go.
  std::unique_ptr<platform::IAudioCapture> capture = platform::CurrentAudioSource()->Open(kCaptureSampleRate);
  std::vector<int16_t> samples(kCaptureFrameSamples, 0);
  auto next = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  const auto ended = [&] { return !capturing_ || captureGeneration_ != generation; };
  while (true) {
    // The step is added to the previous due time and not to the current time, so time spent
    // reading and encoding does not add up. After a delay, waits that are already due return at
    // once until the loop has caught up.
    next += std::chrono::milliseconds(kCaptureFrameMs);
    captureWake_.wait_until(lock, next, ended);
    if (ended()) return;
    // Reading may block, so the lock is released to let delivery and StopCapture go on.
    lock.unlock();
    if (capture && !capture->Read(samples.data(), samples.size())) {
      TAVIX_LOG_WARN("sound capture failed: silence is sent instead");
      capture.reset();
    }
    if (!capture) std::fill(samples.begin(), samples.end(), int16_t{0});
    lock.lock();
    // Capture may have been stopped during the read, in which case the frame is thrown away.
    if (ended()) return;
    bool burstStarts = false;
    for (const auto& [handle, talk] : talks_) {
      if (!CanCode(talk->encoding)) continue;
      burstStarts = PushLocked({handle, 0, EncodeSamples(talk->encoding, samples)}) || burstStarts;
    }
    queued_.notify_one();
    if (burstStarts) {
      lock.unlock();
      LogBurstStart();
      lock.lock();
    }
  }
}

// The bytes are counted even when the encoding cannot be decoded and nothing is played. Samples
// are queued at the capture rate without conversion.
void TalkManager::Play(const uint8_t* data, uint32_t length) {
  int32_t encoding = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    played_ += length;
    encoding = playEncoding_;
  }
  std::vector<int16_t> samples = DecodeSamples(encoding, data, length);
  if (!samples.empty()) platform::AudioOutput::Instance().Queue(std::move(samples), kCaptureSampleRate);
}

uint64_t TalkManager::playedBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return played_;
}

// Sends nothing to the device, unlike Stop: SdkContext closes the sessions right after this. The
// chosen formats are forgotten too, so they do not outlive the login.
void TalkManager::EndWhere(bool all, int32_t login) {
  std::vector<std::shared_ptr<Talk>> ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = talks_.begin(); it != talks_.end();) {
      if (all || it->second->login == login) {
        ended.push_back(it->second);
        it = talks_.erase(it);
      } else {
        ++it;
      }
    }
    if (all) {
      formats_.clear();
    } else {
      formats_.erase(login);
    }
  }
  // Waits without mutex_, since a callback still running may need it to finish.
  for (const auto& talk : ended) Quiesce(*talk);
}

void TalkManager::EndLogin(int32_t login) { EndWhere(false, login); }
void TalkManager::EndAll() { EndWhere(true, 0); }

}  // namespace tavix::netsdk
