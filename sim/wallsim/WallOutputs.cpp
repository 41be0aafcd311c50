/*
 * Turns the plan of each wall output into an RGB picture built from live H.264 streams. A worker
 * thread compares the items the plans show now with the open sources, and logs in, starts or
 * closes streams to match; windows with equal keys share one source. The library's callback
 * decodes frames into the source's latest picture, and Compose scales that picture into a grid of
 * windows. mutex_ guards plans, sources and notes, while each source has its own mutex for its
 * picture and state. Where both are held, mutex_ is taken first.
 */
#include "sim/wallsim/WallOutputs.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>

#include "platform/Clock.h"
#include "platform/PngFile.h"
#include "sdk/devproto/StreamFrame.h"
#include "sdk/netsdk/NetSdk.h"

namespace tavix::wallsim {
namespace {

using Steady = std::chrono::steady_clock;

constexpr uint8_t kBackground[3] = {20, 28, 56};  // an output without a plan
constexpr uint8_t kGrid[3] = {90, 96, 110};       // lines between windows
constexpr uint8_t kWaiting[3] = {48, 52, 60};     // a window whose stream is opening
constexpr uint8_t kNoSignal[3] = {70, 70, 70};
constexpr uint8_t kEmpty[3] = {34, 40, 52};       // a window without items
constexpr uint8_t kText[3] = {240, 240, 240};
constexpr uint8_t kTextBox[3] = {0, 0, 0};

// 5x7 glyphs, one byte per row, bit 4 = leftmost column.
struct Glyph {
  char c;
  uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},     {'2', {14, 17, 1, 2, 4, 8, 31}},
    {'3', {31, 2, 4, 2, 1, 17, 14}},     {'4', {2, 6, 10, 18, 31, 2, 2}},    {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},      {'8', {14, 17, 17, 14, 17, 17, 14}},
    {'9', {14, 17, 17, 15, 1, 2, 12}},   {'C', {14, 17, 16, 16, 16, 17, 14}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'W', {17, 17, 17, 21, 21, 21, 10}}, {'n', {0, 0, 22, 25, 17, 17, 17}},
    {'o', {0, 0, 14, 17, 17, 17, 14}},   {'s', {0, 0, 15, 16, 14, 1, 30}},   {'i', {4, 0, 12, 4, 4, 4, 14}},
    {'g', {0, 0, 15, 17, 15, 1, 14}},    {'a', {0, 0, 14, 1, 15, 17, 15}},   {'l', {12, 4, 4, 4, 4, 4, 14}},
    {'c', {0, 0, 14, 16, 16, 17, 14}},   {'h', {16, 16, 22, 25, 17, 17, 17}}, {':', {0, 12, 12, 0, 12, 12, 0}},
    {'.', {0, 0, 0, 0, 0, 12, 12}},      {'/', {1, 1, 2, 4, 8, 16, 16}},     {' ', {0, 0, 0, 0, 0, 0, 0}},
};

// Characters without a glyph, such as most letters of a host name, get a placeholder of the same
// size, so the text keeps its length and spacing.
const uint8_t* GlyphRows(char c) {
  for (const Glyph& g : kGlyphs) {
    if (g.c == c) return g.rows;
  }
  static constexpr uint8_t kUnknown[7] = {31, 17, 17, 17, 17, 17, 31};
  return kUnknown;
}

// Only a view: rgb is a reference, so a copied Canvas paints the same pixels. The vector must
// already hold width * height * 3 bytes.
struct Canvas {
  int width;
  int height;
  std::vector<uint8_t>& rgb;

