/*
 * Turns the stream blocks pushed into one port into shown pictures and sound. InputData cuts
 * blocks into frames and queues them in encoded_; Step takes one, decodes it into ready_, and
 * Deliver runs the draw callback and queues the result until TakeFrame or TakeFrameFor collects
 * it. Live ports run Step in short turns on the shared pool (ScheduleLocked, Drain), file ports on
 * their own thread (Run). mutex_ guards the shared state but is released for decoding, callbacks
 * and joins, so a flush raises generation_ to mark work begun before it as outdated.
 */
#include "sdk/playsdk/internal/PlaySession.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/AudioOutput.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/playsdk/internal/DecodePool.h"
#include "sdk/playsdk/internal/PictureAdjust.h"
#include "sdk/playsdk/internal/SurfaceRegistry.h"

namespace tavix::playsdk {

using devproto::FrameCodec;
using devproto::FrameType;
using devproto::kFrameHeaderSize;

namespace {
bool IsVideo(const devproto::FrameHeader& h) {
  return h.codec == static_cast<uint8_t>(FrameCodec::H264) &&
         (h.type == static_cast<uint8_t>(FrameType::VideoKey) || h.type == static_cast<uint8_t>(FrameType::VideoDelta));
}
// Looks at the type alone, so it is meant for frames that have already passed IsVideo.
bool IsKey(const devproto::FrameHeader& h) { return h.type == static_cast<uint8_t>(FrameType::VideoKey); }
bool IsAudio(const devproto::FrameHeader& h) { return h.type == static_cast<uint8_t>(FrameType::Audio); }
// A pacing wait rechecks the monotonic clock at least this often, so that an injected
// clock moved by a test is seen.
constexpr int64_t kPacingRecheckMs = 20;
// The frame PlaySdk_Ordinal39 draws around shown pictures.
constexpr int kOverlayBorder = 2;
// Frames a live port decodes in one turn on the pool before the ports queued behind it.
constexpr int kFramesPerTurn = 8;
}  // namespace

// Any mode but 1 makes a live port that runs on the pool. The capacity is kept at 1 or more.
PlaySession::PlaySession(int32_t port, int32_t mode, uint32_t bufferSize)
    : port_(port), fileMode_(mode == 1), pooled_(mode != 1), capacity_(std::max<uint32_t>(bufferSize, 1)) {}

// A worker or queued pool task holds a shared_ptr to the session, so this runs after they are
// done, or on the worker itself when its closure held the last reference. A thread cannot join
// itself, hence the detach.
PlaySession::~PlaySession() {
  {
    std::unique_lock lock(mutex_);
    StopLocked(lock);
    writer_.Close();
  }
  if (worker_.joinable()) {
    if (worker_.get_id() == std::this_thread::get_id()) {
      worker_.detach();  // the worker itself dropped the last reference on its way out
    } else {
      worker_.join();
    }
  }
}

// Takes a block of any length, which may end in the middle of a frame; the scanner keeps the rest
// for the next call. It works on a stopped port too, where frames collect until Play.
bool PlaySession::InputData(const uint8_t* data, uint32_t size) {
  if (data == nullptr || size == 0) return false;
  std::unique_lock lock(mutex_);
  // Full: refuse while decoded work is waiting. A frame longer than the buffer is still
  // taken in whole once the frames before it are decoded.
  const size_t held = scanner_.Buffered() + encodedBytes_;
  // With a capacity of 1000 and 900 bytes held, a block of 200 is refused while encoded frames
  // wait, but taken once encoded_ is empty. Without that exception a frame longer than the buffer
  // could never be completed.
  if (!encoded_.empty() && held + size > capacity_) return false;
  scanner_.Append(data, size);
  ScannedFrame frame;
  frame.payload = SparePayloadLocked();
  bool added = false;
  while (scanner_.Next(frame)) {
    const auto& h = frame.header;
    // Comes before the audio and video checks and does not depend on playing_, so a stopped or
    // paused port can still be recorded.
    if (writer_.IsOpen()) writer_.Write(h, frame.payload.data(), h.payloadLength);
    if (IsAudio(h)) {  // played in its turn among the pictures, while the port's sound is on
      // Header plus payload is the same sum that Step subtracts. The two must change together, or
      // the fullness check drifts.
      encodedBytes_ += kFrameHeaderSize + h.payloadLength;
      encoded_.push_back(Encoded{h, std::move(frame.payload)});
      frame.payload = SparePayloadLocked();
      added = true;
      continue;
    }
    if (!IsVideo(h)) continue;
    headerWidth_ = h.width;
    headerHeight_ = h.height;
    headerFps_ = h.fps;
    // A negative value means no video frame seen yet. The first and last time stamps give the span
    // for the bit rate in QueryInfo.
    if (firstVideoMs_ < 0) firstVideoMs_ = h.timestampMs;
    lastVideoMs_ = h.timestampMs;
    videoBytes_ += h.payloadLength;
    // Only a file port seeks; a live port's index would grow for as long as it plays.
    if (fileMode_ && IsKey(h)) {
      // The index stays sorted by offset, also when a seek back makes the same stretch pass again.
      // With entries at 0, 5000 and 9000, a key frame at 7000 goes in before 9000, while one at
      // 5000 is already there and is skipped.
      auto at = std::lower_bound(index_.begin(), index_.end(), frame.offset,
                                 [](const KeyFrameIndexEntry& e, uint64_t o) { return e.offset < o; });
      if (at == index_.end() || at->offset != frame.offset) index_.insert(at, {frame.offset, h.timestampMs});
    }
    encodedBytes_ += kFrameHeaderSize + h.payloadLength;
    encoded_.push_back(Encoded{h, std::move(frame.payload)});
    frame.payload = SparePayloadLocked();
    added = true;
  }
  KeepPayloadLocked(std::move(frame.payload));
  // A block that completes no frame wakes nobody, as there is nothing new to decode.
  if (added) {
    if (!pooled_) changed_.notify_all();  // pool workers never wait for data
    ScheduleLocked();
  }
  return true;
}

void PlaySession::SetDrawCallback(PlaySdkDrawCallback callback, intptr_t user) {
  std::lock_guard lock(mutex_);
  drawCallback_ = callback;
  drawUser_ = user;
}

void PlaySession::SetDrawFilter(PlaySdkDrawFilter filter, intptr_t user) {
  std::lock_guard lock(mutex_);
  drawFilter_ = filter;
  drawFilterUser_ = user;
}

// On a playing port this merely switches the window. Otherwise a run of the earlier start must
// have ended before stopping_ is cleared, or that run would carry on beside the new one.
bool PlaySession::Play(intptr_t window) {
  std::unique_lock lock(mutex_);
  if (playing_) {
    window_ = window;
    return true;
  }
  if (pooled_) {
    // A Stop made inside a callback returns before its own run has ended, so that run is still on
    // the stack here and cannot be waited for.
    if (running_ && runner_ == std::this_thread::get_id()) return false;  // from a callback of a stopped run
    stopping_ = false;
    playing_ = true;
    paused_ = false;
    pacer_.Rebase();
    window_ = window;
    ScheduleLocked();
    return true;
  }
  if (worker_.joinable()) {
    if (worker_.get_id() == std::this_thread::get_id()) return false;  // from a callback of a stopped run
    // A worker whose Stop came from its own callback is still joinable. It needs mutex_ to leave
    // Run, so the join happens unlocked.
    std::thread previous = std::move(worker_);
    lock.unlock();
    previous.join();
    lock.lock();
    if (playing_ || worker_.joinable()) return playing_;  // another caller started it meanwhile
  }
  stopping_ = false;
  playing_ = true;
  paused_ = false;
  pacer_.Rebase();
  window_ = window;
  // The closure's shared_ptr keeps the session alive as long as its thread runs. shared_from_this
  // needs the session to be owned by a shared_ptr, as PlaySdk_OpenStream makes it.
  worker_ = std::thread([self = shared_from_this()] { self->Run(); });
  return true;
}

void PlaySession::Stop() {
  std::unique_lock lock(mutex_);
  StopLocked(lock);
}

// Sets the flags, drops the pictures and waits until no other thread is in a callback or a pool
// turn. Encoded frames are kept. The lock is released during the waits and the join, so callers
// must not rely on state read before the call.
void PlaySession::StopLocked(std::unique_lock<std::mutex>& lock) {
  stopping_ = true;
  playing_ = false;
  pictures_.clear();
  ready_.clear();
  for (auto& [number, region] : regions_) region.pictures.clear();
  changed_.notify_all();
  // A caller that is itself inside the callback or the turn is not waited for, since it would wait
  // for itself forever.
  const auto self = std::this_thread::get_id();
  while ((inCallback_ && callbackThread_ != self) || (running_ && runner_ != self)) changed_.wait(lock);
  // When called from the port's own turn the decoder is still in use further up the stack; Drain
  // then drops it at its end.
  if (!running_) decoder_.reset();  // a live port's decoder is made again by its next turn
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
    // Moving the thread out under the lock lets one caller join it; a second Stop finds worker_
    // not joinable.
    std::thread worker = std::move(worker_);
    lock.unlock();
    worker.join();
    lock.lock();
  }
}

