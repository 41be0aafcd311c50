/*
 * Turns a request for recorded video into a timed run of packets. The constructor cuts the
 * schedule's files to the requested span and keeps them as segments, which stay fixed, so the
 * thread reads them without a lock. Run walks a cursor through segments and frames, encoding and
 * sending one frame per pass. Stop, Seek, Pause and SetSpeed just record a wish under mutex_ and
 * wake the thread, which acts on it before the next frame. Start comes first; Stop must come
 * before Join if the stream is to end early.
 */
#include "sim/devsim/RecordingStream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/CivilTime.h"
#include "platform/Log.h"
#include "sdk/devproto/MediaPackets.h"

namespace tavix::devsim {

using devproto::Packet;
using devproto::PlayData;
using devproto::PlayEvent;
using devproto::ResultCode;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kNoLimit = 100000;

// Milliseconds since the epoch of device-local seconds, as the local clock reads them.
int64_t EpochMs(int64_t localSeconds) {
  const devproto::DeviceTime t = RecordingSchedule::FromLocalSeconds(localSeconds);
  return static_cast<int64_t>(platform::LocalCivilSeconds({t.year, t.month, t.day, t.hour, t.minute, t.second})) *
         1000;
}

// Each step doubles or halves the pace: 3 gives 8.0, -2 gives 0.25, 0 gives 1.0.
double SpeedFactor(int32_t speed) { return std::ldexp(1.0, std::clamp(speed, -4, 4)); }

}  // namespace

RecordingStream::RecordingStream(const RecordingSchedule& schedule, SyntheticVideoOptions video, Request request,
                                 Sender sender)
    : schedule_(schedule), video_(std::move(video)), request_(std::move(request)), sender_(std::move(sender)) {
  bytesPerSecond_ = schedule_.plan().bytesPerSecond;
  std::vector<RecordedFile> files;
  if (request_.byFile) {
    files.push_back(request_.file);
    spanStart_ = request_.file.start;
  } else {
    files = schedule_.Find(request_.channel, request_.start, request_.end, 0, kNoLimit);
    spanStart_ = request_.start;
  }
  uint64_t seconds = 0;
  for (const RecordedFile& file : files) {
    Segment segment{file, file.start, file.end};
    if (!request_.byFile) {
      segment.from = std::max(file.start, request_.start);
      // The request names its last second, while a segment's end is exclusive, hence the + 1. A
      // file 100..200 asked for 150..179 gives the segment 150..180, which is 30 seconds.
      segment.to = std::min(file.end, request_.end + 1);
    }
    // Dropping empty cuts leaves each segment at least one second long, so an empty list is the
    // one sign of no data.
    if (segment.to <= segment.from) continue;
    seconds += static_cast<uint64_t>(segment.to - segment.from);
    segments_.push_back(segment);
  }
  // The total is an estimate from the planned rate: 30 s at 64000 bytes/s is 1875 KB. The floor of
  // 1 keeps a very small recording from looking like an empty one.
  totalKb_ = segments_.empty() ? 0 : std::max<uint32_t>(1, static_cast<uint32_t>(seconds * bytesPerSecond_ / 1024));
}

// Stop has to come first, since Join alone would wait for the whole recording, or for good on a
// paused one.
RecordingStream::~RecordingStream() {
  Stop();
  Join();
}

void RecordingStream::Start(std::function<void()> finished) {
  finishedHook_ = std::move(finished);
  thread_ = std::thread([this] { Run(); });
}

void RecordingStream::Stop() {
  // stop_ is atomic, yet it is set under the mutex so that the thread cannot test it, miss the
  // notify and then go to sleep.
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = true;
  changed_.notify_all();
}

void RecordingStream::Join() {
  if (thread_.joinable()) thread_.join();
}

// A newer seek overwrites one not yet taken up. With both values negative the stream goes back to
// the start of the span.
void RecordingStream::Seek(int32_t timeOffset, int32_t positionKb) {
  std::lock_guard<std::mutex> lock(mutex_);
  seekPending_ = true;
  seekTime_ = timeOffset;
  seekKb_ = positionKb;
  ++changes_;
  changed_.notify_all();
}

void RecordingStream::Pause(bool paused) {
  std::lock_guard<std::mutex> lock(mutex_);
  paused_ = paused;
  // The count makes the thread re-anchor its clock after a pause. Without it, the frames that fell
  // due meanwhile would go out in one burst.
  ++changes_;
  changed_.notify_all();
}

void RecordingStream::SetSpeed(int32_t speed) {
  std::lock_guard<std::mutex> lock(mutex_);
  speed_ = std::clamp(speed, -4, 4);
  ++changes_;
  changed_.notify_all();
}

bool RecordingStream::finished() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_;
}

