/*
 * Plays a video decoder whose decode channels pull pictures from sources and whose TV outputs show
 * one or four channels. Under mutex_, a request, a setting or a clock step changes channel
 * entries, decode tours or capacity; ReconcileLocked then makes the running sources match and
 * collects retired sources and reports in a Changes, which Finish carries out once the lock is
 * released. Snapshot renders an output from the same state but draws outside the lock. Tours
 * follow Now(), which options_.clockMs can replace, while the silence of a source is measured on
 * the monotonic clock.
 */
#include "sim/devsim/DecoderRole.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/PngFile.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/DecoderPackets.h"
#include "sdk/devproto/SearchPackets.h"
#include "sdk/devproto/WireText.h"
#include "sim/devsim/Glyphs.h"

namespace tavix::devsim {

namespace nvd = devproto::nvd;
using devproto::DecoderOp;
using devproto::ResultCode;

namespace {

// Period of the clock thread, and so roughly how late a tour step or a lost signal is noticed when
// no other call gets there first.
constexpr int kStepMs = 100;
constexpr size_t kEntrySize = sizeof(nvd::DecodeChannelEntry);
constexpr size_t kTourBlockSize = sizeof(nvd::DecodeTourBlock);
// Marks a pane without a decode channel. The pane loops recognise it by the test against
// channels_.size(), so there may be at most 255 channels.
constexpr uint8_t kNone = 0xFF;

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kMarginColour{36, 40, 48};
constexpr Rgb kGapColour{90, 96, 104};
constexpr Rgb kIdleColour{64, 72, 80};
constexpr Rgb kConnectingColour{48, 64, 120};
constexpr Rgb kNoSignalColour{120, 36, 36};
constexpr Rgb kWaitingColour{120, 96, 24};
constexpr Rgb kLabelColour{16, 16, 16};
constexpr Rgb kTextColour{240, 240, 240};

// True for zero bytes too, so an ApplyEntry with an empty body counts as a stop.
bool AllZero(const uint8_t* p, size_t n) {
  return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

std::string Field(const char* field, size_t size) {
  return devproto::ReadFixedText(reinterpret_cast<const uint8_t*>(field), size);
}

// A dotted IPv4 address in 127.0.0.0/8.
bool IsLoopback(const std::string& address) {
  // Digits and exactly three dots are required before parsing, so a host name fails at its first
  // letter and a short form such as "127.1" fails on the dot count.
  int dots = 0;
  for (char c : address) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots == 3 && address.rfind("127.", 0) == 0 && devproto::ParseIpv4(address) != 0;
}

// An RGB picture, three bytes a pixel and rows without padding. Fill clips to the picture, and
// Text draws through Fill; At hands out a raw pointer without a range check, so its caller must
// keep the rectangle inside.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), rgb_(static_cast<size_t>(width) * height * 3) {}
  void Fill(int x, int y, int w, int h, Rgb c) {
    for (int yy = std::max(0, y); yy < std::min(height_, y + h); ++yy) {
      for (int xx = std::max(0, x); xx < std::min(width_, x + w); ++xx) {
        uint8_t* p = &rgb_[(static_cast<size_t>(yy) * width_ + xx) * 3];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
      }
    }
  }
  // Text on a dark bar, cut to the width.
  void Text(int x, int y, int scale, int maxWidth, const std::string& text) {
    // A character takes six columns, five of glyph and one of space. The bar adds one unit on each
    // side and is nine units high for seven glyph rows.
    const int cell = 6 * scale;
    // At scale 2 and a maxWidth of 100, (100 - 4) / 12 lets 8 characters through. A negative width
    // gives 0 and an empty text.
    const size_t fit = static_cast<size_t>(std::max(0, (maxWidth - 2 * scale) / cell));
    const std::string shown = text.substr(0, fit);
    Fill(x, y, static_cast<int>(shown.size()) * cell + 2 * scale, 9 * scale, kLabelColour);
    for (size_t i = 0; i < shown.size(); ++i) {
      const uint8_t* rows = GlyphRows(shown[i]);
      for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 5; ++c) {
          // Bit 4 of a glyph row is its leftmost column, bit 0 its rightmost.
          if (rows[r] & (0x10 >> c)) {
            Fill(x + scale + static_cast<int>(i) * cell + c * scale, y + scale + r * scale, scale, scale, kTextColour);
          }
        }
      }
    }
  }
  uint8_t* At(int x, int y) { return &rgb_[(static_cast<size_t>(y) * width_ + x) * 3]; }
  int stride() const { return width_ * 3; }
  // Moves the pixels out, so nothing may be drawn on the canvas afterwards.
  std::vector<uint8_t> Take() { return std::move(rgb_); }

 private:
  int width_, height_;
  std::vector<uint8_t> rgb_;
};

// Copies the memory of the record as it lies, so T must be a plain structure whose layout is the
// wire layout.
template <class T>
std::vector<uint8_t> BytesOf(const T& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(p, p + sizeof(T));
}