// The pacing restarts on resume, so the time spent paused does not make the following pictures
// overdue. ScheduleLocked queues a live port again on resume and does nothing on a pause, unless a
// repaint is pending.
void PlaySession::Pause(bool pause) {
  std::lock_guard lock(mutex_);
  paused_ = pause;
  pacer_.Rebase();
  changed_.notify_all();
  ScheduleLocked();
}

void PlaySession::ChangeSpeed(int step) {
  std::lock_guard lock(mutex_);
  pacer_.ChangeSpeed(step);
  changed_.notify_all();
}

void PlaySession::DropSourceLocked() {
  encoded_.clear();
  encodedBytes_ = 0;
  waitKey_ = true;
  pacer_.Rebase();
  // A frame being decoded at this moment is outside the lock and cannot be removed; Step compares
  // the number afterwards and discards its pictures.
  ++generation_;
  changed_.notify_all();
}

// Encoded frames stay queued, but the new generation_ makes Step reset the decoder. Delta frames
// before the next key frame then have nothing to build on, so waitKey_ skips them.
void PlaySession::DropPicturesLocked() {
  pictures_.clear();
  ready_.clear();
  for (auto& [number, region] : regions_) region.pictures.clear();
  waitKey_ = true;
  pacer_.Rebase();
  ++generation_;
  changed_.notify_all();
}