  // x1 and y1 are excluded, and the rectangle is clipped to the picture: from x0 = -5 to x1 = 10,
  // columns 0 to 9 are painted.
  void Fill(int x0, int y0, int x1, int y1, const uint8_t colour[3]) {
    x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(width, x1), y1 = std::min(height, y1);
    for (int y = y0; y < y1; ++y) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x0) * 3];
      for (int x = x0; x < x1; ++x, p += 3) std::copy(colour, colour + 3, p);
    }
  }
  // Text on a dark box, its top left corner at (x0, y0); cut at x1.
  void Text(int x0, int y0, int x1, int scale, const std::string& text) {
    // A character takes five glyph columns and one column of space. The box adds a margin of one
    // scaled pixel on each side, which makes it 7 + 2 = 9 rows high.
    const int cell = 6 * scale;
    // Only whole characters are shown. With 200 pixels at scale 2 there is room for (200 - 4) / 12
    // = 16 of them; with no room for one, not even the box is painted.
    const int shown = std::min(static_cast<int>(text.size()), std::max(0, (x1 - x0 - 2 * scale) / cell));
    if (shown == 0) return;
    Fill(x0, y0, x0 + shown * cell + 2 * scale, y0 + 9 * scale, kTextBox);
    for (int i = 0; i < shown; ++i) {
      const uint8_t* rows = GlyphRows(text[static_cast<size_t>(i)]);
      const int gx = x0 + scale + i * cell;
      for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 5; ++c) {
          // 0x10 is the leftmost column and moves right with c. Each set bit becomes a square of
          // scale by scale pixels.
          if ((rows[r] & (0x10 >> c)) != 0) Fill(gx + c * scale, y0 + scale + r * scale, gx + (c + 1) * scale, y0 + scale + (r + 1) * scale, kText);
        }
      }
    }
  }
};

// Uses the machine's local time zone, so 01:02:03 local time gives 3723.
int SecondOfDay(int64_t wallMs) {
  const time_t seconds = static_cast<time_t>(wallMs / 1000);
  tm local{};
  localtime_r(&seconds, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

}  // namespace

// One live stream shared by every window that shows it.
struct WallOutputs::Source {
  explicit Source(Key k) : key(std::move(k)) {}
  // Frees the decoding state only. The callback holds a bare pointer to this object, so Close must
  // have cleared it and ended the play before the last reference goes.
  ~Source() {
    sws_freeContext(scaler);
    av_frame_free(&latest);
    av_frame_free(&decoded);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
  }

  const Key key;
  std::string name;  // "address:port/channel/subStream"
  int32_t login = 0;  // worker thread only
  int32_t play = 0;   // worker thread only

  // The media thread only (after the callback is set, until it is cleared).
  bool decoderMade = false;
  AVCodecContext* codec = nullptr;
  AVFrame* decoded = nullptr;
  AVPacket* packet = nullptr;

  mutable std::mutex mutex;
  // Not reset once set: a failed source shows a picture again only after it has been dropped from
  // sources_ and opened anew under the same key.
  bool failed = false;           // guarded by mutex
  bool open = false;             // guarded by mutex: the stream runs
  uint64_t frames = 0;           // guarded by mutex
  AVFrame* latest = nullptr;     // guarded by mutex
  Steady::time_point since;      // guarded by mutex: opened, or the last picture
  SwsContext* scaler = nullptr;  // guarded by mutex

  static void OnData(int32_t, int32_t type, const uint8_t* data, uint32_t length, intptr_t user) {
    if (type != NETSDK_DATA_VIDEO) return;
    auto* self = reinterpret_cast<Source*>(user);
    const auto header = devproto::DecodeFrameHeader(data, length);
    // Other codecs are ignored, and so is a frame whose header promises more payload than was
    // delivered, which would make Decode read past the data.
    if (!header || header->codec != static_cast<uint8_t>(devproto::FrameCodec::H264) ||
        length < devproto::kFrameHeaderSize + header->payloadLength) {
      return;
    }
    self->Decode(data + devproto::kFrameHeaderSize, header->payloadLength);
  }

  void Decode(const uint8_t* payload, uint32_t size) {
    // The decoder is made with the first frame. The flag is set before the attempt, so a failed
    // one is not repeated for each frame.
    if (!decoderMade) {
      decoderMade = true;
      const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
      if (h264 != nullptr) codec = avcodec_alloc_context3(h264);
      decoded = av_frame_alloc();
      packet = av_packet_alloc();
      if (codec != nullptr) {
        // Decoding with several frame threads would hold pictures back; one thread and the low
        // delay flag bring them out as early as possible.
        codec->thread_count = 1;
        codec->flags |= AV_CODEC_FLAG_LOW_DELAY;
        // Freeing also sets codec to null, so this and later calls return at the check below.
        if (avcodec_open2(codec, h264, nullptr) < 0) avcodec_free_context(&codec);
      }
    }
    if (codec == nullptr || decoded == nullptr || packet == nullptr || av_new_packet(packet, static_cast<int>(size)) < 0) return;
    // The payload is copied because FFmpeg's decoders may read a little past the end of a packet;
    // av_new_packet adds the padding they need.
    std::copy(payload, payload + size, packet->data);
    const int sent = avcodec_send_packet(codec, packet);
    av_packet_unref(packet);
    if (sent < 0) return;
    // A packet can yield no picture, one or several, so the decoder is emptied each time. The lock
    // is taken per picture and only for the hand-over, so Draw does not wait for decoding.
    while (avcodec_receive_frame(codec, decoded) == 0) {
      std::lock_guard<std::mutex> lock(mutex);
      if (latest == nullptr) latest = av_frame_alloc();
      if (latest != nullptr) {
        // av_frame_move_ref overwrites its target without releasing it, so the previous picture
        // must be let go first.
        av_frame_unref(latest);
        av_frame_move_ref(latest, decoded);
        ++frames;
        since = Steady::now();
      }
      // Does nothing after a move, but releases the picture when latest could not be allocated.
      av_frame_unref(decoded);
    }
  }

  // Scales the latest picture into the canvas rectangle; false when there is none.
  bool Draw(Canvas& canvas, int x0, int y0, int w, int h) {
    std::lock_guard<std::mutex> lock(mutex);
    if (latest == nullptr || latest->width <= 0 || latest->height <= 0 || w <= 0 || h <= 0) return false;
    // The context is reused while sizes and format stay the same; otherwise the old one is freed
    // and replaced, so the result must go back into scaler. Windows of different sizes on one
    // source replace it in turn.
    scaler = sws_getCachedContext(scaler, latest->width, latest->height, static_cast<AVPixelFormat>(latest->format), w, h,
                                  AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler == nullptr) return false;
    // libswscale writes whole blocks: rows are padded, copied into the canvas after.
    const int stride = (w * 3 + 63) / 64 * 64;
    // For w = 100, a row's 300 bytes get a stride of 320. One spare row follows the h rows that
    // are used.
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * static_cast<size_t>(h + 1));
    uint8_t* dst[4] = {rows.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {stride, 0, 0, 0};
    // The canvas is written only after the whole picture has been scaled, so a failure here leaves
    // it as it was.
    if (sws_scale(scaler, latest->data, latest->linesize, 0, latest->height, dst, dstStride) != h) return false;
    for (int y = 0; y < h; ++y) {
      // Nothing is clipped here, unlike in Fill: the caller must pass a rectangle that lies inside
      // the canvas.
      std::copy_n(&rows[static_cast<size_t>(y) * stride], static_cast<size_t>(w) * 3,
                  &canvas.rgb[(static_cast<size_t>(y0 + y) * canvas.width + x0) * 3]);
    }
    return true;
  }
};

WallOutputs::WallOutputs(const WallSimOptions& options) : options_(options), clock_(options.clock) {
  // The sizes are limited here once, and Compose uses them unchecked: an asked width of 10 becomes
  // 64, and 10000 becomes 4096.
  options_.outputWidth = std::clamp(options_.outputWidth, 64, 4096);
  options_.outputHeight = std::clamp(options_.outputHeight, 64, 4096);
}

// The worker must be joined before the members go; destroying a joinable std::thread ends the
// program.
WallOutputs::~WallOutputs() { Stop(); }

// A second call while the worker exists does nothing. After Stop the worker can be started again,
// but the outputs are then empty and need new plans through Run.
void WallOutputs::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (worker_.joinable()) return;
  stop_ = false;
  worker_ = std::thread([this] { WorkerLoop(); });
}

