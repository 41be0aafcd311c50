// One play channel of one DSP: stream, file and raw-picture modes.
#include <algorithm>
#include <cstddef>
#include <chrono>
#include <cstring>

#include "libs/cardlink/internal/Library.h"
#include "libs/cardlink/internal/Picture.h"
#include "platform/Log.h"

namespace tavix::cardlink {

using std::ptrdiff_t;

namespace {

// Must stay above the largest packet, 16384 bytes, or InputData could never gather one.
constexpr int kStagingBytes = 65536;
constexpr int kReadBytes = 32768;
constexpr int kRawQueueMax = 6;
// Indexed by the open mode, 0 to 5. SetStreamOpenMode sends no delay for mode 0, and the
// constructor starts with entry 2, 120 ms.
constexpr int kDelayMs[6] = {0, 80, 120, 160, 240, 640};
// Indexed by speed + 4: speed 0 gives -1, speed 1 gives 2, speed -3 gives -8. Speed -4 is a single
// step in SetSpeed and never reads its entry.
constexpr int kSpeedMode[9] = {0, -8, -4, -2, -1, 2, 4, 8, 10};  // speed -4 .. 4

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The user pointer is the slot, not the channel, so a call that comes after the destructor has
// cleared callbackChannel finds null and returns 0. The mutex is held through PacketCallback,
// which makes the destructor wait for a callback in progress.
int QbxCallback(int /*dsp*/, int /*channel*/, void* user) {
  PreviewSlot* slot = static_cast<PreviewSlot*>(user);
  std::lock_guard<std::mutex> lock(slot->callbackMutex);
  return slot->callbackChannel ? slot->callbackChannel->PacketCallback() : 0;
}

}  // namespace

// callbackChannel is set before the callback is registered, so the first packet already finds its
// channel. The slot's stopped flag begins true to match the QbxPlayStop below; StartPlayChannel
// relies on the two agreeing.
DecodeChannel::DecodeChannel(int channelNumber, DspRef unit, PreviewSlot* slot)
    : channel_(channelNumber), unit_(std::move(unit)), slot_(slot) {
  staging_.resize(kStagingBytes);
  QbxPlayDisableAudio(DspNumber(), channel_);
  QbxPlaySetDelayTime(DspNumber(), channel_, kDelayMs[2]);
  {
    std::lock_guard<std::mutex> lock(slot_->callbackMutex);
    slot_->callbackChannel = this;
  }
  QbxPlayRegisterCallback(DspNumber(), channel_, QbxCallback, slot_, 1);
  {
    std::lock_guard<std::mutex> lock(slot_->mutex);
    slot_->channel = this;
    slot_->stopped = true;
  }
  QbxPlayStop(DspNumber(), channel_);
}

// The file thread goes first, then the play channel, the callback, and last the routes and the
// slot, because the earlier parts still use the later ones. Neither CloseFile nor the file thread
// takes the busy flag, so holding it here cannot block them.
DecodeChannel::~DecodeChannel() {
  const bool held = TakeBusyWaiting();
  CloseFile();
  if (thread_.joinable()) {
    // A thread a stop gave up on: wait for it without a limit before anything goes.
    stopFlag_.store(true);
    stopCv_.notify_all();
    thread_.join();
  }
  {
    std::lock_guard<std::mutex> lock(fileMutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }
  StopPlayChannel();
  if (capture_) std::fclose(capture_);
  capture_ = nullptr;
  QbxPlayRegisterCallback(DspNumber(), channel_, nullptr, nullptr, 1);
  {
    std::lock_guard<std::mutex> lock(slot_->callbackMutex);
    slot_->callbackChannel = nullptr;
  }
  Sleep(10);
  QbxPlaySetVideoOutput(DspNumber(), channel_, 0, 0, 0, 0);
  QbxRawPlaySetVideoOutput(DspNumber(), channel_, 0, 0, 0);
  routes_[0] = routes_[1] = nullptr;
  {
    std::lock_guard<std::mutex> lock(slot_->mutex);
    slot_->channel = nullptr;
    slot_->ClearPicture();
  }
  reader_.reset();
  if (held) ReleaseBusy();
}

// A try-lock. A caller that gets false must not call ReleaseBusy, which clears the flag whoever
// holds it.
bool DecodeChannel::TakeBusy() {
  int expected = 0;
  return busy_.compare_exchange_strong(expected, 1);
}

// Gives up after about 500 ms: 100 tries, 5 ms apart, and one last try.
bool DecodeChannel::TakeBusyWaiting() {
  for (int i = 0; i < 100; ++i) {
    if (TakeBusy()) return true;
    Sleep(5);
  }
  return TakeBusy();
}

void DecodeChannel::ReleaseBusy() { busy_.store(0); }

void DecodeChannel::StartPlayChannel() {
  bool start = false;
  {
    std::lock_guard<std::mutex> lock(slot_->mutex);
    if (slot_->stopped) {
      slot_->stopped = false;
      start = true;
    }
  }
  if (start) QbxPlayStart(DspNumber(), channel_);
}

// Setting stopped and clearing the picture under one lock keeps a late picture from reappearing:
// HandToSlot checks the flag under the same mutex.
void DecodeChannel::StopPlayChannel() {
  bool stop = false;
  {
    std::lock_guard<std::mutex> lock(slot_->mutex);
    if (!slot_->stopped) {
      slot_->stopped = true;
      slot_->ClearPicture();
      stop = true;
    }
  }
  if (stop) QbxPlayStop(DspNumber(), channel_);
}

void DecodeChannel::StopPlayChannelForPreview() { StopPlayChannel(); }

// ---- Stream mode -------------------------------------------------------------------------

int DecodeChannel::Close() {
  // mode_ is 0 when idle, 1 for a stream and 2 for a file. In file mode this only stops playback
  // and rewinds; the file stays open until CloseFile.
  if (mode_ == 2) return Stop();
  if (mode_ == 1) return CloseStream();
  return JQ_OK;
}

int DecodeChannel::OpenStream() {
  if (file_) {
    const int r = CloseFile();
    if (r != JQ_OK) return r;
  }
  if (mode_ == 2) mode_ = 0;
  if (mode_ == 1) return JQ_OK;
  if (openMode_ == 0) QbxPlayEnterPlaybackMode(DspNumber(), channel_);
  else QbxPlayEnterStreamMode(DspNumber(), channel_);
  StartPlayChannel();
  mode_ = 1;
  return JQ_OK;
}

int DecodeChannel::CloseStream() {
  if (mode_ != 1) return JQ_OK;
  if (raw_.load()) LeaveRaw();
  StopPlayChannel();
  mode_ = 0;
  return JQ_OK;
}

int DecodeChannel::ResetStream() {
  if (mode_ != 1) return JQ_ERR_ARGUMENT;
  if (raw_.load()) return JQ_OK;
  // The flag keeps InputData from adding to the staging buffer while it is emptied. Bytes staged
  // but not yet sent are lost.
  if (!TakeBusyWaiting()) return JQ_ERR_BUSY;
  stagingFill_ = 0;
  std::fill(staging_.begin(), staging_.end(), 0);
  QbxPlayReset(DspNumber(), channel_);
  ReleaseBusy();
  return JQ_OK;
}

// Sends pieces as large as the card's free space, asked again before each one. With n = 16384 and
// 6000 bytes free, the first packet carries 6000 and the next up to 10384. A full card ends the
// loop with result 0 and *sent below n.
int DecodeChannel::Send(const uint8_t* data, int n, int* sent) {
  int result = 0;
  *sent = 0;
  while (result == 0 && *sent < n) {
    const int free = QbxPlayQueryFreeBufferSize(DspNumber(), channel_);
    if (free <= 0) break;
    const int k = std::min(free, n - *sent);
    VideoPacket p{};
    p.size = QBX_VIDEO_PACKET_SIZE;
    p.kind = QBX_KIND_STREAM;
    p.plane[0] = const_cast<uint8_t*>(data + *sent);
    p.planeBytes[0] = static_cast<uint32_t>(k);
    result = QbxPlaySendVideoPacket2(DspNumber(), channel_, &p, nullptr);
    if (result == 0) *sent += k;
  }
  return result;
}

// Returns how many bytes were taken, which is less than length when the card and the staging
// buffer are both full; the caller must offer the rest again. It does not wait for the busy flag.
int DecodeChannel::InputData(const uint8_t* data, int length) {
  if (mode_ != 1) return JQ_ERR_ARGUMENT;
  if (raw_.load()) return JQ_ERR_RAW_MODE;
  if (length < 0 || (length > 0 && !data)) return JQ_ERR_ARGUMENT;
  if (!TakeBusy()) return JQ_ERR_BUSY;
  const int packet = openMode_ == 1 ? 8192 : 16384;
  int taken = 0;
  while (true) {
    const int copy = std::min(length - taken, kStagingBytes - stagingFill_);
    if (copy > 0) std::memcpy(staging_.data() + stagingFill_, data + taken, static_cast<size_t>(copy));
    stagingFill_ += copy;
    int sent = 0;
    int error = 0;
    // Less than a packet stays staged. With 16384-byte packets and an empty buffer, a first call
    // of 10000 bytes sends nothing; a second one makes 20000, sends 16384 if the card has room,
    // and keeps 3616.
    if (stagingFill_ >= packet) {
      error = Send(staging_.data(), packet, &sent);
      std::memmove(staging_.data(), staging_.data() + sent, static_cast<size_t>(stagingFill_ - sent));
      stagingFill_ -= sent;
    }
    taken += copy;
    if (sent == 0 || taken >= length || error != 0) break;
  }
  // Only the bytes taken are written, so the rest is not recorded twice when the caller offers it
  // again.
  if (capture_ && taken > 0) {
    if (std::fwrite(data, 1, static_cast<size_t>(taken), capture_) != static_cast<size_t>(taken))
      TAVIX_LOG_WARN("decode channel capture file: write failed");
  }
  ReleaseBusy();
  return taken;
}

// ---- Raw pictures ------------------------------------------------------------------------

int DecodeChannel::SetRawPlayMode(int on) {
  if (mode_ != 1) return JQ_ERR_ARGUMENT;
  if ((on != 0) == raw_.load()) return JQ_OK;
  // The route moves between the play and the raw-play channel only while the busy flag
  // keeps stream input and the pacer out.
  if (!TakeBusyWaiting()) return JQ_ERR_BUSY;
  int r1 = 0, r2 = 0;
  if (on) {
    if (CardDisplayRegion* region = routes_[0]) {
      r1 = QbxPlaySetVideoOutput(DspNumber(), channel_, 0, 0, 0, 0);
      r2 = QbxRawPlaySetVideoOutput(DspNumber(), channel_, region->owner->DspNumber(),
                                    region->owner->DisplayNumber(), region->number);
    }
    raw_.store(true);
    ReleaseBusy();
    return -(r1 | r2);
  }
  ReleaseBusy();
  return LeaveRaw();
}

// Detaches the region from the raw channel before the play channel gets it back. Pictures still
// queued are not deleted: while raw mode is off, RawPacer lets their time run out unshown.
int DecodeChannel::LeaveRaw() {
  int r1 = 0, r2 = 0;
  if (CardDisplayRegion* region = routes_[0]) {
    r1 = QbxRawPlaySetVideoOutput(DspNumber(), channel_, 0, 0, 0);
    r2 = QbxPlaySetVideoOutput(DspNumber(), channel_, 0, region->owner->DspNumber(), region->owner->DisplayNumber(),
                               region->number);
  }
  raw_.store(false);
  {
    std::lock_guard<std::mutex> lock(slot_->mutex);
    slot_->ClearPicture();
  }
  return -(r1 | r2);
}

// Applies from the next InputRawData on; queued frames keep the size and duration they were built
// with. Kinds 0 and 1 are planar with U or V first, 2 is YUYV and 3 is UYVY.
int DecodeChannel::UpdateVideoFormat(int width, int height, int rate, int kind) {
  if (width < 1 || width > 704 || height < 1 || height > 576 || rate < 1 || rate > 25 || kind < 0 || kind > 3)
    return JQ_ERR_ARGUMENT;
  std::lock_guard<std::mutex> lock(rawMutex_);
  rawWidth_ = width;
  rawHeight_ = height;
  rawRate_ = rate;
  rawKind_ = kind;
  return JQ_OK;
}

int DecodeChannel::InputRawData(const uint8_t* data, int length) {
  if (mode_ != 1) return JQ_ERR_ARGUMENT;
  if (!raw_.load()) return JQ_ERR_RAW_MODE;
  int w, h, kind, rate;
  {
    std::lock_guard<std::mutex> lock(rawMutex_);
    w = rawWidth_;
    h = rawHeight_;
    kind = rawKind_;
    rate = rawRate_;
  }
  // UpdateVideoFormat never stores a rate of 0, so 0 means no format was set. The check also
  // guards the division by rate below.
  if (rate == 0 || !data) return JQ_ERR_ARGUMENT;
  // For 352 x 288 the planar size is 152064 bytes and the packed size 202752.
  const int64_t planar = static_cast<int64_t>(w) * h * 3 / 2;
  // Packed pictures carry two bytes per pixel.
  const int64_t need = kind >= 2 ? static_cast<int64_t>(w) * h * 2 : planar;
  if (length < need) return JQ_ERR_ARGUMENT;

  std::unique_ptr<RawFrame> frame;
  {
    std::unique_lock<std::mutex> lock(rawMutex_);
    // Reuse a free frame, allocate one while fewer than six wait, else sleep up to six times 10 ms
    // with the lock released so that RawPacer can retire a frame. After that the picture is
    // dropped, and the caller still gets JQ_OK.
    for (int tries = 0;; ++tries) {
      if (!rawFree_.empty()) {
        frame = std::move(rawFree_.front());
        rawFree_.pop_front();
        break;
      }
      if (static_cast<int>(rawQueue_.size()) < kRawQueueMax) {
        try {
          frame = std::make_unique<RawFrame>();
        } catch (...) {
          return JQ_OK;
        }
        break;
      }
      if (tries >= 6) return JQ_OK;  // dropped
      lock.unlock();
      Sleep(10);
      lock.lock();
    }
  }
  try {
    frame->buffer.resize(static_cast<size_t>(planar));
  } catch (...) {
    return JQ_OK;
  }
  uint8_t* y = frame->buffer.data();
  uint8_t* first = y + static_cast<ptrdiff_t>(w) * h;
  uint8_t* second = first + static_cast<ptrdiff_t>(w / 2) * (h / 2);
  uint8_t* u = first;
  uint8_t* v = second;
  if (kind <= 1) {
    std::memcpy(y, data, static_cast<size_t>(planar));
    if (kind == 1) std::swap(u, v);  // Y, V, U
  } else {
    PackedToPlanar(kind == 2 ? Packed422::Yuyv : Packed422::Uyvy, data, w * 2, w, h, y, u, v);
  }
  VideoPacket& p = frame->packet;
  p = VideoPacket{};
  p.size = QBX_VIDEO_PACKET_SIZE;
  p.kind = QBX_KIND_I420;
  p.width = static_cast<uint32_t>(w);
  p.height = static_cast<uint32_t>(h);
  p.lumaStride = static_cast<uint32_t>(w);
  p.chromaStride = static_cast<uint32_t>(w / 2);
  p.plane[0] = y;
  p.plane[1] = u;
  p.plane[2] = v;
  p.planeBytes[0] = static_cast<uint32_t>(w * h);
  p.planeBytes[1] = p.planeBytes[2] = static_cast<uint32_t>((w / 2) * (h / 2));
  // A rate of 25 gives 40 ms, 15 gives 66. leftMs equal to durationMs marks a frame whose time has
  // not started.
  frame->durationMs = frame->leftMs = 1000 / rate;
  std::lock_guard<std::mutex> lock(rawMutex_);
  rawQueue_.push_back(std::move(frame));
  return JQ_OK;
}

// Spends the elapsed time on the queue, front first. A frame is shown only if its time has not
// started and it covers what remains of the tick, so a late call skips ahead: with 120 ms elapsed
// and three 40 ms frames, the first two are retired unshown and the third is shown.
void DecodeChannel::RawPacer(int elapsedMs) {
  std::lock_guard<std::mutex> lock(rawMutex_);
  while (elapsedMs > 0 && !rawQueue_.empty()) {
    RawFrame& f = *rawQueue_.front();
    // TakeBusy comes last, so the flag is taken only when it is released below. If it is busy, the
    // frame's time still runs and the frame is never shown.
    if (f.leftMs >= elapsedMs && f.leftMs == f.durationMs && raw_.load() && TakeBusy()) {
      if (routes_[0]) {
        const int wait = 10;
        QbxRawPlaySendVideoPacket2(DspNumber(), channel_, &f.packet, &wait);
      }
      PicturePlanes pic;
      pic.width = static_cast<int>(f.packet.width);
      pic.height = static_cast<int>(f.packet.height);
      pic.y = f.packet.plane[0];
      pic.u = f.packet.plane[1];
      pic.v = f.packet.plane[2];
      pic.lumaStride = pic.width;
      pic.chromaStride = pic.width / 2;
      HandToSlot(pic);
      ReleaseBusy();
    }
    const int d = std::min(elapsedMs, f.leftMs);
    f.leftMs -= d;
    elapsedMs -= d;
    if (f.leftMs <= 0) {
      rawFree_.push_back(std::move(rawQueue_.front()));
      rawQueue_.pop_front();
    }
  }
}

void DecodeChannel::HandToSlot(const PicturePlanes& picture) {
  // Callers already hold callbackMutex (PacketCallback) or rawMutex_ (RawPacer), so the slot mutex
  // is the inner lock. Taking either of those while holding it could deadlock.
  bool resized;
  {
    std::lock_guard<std::mutex> lock(slot_->mutex);
    if (!slot_->stopped) slot_->Present(picture);
    resized = slot_->resizePending;
  }
  // The window changed its size: the DSP's pictures follow it.
  if (resized) ApplyScreenSize(*slot_);
}

int DecodeChannel::PacketCallback() {
  int result = 0;
  for (int i = 0; i < 8; ++i) {
    VideoPacket p{};
    p.size = QBX_VIDEO_PACKET_SIZE;
    result = QbxPlayReceiveVideoPacket(DspNumber(), channel_, &p);
    if (result != 0) break;
    // In raw mode decoded pictures are still received and released, but not handed on, so they do
    // not replace the raw ones in the slot.
    if (!raw_.load()) {
      PicturePlanes pic;
      pic.width = static_cast<int>(p.width);
      pic.height = static_cast<int>(p.height);
      pic.y = p.plane[0];
      pic.u = p.kind == QBX_KIND_YV12 ? p.plane[2] : p.plane[1];
      pic.v = p.kind == QBX_KIND_YV12 ? p.plane[1] : p.plane[2];
      pic.lumaStride = static_cast<int>(p.lumaStride ? p.lumaStride : p.width);
      pic.chromaStride = static_cast<int>(p.chromaStride ? p.chromaStride : p.width / 2);
      if (pic.y && pic.u && pic.v && pic.width > 0 && pic.height > 0) HandToSlot(pic);
    }
    QbxPlayReleaseVideoPacket(DspNumber(), channel_, &p);
  }
  return result;
}

// ---- Routing -----------------------------------------------------------------------------

int DecodeChannel::Route(int port, CardDisplayRegion* region) {
  if (port < 0 || port > QbxGetPort()) return JQ_ERR_ARGUMENT;
  if (routes_[port] == region) return JQ_OK;
  const bool viaRaw = port == 0 && raw_.load();
  // The old region is detached first, so if the new one is refused the port is left with no route.
  if (routes_[port]) {
    if (viaRaw) QbxRawPlaySetVideoOutput(DspNumber(), channel_, 0, 0, 0);
    else QbxPlaySetVideoOutput(DspNumber(), channel_, port, 0, 0, 0);
    routes_[port] = nullptr;
  }
  if (!region) return JQ_OK;
  const int r = viaRaw ? QbxRawPlaySetVideoOutput(DspNumber(), channel_, region->owner->DspNumber(),
                                                  region->owner->DisplayNumber(), region->number)
                       : QbxPlaySetVideoOutput(DspNumber(), channel_, port, region->owner->DspNumber(),
                                               region->owner->DisplayNumber(), region->number);
  if (r != 0) return r;  // a refused route is not remembered, and the caller learns why
  routes_[port] = region;
  return JQ_OK;
}

// ---- File mode ---------------------------------------------------------------------------

int DecodeChannel::OpenFile(const char* path) {
  if (!path) return JQ_ERR_ARGUMENT;
  if (file_) {
    const int r = CloseFile();
    if (r != JQ_OK) return r;
  }
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return JQ_ERR_FILE;
  std::unique_ptr<PlayFileReader> reader;
  try {
    reader = std::make_unique<PlayFileReader>();
  } catch (...) {
    std::fclose(f);
    return JQ_ERR_ARGUMENT;
  }
  reader->Open(path);
  {
    std::lock_guard<std::mutex> lock(fileMutex_);
    file_ = f;
  }
  reader_ = std::move(reader);
  CloseStream();
  if (mode_ != 2) {
    StopPlayChannel();
    QbxPlayEnterPlaybackMode(DspNumber(), channel_);
    mode_ = 2;
  }
  return JQ_OK;
}

int DecodeChannel::CloseFile() {
  if (!file_) return JQ_OK;
  if (!reader_) return JQ_ERR_ARGUMENT;
  // Stop playback first: the thread reads the file and moves the reader's position.
  if (thread_.joinable()) {
    const int r = Stop();
    // JQ_ERR_REFUSED only means there was no thread to stop. After a timeout everything stays
    // open, because the thread may still be reading the file.
    if (r != JQ_OK && r != JQ_ERR_REFUSED) return r;
  }
  reader_->Close();
  {
    std::lock_guard<std::mutex> lock(fileMutex_);
    std::fclose(file_);
    file_ = nullptr;
  }
  reader_.reset();
  StopPlayChannel();
  mode_ = 0;
  return JQ_OK;
}

int DecodeChannel::Play() {
  if (mode_ != 2) return JQ_ERR_ARGUMENT;
  // A thread that reached the end of the file by itself is done but still joinable. It must be
  // joined here, since assigning over a joinable std::thread ends the program.
  if (thread_.joinable()) {
    if (!threadDone_.load()) return JQ_ERR_REFUSED;
    thread_.join();
  }
  stopFlag_.store(false);
  threadDone_.store(false);
  try {
    thread_ = std::thread([this] { FileThread(); });
  } catch (...) {
    threadDone_.store(true);
    return JQ_ERR_THREAD;
  }
  return JQ_OK;
}

int DecodeChannel::Stop() {
  if (mode_ != 2) return JQ_ERR_ARGUMENT;
  if (!thread_.joinable()) return JQ_ERR_REFUSED;
  speed_ = 0;
  {
    // Set under the mutex WaitStop sleeps on; otherwise the flag could change between its test and
    // its sleep, and the wake-up would be missed.
    std::lock_guard<std::mutex> lock(stopMutex_);
    stopFlag_.store(true);
  }
  stopCv_.notify_all();
  // std::thread has no join with a time limit, so threadDone_ is polled for up to five seconds.
  // After a timeout the thread stays joinable and Stop can be called again.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
  while (!threadDone_.load()) {
    if (std::chrono::steady_clock::now() >= until) return JQ_ERR_BUSY;
    Sleep(2);
  }
  thread_.join();
  {
    std::lock_guard<std::mutex> lock(fileMutex_);
    if (file_) std::rewind(file_);
  }
  if (!reader_) return JQ_ERR_ARGUMENT;
  reader_->SetReadPosition(0);
  return JQ_OK;
}

int DecodeChannel::Pause(int pause) {
  if (mode_ != 2) return JQ_ERR_ARGUMENT;
  if (pause) QbxPlayPause(DspNumber(), channel_);
  else QbxPlayResume(DspNumber(), channel_);
  return JQ_OK;
}

int DecodeChannel::SetSpeed(int speed) {
  if (mode_ != 2 || speed < -4 || speed > 4) return JQ_ERR_ARGUMENT;
  speed_ = speed;
  if (speed == -4) {
    QbxPlayStep(DspNumber(), channel_);
    return JQ_OK;
  }
  const int r = QbxPlaySetSpeedMode(DspNumber(), channel_, kSpeedMode[speed + 4]);
  return r == 0 ? JQ_OK : -r;
}

int DecodeChannel::GetSpeed(int* speed) {
  if (mode_ != 2 || !speed) return JQ_ERR_ARGUMENT;
  *speed = speed_;
  return JQ_OK;
}

int DecodeChannel::GetFrameRate(int* rate) {
  if (!rate || !reader_) return JQ_ERR_ARGUMENT;
  int second = 0;
  QbxPlayGetFPS2(DspNumber(), channel_, &second);
  *rate = second;
  return JQ_OK;
}

void DecodeChannel::SetEndMessage(intptr_t window, uint32_t message) {
  std::lock_guard<std::mutex> lock(stopMutex_);
  endWindow_ = window;
  endMessage_ = message;
  haveEndMessage_ = true;
}

// A nonzero mode sends its delay at once, but the choice between playback and stream mode is made
// by the next OpenStream.
int DecodeChannel::SetStreamOpenMode(int mode) {
  if (mode == openMode_) return JQ_OK;
  if (mode < 0 || mode > 5) return JQ_ERR_ARGUMENT;
  delay_ = mode != 0;
  if (delay_) QbxPlaySetDelayTime(DspNumber(), channel_, kDelayMs[mode]);
  openMode_ = mode;
  return JQ_OK;
}

// Moves the file to the position already stored in the reader, so that must be set first. The
// mutex keeps FileThread from reading until the card is reset too.
bool DecodeChannel::Reposition() {
  std::lock_guard<std::mutex> lock(fileMutex_);
  if (!file_ || !reader_) return false;
  fseeko(file_, static_cast<off_t>(reader_->ReadPosition()), SEEK_SET);
  QbxPlayReset(DspNumber(), channel_);
  return true;
}

int DecodeChannel::RenderedFrames() {
  const int n = QbxPlayGetRendedNr(DspNumber(), channel_);
  if (reader_) reader_->SetCurrentFrame(n);
  return n;
}

bool DecodeChannel::WaitStop(int ms) {
  std::unique_lock<std::mutex> lock(stopMutex_);
  return stopCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopFlag_.load(); });
}