void PlaySession::FlushSource() {
  std::lock_guard lock(mutex_);
  // Restarting at the end offset, not at 0, keeps later frames at their true place in the stream.
  scanner_.Reset(scanner_.EndOffset());
  DropSourceLocked();
}

void PlaySession::FlushBuffers() {
  std::lock_guard lock(mutex_);
  DropPicturesLocked();
}

uint32_t PlaySession::PendingBytes() {
  std::lock_guard lock(mutex_);
  return static_cast<uint32_t>(scanner_.Buffered() + encodedBytes_);
}

uint32_t PlaySession::QueuedPictures() {
  std::lock_guard lock(mutex_);
  return static_cast<uint32_t>(pictures_.size());
}

uint32_t PlaySession::DroppedPictures() {
  std::lock_guard lock(mutex_);
  return dropped_;
}

// The return value comes from the last index entry at or before the target. With key frames at 0,
// 5000 and 9000 and kb 6, the target is 6144, the entry found is 5000 and the result is 4.
int32_t PlaySession::SeekKB(uint32_t kb) {
  std::lock_guard lock(mutex_);
  // Widened before the multiplication, as 4194304 KB would already wrap to 0 in 32 bits.
  const uint64_t offset = static_cast<uint64_t>(kb) * 1024;
  scanner_.Reset(offset);
  DropSourceLocked();
  DropPicturesLocked();
  auto after = std::upper_bound(index_.begin(), index_.end(), offset,
                                [](uint64_t o, const KeyFrameIndexEntry& e) { return o < e.offset; });
  if (after == index_.begin()) return static_cast<int32_t>(kb);
  return static_cast<int32_t>(std::prev(after)->offset / 1024);
}