// The worker is joined first, because login and play belong to it until it has ended. mutex_ is
// not held during the join, since the worker needs it to finish, nor while the streams are closed,
// since that may take time.
void WallOutputs::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  std::map<Key, std::shared_ptr<Source>> sources;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sources.swap(sources_);
    for (auto& o : outputs_) o = Running{};
  }
  for (auto& [key, source] : sources) Close(source);
}

// A null plan clears the output. Running the same plan again restarts its rotation, as both start
// times are taken anew.
void WallOutputs::Run(int output, std::shared_ptr<const Plan> plan) {
  if (output < 0 || output >= kOutputs) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Running& r = outputs_[output];
    r.plan = std::move(plan);
    r.startMonoMs = clock_ ? clock_->MonotonicMs() : platform::MonotonicMs();
    r.startWallMs = clock_ ? clock_->WallMs() : platform::WallMs();
    // Reset under the same lock as the plan change, so that a waiter does not take the settled
    // state of the old plan for the new one.
    settled_ = false;
  }
  wake_.notify_all();
}

void WallOutputs::Clear(int output) { Run(output, nullptr); }

// Two windows share a stream only if all six values agree; the same channel under another user
// gets a login and a stream of its own.
WallOutputs::Key WallOutputs::KeyOf(const PlanChannel& item) {
  return {item.address, item.port, item.user, item.password, item.channel, item.subStream};
}