// Feeds the file to the card in pieces no larger than its free space, until a stop or the end of
// the file. Each way out sets threadDone_, which Stop polls and Play checks, even when the buffer
// cannot be allocated.
void DecodeChannel::FileThread() {
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(kReadBytes);
  } catch (...) {
    threadDone_.store(true);
    return;
  }
  const int dsp = DspNumber();
  StartPlayChannel();
  QbxPlaySetFileOff(dsp, channel_, 0);
  auto send = [&](size_t n) {
    if (n == 0) return;
    VideoPacket p{};
    p.size = QBX_VIDEO_PACKET_SIZE;
    p.kind = QBX_KIND_STREAM;
    p.plane[0] = buffer.data();
    p.planeBytes[0] = static_cast<uint32_t>(n);
    QbxPlaySendVideoPacket2(dsp, channel_, &p, nullptr);
  };
  bool ended = false;
  while (!stopFlag_.load() && !ended) {
    const int free = QbxPlayQueryFreeBufferSize(dsp, channel_);
    if (free <= 0) {
      WaitStop(100);
      continue;
    }
    size_t n = 0;
    bool eof = false;
    {
      std::lock_guard<std::mutex> lock(fileMutex_);
      if (!file_) break;
      n = std::fread(buffer.data(), 1, static_cast<size_t>(std::min(free, kReadBytes)), file_);
      // A read error counts as the end; otherwise the loop would go on with nothing to read.
      eof = std::feof(file_) != 0 || std::ferror(file_) != 0;
    }
    if (reader_) reader_->AddReadPosition(static_cast<int64_t>(n));
    if (!eof) {
      send(n);
      continue;
    }
    // The end of the file: mark it, then wait for the DSP to play what it holds.
    if (WaitStop(200)) break;
    QbxPlaySetFileOff(dsp, channel_, 1);
    send(n);
    bool resumed = false;
    // At 100 ms a poll this gives up after about 1000 seconds.
    for (int poll = 0; poll < 10000; ++poll) {
      if (stopFlag_.load()) break;
      if (QbxPlayIsFilePlayOver(dsp, channel_) == 1) break;
      if (WaitStop(100)) break;
      const int64_t limit = reader_ ? reader_->ScanLimit() : 0;
      // Below 99 percent of the scan limit the position must have been moved back: with a limit of
      // 1000000, anything under 990000 resumes reading. With a limit of 0 nothing does.
      if (reader_ && reader_->ReadPosition() < limit * 99 / 100) {
        // Repositioned meanwhile: the data goes on.
        QbxPlaySetFileOff(dsp, channel_, 0);
        resumed = true;
        break;
      }
    }
    if (!resumed) ended = true;
  }
  if (!stopFlag_.load() && ended) {
    intptr_t window;
    uint32_t message;
    bool have;
    {
      std::lock_guard<std::mutex> lock(stopMutex_);
      window = endWindow_;
      message = endMessage_;
      have = haveEndMessage_;
    }
    if (have && window != 0) {
      if (JQ_MessagePoster poster = Lib().poster.load()) poster(window, message, 0, 0);
    }
    if (reader_) reader_->SetReadPosition(0);
  }
  // threadDone_ is set last, so the time limit in Stop also covers stopping the channel and the
  // join that follows is short.
  StopPlayChannel();
  threadDone_.store(true);
}

// ---- Capture -----------------------------------------------------------------------------

int DecodeChannel::StartCapture(const char* path) {
  if (!path) return JQ_ERR_ARGUMENT;
  CreateFoldersOf(path);
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return JQ_ERR_FILE;
  // Stream input writes the capture file while it holds the busy flag.
  if (!TakeBusyWaiting()) {
    std::fclose(f);
    return JQ_ERR_BUSY;
  }
  if (capture_) std::fclose(capture_);
  capture_ = f;
  ReleaseBusy();
  return JQ_OK;
}

int DecodeChannel::StopCapture() {
  if (!TakeBusyWaiting()) return JQ_ERR_BUSY;
  if (capture_) std::fclose(capture_);
  capture_ = nullptr;
  ReleaseBusy();
  return JQ_OK;
}

}  // namespace tavix::cardlink