bool PlaySession::SetDisplayRegion(int32_t region, const PlaySdkRect& rect, intptr_t window, bool enable) {
  if (region < 0 || region > kMaxRegion) return false;
  const bool validRect = rect.right > rect.left && rect.bottom > rect.top;
  std::lock_guard lock(mutex_);
  if (region == 0) {
    if (enable && !validRect) return false;
    region_ = enable ? rect : PlaySdkRect{0, 0, 0, 0};
    regionEnabled_ = enable;
    return true;
  }
  // Ending a region needs neither a rectangle nor a window, and ending one that was not set also
  // succeeds.
  if (!enable) {
    regions_.erase(region);
    return true;
  }
  if (!validRect || window == 0) return false;  // a region shows in a window of its own
  ExtraRegion& extra = regions_[region];
  // Pictures cut for the former window must not turn up in the new one. A change of the rectangle
  // alone keeps those queued.
  if (extra.window != window) extra.pictures.clear();
  extra.rect = rect;
  extra.window = window;
  return true;
}

// The decoded size wins; before the first decoded picture the size from the frame header stands
// in.
bool PlaySession::PictureSize(int32_t& width, int32_t& height) {
  std::lock_guard lock(mutex_);
  if (decodedWidth_ > 0 && decodedHeight_ > 0) {
    width = decodedWidth_;
    height = decodedHeight_;
    return true;
  }
  if (headerWidth_ > 0 && headerHeight_ > 0) {
    width = headerWidth_;
    height = headerHeight_;
    return true;
  }
  return false;
}

void PlaySession::SetColour(const ColourSettings& colour) {
  std::lock_guard lock(mutex_);
  colour_ = colour;
}

ColourSettings PlaySession::Colour() {
  std::lock_guard lock(mutex_);
  return colour_;
}

void PlaySession::SetQuality(bool high) {
  std::lock_guard lock(mutex_);
  highQuality_ = high;
}

// Pictures already queued beyond a lower limit go when the next one is added.
void PlaySession::SetFluency(int level) {
  std::lock_guard lock(mutex_);
  queueLimit_ = static_cast<size_t>(std::clamp(level, 1, 6));
}

void PlaySession::SetSound(bool on) {
  std::lock_guard lock(mutex_);
  sound_ = on;
}

bool PlaySession::SoundOn() {
  std::lock_guard lock(mutex_);
  return sound_;
}

void PlaySession::SetVolume(int32_t volume) {
  std::lock_guard lock(mutex_);
  volume_ = std::clamp(volume, 0, 0xFFFF);
}

int32_t PlaySession::Volume() {
  std::lock_guard lock(mutex_);
  return volume_;
}

// Deliver sets either lastClean_ or lastPlanes_. The conversion of the whole picture runs after
// the lock is released, and the shared_ptr keeps the planes alive meanwhile.
std::shared_ptr<const VideoFrame> PlaySession::LastPicture() {
  std::shared_ptr<const DecodedPlanes> planes;
  {
    std::lock_guard lock(mutex_);
    if (lastClean_ || !lastPlanes_) return lastClean_;
    planes = lastPlanes_;
  }
  return planes->ToBgra();  // shown smaller: the whole picture is made now
}

bool PlaySession::StartFileWrite(const std::string& path) {
  std::lock_guard lock(mutex_);
  return writer_.Open(path);
}

bool PlaySession::StopFileWrite() {
  std::lock_guard lock(mutex_);
  if (!writer_.IsOpen()) return false;
  return writer_.Close();
}

bool PlaySession::QueryInfo(int32_t kind, int32_t* words) {
  std::lock_guard lock(mutex_);
  if (kind == 1) {
    // The time of the picture last shown is preferred. A picture that was decoded but not shown,
    // as when a flush came during its draw callback, serves when there is none.
    int64_t timestampMs = 0;
    if (lastShown_) {
      timestampMs = lastShown_->timestampMs;
    } else if (lastClean_) {
      timestampMs = lastClean_->timestampMs;
    } else if (lastPlanes_) {
      timestampMs = lastPlanes_->timestampMs;
    } else {
      return false;
    }
    const std::time_t seconds = static_cast<std::time_t>(timestampMs / 1000);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return false;
    words[0] = local.tm_year + 1900;
    words[1] = local.tm_mon + 1;
    words[2] = local.tm_mday;
    words[3] = local.tm_hour;
    words[4] = local.tm_min;
    words[5] = local.tm_sec;
    return true;
  }
  if (kind == 3) {
    words[0] = decodedWidth_ > 0 ? decodedWidth_ : headerWidth_;
    words[1] = decodedHeight_ > 0 ? decodedHeight_ : headerHeight_;
    words[2] = headerFps_;
    const int64_t span = lastVideoMs_ - firstVideoMs_;
    // Bits per millisecond equal kbit/s: 250000 bytes over 2000 ms are 2000000 / 2000 = 1000. A
    // single frame has no span and gives 0.
    words[3] = span > 0 ? static_cast<int32_t>(videoBytes_ * 8 / static_cast<uint64_t>(span)) : 0;
    words[4] = static_cast<int32_t>(decoded_);
    words[5] = static_cast<int32_t>(dropped_);
    return true;
  }
  return false;
}