// Bytes missing from a short body stay zero and bytes beyond the structure are ignored, so callers
// that need an exact size must check it themselves.
template <class T>
T RecordFrom(const std::vector<uint8_t>& bytes) {
  T record{};
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof(T)));
  return record;
}

// The reference points into the block: it is valid while the vector is unchanged, the block must
// be kTourBlockSize long and i must lie below kMaxDecodeTourEntries.
const nvd::DecodeTourEntry& TourEntry(const std::vector<uint8_t>& block, int i) {
  return reinterpret_cast<const nvd::DecodeTourBlock*>(block.data())->entries[i];
}

// The clamp keeps loops over the entries inside the block whatever the count word holds; a word
// above the int range turns negative and so counts as 0.
int TourCount(const std::vector<uint8_t>& block) {
  return std::clamp(static_cast<int>(devproto::ReadU32(block.data())), 0, nvd::kMaxDecodeTourEntries);
}

}  // namespace

DecoderRole::DecoderRole(Options options) : options_(std::move(options)) {
  channels_.resize(static_cast<size_t>(std::clamp(options_.channels, 1, nvd::kMaxDecodeChannels)));
  outputs_.resize(static_cast<size_t>(std::clamp(options_.outputs, 1, nvd::kMaxOutputs)));
  for (Channel& c : channels_) c.tourBlock.assign(kTourBlockSize, 0);
  // As many channels as outputs: channel k fills output k; otherwise four panes an output.
  const bool single = channels_.size() == outputs_.size();
  for (size_t k = 0; k < outputs_.size(); ++k) {
    Output& o = outputs_[k];
    o.panes = single ? 1 : 4;
    for (size_t i = 0; i < static_cast<size_t>(o.panes); ++i) {
      // With 6 channels and 2 outputs, output 1 asks for channels 4 to 7: it gets 4 and 5, and its
      // last two panes stay kNone.
      const size_t c = single ? k : 4 * k + i;
      o.channels[i] = c < channels_.size() ? static_cast<uint8_t>(c) : kNone;
    }
  }
  config_.tvAdjust = 1;
  config_.tourCapacity = 32;
  // Without a configured capacity every channel can have a source at once, so none has to wait.
  capacity_ = options_.capacity > 0 ? options_.capacity : static_cast<int>(channels_.size());
  // Started last, because Run uses the channels, outputs and capacity set up above.
  thread_ = std::thread([this] { Run(); });
}

DecoderRole::~DecoderRole() { Stop(); }

// The clock thread is joined before the sources are taken, so no Update of its own runs beside
// this. Once stopped_ is set, Update and Handle return early. A second call finds no thread and no
// source left to stop.
void DecoderRole::Stop() {
  stop_.Signal();
  if (thread_.joinable()) thread_.join();
  Changes changes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    for (Channel& c : channels_) {
      if (c.source) changes.retired.push_back(std::move(c.source));
      c.source.reset();
      c.waiting = false;
    }
  }
  // Stopped without mutex_, as in Finish, so that other callers are not held up while a source
  // ends.
  for (auto& source : changes.retired) source->Stop();
}

// The time of both kinds of tour. Source states and the silence time use platform::MonotonicMs
// directly, so a replaced clock does not move them.
int64_t DecoderRole::Now() const { return options_.clockMs ? options_.clockMs() : platform::MonotonicMs(); }

void DecoderRole::Run() {
  pthread_setname_np(pthread_self(), "nvd-clock");
  while (!stop_.Wait(kStepMs)) Update();
}

// One pass of the clock, also run by Snapshot and noSignalCount so that their answers don't depend
// on when the thread last woke. Tours advance first, because the entry they stand on decides which
// source ReconcileLocked wants.
void DecoderRole::Update() {
  Changes changes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return;
    AdvanceLocked(Now());
    ReconcileLocked(&changes);
  }
  Finish(changes);
}

// Must be called without mutex_: stopping a source can take time, and the report callback may call
// back into this class, which would deadlock on the lock.
void DecoderRole::Finish(Changes& changes) {
  for (auto& source : changes.retired) source->Stop();
  changes.retired.clear();
  for (uint8_t state : changes.reports) {
    TAVIX_LOG_INFO(std::string("decoder: decoding ability ") + (state ? "used up" : "restored"));
    if (options_.report) options_.report(state);
  }
}

// Moves each running, unpaused decode tour to the entry due at now. A late call catches up over
// several entries: with stays of 10 and 20 s, a step due at 10000 and now at 35000, it goes to
// entry 1 (due 30000), then to entry 0 (due 40000), and stops there.
void DecoderRole::AdvanceLocked(int64_t now) {
  for (Channel& c : channels_) {
    DecodeTour& t = c.tour;
    const int count = TourCount(c.tourBlock);
    if (!t.running || t.paused || count == 0) continue;
    while (now >= t.stepAtMs) {
      t.index = (t.index + 1) % count;
      // Added to the old due time, not to now, so late wakeups don't accumulate. The loop ends
      // only if kMinStaySeconds is above 0.
      t.stepAtMs += 1000LL * std::clamp(TourEntry(c.tourBlock, t.index).stay, nvd::kMinStaySeconds,
                                        nvd::kMaxStaySeconds);
    }
  }
}