// Finds the running task and the item each window shows at this moment. The caller holds mutex_.
// The result points into the plan, so whoever uses it after unlocking must keep the plan alive.
WallOutputs::Current WallOutputs::CurrentOf(const Running& running) const {
  Current current;
  if (!running.plan) return current;
  const Plan& plan = *running.plan;
  int64_t elapsedMs = 0;
  if (plan.project.empty()) {
    // A plan without a project must have at least one task; its first one runs. Its time is
    // monotonic, so setting the wall clock does not shift the rotation.
    current.task = &plan.tasks.front();
    elapsedMs = (clock_ ? clock_->MonotonicMs() : platform::MonotonicMs()) - running.startMonoMs;
  } else {
    // The last start at or before the present time of day; before the first, the last
    // one of the day before still runs.
    const int64_t nowWall = clock_ ? clock_->WallMs() : platform::WallMs();
    const int now = SecondOfDay(nowWall);
    // Relies on the starts being in ascending order. With starts at 28800 (08:00) and 72000
    // (20:00), a time of 25200 (07:00) matches neither in the loop, and the 20:00 start stays
    // chosen.
    const PlanStart* start = &plan.project.back();
    for (const PlanStart& s : plan.project) {
      if (s.secondOfDay <= now) start = &s;
    }
    current.task = plan.Task(start->taskId);
    // Seconds since that start, wrapped over midnight: 25200 - 72000 = -46800 becomes 39600, which
    // is eleven hours.
    const int64_t ago = ((now - start->secondOfDay) % 86400 + 86400) % 86400;
    const int64_t began = (nowWall / 1000 - ago) * 1000;
    // The rotation counts from the task's start or from Run, whichever is later, so a plan put on
    // in the middle of a task begins with its first items.
    elapsedMs = nowWall - std::max(began, running.startWallMs);
  }
  if (current.task == nullptr) return current;
  // The elapsed time could be negative after the wall clock has been set back; the modulo below
  // needs zero or more.
  elapsedMs = std::max<int64_t>(0, elapsedMs);
  for (const PlanWindow& w : current.task->windows) {
    const PlanChannel* item = nullptr;
    if (!w.items.empty()) {
      int64_t cycle = 0;
      for (const PlanChannel& c : w.items) cycle += static_cast<int64_t>(c.staySeconds) * 1000;
      // The stays must add up to more than zero. With stays of 10 and 5 seconds and 27 seconds
      // elapsed, at is 12 seconds; the first item leaves 2, the second takes it below zero and is
      // shown.
      int64_t at = elapsedMs % cycle;
      for (const PlanChannel& c : w.items) {
        item = &c;
        at -= static_cast<int64_t>(c.staySeconds) * 1000;
        if (at < 0) break;
      }
    }
    // Empty windows add a null, so that an item's index remains its window number.
    current.items.push_back(item);
  }
  return current;
}