// Works on a paused port too: ScheduleLocked lets repaint_ past the pause check, and Step handles
// it before anything else.
bool PlaySession::Repaint() {
  std::lock_guard lock(mutex_);
  if (!playing_ || !lastShown_) return false;
  repaint_ = true;
  changed_.notify_all();
  ScheduleLocked();
  return true;
}

void PlaySession::SetOverlay(int32_t flag, uint32_t colour) {
  std::lock_guard lock(mutex_);
  overlayFlag_ = flag;
  overlayColour_ = colour;
}

std::shared_ptr<const VideoFrame> PlaySession::TakeFrame() {
  std::lock_guard lock(mutex_);
  if (pictures_.empty()) return nullptr;
  auto picture = std::move(pictures_.front());
  pictures_.pop_front();
  changed_.notify_all();
  return picture;
}

// The port's own window is looked up first, then those of the regions. Window 0 means none and
// matches no queue.
std::shared_ptr<const VideoFrame> PlaySession::TakeFrameFor(intptr_t window) {
  std::lock_guard lock(mutex_);
  std::deque<std::shared_ptr<const VideoFrame>>* queue = nullptr;
  if (window != 0 && window == window_) {
    queue = &pictures_;
  } else {
    for (auto& [number, region] : regions_) {
      if (window != 0 && region.window == window) queue = &region.pictures;
    }
  }
  if (queue == nullptr || queue->empty()) return nullptr;
  auto picture = std::move(queue->front());
  queue->pop_front();
  changed_.notify_all();
  return picture;
}

std::vector<KeyFrameIndexEntry> PlaySession::KeyFrameIndex() {
  std::lock_guard lock(mutex_);
  return index_;
}

// The callback is marked while the lock is still held, so a StopLocked on another thread cannot
// miss it. Each call needs its EndCallback, which clears the mark and wakes that waiter.
void PlaySession::BeginCallback(std::unique_lock<std::mutex>& lock) {
  inCallback_ = true;
  callbackThread_ = std::this_thread::get_id();
  lock.unlock();
  if (pooled_) DecodePool::Instance().EnterCallback();
}

void PlaySession::EndCallback(std::unique_lock<std::mutex>& lock) {
  if (pooled_) DecodePool::Instance().LeaveCallback();
  lock.lock();
  inCallback_ = false;
  changed_.notify_all();
}

// Stale means a stop or flush has overtaken the picture, Later that a live port is paused, Now
// that it may be shown. The conditions are tested again after each wait, because the lock was
// released during it.
PlaySession::Due PlaySession::WaitUntilDue(std::unique_lock<std::mutex>& lock, int64_t timestampMs,
                                           uint64_t generation) {
  for (;;) {
    if (stopping_ || generation != generation_) return Due::Stale;
    if (paused_) {
      if (pooled_) return Due::Later;  // a pool worker does not wait: Pause(false) queues the port again
      changed_.wait(lock);
      continue;
    }
    // Live ports show pictures as they come; windowless ports run unpaced.
    if (!fileMode_ || window_ == 0) return Due::Now;
    const int64_t now = platform::MonotonicMs();
    // For a picture 400 ms after the base, step 1 gives a due time 200 ms after the base clock,
    // and step -1 gives 800 ms.
    const int64_t due = pacer_.DueMs(timestampMs, now);
    if (now >= due) return Due::Now;
    changed_.wait_for(lock, std::chrono::milliseconds(std::min(due - now, kPacingRecheckMs)));
    // A pause, speed change or flush meanwhile restarts the pacing; otherwise the same
    // picture is asked for again and keeps its due time.
  }
}