// The source a channel should have now, or nullopt for none. A running tour, paused or not, goes
// before the channel's own entry, which stays stored and takes effect again when the tour stops.
std::optional<SourceTarget> DecoderRole::WantedLocked(int channel) const {
  const Channel& c = channels_[static_cast<size_t>(channel)];
  SourceTarget target;
  if (c.tour.running && TourCount(c.tourBlock) > 0) {
    // The index is limited to the last entry so that the lookup stays within the block's current
    // count.
    const nvd::DecodeTourEntry& e = TourEntry(c.tourBlock, std::min(c.tour.index, TourCount(c.tourBlock) - 1));
    target.address = Field(e.address, sizeof e.address);
    target.port = static_cast<uint16_t>(e.port);
    // Tour entries number channels from 1, while a channel entry counts from 0 and is passed on
    // unchanged.
    target.channel = e.channel - 1;
    target.stream = e.stream;
    target.user = Field(e.user, sizeof e.user);
    target.password = Field(e.password, sizeof e.password);
  } else if (c.entry.enable == 1) {
    target.address = Field(c.entry.address, sizeof c.entry.address);
    target.port = c.entry.port;
    target.channel = c.entry.channel;
    target.stream = c.entry.stream;
    target.user = Field(c.entry.user, sizeof c.entry.user);
    target.password = Field(c.entry.password, sizeof c.entry.password);
  } else {
    return std::nullopt;
  }
  return target;
}

// Works in two passes. The first retires sources that are no longer wanted, have another target or
// are due for a retry, and counts the rest; the second starts the missing ones in channel order
// while capacity lasts. Finishing the first pass for all channels matters: with capacity 1, a
// source dropped on channel 1 makes room for a waiting channel 0 in the same call.
void DecoderRole::ReconcileLocked(Changes* changes) {
  std::vector<std::optional<SourceTarget>> wanted(channels_.size());
  int decoding = 0;
  const int64_t real = platform::MonotonicMs();
  for (size_t i = 0; i < channels_.size(); ++i) {
    Channel& c = channels_[i];
    wanted[i] = WantedLocked(static_cast<int>(i));
    // A source without signal for the silence time is tried again.
    const bool retry = c.source && c.counted && real - c.noSignalMs >= silenceMs_ &&
                       c.source->state(real, silenceMs_) == DecoderSource::State::NoSignal;
    // A retried source is dropped here and created anew with the same target below, if capacity
    // allows.
    if (c.source && (retry || !wanted[i] || !(c.source->target() == *wanted[i]))) {
      changes->retired.push_back(std::move(c.source));
      c.source.reset();
    }
    // A source uses capacity whatever its state, also while connecting or without signal.
    if (c.source) ++decoding;
    if (c.source) {
      const bool silent = c.source->state(real, silenceMs_) == DecoderSource::State::NoSignal;
      // The counted flag makes one silent spell one count, however often this runs. It also dates
      // the spell: with a silence time of 1000 ms, a loss noticed at 5000 is retried from 6000 on.
      if (silent && !c.counted) {
        c.counted = true;
        c.noSignalMs = real;
        ++noSignal_;
        TAVIX_LOG_WARN("decoder: decode channel " + std::to_string(i + 1) + ": no signal from " +
                       c.source->target().Label());
      } else if (!silent) {
        c.counted = false;  // pictures came again
      }
    }
  }
  bool waiting = false;
  for (size_t i = 0; i < channels_.size(); ++i) {
    Channel& c = channels_[i];
    c.waiting = false;
    if (!wanted[i] || c.source) continue;
    if (decoding >= capacity_) {
      c.waiting = true;
      waiting = true;
      continue;
    }
    // Only loopback sources are reached; any other address is refused here.
    if (!IsLoopback(wanted[i]->address)) {
      // The refused target is remembered so that it is logged and counted once, not on each 100 ms
      // pass. ApplyEntry turns such addresses away earlier, so they get here from a decode tour,
      // whose addresses SetConfig does not check.
      if (!(c.refused && *c.refused == *wanted[i])) {
        TAVIX_LOG_WARN("decoder: source " + wanted[i]->address + " refused: not a loopback address");
        c.refused = wanted[i];
        ++noSignal_;
      }
      continue;
    }
    // Forgotten once a usable source takes over, so a tour coming round to the refused entry logs
    // and counts it again.
    c.refused.reset();
    c.source = std::make_shared<DecoderSource>(*wanted[i]);
    c.counted = false;
    ++decoding;
  }
  // Reported on a change only: 1 when the first channel has to wait, 0 when none waits any more.
  if (waiting != reported_) {
    reported_ = waiting;
    changes->reports.push_back(waiting ? 1 : 0);
  }
}