uint32_t RecordingStream::KbOfSeconds(int64_t seconds) const {
  return static_cast<uint32_t>(static_cast<uint64_t>(std::max<int64_t>(seconds, 0)) * bytesPerSecond_ / 1024);
}

// Frames count from the file's start, not from the segment's cut, so frame 30 at 25 fps is 1200 ms
// into the file.
int64_t RecordingStream::FrameLocalMs(const Cursor& c) const {
  return segments_[c.segment].file.start * 1000 + c.frame * 1000 / video_.fps;
}

int64_t RecordingStream::SegmentEndFrame(const Segment& s) const {
  // Frames whose time lies before the segment's end.
  return (s.to - s.file.start) * video_.fps;
}

// Walks the segments in order, adding up recorded seconds without the gaps. A target in a gap or
// before the first segment lands on the next segment's start; one past the last segment gives a
// cursor beyond the list, which ends Run's loop.
RecordingStream::Cursor RecordingStream::CursorAt(int64_t targetMs, uint32_t* kbBefore) const {
  int64_t secondsBefore = 0;
  for (size_t i = 0; i < segments_.size(); ++i) {
    const Segment& s = segments_[i];
    if (targetMs < s.to * 1000) {
      const int64_t from = std::max(targetMs, s.from * 1000);
      int64_t frame = (from - s.file.start * 1000) * video_.fps / 1000;
      // At 25 fps and a gop of 50, a target 10.3 s into the file is frame 257 and becomes 250. The
      // result may lie a little before the segment's own start.
      frame -= frame % video_.gop;  // the key frame at or before the target
      secondsBefore += std::max<int64_t>(0, from / 1000 - s.from);
      *kbBefore = KbOfSeconds(secondsBefore);
      return Cursor{i, frame};
    }
    secondsBefore += s.to - s.from;
  }
  *kbBefore = totalKb_;
  return Cursor{segments_.size(), 0};
}

bool RecordingStream::SendEvent(PlayEvent event, ResultCode result, uint32_t counter) {
  PlayData d;
  d.channel = request_.channel;
  d.event = event;
  d.result = result;
  d.counter = counter;
  d.totalKb = totalKb_;
  auto packet = devproto::EncodePlayData(d);
  return packet && sender_(*packet, stop_);
}

// Cuts the bytes into bodies of at most kMaxBodySize. The chunk number runs on across frames,
// sound and seeks; empty input sends nothing and counts as success.
bool RecordingStream::SendFrame(const std::vector<uint8_t>& bytes) {
  for (size_t offset = 0; offset < bytes.size(); offset += devproto::kMaxBodySize) {
    const size_t size = std::min(bytes.size() - offset, devproto::kMaxBodySize);
    PlayData d;
    d.channel = request_.channel;
    d.event = PlayEvent::Data;
    d.counter = chunk_++;
    d.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                  bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
    auto packet = devproto::EncodePlayData(d);
    if (!packet || !sender_(*packet, stop_)) return false;
  }
  return true;
}