// Marks a source as failed and notes the reason, once per source however many windows show it. The
// two locks are taken one after the other, never together, because the worker takes them in the
// opposite order; the caller may hold neither.
void WallOutputs::Fail(Source& source, const std::string& why) const {
  {
    std::lock_guard<std::mutex> lock(source.mutex);
    if (source.failed) return;
    source.failed = true;  // a stale stream stays open until no output shows it
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ++noSignal_;
  AddNoteLocked("source " + source.name + ": " + why);
}

// The caller holds mutex_. A full list loses its oldest half at once, so the removal is not
// repeated for each new note.
void WallOutputs::AddNoteLocked(std::string text) const {
  if (notes_.size() >= kMaxNotes) notes_.erase(notes_.begin(), notes_.begin() + static_cast<std::ptrdiff_t>(kMaxNotes / 2));
  notes_.push_back(std::move(text));
}

void WallOutputs::Note(std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  AddNoteLocked(std::move(text));
}

// Runs on the worker thread without mutex_, as the calls to the device may take long. After a
// failure the source stays in sources_, so it is not tried again on the next pass.
void WallOutputs::Open(const std::shared_ptr<Source>& source) {
  const auto& [address, port, user, password, channel, subStream] = source->key;
  NetSdkDeviceInfo info{};
  int32_t error = 0;
  source->login = NetSdk_LoginEx(address.c_str(), port, user.c_str(), password.c_str(), 0, nullptr, &info, &error);
  if (source->login <= 0) {
    char code[16];
    std::snprintf(code, sizeof(code), "%08x", static_cast<unsigned>(NetSdk_GetLastError()));
    source->login = 0;
    Fail(*source, "login failed (reason " + std::to_string(error) + ", " + code + ")");
    return;
  }
  // Channels count from 0, so a device with 4 channels has 0 to 3. The login is kept here and
  // ended later by Close.
  if (channel >= info.channels) {
    Fail(*source, "the device has no such channel");
    return;
  }
  // Indexed by subStream; values outside 0 to 2 use the nearest end, so 5 is treated as 2.
  static constexpr int32_t kStreamTypes[3] = {0, 3, 4};
  source->play = NetSdk_StartRealPlay(source->login, channel, 0, kStreamTypes[std::clamp(subStream, 0, 2)]);
  if (source->play <= 0) {
    source->play = 0;
    char code[16];
    std::snprintf(code, sizeof(code), "%08x", static_cast<unsigned>(NetSdk_GetLastError()));
    Fail(*source, std::string("the stream did not start (") + code + ")");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(source->mutex);
    source->open = true;
    // The time without a picture counts from the opening, so a stream that never delivers one also
    // becomes stale.
    source->since = Steady::now();
  }
  // Passes a bare pointer that does not keep the source alive. From here on the decoder fields
  // belong to the media thread.
  NetSdk_SetRealDataCallback(source->play, &Source::OnData, reinterpret_cast<intptr_t>(source.get()));
}

// Undoes Open in reverse order and also handles a source that got only as far as the login or was
// never opened. The handles are zeroed, so a second call ends nothing twice.
void WallOutputs::Close(const std::shared_ptr<Source>& source) {
  if (source->play > 0) {
    NetSdk_SetRealDataCallback(source->play, nullptr, 0);  // waits for a running call
    NetSdk_StopRealPlay(source->play);
    source->play = 0;
  }
  if (source->login > 0) {
    NetSdk_Logout(source->login);
    source->login = 0;
  }
  std::lock_guard<std::mutex> lock(source->mutex);
  source->open = false;
}

// Each pass works out under the lock which streams should exist, changes sources_ to match, and
// then closes and opens them with the lock released.
void WallOutputs::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    std::set<Key> wanted;
    std::vector<std::shared_ptr<Source>> toOpen, toClose;
    for (const Running& r : outputs_) {
      for (const PlanChannel* item : CurrentOf(r).items) {
        if (item == nullptr) continue;
        const Key key = KeyOf(*item);
        wanted.insert(key);
        if (sources_.count(key) != 0) continue;
        auto source = std::make_shared<Source>(key);
        source->name = item->address + ":" + std::to_string(item->port) + "/" + std::to_string(item->channel) + "/" +
                       std::to_string(item->subStream);
        // Entered before it is opened, so that a second window with the same key finds it in this
        // pass and Compose can already show the window as waiting.
        sources_[key] = source;
        // An item with a known problem is never opened, but its failed source stays in the map, so
        // the problem is noted once and not on every pass.
        if (item->problem.empty()) {
          toOpen.push_back(source);
        } else {
          // Fail cannot be used here: it locks mutex_, which this thread already holds.
          std::lock_guard<std::mutex> sourceLock(source->mutex);
          source->failed = true;
          ++noSignal_;
          AddNoteLocked("source " + source->name + ": " + item->problem);
        }
      }
    }
    for (auto it = sources_.begin(); it != sources_.end();) {
      if (wanted.count(it->first) == 0) {
        toClose.push_back(it->second);
        it = sources_.erase(it);
      } else {
        ++it;
      }
    }
    const bool idle = toOpen.empty() && toClose.empty();
    if (!idle) settled_ = false;
    // These have left sources_ but may still be running; OpenStreams lists them from here until
    // Close is done.
    closing_.insert(closing_.end(), toClose.begin(), toClose.end());
    lock.unlock();
    // Old streams end before new ones start, so a change of items does not keep both open on a
    // device.
    for (auto& s : toClose) Close(s);
    for (auto& s : toOpen) Open(s);
    lock.lock();
    closing_.clear();
    // Only a pass that found nothing to do counts as settled. Run may have changed a plan while
    // the lock was free; WaitForStreamsSettled compares the keys again and so notices it.
    settled_ = idle;
    wake_.notify_all();
    // Rotations and project starts come with time and wake nobody, so the plans are looked at
    // every 20 ms. After a pass with work the next one follows at once.
    if (idle) wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_ || !settled_; });
  }
}