int32_t DecoderRole::StateLocked(int channel) const {
  const Channel& c = channels_[static_cast<size_t>(channel)];
  if (c.waiting) return nvd::kChannelOverCapacity;
  // Wanted but neither running nor waiting, as with a refused address, shows as no signal.
  if (!c.source) return WantedLocked(channel) ? nvd::kChannelNoSignal : nvd::kChannelIdle;
  switch (c.source->state(platform::MonotonicMs(), silenceMs_)) {
    case DecoderSource::State::Connecting: return nvd::kChannelConnecting;
    case DecoderSource::State::Decoding: return nvd::kChannelDecoding;
    case DecoderSource::State::NoSignal: return nvd::kChannelNoSignal;
  }
  return nvd::kChannelIdle;
}

// The state field is worked out on each read; the stored entry keeps 0 there.
nvd::DecodeChannelEntry DecoderRole::EntryLocked(int channel) const {
  nvd::DecodeChannelEntry entry = channels_[static_cast<size_t>(channel)].entry;
  entry.state = StateLocked(channel);
  return entry;
}

// What an output shows at now: the current picture of its tour, or else its fixed layout. The tour
// position is calculated from the start time, so output tours need no step in AdvanceLocked. An
// interval of 0 or no usable picture means no tour.
DecoderRole::Layout DecoderRole::LayoutLocked(int output, int64_t now) const {
  const Output& o = outputs_[static_cast<size_t>(output)];
  Layout layout;
  // The tour's pictures: its flagged entries whose slot holds an item.
  std::vector<const nvd::TourItem*> pictures;
  const int count = std::clamp(o.tour.count, 0, nvd::kMaxTourEntries);
  for (int i = 0; i < count; ++i) {
    const uint8_t slot = o.tour.itemSlots[i];
    // Entries are skipped unless their flag is 1 and their slot is filled. SetTour does not check
    // slots, so the range test is needed before indexing items.
    if (o.tour.flags[i] == 1 && slot < nvd::kTourItemSlots && o.items[slot]) pictures.push_back(&*o.items[slot]);
  }
  if (!pictures.empty() && o.tour.interval > 0) {
    const int64_t elapsed = std::max<int64_t>(0, now - o.tourStartMs);
    // With an interval of 5 s and 3 pictures, 12 s after the start gives 12000 / 5000 = 2, the
    // third picture; at 15 s it is back at 0. The index counts usable pictures, not slots.
    const size_t index = static_cast<size_t>(elapsed / (1000LL * o.tour.interval)) % pictures.size();
    const nvd::TourItem& item = *pictures[index];
    layout.panes = item.panes == 1 ? 1 : 4;
    for (int i = 0; i < layout.panes; ++i) layout.channels[static_cast<size_t>(i)] = item.channels[i];
    layout.tourRunning = true;
    layout.tourPicture = static_cast<int>(index);
    return layout;
  }
  layout.panes = o.panes;
  layout.channels = o.channels;
  return layout;
}

nvd::OutputState DecoderRole::OutputStateLocked(int output, int64_t now) const {
  const Layout layout = LayoutLocked(output, now);
  nvd::OutputState s{};
  s.output = output;
  s.panes = layout.panes;
  s.fullScreen = layout.panes == 1 ? 1 : 0;
  s.fullChannel = layout.channels[0];
  s.tourRunning = layout.tourRunning ? 1 : 0;
  s.tourPicture = layout.tourPicture;
  for (int i = 0; i < 4; ++i) {
    // Panes beyond the layout report kNone, with state and frame count left at 0.
    const uint8_t ch = i < layout.panes ? layout.channels[static_cast<size_t>(i)] : kNone;
    s.paneChannels[i] = ch;
    if (ch < channels_.size()) {
      s.paneStates[i] = StateLocked(ch);
      const auto& source = channels_[ch].source;
      s.paneFrames[i] = source ? source->frames() : 0;
    }
  }
  return s;
}

// Handle has released mutex_ when it returns, so Finish can stop sources and report before the
// reply is built. An error result is sent without a body, even if one was filled in.
devproto::Packet DecoderRole::Answer(const devproto::Packet& request) {
  std::vector<uint8_t> body;
  Changes changes;
  const ResultCode result = Handle(request, &body, &changes);
  Finish(changes);
  auto reply = devproto::EncodeDecoderReply(request, result, result == ResultCode::Ok ? body : std::vector<uint8_t>{});
  if (!reply) {
    TAVIX_LOG_WARN("decoder: reply not encoded: " + reply.what());
    return *devproto::EncodeDecoderReply(request, ResultCode::Failed, {});
  }
  return *reply;
}