// Enters and leaves with the lock held but releases it around callbacks. After the draw callback
// and the regions, stopping_ and generation_ are checked, so that a picture overtaken by a stop or
// flush is not queued.
void PlaySession::Deliver(std::unique_lock<std::mutex>& lock, DecodedPicture decoded) {
  const uint64_t generation = generation_;
  std::shared_ptr<VideoFrame> picture = std::move(decoded.picture);
  // A picture made smaller than decoded shows the whole picture (ports with a region
  // convert at the decoded size).
  const bool whole = decoded.planes == nullptr;
  picture->regionEnabled = whole && regionEnabled_;
  picture->region = whole ? region_ : PlaySdkRect{0, 0, 0, 0};
  lastClean_ = whole ? picture : nullptr;
  lastPlanes_ = std::move(decoded.planes);
  decodedWidth_ = decoded.decodedWidth;
  decodedHeight_ = decoded.decodedHeight;
  ++decoded_;
  // Snapshots keep the clean picture: the overlay goes on a copy of a whole picture, and
  // straight on a smaller one (the snapshot is made from the planes).
  std::shared_ptr<VideoFrame> shown = picture;
  const bool draws = drawCallback_ != nullptr && (drawFilter_ == nullptr || drawFilter_(port_, drawFilterUser_) != 0);
  if (draws) {
    if (whole) shown = std::make_shared<VideoFrame>(*picture);
    // Copied under the lock, since SetDrawCallback may change the pair while the callback runs
    // unlocked.
    const PlaySdkDrawCallback callback = drawCallback_;
    const intptr_t user = drawUser_;
    PlaySdkDrawContext dc{shown->pixels.data(), shown->width, shown->height, shown->stride, shown->timestampMs,
                          shown->frameNumber};
    BeginCallback(lock);
    callback(port_, &dc, user);
    EndCallback(lock);
    if (stopping_ || generation != generation_) return;
  }
  if (overlayFlag_ == 1) {
    // Still the same object as the clean picture when no draw callback made a copy; the border
    // would then end up in the snapshots.
    if (shown == picture && whole) shown = std::make_shared<VideoFrame>(*picture);
    DrawBorder(*shown, overlayColour_, kOverlayBorder);
  }
  // Holds the picture with its overlay, which Repaint queues again.
  lastShown_ = shown;
  if (!regions_.empty() && whole) {  // a region set after this picture was made waits for the next
    DeliverToRegions(lock, shown, generation);
    if (stopping_ || generation != generation_) return;
  }
  if (window_ == 0) return;
  pictures_.push_back(shown);
  while (pictures_.size() > queueLimit_) {
    pictures_.pop_front();
    ++dropped_;
  }
  // Play may change window_ while the lock is released. The picture is queued before the notice,
  // so the surface can take it straight away.
  const intptr_t window = window_;
  BeginCallback(lock);
  const bool hasSurface = SurfaceRegistry::Instance().Notify(window, port_);
  EndCallback(lock);
  if (!hasSurface) {
    // Nobody takes pictures from this window: keep none.
    auto it = std::find(pictures_.begin(), pictures_.end(), shown);
    if (it != pictures_.end()) pictures_.erase(it);
  }
}

void PlaySession::DeliverToRegions(std::unique_lock<std::mutex>& lock, const std::shared_ptr<VideoFrame>& shown,
                                   uint64_t generation) {
  // SetDisplayRegion may add or erase regions while Notify runs unlocked, which could invalidate
  // an iterator. The numbers are therefore copied and each region is looked up again.
  std::vector<int32_t> numbers;
  for (const auto& [number, region] : regions_) numbers.push_back(number);
  for (int32_t number : numbers) {
    auto it = regions_.find(number);
    // TakeFrameFor serves the port's own window from pictures_, so a region queue for that window
    // would never be emptied.
    if (it == regions_.end() || it->second.window == window_) continue;
    auto part = CropPicture(*shown, it->second.rect);
    if (!part) continue;  // the region lies outside this picture
    // The picture is already cut to the region, so it must not be cut a second time when shown.
    part->regionEnabled = false;
    it->second.pictures.push_back(part);
    while (it->second.pictures.size() > queueLimit_) it->second.pictures.pop_front();
    const intptr_t window = it->second.window;
    BeginCallback(lock);
    const bool hasSurface = SurfaceRegistry::Instance().Notify(window, port_);
    EndCallback(lock);
    if (stopping_ || generation != generation_) return;
    it = regions_.find(number);
    if (!hasSurface && it != regions_.end()) {
      auto& queue = it->second.pictures;
      queue.erase(std::remove(queue.begin(), queue.end(), part), queue.end());
    }
  }
}