// The caller holds mutex_. The result has one entry per window, null for an empty window or a
// source the worker has not made yet; the shared pointers keep sources alive after the lock is
// released.
std::vector<std::shared_ptr<WallOutputs::Source>> WallOutputs::SourcesOf(const Current& current) const {
  std::vector<std::shared_ptr<Source>> out;
  for (const PlanChannel* item : current.items) {
    std::shared_ptr<Source> s;
    if (item != nullptr) {
      auto it = sources_.find(KeyOf(*item));
      if (it != sources_.end()) s = it->second;
    }
    out.push_back(std::move(s));
  }
  return out;
}

// Paints one output as it is now. Plan, items and sources are copied under mutex_ and drawn
// without it, so scaling does not hold up the worker. An output number out of range gives an empty
// picture, and one without a running task only the background.
WallPicture WallOutputs::Compose(int output) const {
  WallPicture picture;
  if (output < 0 || output >= kOutputs) return picture;
  picture.width = options_.outputWidth;
  picture.height = options_.outputHeight;
  picture.rgb.assign(static_cast<size_t>(picture.width) * picture.height * 3, 0);
  Canvas canvas{picture.width, picture.height, picture.rgb};
  canvas.Fill(0, 0, picture.width, picture.height, kBackground);

  std::shared_ptr<const Plan> plan;  // keeps the items alive after the lock
  Current current;
  std::vector<std::shared_ptr<Source>> sources;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    plan = outputs_[output].plan;
    current = CurrentOf(outputs_[output]);
    sources = SourcesOf(current);
  }
  if (current.task == nullptr) return picture;
  picture.running = true;
  picture.taskId = current.task->id;
  const int count = static_cast<int>(current.items.size());
  // The smallest square grid that holds all windows: 5 windows give ceil(2.24) = 3, so nine cells,
  // of which the last four stay background.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  canvas.Fill(0, 0, picture.width, picture.height, kGrid);
  for (int i = count; i < side * side; ++i) {  // cells beyond the task's windows
    const int col = i % side, row = i / side;
    canvas.Fill(col * picture.width / side + 1, row * picture.height / side + 1, (col + 1) * picture.width / side,
                (row + 1) * picture.height / side, kBackground);
  }
  // Taken before the sources are locked. A picture that arrives later makes the difference below
  // negative, which does not count as stale.
  const Steady::time_point now = Steady::now();
  for (int i = 0; i < count; ++i) {
    const int col = i % side, row = i / side;
    // Multiplying before dividing spreads the remainder, so the cells fill the whole width. The
    // pixels left out at the edges show the grid colour: at width 1920 and side 3, the middle
    // column runs from 641 up to, but not including, 1279.
    const int x0 = col * picture.width / side + 1, x1 = (col + 1) * picture.width / side - 1;
    const int y0 = row * picture.height / side + 1, y1 = (row + 1) * picture.height / side - 1;
    const int scale = x1 - x0 >= 600 ? 3 : x1 - x0 >= 300 ? 2 : 1;
    WallWindow info;
    info.window = i;
    const PlanChannel* item = current.items[static_cast<size_t>(i)];
    if (item == nullptr) {
      canvas.Fill(x0, y0, x1, y1, kEmpty);
      picture.windows.push_back(info);
      continue;
    }
    info.hasItem = true;
    info.address = item->address;
    info.port = item->port;
    info.channel = item->channel;
    info.subStream = item->subStream;
    Source* source = sources[static_cast<size_t>(i)].get();
    bool drawn = false;
    if (source != nullptr) {
      bool stale = false;
      {
        // Released before Fail and Draw, which lock the same mutex themselves.
        std::lock_guard<std::mutex> lock(source->mutex);
        info.frames = source->frames;
        info.noSignal = source->failed;
        stale = source->open && now - source->since > std::chrono::milliseconds(options_.staleMs);
      }
      if (stale) {
        Fail(*source, "no picture for " + std::to_string(options_.staleMs) + " ms");
        info.noSignal = true;
      }
      // Draw fails until the first picture has been decoded; the window then gets the waiting
      // colour below.
      if (!info.noSignal) drawn = source->Draw(canvas, x0, y0, x1 - x0, y1 - y0);
    }
    if (info.noSignal) {
      canvas.Fill(x0, y0, x1, y1, kNoSignal);
      const std::string text = "no signal";
      // The width of the box Text paints at double scale: 9 characters at scale 1 need 9 * 12 + 4
      // = 112 pixels. The text is centred with it, or starts at the left edge if the window is
      // narrower.
      const int w = static_cast<int>(text.size()) * 6 * scale * 2 + 4 * scale;
      Canvas{canvas.width, canvas.height, canvas.rgb}.Text(x0 + std::max(0, (x1 - x0 - w) / 2), (y0 + y1) / 2 - 9 * scale, x1, scale * 2, text);
    } else if (!drawn) {
      canvas.Fill(x0, y0, x1, y1, kWaiting);
    }
    const std::string caption = std::to_string(i + 1) + " CH" + std::to_string(item->channel + 1) + " " + item->address + ":" +
                                std::to_string(item->port);
    // At the top right: the device's own overlay takes the left corners.
    const int captionWidth = static_cast<int>(caption.size()) * 6 * scale + 2 * scale;
    // A caption wider than the window starts at its left edge and is cut on the right, so the
    // window and channel numbers remain readable.
    canvas.Text(std::max(x0 + 2, x1 - 2 - captionWidth), y0 + 2, x1, scale, caption);
    picture.windows.push_back(info);
  }
  return picture;
}