ResultCode DecoderRole::Handle(const devproto::Packet& request, std::vector<uint8_t>* body, Changes* changes) {
  auto m = devproto::DecodeDecoderRequest(request);
  if (!m) {
    TAVIX_LOG_WARN("decoder: request refused: " + m.what());
    return ResultCode::InvalidParameter;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return ResultCode::Failed;
  const int64_t now = Now();
  // Brings the decode tours up to date first, so the operation works on the current step and not
  // on that of the last clock pass.
  AdvanceLocked(now);
  const bool channelOp = m->op == DecoderOp::ApplyEntry || m->op == DecoderOp::ReadEntry || m->op == DecoderOp::ControlTour;
  const size_t limit = channelOp ? channels_.size() : outputs_.size();
  // Channel operations are limited by the channel count, all others by the output count. QueryInfo
  // concerns the whole device, so its index is ignored.
  if (m->op != DecoderOp::QueryInfo && m->index >= limit) return ResultCode::NoSuchChannel;
  const size_t index = m->index;
  // Reads the body as channel numbers from 0. A shorter list leaves the remaining panes at kNone,
  // so for four panes the body 2, 0 shows channels 2 and 0 and two empty panes; a longer list or
  // an unknown channel is refused.
  auto channelList = [&](size_t most, std::array<uint8_t, 4>* out) {
    if (m->body.size() > most) return false;
    for (size_t i = 0; i < m->body.size(); ++i) {
      if (m->body[i] >= channels_.size()) return false;
      (*out)[i] = m->body[i];
    }
    return true;
  };
  switch (m->op) {
    case DecoderOp::QueryInfo: {
      nvd::DecoderInfo info{};
      devproto::WriteFixedText(reinterpret_cast<uint8_t*>(info.model), sizeof info.model, options_.model);
      devproto::WriteFixedText(reinterpret_cast<uint8_t*>(info.serial), sizeof info.serial, options_.serial);
      info.outputs = static_cast<int32_t>(outputs_.size());
      info.channels = static_cast<int32_t>(channels_.size());
      info.capacity = capacity_;
      *body = BytesOf(info);
      return ResultCode::Ok;
    }
    case DecoderOp::ApplyEntry: {
      auto entry = RecordFrom<nvd::DecodeChannelEntry>(m->body);
      Channel& c = channels_[index];
      if (AllZero(m->body.data(), m->body.size())) {
        c.entry = nvd::DecodeChannelEntry{};  // stops the channel; a decode tour keeps running
      } else {
        entry.state = 0;
        // An entry that is not enabled is stored without these checks, because WantedLocked takes
        // no source from it.
        if (entry.enable == 1) {
          const std::string address = Field(entry.address, sizeof entry.address);
          if (!IsLoopback(address)) {
            TAVIX_LOG_WARN("decoder: decode channel " + std::to_string(index + 1) + " refused source " + address +
                           ": not a loopback address");
            return ResultCode::AccessDenied;
          }
          if (entry.port == 0 || entry.channel < 0 || entry.channel > 255) return ResultCode::InvalidParameter;
          c.tour.running = false;  // the operator's source replaces the decode tour
        }
        c.entry = entry;
      }
      // Done before the reply is filled in, so the returned entry already shows the state under
      // the new source.
      ReconcileLocked(changes);
      *body = BytesOf(EntryLocked(static_cast<int>(index)));
      return ResultCode::Ok;
    }
    case DecoderOp::ReadEntry:
      *body = BytesOf(EntryLocked(static_cast<int>(index)));
      return ResultCode::Ok;
    case DecoderOp::ReadOutput:
      *body = BytesOf(OutputStateLocked(static_cast<int>(index), now));
      return ResultCode::Ok;
    case DecoderOp::SetLayout: {
      const int panes = static_cast<int>(m->second);
      std::array<uint8_t, 4> list{kNone, kNone, kNone, kNone};
      if (m->argument != 1 || (panes != 1 && panes != 4) || !channelList(static_cast<size_t>(panes), &list)) {
        return ResultCode::InvalidParameter;
      }
      // No ReconcileLocked is needed: sources follow the channels' entries and tours, and a layout
      // only picks which channels are shown.
      outputs_[index].panes = panes;
      outputs_[index].channels = list;
      return ResultCode::Ok;
    }
    case DecoderOp::GetTour:
      *body = BytesOf(outputs_[index].tour);
      return ResultCode::Ok;
    case DecoderOp::GetTourItem: {
      if (m->argument >= nvd::kTourItemSlots || !outputs_[index].items[m->argument]) return ResultCode::NoData;
      *body = BytesOf(*outputs_[index].items[m->argument]);
      return ResultCode::Ok;
    }
    case DecoderOp::SetTour: {
      auto tour = RecordFrom<nvd::TourRecord>(m->body);
      if (tour.count < 0 || tour.count > nvd::kMaxTourEntries || tour.interval < 0 || tour.interval > 3600) {
        return ResultCode::InvalidParameter;
      }
      outputs_[index].tour = tour;
      // Any accepted tour record restarts the tour at its first picture, even if it equals the old
      // one.
      outputs_[index].tourStartMs = now;
      return ResultCode::Ok;
    }
    case DecoderOp::AddTourItem: {
      const int split = static_cast<int>(m->argument);
      std::array<uint8_t, 4> list{kNone, kNone, kNone, kNone};
      Output& o = outputs_[index];
      if ((split != 1 && split != 4) || !channelList(static_cast<size_t>(split), &list)) {
        return ResultCode::InvalidParameter;
      }
      // The item goes into the first empty slot, which may be one freed by a deletion, so slot
      // numbers don't tell the playing order; the order is that of itemSlots.
      auto free = std::find_if(o.items.begin(), o.items.end(), [](const auto& item) { return !item.has_value(); });
      if (free == o.items.end() || o.tour.count >= nvd::kMaxTourEntries) return ResultCode::TooLarge;
      nvd::TourItem item{};
      std::memset(item.channels, kNone, sizeof item.channels);
      item.panes = split;
      std::copy(list.begin(), list.begin() + split, item.channels);
      *free = item;
      const auto slot = static_cast<uint8_t>(free - o.items.begin());
      o.tour.itemSlots[o.tour.count] = slot;
      // A new item starts unflagged, so LayoutLocked passes over it until a SetTour sets its flag
      // to 1.
      o.tour.flags[o.tour.count] = 0;
      ++o.tour.count;
      body->assign(4, 0);
      devproto::WriteU32(body->data(), slot);
      return ResultCode::Ok;
    }
    case DecoderOp::DeleteTourItem: {
      Output& o = outputs_[index];
      if (m->argument >= nvd::kTourItemSlots || !o.items[m->argument]) return ResultCode::NoData;
      o.items[m->argument].reset();
      // Closes the gaps in place, which works because kept never passes i. Deleting slot 2 from 2,
      // 0, 2, 1 leaves 0, 1 and a count of 2, with flags moved along with their slots.
      int kept = 0;
      for (int i = 0; i < std::clamp(o.tour.count, 0, nvd::kMaxTourEntries); ++i) {
        if (o.tour.itemSlots[i] == m->argument) continue;
        o.tour.itemSlots[kept] = o.tour.itemSlots[i];
        o.tour.flags[kept] = o.tour.flags[i];
        ++kept;
      }
      for (int i = kept; i < nvd::kMaxTourEntries; ++i) o.tour.itemSlots[i] = o.tour.flags[i] = 0;
      o.tour.count = kept;
      return ResultCode::Ok;
    }
    case DecoderOp::ControlTour: {
      Channel& c = channels_[index];
      DecodeTour& t = c.tour;
      const int count = TourCount(c.tourBlock);
      switch (m->argument) {
        case 0:
          // Without a running tour, the ReconcileLocked below goes back to the channel's own
          // entry, or retires the source if that is not enabled.
          t = DecodeTour{};
          break;
        case 1:
          if (count == 0) return ResultCode::NoData;
          t = DecodeTour{};
          t.running = true;
          // Entry 0 plays at once, so the first step is due when its stay is over.
          t.stepAtMs = now + 1000LL * TourEntry(c.tourBlock, 0).stay;
          break;
        case 2:
          if (!t.running || t.paused) return ResultCode::Failed;
          t.paused = true;
          // Keeps what is left of the stay: due at 12000 and paused at 9000 saves 3000, and
          // resuming at 50000 makes the step due at 53000. The tour still counts as running, so
          // its source stays.
          t.remainingMs = std::max<int64_t>(0, t.stepAtMs - now);
          break;
        case 3:
          if (!t.running || !t.paused) return ResultCode::Failed;
          t.paused = false;
          t.stepAtMs = now + t.remainingMs;
          break;
        default:
          return ResultCode::InvalidParameter;
      }
      ReconcileLocked(changes);
      return ResultCode::Ok;
    }
  }
  return ResultCode::NotSupported;
}

bool DecoderRole::OwnsConfig(uint16_t command) {
  return command == nvd::kConfigCommand || command == nvd::kTvOutCommand || command == nvd::kDecodeTourCommand;
}

ResultCode DecoderRole::GetConfig(uint16_t command, int channel, std::vector<uint8_t>* record) {
  std::lock_guard<std::mutex> lock(mutex_);
  switch (command) {
    case nvd::kConfigCommand:
      // The decoder's description belongs to the whole device, so a real channel number is
      // refused.
      if (channel >= 0) return ResultCode::InvalidParameter;
      *record = BytesOf(config_);
      return ResultCode::Ok;
    case nvd::kTvOutCommand:
      if (channel < 0 || static_cast<size_t>(channel) >= outputs_.size()) return ResultCode::NoSuchChannel;
      *record = BytesOf(outputs_[static_cast<size_t>(channel)].tv);
      return ResultCode::Ok;
    case nvd::kDecodeTourCommand:
      if (channel < 0 || static_cast<size_t>(channel) >= channels_.size()) return ResultCode::NoSuchChannel;
      *record = channels_[static_cast<size_t>(channel)].tourBlock;
      return ResultCode::Ok;
    default:
      return ResultCode::NotSupported;
  }
}

// Needs no lock: it reads only the numbers of channels and outputs, which are fixed in the
// constructor. SetConfig relies on the size test before it reads the record as a block.
ResultCode DecoderRole::CheckConfigWrite(uint16_t command, int channel, size_t size) const {
  switch (command) {
    case nvd::kConfigCommand:
      return ResultCode::AccessDenied;  // the decoder's own description
    case nvd::kTvOutCommand:
      if (channel < 0 || channel >= static_cast<int>(outputs_.size())) return ResultCode::NoSuchChannel;
      return size == sizeof(nvd::TvOutBlock) ? ResultCode::Ok : ResultCode::InvalidParameter;
    case nvd::kDecodeTourCommand:
      if (channel < 0 || channel >= static_cast<int>(channels_.size())) return ResultCode::NoSuchChannel;
      return size == kTourBlockSize ? ResultCode::Ok : ResultCode::InvalidParameter;
    default:
      return ResultCode::NotSupported;
  }
}

ResultCode DecoderRole::SetConfig(uint16_t command, int channel, const std::vector<uint8_t>& record) {
  const ResultCode allowed = CheckConfigWrite(command, channel, record.size());
  if (allowed != ResultCode::Ok) return allowed;
  Changes changes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (command == nvd::kTvOutCommand) {
      const auto block = RecordFrom<nvd::TvOutBlock>(record);
      // All margins are checked before the block is stored, since Snapshot subtracts them from the
      // picture size without a check of its own.
      for (int32_t margin : {block.top, block.bottom, block.left, block.right}) {
        if (margin < 0 || margin > nvd::kMaxMargin) return ResultCode::InvalidParameter;
      }
      outputs_[static_cast<size_t>(channel)].tv = block;
      return ResultCode::Ok;
    }
    const int count = static_cast<int>(devproto::ReadU32(record.data()));
    if (count < 0 || count > nvd::kMaxDecodeTourEntries || (config_.tourCapacity > 0 && count > config_.tourCapacity)) {
      return ResultCode::InvalidParameter;
    }
    // The whole list is checked before anything is stored, so a refused block leaves the old tour
    // playing. Entries past the count are not looked at.
    for (int i = 0; i < count; ++i) {
      const nvd::DecodeTourEntry& e = TourEntry(record, i);
      if (e.stay < nvd::kMinStaySeconds || e.stay > nvd::kMaxStaySeconds || e.port <= 0 || e.port > 65535 ||
          e.channel < 1) {
        return ResultCode::InvalidParameter;
      }
    }
    Channel& c = channels_[static_cast<size_t>(channel)];
    c.tourBlock = record;
    if (count == 0) {
      c.tour = DecodeTour{};
    } else if (c.tour.index >= count) {
      // A shorter list may have cut off the current entry. The tour goes on from the first one,
      // and the due time of the step is kept.
      c.tour.index = 0;
    }
    ReconcileLocked(&changes);
  }
  Finish(changes);
  return ResultCode::Ok;
}