void RecordingStream::Run() {
  // The lock is released before the hook runs, so the hook may call finished() without a deadlock
  // and already gets true.
  auto finish = [this] {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    if (finishedHook_) finishedHook_();
  };
  if (segments_.empty()) {
    SendEvent(PlayEvent::Started, ResultCode::NoData, 0);
    finish();
    return;
  }
  if (!SendEvent(PlayEvent::Started, ResultCode::Ok, 0)) {
    finish();
    return;
  }
  uint32_t baseKb = 0;
  Cursor cursor = CursorAt(segments_.front().from * 1000, &baseKb);
  uint64_t bytesSent = 0;
  uint32_t lastKb = UINT32_MAX;
  std::unique_ptr<SyntheticVideo> encoder;
  std::unique_ptr<SyntheticAudio> sound;
  size_t encoderSegment = SIZE_MAX;
  // No real count reaches this value, so the first paced frame sets the clock anchor.
  uint64_t seenChanges = UINT64_MAX;
  Clock::time_point anchorClock;
  int64_t anchorMs = 0;
  bool failed = false;

  while (cursor.segment < segments_.size()) {
    const Segment& segment = segments_[cursor.segment];
    if (cursor.frame >= SegmentEndFrame(segment)) {
      ++cursor.segment;
      if (cursor.segment < segments_.size()) {
        const Segment& next = segments_[cursor.segment];
        // Starts the next segment with the same rounding down to a key frame as CursorAt uses.
        cursor.frame = (next.from - next.file.start) * video_.fps;
        cursor.frame -= cursor.frame % video_.gop;
      }
      continue;
    }
    const int64_t frameMs = FrameLocalMs(cursor);
    double speed = 1.0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (stop_) break;
      if (seekPending_) {
        seekPending_ = false;
        int64_t targetMs = spanStart_ * 1000;
        if (seekTime_ >= 0) {
          targetMs += static_cast<int64_t>(seekTime_) * 1000;
        } else if (seekKb_ >= 0 && bytesPerSecond_ > 0) {
          // Walk the recorded seconds until the KB position is reached.
          int64_t seconds = static_cast<int64_t>(seekKb_) * 1024 / bytesPerSecond_;
          // A KB position is turned into recorded seconds and the gaps are skipped. With segments
          // 0..60 and 100..160 at 64000 bytes/s, 5000 KB is 80 s, so the target is second 120. A
          // position past the end keeps this default and ends the stream.
          targetMs = segments_.back().to * 1000;
          for (const Segment& s : segments_) {
            if (seconds < s.to - s.from) {
              targetMs = (s.from + seconds) * 1000;
              break;
            }
            seconds -= s.to - s.from;
          }
        }
        lock.unlock();
        cursor = CursorAt(targetMs, &baseKb);
        bytesSent = 0;
        encoder.reset();
        seenChanges = UINT64_MAX;
        continue;
      }
      // Downloads skip the pause and the pacing, but the stop and seek checks above still apply to
      // them.
      if (!request_.download) {
        changed_.wait(lock, [&] { return stop_ || seekPending_ || !paused_; });
        if (stop_ || seekPending_) continue;
        if (seenChanges != changes_) {  // (re)start the clock at this frame
          seenChanges = changes_;
          anchorClock = Clock::now();
          anchorMs = frameMs;
        }
        speed = SpeedFactor(speed_);
        // A frame 2000 ms after the anchor is due after 500 ms at factor 4.0 and after 4000 ms at
        // 0.5. The anchor frame itself is due at once.
        const auto due = anchorClock + std::chrono::microseconds(
                                           static_cast<int64_t>(static_cast<double>(frameMs - anchorMs) * 1000.0 / speed));
        // True means a control call came in before the frame was sent. The cursor has not moved,
        // so the next pass looks at the same frame again under the new settings.
        if (changed_.wait_until(lock, due, [&] { return stop_.load() || seekPending_ || changes_ != seenChanges; })) {
          continue;
        }
      }
    }
    // A seek resets the encoder, so a new one is made here both after a seek and on entering
    // another segment.
    if (!encoder || encoderSegment != cursor.segment) {
      SyntheticVideoOptions options = video_;
      options.channel = request_.channel;
      std::string error;
      encoder = SyntheticVideo::Create(options, &error);
      encoderSegment = cursor.segment;
      if (request_.audioCodec != 0) {
        sound = std::make_unique<SyntheticAudio>(request_.channel, request_.audioCodec, options.streamType);
      }
      if (!encoder) {
        TAVIX_LOG_ERROR("device server: recording encoder failed: " + error);
        failed = true;
        break;
      }
    }
    SyntheticFrame frame;
    // Only the file's start goes through the local clock; the frame's offset is added as elapsed
    // time, so stamps run evenly even if the clock changes within the file.
    const int64_t epochMs = EpochMs(segment.file.start) + (frameMs - segment.file.start * 1000);
    if (!encoder->Encode(epochMs, &frame)) {
      failed = true;
      break;
    }
    if (!SendFrame(frame.bytes)) {
      failed = true;
      break;
    }
    // The sound of the frame's time; positions count the video only.
    if (sound && !SendFrame(sound->Next(SyntheticAudio::SamplesForFrame(cursor.frame, video_.fps), epochMs))) {
      failed = true;
      break;
    }
    bytesSent += frame.bytes.size();
    uint32_t kb = baseKb + static_cast<uint32_t>(bytesSent / 1024);
    // Real frame sizes can exceed the plan, so positions are held below the total, which is
    // reported only by the end event.
    if (totalKb_ > 0) kb = std::min(kb, totalKb_ - 1);
    if (kb != lastKb) {
      lastKb = kb;
      PlayData d;
      d.channel = request_.channel;
      d.event = PlayEvent::Position;
      d.counter = kb;
      d.totalKb = totalKb_;
      // The first key frame can lie before the span's start, and the negative offset would wrap in
      // an unsigned field.
      d.timeOffset = static_cast<uint32_t>(std::max<int64_t>(0, frameMs / 1000 - spanStart_));
      auto packet = devproto::EncodePlayData(d);
      if (!packet || !sender_(*packet, stop_)) {
        failed = true;
        break;
      }
    }
    ++cursor.frame;
  }
  // After a failure nothing more is sent. Otherwise a stop reports the last position sent, or 0 if
  // there was none.
  if (!failed) {
    if (stop_) {
      SendEvent(PlayEvent::Stopped, ResultCode::Ok, lastKb == UINT32_MAX ? 0 : lastKb);
    } else {
      SendEvent(PlayEvent::End, ResultCode::Ok, totalKb_);
    }
  }
  finish();
}

}  // namespace tavix::devsim