// True once each window with an item has a picture or has failed, so an output without a plan is
// ready at once. The items are worked out again on every try, as the rotation may move on. A
// timeout of 0 still checks once.
bool WallOutputs::WaitForPictures(int output, int timeoutMs) const {
  const auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    bool ready = true;
    {
      // Held only for the check and released before the sleep; otherwise the worker could not add
      // the sources being waited for.
      std::lock_guard<std::mutex> lock(mutex_);
      if (output < 0 || output >= kOutputs) return false;
      const Current current = CurrentOf(outputs_[output]);
      const auto sources = SourcesOf(current);
      for (size_t i = 0; i < current.items.size() && ready; ++i) {
        if (current.items[i] == nullptr) continue;
        const Source* s = sources[i].get();
        if (s == nullptr) {
          ready = false;
          continue;
        }
        std::lock_guard<std::mutex> sourceLock(s->mutex);
        ready = s->failed || s->frames > 0;
      }
    }
    if (ready) return true;
    if (Steady::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Waits until the worker has nothing left to open or close; this says nothing about pictures
// having arrived. It also returns true when the outputs are stopped, so a waiter is not held until
// its timeout.
bool WallOutputs::WaitForStreamsSettled(int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    if (!settled_ || stop_) return stop_;
    // Settled passes see the clock of their own time; the present may have moved on.
    std::set<Key> wanted;
    for (const Running& r : outputs_) {
      for (const PlanChannel* item : CurrentOf(r).items) {
        if (item != nullptr) wanted.insert(KeyOf(*item));
      }
    }
    // Equal sizes and every open key among the wanted ones mean that the two sets are the same.
    if (wanted.size() != sources_.size()) return false;
    for (const auto& [key, s] : sources_) {
      if (wanted.count(key) == 0) return false;
    }
    return true;
  });
}

// The sources are copied first and then locked one by one without mutex_. A stale stream is still
// listed, as it stays open until no output shows it.
std::vector<std::string> WallOutputs::OpenStreams() const {
  std::vector<std::shared_ptr<Source>> sources;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [key, s] : sources_) sources.push_back(s);
    sources.insert(sources.end(), closing_.begin(), closing_.end());
  }
  std::vector<std::string> out;
  for (const auto& s : sources) {
    std::lock_guard<std::mutex> lock(s->mutex);
    if (s->open) out.push_back(s->name);
  }
  // Sorted by name, so the order does not depend on users or on which streams are closing.
  std::sort(out.begin(), out.end());
  return out;
}

// Counts failures of sources, not windows without a picture now: a source that is dropped, opened
// again and fails again counts twice.
size_t WallOutputs::NoSignalCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return noSignal_;
}

std::vector<std::string> WallOutputs::Notes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notes_;
}

bool WallOutputs::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string* error) {
  return platform::WriteRgbPng(path, width, height, rgb, error);
}

}  // namespace tavix::wallsim