// Collects the layout, margins and pane states under mutex_, then paints without it, so that
// drawing doesn't hold up requests.
DecoderRole::Picture DecoderRole::Snapshot(int output) {
  Update();
  Picture picture;
  Layout layout;
  nvd::TvOutBlock tv{};
  // Shared ownership keeps a source alive while it is drawn, even if another thread retires it
  // meanwhile.
  std::vector<std::shared_ptr<DecoderSource>> sources(4);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The picture returned for an unknown output has no size, which is how WritePng recognises the
    // case.
    if (output < 0 || static_cast<size_t>(output) >= outputs_.size()) return picture;
    layout = LayoutLocked(output, Now());
    tv = outputs_[static_cast<size_t>(output)].tv;
    for (int i = 0; i < layout.panes; ++i) {
      Pane pane;
      const uint8_t ch = layout.channels[static_cast<size_t>(i)];
      if (ch < channels_.size()) {
        pane.decodeChannel = ch;
        pane.state = StateLocked(ch);
        const auto& source = channels_[ch].source;
        if (source) {
          pane.source = source->target().Label();
          pane.frames = source->frames();
          sources[static_cast<size_t>(i)] = source;
        } else if (auto wanted = WantedLocked(ch)) {
          pane.source = wanted->Label();
        }
      }
      picture.panes.push_back(pane);
    }
  }
  picture.width = kWidth;
  picture.height = kHeight;
  picture.tourRunning = layout.tourRunning;
  picture.tourPicture = layout.tourPicture;
  Canvas canvas(kWidth, kHeight);
  canvas.Fill(0, 0, kWidth, kHeight, kMarginColour);
  const int areaX = tv.left, areaY = tv.top;
  const int areaW = kWidth - tv.left - tv.right, areaH = kHeight - tv.top - tv.bottom;
  canvas.Fill(areaX, areaY, areaW, areaH, kGapColour);
  const int columns = layout.panes == 1 ? 1 : 2;
  const int gap = layout.panes == 1 ? 0 : 2;
  // Four panes form a 2 x 2 grid, so columns divides the height as well. An area 1000 wide gives
  // panes of (1000 - 2) / 2 = 499, the second column starting 501 to the right.
  const int paneW = (areaW - gap) / columns, paneH = (areaH - gap) / columns;
  const int scale = layout.panes == 1 ? 3 : 2;
  for (size_t i = 0; i < picture.panes.size(); ++i) {
    Pane& pane = picture.panes[i];
    pane.x = areaX + static_cast<int>(i % 2) * (paneW + gap);
    pane.y = areaY + static_cast<int>(i / 2) * (paneH + gap);
    pane.width = paneW;
    pane.height = paneH;
    const char* text = nullptr;
    Rgb colour = kIdleColour;
    bool drawn = false;
    if (pane.decodeChannel < 0) {
      text = "NO DECODE CHANNEL";
    } else if (pane.state == nvd::kChannelDecoding && sources[i]) {
      drawn = sources[i]->Draw(canvas.At(pane.x, pane.y), canvas.stride(), paneW, paneH);
    }
    // A pane that should be decoding but had nothing drawn falls through to the CONNECTING card. A
    // text set above, for a pane without a channel, is kept.
    if (!drawn && !text) {
      switch (pane.state) {
        case nvd::kChannelIdle: text = "NO VIDEO"; break;
        case nvd::kChannelConnecting:
        case nvd::kChannelDecoding: text = "CONNECTING", colour = kConnectingColour; break;
        case nvd::kChannelOverCapacity: text = "NO DECODE ABILITY", colour = kWaitingColour; break;
        default: text = "NO SIGNAL", colour = kNoSignalColour; break;
      }
    }
    if (!drawn) {
      canvas.Fill(pane.x, pane.y, paneW, paneH, colour);
      // Must match the bar width in Text for the card to be centred: NO SIGNAL at scale 3 takes 9
      // * 18 + 6 = 168 pixels.
      const int width = static_cast<int>(std::strlen(text)) * 6 * scale + 2 * scale;
      canvas.Text(pane.x + std::max(0, (paneW - width) / 2), pane.y + paneH / 2 - 5 * scale, scale, paneW, text);
    }
    std::string label = pane.decodeChannel >= 0 ? "D" + std::to_string(pane.decodeChannel + 1) : "-";
    if (!pane.source.empty()) label += " " + pane.source;
    canvas.Text(pane.x + 4, pane.y + paneH - 9 * scale - 4, scale, paneW - 8, label);
  }
  std::string title = "TV" + std::to_string(output + 1);
  if (layout.tourRunning) title += " TOUR " + std::to_string(layout.tourPicture + 1);
  // Top right: the camera's own overlay sits top left.
  const int titleWidth = static_cast<int>(title.size()) * 6 * scale + 2 * scale;
  canvas.Text(areaX + std::max(0, areaW - titleWidth - 4), areaY + 4, scale, areaW - 8, title);
  picture.rgb = canvas.Take();
  return picture;
}