std::vector<uint8_t> PlaySession::SparePayloadLocked() {
  if (spare_.empty()) return {};
  std::vector<uint8_t> payload = std::move(spare_.back());
  spare_.pop_back();
  return payload;
}

// The limit is on capacity rather than size, because that is the memory a kept buffer holds on to.
void PlaySession::KeepPayloadLocked(std::vector<uint8_t> payload) {
  // A few buffers of the sizes frames have: no allocation per frame, no large buffer kept.
  constexpr size_t kSpares = 2;
  constexpr size_t kLargestKept = 1 << 20;
  if (spare_.size() < kSpares && payload.capacity() > 0 && payload.capacity() <= kLargestKept) {
    spare_.push_back(std::move(payload));
  }
}

// scheduled_ allows one queued or running Drain per port, which keeps its frames in order on one
// worker at a time. Callers can call this after any change, since it does nothing when there is no
// work.
void PlaySession::ScheduleLocked() {
  if (!pooled_ || !playing_ || stopping_ || scheduled_) return;
  if (!repaint_ && (paused_ || (ready_.empty() && encoded_.empty()))) return;
  scheduled_ = true;
  DecodePool::Instance().Push([self = shared_from_this()] { self->Drain(); });
}

void PlaySession::Drain() {
  std::unique_lock lock(mutex_);
  running_ = true;
  runner_ = std::this_thread::get_id();
  // The condition matches that of the loop below, so the loop never runs without a decoder. A port
  // stopped while queued makes none.
  if (!decoder_ && playing_ && !stopping_) {
    decoder_ = std::make_unique<H264Decoder>();
    decoderGeneration_ = generation_;
    if (!decoder_->Ok()) TAVIX_LOG_ERROR("port " + std::to_string(port_) + ": no decoder, the port shows nothing");
  }
  for (int i = 0; i < kFramesPerTurn && playing_ && !stopping_; ++i) {
    if (!Step(lock, *decoder_, decoderGeneration_)) break;
  }
  running_ = false;
  runner_ = std::thread::id();
  // Cleared before ScheduleLocked, which would otherwise return at once and leave the remaining
  // frames waiting. running_ is cleared before the notice because StopLocked waits for it.
  scheduled_ = false;
  if (!playing_ || stopping_) decoder_.reset();
  changed_.notify_all();
  ScheduleLocked();  // more work: the port queues behind the others
}

// Gives false only when a paused live port has to keep its pictures for later; an empty queue or a
// flush counts as done.
bool PlaySession::DeliverReady(std::unique_lock<std::mutex>& lock) {
  while (!ready_.empty()) {
    const Due due = WaitUntilDue(lock, ready_.front().picture->timestampMs, generation_);
    if (due == Due::Later) return false;
    if (due == Due::Stale) return true;  // stop and flush dropped the pictures
    // Taken out of the queue before Deliver, which releases the lock and may let a stop or flush
    // clear ready_.
    DecodedPicture decoded = std::move(ready_.front());
    ready_.pop_front();
    Deliver(lock, std::move(decoded));
  }
  return true;
}