bool DecoderRole::WritePng(int output, const std::string& path, std::string* error) {
  const Picture picture = Snapshot(output);
  if (picture.width == 0) {
    if (error) *error = "no TV output " + std::to_string(output + 1);
    return false;
  }
  return platform::WriteRgbPng(path, picture.width, picture.height, picture.rgb, error);
}

// Updates first, so a silence that has just run out is included. A source that stays silent adds
// one for each new attempt.
uint64_t DecoderRole::noSignalCount() {
  Update();
  std::lock_guard<std::mutex> lock(mutex_);
  return noSignal_;
}

// Counts the sources that exist, including those still connecting or without signal, as
// ReconcileLocked does against the capacity.
int DecoderRole::decodingSources() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(std::count_if(channels_.begin(), channels_.end(), [](const Channel& c) { return c.source != nullptr; }));
}

// Takes effect at the next pass. The same time decides when a source counts as silent and how long
// after that it is retried; the floor of 50 ms keeps retries from following each other without a
// pause.
void DecoderRole::SetSilenceMs(int ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  silenceMs_ = std::max(50, ms);
}

// A higher capacity starts waiting channels at once. A lower one stops nothing: with four sources
// running and capacity 2, all four go on, and a new one has to wait until fewer than two are left.
void DecoderRole::SetCapacity(int capacity) {
  Changes changes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    capacity_ = std::max(1, capacity);
    ReconcileLocked(&changes);
  }
  Finish(changes);
}

}  // namespace tavix::devsim