// Does one piece of work, in the order repaint, pictures left over, next frame. False means
// nothing can be done now: Run then waits for a change and Drain ends its turn.
bool PlaySession::Step(std::unique_lock<std::mutex>& lock, H264Decoder& decoder, uint64_t& seen) {
  if (repaint_) {
    repaint_ = false;
    if (lastShown_ && window_ != 0) {
      // The picture is queued directly and not through Deliver, so the draw callback does not run
      // again and decoded_ is not raised.
      pictures_.push_back(lastShown_);
      while (pictures_.size() > queueLimit_) {
        pictures_.pop_front();
        ++dropped_;
      }
      const intptr_t window = window_;
      BeginCallback(lock);
      SurfaceRegistry::Instance().Notify(window, port_);
      EndCallback(lock);
    }
    return true;
  }
  // Pictures held back by a pause go out before another frame is decoded, which keeps them in
  // order.
  if (!ready_.empty()) return DeliverReady(lock);
  if (paused_ || encoded_.empty()) return false;
  Encoded frame = std::move(encoded_.front());
  encoded_.pop_front();
  encodedBytes_ -= kFrameHeaderSize + frame.header.payloadLength;
  changed_.notify_all();
  // A flush may come from any thread while the decoder is at work, so it merely raises
  // generation_; the reset happens here, on the thread that uses the decoder.
  if (seen != generation_) {
    decoder.Reset();
    seen = generation_;
  }
  if (IsAudio(frame.header)) {
    PlayAudio(lock, std::move(frame));
    return true;
  }
  if (waitKey_) {
    if (!IsKey(frame.header)) {  // joined mid-stream: start at a key frame
      KeepPayloadLocked(std::move(frame.payload));
      return true;
    }
    waitKey_ = false;
  }
  // Settings are copied before the lock is released, so one frame is decoded with one consistent
  // set.
  const bool high = highQuality_;
  const ColourSettings colour = colour_;
  const uint64_t generation = generation_;
  // Pictures are made at the size the window shows them, unless a region needs the whole.
  const intptr_t window = regionEnabled_ || !regions_.empty() ? 0 : window_;
  frameOut_.clear();
  lock.unlock();
  int width = 0;
  int height = 0;
  if (window != 0) SurfaceRegistry::Instance().ShownSize(window, width, height);
  decoder.Decode(frame.payload.data(), frame.header.payloadLength, high, colour, width, height, frameOut_);
  for (auto& decoded : frameOut_) {
    RotateHue(*decoded.picture, colour.hue);
    decoded.picture->timestampMs = frame.header.timestampMs;
    decoded.picture->frameNumber = frame.header.frameNumber;
    // The planes are stamped too, because QueryInfo reads the time from them when no whole picture
    // is kept.
    if (decoded.planes) {
      decoded.planes->timestampMs = frame.header.timestampMs;
      decoded.planes->frameNumber = frame.header.frameNumber;
    }
  }
  lock.lock();
  KeepPayloadLocked(std::move(frame.payload));
  // A flush or stop during the unlocked decoding makes these pictures outdated, so they are
  // dropped.
  if (generation == generation_ && !stopping_) {
    for (auto& decoded : frameOut_) ready_.push_back(std::move(decoded));
  }
  frameOut_.clear();
  // The result can be ignored: pictures held back by a pause stay in ready_, and the next Step
  // starts with them.
  DeliverReady(lock);
  return true;
}

// The payload goes back to the spares whether or not the sound is played. Decoding runs unlocked,
// with the volume read beforehand.
void PlaySession::PlayAudio(std::unique_lock<std::mutex>& lock, Encoded frame) {
  // Sound follows the pictures once they run, and only at the normal speed.
  const bool play = sound_ && !waitKey_ && (!fileMode_ || pacer_.speedStep() == 0);
  const int32_t volume = volume_;
  if (play) {
    lock.unlock();
    std::vector<int16_t> samples;
    if (audioDecoder_.Decode(frame.header, frame.payload.data(), frame.header.payloadLength, samples)) {
      if (volume < 0xFFFF) {
        // A sample of 10000 at volume 32768 becomes 5000. The largest product, 32768 * 65534,
        // still fits in 32 bits, and full volume skips the scaling.
        for (auto& s : samples) s = static_cast<int16_t>(s * volume / 0xFFFF);
      }
      platform::AudioOutput::Instance().Queue(std::move(samples), frame.header.width);
    }
    lock.lock();
  }
  KeepPayloadLocked(std::move(frame.payload));
}

void PlaySession::Run() {
  pthread_setname_np(pthread_self(), "playsdk-decode");
  H264Decoder decoder;
  std::unique_lock lock(mutex_);
  if (!decoder.Ok()) {
    TAVIX_LOG_ERROR("port " + std::to_string(port_) + ": no decoder, the port shows nothing");
  }
  uint64_t seen = generation_;
  while (!stopping_) {
    // Step runs under the lock that wait releases, so a change made in between is not missed, and
    // a spurious wake-up merely costs another Step.
    if (!Step(lock, decoder, seen)) changed_.wait(lock);
  }
}

}  // namespace tavix::playsdk
