// The DSP program of the software board: message protocol with the host, the decode,
// audio, video-output and misc services, the stream packetiser endpoints, decoding and the
// display channel's composition.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "sdk/trimedia/BoardState.h"

namespace tavix::trimedia {
namespace {

// Word 0 of a message to the host carries this in its upper half and the announced payload length
// in its lower 16 bits; Send puts the two together.
constexpr uint32_t kReplyHigh = 0xAAAA0000;
constexpr uint32_t kGrantMarker = 0x58FE3409;
// Size of each message area. The host's area runs from 0x1000 to 0x1FFF and the DSP's from 0x2000
// to 0x2FFF, so one byte more in the first would spill into the second; Send cuts its payloads to
// this size.
constexpr uint32_t kAreaSize = 4096;
constexpr uint32_t kHostToDsp = 0x1000;
constexpr uint32_t kDspToHost = 0x2000;
constexpr uint32_t kGrantBuffers = 0x10000;  // one 0x4000 buffer per play channel
constexpr uint32_t kGrantSize = 0x4000;
// One picture per region, indexed by region number. With 16 regions the last one ends at 0x40000 +
// 16 x 38016 = 870400, which the default 8 MB of SDRAM holds; a smaller SDRAM would have to keep
// that much, because Compose reads the pictures straight from it.
constexpr uint32_t kImageBuffers = 0x40000;  // background pictures, 176 x 144
constexpr uint32_t kImageBytes = 176 * 144 * 3 / 2;
constexpr size_t kPendingLimit = 4 * 1024 * 1024;
// Play endpoints count from zero (channel 0 is 0x100), raw endpoints from one (region 0 is 0x201).
// Epdi turns the ids back with these two different offsets.
constexpr uint32_t kPlayEndpoint = 0x100;
constexpr uint32_t kRawEndpoint = 0x200;

// Takes a literal of exactly four characters plus its terminator, so a code of another length does
// not compile. That is why "PAL " carries a blank.
constexpr uint32_t C(const char (&s)[5]) { return TM_FOURCC(s[0], s[1], s[2], s[3]); }

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Owns the FFmpeg objects of one channel. The decoder keeps reference pictures from unit to unit,
// so each channel needs its own, and FLUS starts afresh by replacing the whole object. Decode runs
// while the board lock is let go, so it may touch nothing but its own members and the picture it
// is handed.
class H264 {
 public:
  H264() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) return;
    context_ = avcodec_alloc_context3(codec);
    // Freeing also sets the pointer to null, and a null context is how Decode later knows that
    // there is no usable decoder.
    if (context_ && avcodec_open2(context_, codec, nullptr) < 0) avcodec_free_context(&context_);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
  }
  ~H264() {
    if (scaler_) sws_freeContext(scaler_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
  }
  H264(const H264&) = delete;
  H264& operator=(const H264&) = delete;

  // The picture the channel showed before its last one: decoded into again, so that a
  // picture of the same size needs no new buffer.
  Picture spare;

  // Decodes one access unit; the last picture that comes out lands in `out`.
  bool Decode(const std::vector<uint8_t>& unit, Picture& out) {
    // With a constructor step that failed, every call ends here with false, and the channel goes
    // on without pictures.
    if (!context_ || !packet_ || !frame_ || unit.empty()) return false;
    // One padded buffer per decoder, grown when a unit is larger.
    if (padded_.size() < unit.size() + AV_INPUT_BUFFER_PADDING_SIZE) {
      padded_.resize(unit.size() + AV_INPUT_BUFFER_PADDING_SIZE);
    }
    std::memcpy(padded_.data(), unit.data(), unit.size());
    // FFmpeg's bit readers may run past the end of the data, so the padding must be there and be
    // zero. It is cleared for each unit, since the buffer may still hold bytes of a longer one.
    std::memset(padded_.data() + unit.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
    // The packet points at plain memory that is not reference counted, so the decoder copies what
    // it wants to keep and the buffer can be filled again for the next unit.
    packet_->data = padded_.data();
    packet_->size = static_cast<int>(unit.size());
    bool got = false;
    if (avcodec_send_packet(context_, packet_) < 0) return false;
    // One unit can give no picture, when the decoder holds it back, or several. Draining until
    // nothing comes leaves room for the next send.
    while (avcodec_receive_frame(context_, frame_) == 0) {
      // Take stands first so that it runs for each frame; the other way round, the first success
      // would keep the later pictures from being stored.
      got = Take(out) || got;
      av_frame_unref(frame_);
    }
    return got;
  }

 private:
  bool Take(Picture& out) {
    // Chroma planes have half the width and height, so an odd size is cut to the even one below:
    // 353 x 289 becomes 352 x 288.
    int w = frame_->width & ~1, h = frame_->height & ~1;
    if (w <= 0 || h <= 0) return false;
    if (out.width != w || out.height != h) out.Allocate(w, h);  // every sample is written
    uint8_t* planes[3] = {out.Y(), out.U(), out.V()};
    int strides[3] = {w, w / 2, w / 2};
    auto format = static_cast<AVPixelFormat>(frame_->format);
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) {
      // Row by row, because FFmpeg's line size may be larger than the picture width, while a
      // Picture has no gap between its rows.
      for (int p = 0; p < 3; ++p) {
        int rows = p ? h / 2 : h;
        for (int y = 0; y < rows; ++y)
          std::memcpy(planes[p] + y * strides[p], frame_->data[p] + y * frame_->linesize[p], strides[p]);
      }
      return true;
    }
    // Any other pixel format is converted here. The call hands back the old context when the
    // parameters are unchanged and otherwise frees it and makes another, so its result has to
    // replace the stored pointer.
    scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height, format, w, h, AV_PIX_FMT_YUV420P,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) return false;
    sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
    return true;
  }

  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* scaler_ = nullptr;
  std::vector<uint8_t> padded_;
};

// One of a channel's four ways out to a display. A value of -1 in displayDsp and region means not
// connected; Connect fills the pair and Detach clears it. While running is false the connection
// stays, but Compose leaves the channel's picture out.
struct Port {
  int displayDsp = -1;
  int region = -1;
  bool running = true;
  uint32_t connection = 0;
};

// State of one play channel. The run state is 0 after STOP, 1 after STAR or RESU and 2 after PAUS;
// stream bytes are taken in all three, but Feed decodes them at once only in state 1.
struct Channel {
  int runState = 0;
  int speedMode = 4;
  int direction = 0;
  // FLOF sets 2 or 1. At 2, Main tells the host with NOBF once less than 32 bytes are left, and
  // puts it back to 0 so that the message goes out once.
  int fileState = 0;
  bool streamMode = false;
  bool audioOn = true;
  bool endpointOpen = false;
  std::vector<uint8_t> pending;
  std::unique_ptr<H264> decoder;
  Picture picture;
  bool hasPicture = false;
  // Goes up by one with each decoded picture and is not set back, since Compose uses it as the
  // picture's version. The next counter is the one the host may overwrite, with SFNR.
  uint64_t decoded = 0;
  uint32_t rendered = 0;
  uint32_t pcWidth = 0, pcHeight = 0;
  uint64_t pcPictures = 0;
  // Board address and size of the host buffer granted for the next PC picture. An address of 0
  // means that DeliverPc has to ask for one first.
  uint32_t pcSlot = 0, pcSlotSize = 0;
  bool pcDirty = false;
  Port ports[4];
};

// One rectangle of the display in units of 704 x 576. It is fed by a play channel, possibly of
// another board, when sourceDsp is not negative, or by the relay when raw is set. The two exclude
// each other: Connect and Sras both answer 10 for a region that is already taken.
struct Region {
  int left = 0, top = 0, right = 0, bottom = 0;
  int sourceDsp = -1, sourceChannel = -1, sourcePort = -1;
  uint32_t colour = 0;
  bool image = false;
  uint64_t frames = 0;
  // The channel's decoded count when this region last showed it. Compose compares the two, so
  // `frames` counts pictures that reached the display: three decoded between two compositions
  // count as one.
  uint64_t lastDecoded = 0;
  int64_t lastStamp = 0;
  bool raw = false;         // fed by raw pictures through the relay
  bool rawShown = false;    // STAV given, STPV not
  uint32_t rawConnection = 0;
  Picture rawPicture;
  std::vector<uint8_t> rawPending;  // pieces of the picture on its way
  uint32_t rawPendingSize = 0;
  uint64_t rawVersion = 0;          // raised with every complete raw picture
};

// row[x] = first[x] (add false) or row[x] += first[x] (add true) for x < n: the vertical
// sum of a box's rows, sixteen samples a step where SSE2 is there (gcc at -O2 leaves the
// plain loop scalar: a byte pointer may alias the sums).
void SumRow(uint32_t* __restrict row, const uint8_t* __restrict first, int n, bool add) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; x + 16 <= n; x += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + x));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    // Bytes are widened to 16 and then to 32 bits, which makes four vectors of four sums from
    // sixteen samples. For a width of 180 the vectors cover 176 samples and the plain loop below
    // does the last 4.
    __m128i part[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero), _mm_unpacklo_epi16(high, zero),
                       _mm_unpackhi_epi16(high, zero)};
    for (int k = 0; k < 4; ++k) {
      auto* at = reinterpret_cast<__m128i*>(row + x + 4 * k);
      if (add) part[k] = _mm_add_epi32(part[k], _mm_loadu_si128(at));
      _mm_storeu_si128(at, part[k]);
    }
  }
#endif
  if (add) {
    for (; x < n; ++x) row[x] += first[x];
  } else {
    for (; x < n; ++x) row[x] = first[x];
  }
}

// Which source samples make one output sample of a plane: per output column the first
// source column and how many, per output row the same. Made once per source and area size.
struct ScaleMap {
  int sw = 0, sh = 0, dw = 0, dh = 0;
  std::vector<int> x0, xn, y0, yn;
  bool nearest = true;                 // every box is one sample
  std::vector<uint32_t> second;        // with boxes at most two columns wide: per column, all ones when two
  std::vector<uint32_t> reciprocal;    // by box size: 2^32 / size, rounded up (empty: divide)
  void Make(int srcW, int srcH, int dstW, int dstH) {
    // Same sizes, same maps: the caches in Program live from picture to picture, so the divisions
    // below run only when a source or an area changes size.
    if (sw == srcW && sh == srcH && dw == dstW && dh == dstH) return;
    sw = srcW, sh = srcH, dw = dstW, dh = dstH;
    x0.resize(size_t(dw)), xn.resize(size_t(dw)), y0.resize(size_t(dh)), yn.resize(size_t(dh));
    int widest = 1, tallest = 1;
    for (int x = 0; x < dw; ++x) {
      x0[size_t(x)] = x * sw / dw;
      // A box ends where the next one starts, but has at least one column. Shrinking 5 to 2 gives
      // starts 0, 2 and counts 2, 3, so each source column is used once; growing 2 to 4 gives
      // starts 0, 0, 1, 1 and counts of 1.
      xn[size_t(x)] = std::max(x0[size_t(x)] + 1, (x + 1) * sw / dw) - x0[size_t(x)];
      widest = std::max(widest, xn[size_t(x)]);
    }
    for (int y = 0; y < dh; ++y) {
      y0[size_t(y)] = y * sh / dh;
      yn[size_t(y)] = std::max(y0[size_t(y)] + 1, (y + 1) * sh / dh) - y0[size_t(y)];
      tallest = std::max(tallest, yn[size_t(y)]);
    }
    nearest = widest == 1 && tallest == 1;
    second.clear();
    if (widest <= 2) {
      second.resize(size_t(dw));
      // A mask instead of a count lets Blit take or drop the second column without a branch.
      for (int x = 0; x < dw; ++x) second[size_t(x)] = xn[size_t(x)] == 2 ? ~0u : 0u;
    }
    // The multiply is exact while 256 x size x size stays below 2^32; larger boxes divide.
    reciprocal.clear();
    if (widest * tallest < 4096) {
      reciprocal.assign(size_t(widest * tallest + 1), 0);
      for (size_t n = 1; n < reciprocal.size(); ++n) reciprocal[n] = uint32_t(((uint64_t(1) << 32) + n - 1) / n);
    }
  }
};

// What a region showed when it was last composed, and its maps.
struct RegionCache {
  // Kind, source and version together name the content last drawn; Compose skips a region while
  // all three are the same. Setting the kind to 0 forces a redraw, since no content has that kind.
  int kind = 0;  // 0 nothing yet, 1 a channel's picture, 2 a raw picture, 3 the image, 4 a colour
  const void* source = nullptr;
  uint64_t version = 0;
  std::vector<uint8_t> image;  // the background picture as composed
  ScaleMap luma, chroma;
};

// The layout an output was last composed with; any change composes it whole.
struct ComposeLayout {
  int W = 0, H = 0, ax = 0, ay = 0, aw = 0, ah = 0, brightness = 16, regionCount = 0;
  // Pixel rectangles as left, top, right, bottom. All zeros stands for a region that is not
  // visible; a right edge of 0 is enough to tell, since a visible one ends further right than it
  // starts. The defaulted comparison below takes in every field, so one added here also triggers a
  // whole redraw.
  int rects[16][4] = {};
  bool operator==(const ComposeLayout&) const = default;
};

}  // namespace

// State of one run of the DSP program, made by RunProgram and kept in the Dsp. Programs of other
// boards reach into its regions through ProgramOf, and the info calls read it, so it must be
// touched with the board lock held.
struct Program {
  int playChannels = 4;
  int regionCount = 16;
  bool ntsc = false;
  std::vector<Channel> channels;
  Region regions[16];
  int brightness = 16;
  // Left, top, right and bottom of the TV picture in units of 800 x 600, whatever the real output
  // size is. Compose scales them and leaves them out in the 800 x 600 mode.
  int margin[4] = {0, 0, 800, 600};
  int outMode = 1;
  int volume = 50;
  int audioSwitch[3] = {0, 0, 0};
  int audible = -1;
  // Connection numbers for play ports and relay regions come from this one counter. It starts at
  // 1, so that 0 can mean no connection.
  uint32_t nextConnection = 1;
  // Host endpoints by name, with the token the host gave in RCCT. DeliverPc looks here for the one
  // that takes a channel's PC pictures.
  std::map<std::string, uint32_t> hostEndpoints;
  uint64_t sent = 0;  // messages to the host; each is acknowledged
  // Board times in ms at which Main next does each of its periodic jobs.
  uint64_t nextAlive = 0, nextCompose = 0, nextPng = 0, nextTime = 0;
  ComposeLayout composed;
  RegionCache caches[16];
  std::vector<uint32_t> rowSums;  // the scaler's scratch row
  // Per channel, its PC picture at the asked size and the maps that make it.
  struct PcScale {
    Picture scaled;
    ScaleMap luma, chroma;
  };
  std::vector<PcScale> pcScales;
};

namespace {

// What the program's thread works with; the references hold as long as RunProgram's frame does.
// Methods are entered and left with the lock held, but Send, Decode and WriteOutputFile let it go
// in between. After them other threads may have changed the state, so callers check Alive before
// going on.
struct Run {
  Dsp& dsp;
  uint64_t generation;
  std::unique_lock<std::mutex>& lock;
  Program& P;

  // The run ends when it is told to stop or when the board's generation has moved on, so a thread
  // left from an earlier start does not work on the state of a later one.
  bool Alive() const { return !dsp.stop && dsp.generation == generation; }
  uint32_t* HostArea() { return reinterpret_cast<uint32_t*>(dsp.sdram.data() + kHostToDsp); }
  uint32_t* DspArea() { return reinterpret_cast<uint32_t*>(dsp.sdram.data() + kDspToHost); }
  // Looks at the fault's count without using it up, so the silence lasts until the switch is
  // changed; a count of -1 is silence as well.
  bool Silent() {
    auto it = dsp.faults.find(TmFaultSilent);
    return it != dsp.faults.end() && it->second.count != 0;
  }

  // Waits until the host acknowledged every message so far, serving its requests meanwhile.
  bool AwaitAcks() {
    // The limit is 30 seconds of board time, so with a stepped clock it passes only as the clock
    // is stepped.
    uint64_t deadline = NowMs() + 30000;
    dsp.awaitingSince = std::chrono::steady_clock::now();
    // Both sides are running totals, and nothing here lowers hostAcks: with 3 messages sent and 2
    // acknowledged, the loop waits for the third.
    while (Alive() && uint64_t(dsp.hostAcks) < P.sent) {
      // A host that waits for the answer to its own request may not acknowledge before it has it,
      // so requests must go on being served or both sides would wait. The handlers behind ServeOne
      // send nothing themselves; one that did would come back in here and overwrite the DSP's area
      // while another message is still using it.
      if (!dsp.toDsp.empty() && !Silent()) {
        ServeOne();
        continue;
      }
      if (NowMs() >= deadline) break;
      dsp.servedMs = NowMs();
      // While it sleeps here the program counts as idle but waiting for the host; both flags are
      // turned back before the state is used again.
      dsp.busy = false;
      dsp.awaitingHost = true;
      WaitSlice(lock);
      dsp.awaitingHost = false;
      dsp.busy = true;
    }
    return Alive() && uint64_t(dsp.hostAcks) >= P.sent;
  }

  // One message to the host, with an optional payload answered in place when `reply`.
  bool Send(uint32_t code, uint32_t w2, uint32_t w3, uint32_t w4, uint32_t w5, void* payload, uint32_t length,
            bool reply) {
    // There is a single area for payloads to the host, so the earlier messages must be
    // acknowledged before it is overwritten.
    if (!AwaitAcks()) return false;
    length = std::min(length, kAreaSize);
    if (payload && length) std::memcpy(DspArea(), payload, length);
    // The announced length can differ from the copied one: the fault announces 4100 bytes for an
    // area of 4096, while the copy above keeps to the real length.
    uint32_t announced = length;
    if (FaultFires(dsp, TmFaultPayloadOver)) announced = kAreaSize + 4;
    Message m = {kReplyHigh | (announced & 0xFFFF), code, w2, w3, w4, w5};
    dsp.toHost.push_back(m);
    dsp.awaitingSince = std::chrono::steady_clock::now();
    // Counted before the wait below, so that the wait covers this message too.
    ++P.sent;
    LogMessage(dsp.index, TmLogToHost, m, announced);
    if (dsp.arrival) dsp.arrival->signalled = true;
    Wake();
    // Without a reply, true means that the message was posted, not that the host has read it.
    if (!reply) return true;
    // The host writes its answer over the payload in the DSP's area and acknowledges after that,
    // so the area is read back only once the acknowledge is in.
    if (!AwaitAcks()) return false;
    if (payload && length) std::memcpy(payload, DspArea(), length);
    return true;
  }

  void Console(const std::string& text, uint32_t level) {
    // Cut to 4095 characters, which leaves room for the closing zero within one area.
    std::string line = text.substr(0, kAreaSize - 1);
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    Send(C("JQCT"), C("PRNT"), level, 0, 0, buffer.data(), static_cast<uint32_t>(buffer.size()), false);
  }

  // Rectangles must lie on a grid of 16 within 704 x 576: 0, 0, 352, 288 passes, while a right
  // edge of 360 fails, as 360 is 22 x 16 + 8. An empty rectangle passes too; Compose then does not
  // show the region.
  static bool OnGrid(int l, int t, int r, int b) {
    auto grid = [](int v) { return v % 16 == 0; };
    return grid(l) && grid(t) && grid(r) && grid(b) && l >= 0 && t >= 0 && r <= 704 && b <= 576 && r >= l &&
           b >= t;
  }

  // Null for -1, for a number past the last board and for a board that is not running, so the
  // callers can pass a stored or a host-given number as it is. The pointer holds only while the
  // lock is held.
  Program* ProgramOf(int dspIndex) {
    auto& dsps = TheBoard().dsps;
    if (dspIndex < 0 || size_t(dspIndex) >= dsps.size()) return nullptr;
    Dsp& other = *dsps[size_t(dspIndex)];
    return other.running ? other.program.get() : nullptr;
  }

  void Detach(Channel& channel, int port) {
    Port& p = channel.ports[port];
    if (Program* display = ProgramOf(p.displayDsp); display && p.region >= 0) {
      Region& r = display->regions[p.region];
      // The display may have started again since the port was connected, so the region is released
      // only when it still names this board and port.
      if (r.sourceDsp == int(dsp.index) && r.sourcePort == port) r.sourceDsp = r.sourceChannel = r.sourcePort = -1;
    }
    p.displayDsp = p.region = -1;
  }

  // CNTV and RCNT: port `port` of play channel `ch` to a region of a display.
  uint32_t Connect(int ch, int port, uint32_t* w, bool keepIds) {
    if (port < 0 || port > 3) return 6;
    int displayDsp = int(w[0]), display = int(w[1]), region = int(w[2]);
    int l = int(w[3]), t = int(w[4]), r = int(w[5]), b = int(w[6]);
    Program* target = ProgramOf(displayDsp);
    if (!target || display != 0 || region < 0 || region >= target->regionCount) return 6;
    if (!OnGrid(l, t, r, b)) {
      ++dsp.counters.refusedRectangles;
      return 6;
    }
    Region& reg = target->regions[region];
    Channel& channel = P.channels[size_t(ch)];
    // A port may connect again to the region it already feeds, which just moves the rectangle. In
    // that case it must not be detached, and a region fed by anything else is refused with 10.
    bool same = reg.sourceDsp == int(dsp.index) && reg.sourceChannel == ch && reg.sourcePort == port;
    if ((reg.sourceDsp >= 0 && !same) || reg.raw) return 10;
    if (!same) Detach(channel, port);
    reg.left = l, reg.top = t, reg.right = r, reg.bottom = b;
    reg.sourceDsp = int(dsp.index), reg.sourceChannel = ch, reg.sourcePort = port;
    // The picture already there counts as seen; the region's frame count starts with the next one.
    reg.lastDecoded = channel.decoded;
    Port& p = channel.ports[port];
    p.displayDsp = displayDsp, p.region = region, p.running = true;
    // RCNT keeps the number the host sends, CNTV gets a new one.
    p.connection = keepIds ? w[7] : P.nextConnection++;
    w[7] = p.connection;
    w[8] = uint32_t(region + 1);
    return 0;
  }

  void Feed(int ch, const uint8_t* data, uint32_t length) {
    Channel& channel = P.channels[size_t(ch)];
    dsp.counters.streamBytes += length;
    // When the backlog would pass the limit, all of it goes, not just the oldest bytes. Decode
    // then finds its place again at the next valid header.
    if (channel.pending.size() + length > kPendingLimit) channel.pending.clear();
    channel.pending.insert(channel.pending.end(), data, data + length);
    // In the other states the bytes just gather; STAR and RESU call Decode themselves to work them
    // off.
    if (channel.runState == 1) Decode(ch);
  }

  // Cuts the channel's bytes into device-stream frames or JQAV frames and decodes their
  // H.264 (the lock is let go while decoding).
  void Decode(int ch) {
    struct Unit {
      std::vector<uint8_t> bytes;
      int64_t stamp;
    };
    std::vector<Unit> units;
    Channel& channel = P.channels[size_t(ch)];
    std::vector<uint8_t>& b = channel.pending;
    size_t i = 0, n = b.size();
    bool partial = false;
    while (i + 4 <= n) {
      const uint8_t* p = b.data() + i;
      if (std::memcmp(p, "TVXF", 4) == 0) {
        // A header or body that is not complete yet ends the search, and everything from its first
        // byte on waits for the next call.
        if (i + 32 > n) { partial = true; break; }
        uint32_t sum = 0;
        for (int k = 0; k < 31; ++k) sum += p[k];
        uint32_t length = Le32(p + 4);
        // Byte 31 must be the low byte of the sum of the 31 before it. This and the length limit
        // keep a chance match of the four letters inside picture data from being taken for a
        // header.
        if ((sum & 0xFF) == p[31] && length <= 4194304) {
          if (i + 32 + length > n) { partial = true; break; }
          // Frames of other kinds are passed over whole, without being decoded.
          if ((p[8] == 1 || p[8] == 2) && p[9] == 1) {
            // Eight bytes, lowest first, so the loop starts with the highest at offset 23 and
            // works down to offset 16.
            int64_t stamp = 0;
            for (int k = 7; k >= 0; --k) stamp = stamp << 8 | p[16 + k];
            units.push_back({std::vector<uint8_t>(p + 32, p + 32 + length), stamp});
          }
          i += 32 + length;
          continue;
        }
      } else if (std::memcmp(p, "JQAV", 4) == 0) {
        if (i + 24 > n) { partial = true; break; }
        uint32_t sum = 0;
        for (int k = 0; k < 23; ++k) sum += p[k];
        // Here the length includes the 24 header bytes, unlike in the TVXF frames, where it counts
        // the body alone.
        int32_t length = int32_t(Le32(p + 12));
        if ((sum & 0xFF) == p[23] && length >= 5 && length <= 512000) {
          if (i + size_t(length) > n) { partial = true; break; }
          // The body is taken as H.264 only when it starts with a start code of four bytes (00 00
          // 00 01) or three (00 00 01). The frame number times 40 gives the stamp in ms: frame 25
          // is at 1000.
          if (length > 28 && (Le32(p + 24) == 0x01000000 || (p[24] == 0 && p[25] == 0 && p[26] == 1)))
            units.push_back({std::vector<uint8_t>(p + 24, p + length), int64_t(Le32(p + 8)) * 40});
          i += size_t(length);
          continue;
        }
      }
      // No valid header here: one byte on and try again, which is how the stream is picked up
      // after damage.
      ++i;
    }
    // Up to three last bytes stay, since they may be the start of a marker that is cut off: with
    // 10 bytes and no header the search stops at 7 and bytes 7 to 9 are kept.
    if (!partial && i < n) i = n > 3 ? std::max(i, n - 3) : i;
    b.erase(b.begin(), b.begin() + std::ptrdiff_t(std::min(i, n)));
    if (units.empty()) return;
    if (!channel.decoder) channel.decoder = std::make_unique<H264>();
    // The pointer stays good while the lock is let go: decoders are replaced only by FLUS, which
    // is served on this same thread.
    H264* decoder = channel.decoder.get();
    for (auto& unit : units) {
      // The spare is decoded into while the lock is free, so that the channel's own picture stays
      // whole for a display of another board that composes in the meantime.
      Picture picture = std::move(decoder->spare);
      lock.unlock();
      bool got = decoder->Decode(unit.bytes, picture);
      lock.lock();
      // The run may have ended during the decoding; then nothing of the program's state may be
      // touched any more.
      if (!Alive()) return;
      if (!got) {
        decoder->spare = std::move(picture);
        continue;
      }
      picture.stampMs = unit.stamp;
      Channel& c = P.channels[size_t(ch)];
      // Under the lock the new picture takes the place of the old, and the old one's buffer
      // becomes the next spare, so two buffers take turns.
      std::swap(c.picture, picture);
      decoder->spare = std::move(picture);
      c.hasPicture = true;
      ++c.decoded;
      ++c.rendered;
      c.pcDirty = true;
      ++dsp.counters.decodedFrames;
    }
  }

  void Epdi(uint32_t op, uint32_t word2, uint32_t word3, uint32_t* w) {
    (void)word2;
    if (op == C("ERCT")) {
      // The name fills 32 bytes and may have no closing zero; the 33rd byte supplies it.
      char name[33] = {};
      std::memcpy(name, w, 32);
      int n = 0;
      uint32_t id = 0;
      // Names count from one: "playback-channel-1" gets id 0x100 and "raw-v-3" gets 0x203. A name
      // that fits neither pattern, or a number out of range, gets 0.
      if (std::sscanf(name, "playback-channel-%d", &n) == 1 && n >= 1 && n <= P.playChannels) {
        id = kPlayEndpoint + uint32_t(n - 1);
        P.channels[size_t(n - 1)].endpointOpen = true;
      } else if (std::sscanf(name, "raw-v-%d", &n) == 1 && n >= 1 && n <= 16) {
        id = kRawEndpoint + uint32_t(n);
      }
      w[0] = id;
      w[1] = dsp.index;
    } else if (op == C("ESTP")) {
      if (w[0] >= kPlayEndpoint && w[0] < kPlayEndpoint + uint32_t(P.playChannels))
        P.channels[w[0] - kPlayEndpoint].endpointOpen = false;
    } else if (op == C("DMAE")) {
      uint32_t id = w[0];
      bool play = id >= kPlayEndpoint && id < kPlayEndpoint + uint32_t(P.playChannels);
      bool raw = id > kRawEndpoint && id <= kRawEndpoint + 16;
      int ch = play ? int(id - kPlayEndpoint) : -1;
      uint32_t grant = dsp.sdramPhysical + kGrantBuffers + uint32_t(std::max(ch, 0)) * kGrantSize;
      if (!play && !raw) {
        w[1] = w[2] = w[3] = 0;
        return;
      }
      // An address of 0 is a plain request for a buffer. Otherwise the packet brings data, and the
      // answer grants the buffer for the next piece.
      if (w[1] != 0) {
        uint32_t length = w[2];
        const uint8_t* data = nullptr;
        if (length <= kGrantSize) {
          // Word 3 holds the address when it is not zero, else word 1 does. A length above one
          // grant or a range that Translate does not know is refused with zeros in all three
          // words.
          data = w[3] ? Translate(dsp, w[3], length) : Translate(dsp, w[1], length);
        }
        if (!data) {
          ++dsp.counters.refusedAddresses;
          w[1] = w[2] = w[3] = 0;
          return;
        }
        if (play) {
          Feed(ch, data, length);
        } else if (!TakeRaw(int(id - kRawEndpoint) - 1, data, length, w[8])) {
          ++dsp.counters.refusedAddresses;
          w[1] = w[2] = w[3] = 0;
          return;
        }
      }
      // Feed and TakeRaw have copied the bytes by now, so the same buffer can be handed out again.
      w[1] = grant;
      w[2] = kGrantSize;
      w[3] = kGrantMarker;
    } else if (op == C("RCCT")) {
      char name[33] = {};
      std::memcpy(name, w, 32);
      P.hostEndpoints[name] = word2;
      (void)word3;
    } else if (op == C("RCDR")) {
      char name[33] = {};
      std::memcpy(name, w, 32);
      P.hostEndpoints.erase(name);
    } else {
      w[0] = 0;
    }
  }

  // A raw picture (planar 4:2:0, size in the packet's extra word: width << 16 | height) for
  // the region of raw endpoint index `region`.
  // A picture comes in pieces of at most a grant, each carrying the same size word.
  bool TakeRaw(int region, const uint8_t* data, uint32_t length, uint32_t size) {
    int width = int(size >> 16), height = int(size & 0xFFFF);
    if (region < 0 || region >= P.regionCount || width < 16 || height < 16 || width > 800 || height > 600 ||
        (width | height) & 1)
      return false;
    Region& r = P.regions[region];
    size_t expected = size_t(width) * size_t(height) * 3 / 2;
    // A different size word means another picture has begun, so the pieces of the unfinished one
    // are dropped.
    if (r.rawPendingSize != size) r.rawPending.clear();
    r.rawPendingSize = size;
    if (r.rawPending.size() + length > expected) {
      r.rawPending.clear();
      return false;
    }
    r.rawPending.insert(r.rawPending.end(), data, data + length);
    // True for an unfinished picture as well, so that the host gets its next grant. 352 x 288
    // takes 152064 bytes: nine pieces of 16384 and a last one of 4608.
    if (r.rawPending.size() < expected) return true;
    r.rawPicture.Allocate(width, height);
    std::memcpy(r.rawPicture.planes.data(), r.rawPending.data(), expected);
    r.rawPending.clear();
    r.rawPicture.stampMs = int64_t(NowMs());
    // Compose draws the region again when this number differs from the one it drew last.
    ++r.rawVersion;
    // A picture may come before the relay connects the region; it is kept, but counts only while
    // connected.
    if (r.raw) {
      ++r.frames;
      r.lastStamp = r.rawPicture.stampMs;
    }
    return true;
  }

  // Relay requests (64 bytes, word 0 the operation, word 6 the error).
  void Sras(uint32_t* w) {
    uint32_t op = w[0];
    int region = int(w[5]);
    // Every operation but CNTV names its region by the connection number in word 2, and only
    // regions in relay use are searched.
    auto find = [&]() -> Region* {
      for (int k = 0; k < P.regionCount; ++k)
        if (P.regions[k].raw && P.regions[k].rawConnection == w[2]) return &P.regions[k];
      return nullptr;
    };
    w[6] = 0;
    if (op == C("CNTV")) {
      int l = int(w[11]), t = int(w[12]), r = int(w[13]), b = int(w[14]);
      if (w[1] != dsp.index || w[4] != 0 || region < 0 || region >= P.regionCount) { w[6] = 6; return; }
      if (!OnGrid(l, t, r, b)) { ++dsp.counters.refusedRectangles; w[6] = 6; return; }
      Region& reg = P.regions[region];
      if (reg.sourceDsp >= 0 || reg.raw) { w[6] = 10; return; }
      reg.left = l, reg.top = t, reg.right = r, reg.bottom = b;
      // The region is taken from here on, but its raw picture stays hidden until STAV.
      reg.raw = true, reg.rawShown = false, reg.rawConnection = P.nextConnection++;
      w[2] = reg.rawConnection;
      w[3] = uint32_t(region + 1);
    } else if (Region* reg = find()) {
      if (op == C("DNTV")) reg->raw = reg->rawShown = false, reg->rawConnection = 0;
      else if (op == C("STAV")) reg->rawShown = true;
      else if (op == C("STPV")) reg->rawShown = false;
      else if (op == C("DREG")) {
        int l = int(w[11]), t = int(w[12]), r = int(w[13]), b = int(w[14]);
        if (!OnGrid(l, t, r, b)) { ++dsp.counters.refusedRectangles; w[6] = 6; return; }
        reg->left = l, reg->top = t, reg->right = r, reg->bottom = b;
      }
    } else if (op != C("RSTR")) {
      // The connection is unknown. RSTR alone passes without an error, as it needs none.
      w[6] = 6;
    }
  }

  uint32_t RegionRequest(uint32_t op, uint32_t* w) {
    int region = int(w[2]);
    // Errors go back as the return value, which Decd puts into word 11.
    if (w[1] != 0 || region < 0 || region >= P.regionCount) return 6;
    Region& r = P.regions[region];
    if (op == C("DPRT")) {
      int l = int(w[3]), t = int(w[4]), rr = int(w[5]), b = int(w[6]);
      if (!OnGrid(l, t, rr, b)) {
        ++dsp.counters.refusedRectangles;
        return 6;
      }
      r.left = l, r.top = t, r.right = rr, r.bottom = b;
    } else if (op == C("COLR")) {
      r.colour = w[9];
    } else if (op == C("IMGA")) {
      // The host gets the physical address and writes the picture there itself, with no message
      // when it is done; Compose finds the change by comparing.
      w[9] = dsp.sdramPhysical + kImageBuffers + uint32_t(region) * kImageBytes;
      w[10] = kImageBytes;
    } else if (op == C("IMGM")) {
      // The picture shows only while no channel or raw picture fills the region.
      r.image = w[9] != 0;
    }
    return 0;
  }

  void Decd(uint32_t op, uint32_t arg, uint32_t value, uint32_t* w) {
    // These act on the whole board or on a region, so they come before `arg` is taken as a channel
    // number.
    if (op == C("VOLM")) { P.volume = std::clamp(int(w[0]), 0, 100); return; }
    if (op == C("NTSC")) { P.ntsc = true; return; }
    if (op == C("PAL ")) { P.ntsc = false; return; }
    if (op == C("DPRT") || op == C("COLR") || op == C("IMGA") || op == C("IMGM")) {
      w[11] = RegionRequest(op, w);
      return;
    }
    int ch = int(arg);
    if (ch < 0 || ch >= P.playChannels) {
      // Only these three requests have an error word to fill; the others for a bad channel are
      // dropped without one.
      if (op == C("CNTV") || op == C("RCNT") || op == C("DNTV")) w[11] = 6;
      return;
    }
    Channel& c = P.channels[size_t(ch)];
    int port = int(value);
    if (op == C("STAR")) { c.runState = 1; Decode(ch); }
    else if (op == C("STOP")) { c.runState = 0; c.pending.clear(); c.fileState = 0; }
    else if (op == C("PAUS")) c.runState = 2;
    else if (op == C("RESU")) { c.runState = 1; Decode(ch); }
    else if (op == C("FLUS")) { c.pending.clear(); if (c.decoder) c.decoder = std::make_unique<H264>(); }
    else if (op == C("MSET")) c.speedMode = int(w[0]);
    else if (op == C("SETD")) c.direction = int(w[0]);
    else if (op == C("FLOF")) c.fileState = w[0] == 2 ? 2 : 1;
    else if (op == C("GETF")) { w[0] = 25; w[1] = 25; }
    else if (op == C("PLAY")) c.streamMode = false;
    else if (op == C("STRM")) c.streamMode = true;
    else if (op == C("ADOF")) c.audioOn = false;
    else if (op == C("ADON")) c.audioOn = true;
    else if (op == C("ADSW")) P.audible = ch;
    else if (op == C("GFNR")) w[0] = c.rendered;
    else if (op == C("SFNR")) c.rendered = w[0];
    else if (op == C("INFO")) {
      // Eight words, in the order the host reads them; PayloadBytes lists the same 32 bytes for
      // INFO.
      uint32_t info[8] = {uint32_t(c.runState), uint32_t(c.speedMode), uint32_t(c.direction), uint32_t(c.fileState),
                          uint32_t(c.decoded), uint32_t(c.picture.width), uint32_t(c.picture.height), c.audioOn};
      std::memcpy(w, info, sizeof info);
    } else if (op == C("PCSS")) {
      c.pcWidth = w[0], c.pcHeight = w[1];
      // The granted buffer may not fit the new size, so it is given up and DeliverPc asks again.
      // Marking the picture dirty sends the present one in the new size without waiting for the
      // next.
      c.pcSlot = c.pcSlotSize = 0;
      c.pcDirty = c.hasPicture;
    } else if (op == C("CNTV") || op == C("RCNT")) {
      w[11] = Connect(ch, port, w, op == C("RCNT"));
    } else if (op == C("DNTV")) {
      if (port >= 0 && port < 4) Detach(c, port);
      w[11] = 0;
    } else if (op == C("STRT") || op == C("SPRT")) {
      if (port >= 0 && port < 4) c.ports[port].running = op == C("STRT");
    } else if (op == C("DRCT")) {
      // This request has no error word: a bad rectangle is just counted, and the region stays
      // where it was. The region may belong to another board's display.
      if (port < 0 || port > 3) return;
      Port& p = c.ports[port];
      Program* display = ProgramOf(p.displayDsp);
      int l = int(w[0]), t = int(w[1]), r = int(w[2]), b = int(w[3]);
      if (!display || p.region < 0) return;
      if (!OnGrid(l, t, r, b)) {
        ++dsp.counters.refusedRectangles;
        return;
      }
      Region& reg = display->regions[p.region];
      reg.left = l, reg.top = t, reg.right = r, reg.bottom = b;
    }
  }

  // Serves the log only: the handlers read the host's area whatever is said here. Operations not
  // listed are logged with no payload.
  static uint32_t PayloadBytes(uint32_t service, uint32_t op) {
    if (service == C("EPDI")) return (op == C("ERCT") || op == C("ERCU")) ? 128 : (op == C("RCCT") || op == C("RCDR")) ? 32 : op == C("ESTP") ? 24 : 60;
    if (service == C("DECD")) {
      if (op == C("CNTV") || op == C("RCNT") || op == C("DNTV") || op == C("DPRT") || op == C("COLR") ||
          op == C("IMGA") || op == C("IMGM"))
        return 48;
      if (op == C("INFO")) return 32;
      if (op == C("DRCT") || op == C("SRCT")) return 16;
      if (op == C("GETF") || op == C("PCSS")) return 8;
      if (op == C("MSET") || op == C("SETD") || op == C("FLOF") || op == C("SETF") || op == C("GFNR") ||
          op == C("SFNR") || op == C("RDTH") || op == C("DELY") || op == C("CHLV") || op == C("VOLM"))
        return 4;
      return 0;
    }
    if (service == C("GPIO")) return 12;
    if (service == C("SRAS")) return 64;
    if (service == C("VIDC")) return op == C("TVRU") ? 16 : 4;
    if (service == C("MISC")) return op == C("VRSN") ? 8 : 0;
    return 0;
  }

  void ServeOne() {
    // Call with a message waiting. It is taken off the queue before it is handled, since the
    // handler may let the lock go and the host may add more meanwhile.
    Message m = dsp.toDsp.front();
    dsp.toDsp.pop_front();
    uint32_t service = m[0], op = m[1];
    LogMessage(dsp.index, TmLogToDsp, m, PayloadBytes(service, op));
    uint32_t* w = HostArea();
    if (service == C("EPDI")) {
      Epdi(op, m[2], m[3], w);
    } else if (service == C("DECD")) {
      Decd(op, m[2], m[3], w);
    } else if (service == C("SRAS")) {
      Sras(w);
    } else if (service == C("GPIO") && op == C("ADSW")) {
      for (int k = 0; k < 3; ++k) P.audioSwitch[k] = int(w[k]);
    } else if (service == C("VIDC")) {
      if (op == C("BRIS")) P.brightness = std::clamp(int(w[0]), 0, 32);
      else if (op == C("TVRU")) {
        int l = int(w[0]), t = int(w[1]), r = int(w[2]), b = int(w[3]);
        // An empty rectangle or one outside 800 x 600 leaves the old margins in place.
        if (l >= 0 && t >= 0 && r <= 800 && b <= 600 && r > l && b > t) P.margin[0] = l, P.margin[1] = t, P.margin[2] = r, P.margin[3] = b;
      } else if (op == C("SAPT")) {
        if (w[0] >= 1 && w[0] <= 3) P.outMode = int(w[0]);
      } else if (op == C("GAPT")) w[0] = uint32_t(P.outMode);
      else if (op == C("STAD")) P.ntsc = w[0] == 1;
    } else if (service == C("MISC")) {
      // REST below only arms the fault switch; Main then sends the FAIL message when it next comes
      // round.
      if (op == C("VRSN")) { w[0] = uint32_t(dsp.imageMajor); w[1] = uint32_t(dsp.imageMinor); }
      else if (op == C("REST")) dsp.faults[TmFaultFail].count = std::max(dsp.faults[TmFaultFail].count, 1);
    }
    if (!Alive()) return;
    // Signalled after the handler has put its answers into the host's area, because the host reads
    // them once this event comes.
    if (dsp.acknowledge) dsp.acknowledge->signalled = true;
    LogMessage(dsp.index, TmLogAckToHost, m, 0);
    Wake();
  }

  // Scales one plane through its map: the mean of each output sample's source box when
  // shrinking (text stays legible), the nearest sample when growing. Rows of a box are
  // summed over the source width first (SumRow), then each box of the summed row is
  // divided by a multiply with its reciprocal.
  static void Blit(const uint8_t* src, int sstride, uint8_t* dst, int dstride, int x0, int y0, const ScaleMap& m,
                   std::vector<uint32_t>& sums) {
    if (m.dw <= 0 || m.dh <= 0 || m.sw <= 0 || m.sh <= 0) return;
    const int* mx0 = m.x0.data();
    const int* mxn = m.xn.data();
    if (sums.size() < size_t(m.sw) + 1) sums.resize(size_t(m.sw) + 1);  // one past: read, masked off
    uint32_t* row = sums.data();
    const bool divide = m.reciprocal.empty();
    for (int y = 0; y < m.dh; ++y) {
      const int sy0 = m.y0[size_t(y)], ny = m.yn[size_t(y)];
      uint8_t* out = dst + size_t(y0 + y) * size_t(dstride) + x0;
      const uint8_t* first = src + size_t(sy0) * size_t(sstride);
      if (m.nearest) {
        for (int x = 0; x < m.dw; ++x) out[x] = first[mx0[x]];
        continue;
      }
      SumRow(row, first, m.sw, false);
      for (int k = 1; k < ny; ++k) SumRow(row, first + size_t(k) * size_t(sstride), m.sw, true);
      // Needs boxes of at most two columns and a table that reaches 2 x ny, the size of the
      // two-column box.
      if (!divide && !m.second.empty() && size_t(2 * ny) < m.reciprocal.size()) {
        // Boxes of one or two columns, without a branch per column: the second column's
        // sum, its count's reciprocal and half count are picked by the column's mask.
        const uint32_t* second = m.second.data();
        const uint32_t one = m.reciprocal[size_t(ny)], two = m.reciprocal[size_t(2 * ny)];
        const uint32_t halfOne = uint32_t(ny) / 2, halfTwo = uint32_t(ny);
        for (int x = 0; x < m.dw; ++x) {
          const int sx = mx0[x];
          const uint32_t mask = second[x];
          // With two rows per box and column sums of 100 and 60, a two-column box gives 100 + 60 +
          // 2 = 162, and 162 x 2^30 shifted right by 32 is 40, the mean of its four samples. The
          // one past the row that the last column may read is masked to 0.
          const uint32_t sum = row[sx] + (row[sx + 1] & mask) + ((halfOne & ~mask) | (halfTwo & mask));
          const uint32_t reciprocal = (one & ~mask) | (two & mask);
          out[x] = uint8_t((uint64_t(sum) * reciprocal) >> 32);
        }
        continue;
      }
      for (int x = 0; x < m.dw; ++x) {
        const int sx = mx0[x], nx = mxn[x];
        uint32_t sum = row[sx];
        for (int k = 1; k < nx; ++k) sum += row[sx + k];
        const uint32_t count = uint32_t(nx * ny);
        // Half the count is added to round to the nearest value: a 3 x 3 box with the sum 1000
        // gives 1004 / 9 = 111.
        out[x] = divide ? uint8_t((sum + count / 2) / count)
                        : uint8_t((uint64_t(sum + count / 2) * m.reciprocal[count]) >> 32);
      }
    }
  }

  // Position and size must be even, because both are halved for chroma. U and V share one map, as
  // their planes are the same size.
  static void BlitPicture(const Picture& s, Picture& d, int x0, int y0, int w, int h, ScaleMap& luma,
                          ScaleMap& chroma, std::vector<uint32_t>& sums) {
    luma.Make(s.width, s.height, w, h);
    chroma.Make(s.width / 2, s.height / 2, w / 2, h / 2);
    Blit(s.Y(), s.width, d.Y(), d.width, x0, y0, luma, sums);
    Blit(s.U(), s.width / 2, d.U(), d.width / 2, x0 / 2, y0 / 2, chroma, sums);
    Blit(s.V(), s.width / 2, d.V(), d.width / 2, x0 / 2, y0 / 2, chroma, sums);
  }

  static void Fill(Picture& d, int x0, int y0, int w, int h, uint32_t rgb) {
    int R = int(rgb >> 16 & 255), G = int(rgb >> 8 & 255), B = int(rgb & 255);
    // Integer form of the BT.601 conversion with luma from 16 to 235: white gives (220 x 255 +
    // 128) / 256 = 219, plus 16 is 235, and black gives 16. Both come out with 128 for U and V.
    auto Y = uint8_t(((66 * R + 129 * G + 25 * B + 128) >> 8) + 16);
    auto U = uint8_t(((-38 * R - 74 * G + 112 * B + 128) >> 8) + 128);
    auto V = uint8_t(((112 * R - 94 * G - 18 * B + 128) >> 8) + 128);
    for (int y = 0; y < h; ++y) std::memset(d.Y() + size_t(y0 + y) * size_t(d.width) + x0, Y, size_t(w));
    for (int y = 0; y < h / 2; ++y) {
      std::memset(d.U() + size_t(y0 / 2 + y) * size_t(d.width / 2) + x0 / 2, U, size_t(w / 2));
      std::memset(d.V() + size_t(y0 / 2 + y) * size_t(d.width / 2) + x0 / 2, V, size_t(w / 2));
    }
  }

  // Brightens or darkens the luma of a rectangle of the output (16: unchanged).
  void Brighten(Picture& out, int x0, int y0, int w, int h) const {
    // Works in place, so it has to run once over freshly drawn samples; a second pass would add to
    // the first. At 24, a luma of 100 becomes 150.
    if (P.brightness == 16) return;
    for (int y = 0; y < h; ++y) {
      uint8_t* row = out.Y() + size_t(y0 + y) * size_t(out.width) + x0;
      for (int x = 0; x < w; ++x) row[x] = uint8_t(std::min(255, row[x] * P.brightness / 16));
    }
  }

  // One picture of the display: regions mapped from 704 x 576 units into the output area.
  // Only regions whose content changed since the last picture are drawn again (with the
  // later regions they overlap); a new layout draws the whole output.
  void Compose() {
    bool vga = dsp.type == 1 && P.outMode == 2;
    int W = vga ? 800 : 720, H = vga ? 600 : (P.ntsc ? 480 : 576);
    int ax = 0, ay = 0, aw = W, ah = H;
    if (!vga) {
      // Margins 40, 30, 760, 570 on a 720 x 576 output give an area at 36, 28 that is 648 wide and
      // 518 high.
      ax = P.margin[0] * W / 800, ay = P.margin[1] * H / 600;
      aw = (P.margin[2] - P.margin[0]) * W / 800, ah = (P.margin[3] - P.margin[1]) * H / 600;
    }
    ComposeLayout layout;
    layout.W = W, layout.H = H, layout.ax = ax, layout.ay = ay, layout.aw = aw, layout.ah = ah;
    layout.brightness = P.brightness, layout.regionCount = P.regionCount;
    for (int k = 0; k < P.regionCount; ++k) {
      const Region& r = P.regions[k];
      int* rect = layout.rects[k];
      rect[0] = rect[1] = rect[2] = rect[3] = 0;
      if (r.right <= r.left || r.bottom <= r.top) continue;
      // Edges are rounded down to even, so that luma and chroma stay aligned. With no margins at
      // 720 wide, a left edge of 352 lands on 360.
      int x0 = (ax + r.left * aw / 704) & ~1, y0 = (ay + r.top * ah / 576) & ~1;
      int x1 = (ax + r.right * aw / 704) & ~1, y1 = (ay + r.bottom * ah / 576) & ~1;
      x1 = std::min(x1, W), y1 = std::min(y1, H);
      if (x1 <= x0 || y1 <= y0) continue;
      rect[0] = x0, rect[1] = y0, rect[2] = x1, rect[3] = y1;
    }
    Picture& out = dsp.output;
    // Regions that moved, shrank or vanished leave old samples behind, so any change of layout
    // starts again from black.
    const bool whole = out.width != W || out.height != H || !(layout == P.composed);
    if (out.width != W || out.height != H) out.Allocate(W, H);
    if (whole) {
      std::memset(out.Y(), 16, size_t(W) * H);
      // V follows U directly in memory, so one call covers both planes.
      std::memset(out.U(), 128, size_t(W / 2) * (H / 2) * 2);
      Brighten(out, 0, 0, W, H);
      ++dsp.counters.wholeCompositions;
      P.composed = layout;
      for (RegionCache& cache : P.caches) cache.kind = 0;
    }
    bool dirty[16] = {};
    const uint8_t* images = dsp.sdram.data() + kImageBuffers;
    for (int k = 0; k < P.regionCount; ++k) {
      Region& r = P.regions[k];
      const int* rect = layout.rects[k];
      if (rect[2] == 0) continue;
      const Picture* source = nullptr;
      Channel* channel = nullptr;
      // What a region shows is chosen in this order: its channel's picture, a shown raw picture,
      // the background picture, the colour. A source board that has stopped gives null, and the
      // region falls back to the later choices.
      if (Program* sp = ProgramOf(r.sourceDsp); sp && r.sourceChannel >= 0 && r.sourceChannel < sp->playChannels) {
        channel = &sp->channels[size_t(r.sourceChannel)];
        if (channel->hasPicture && channel->ports[r.sourcePort].running) source = &channel->picture;
      }
      if (!source && r.raw && r.rawShown && r.rawPicture.width) source = &r.rawPicture;
      RegionCache& cache = P.caches[k];
      int kind = 4;
      const void* from = nullptr;
      uint64_t version = r.colour;
      if (source == &r.rawPicture) {
        kind = 2, from = source, version = r.rawVersion;
      } else if (source) {
        kind = 1, from = channel, version = channel->decoded;
        if (channel->decoded != r.lastDecoded) {
          r.lastDecoded = channel->decoded;
          ++r.frames;
          r.lastStamp = source->stampMs;
        }
      } else if (r.image) {
        // The host writes the picture into memory at any time: compared with what was drawn.
        const uint8_t* image = images + size_t(k) * kImageBytes;
        kind = 3, version = 0;
        // The copy taken at the last drawing tells whether the host has written something new.
        // Drawing later uses the copy too, so what is shown and what is compared stay the same.
        if (cache.kind == 3 && std::memcmp(cache.image.data(), image, kImageBytes) != 0) cache.kind = 0;
        if (cache.kind != 3) cache.image.assign(image, image + kImageBytes);
      }
      if (cache.kind == kind && cache.source == from && cache.version == version) continue;
      cache.kind = kind, cache.source = from, cache.version = version;
      dirty[k] = true;
    }
    // A region drawn again covers the later regions it overlaps: those are drawn again too.
    for (int k = 0; k < P.regionCount; ++k) {
      if (!dirty[k]) continue;
      const int* a = layout.rects[k];
      for (int j = k + 1; j < P.regionCount; ++j) {
        const int* b = layout.rects[j];
        if (b[2] != 0 && a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]) dirty[j] = true;
      }
    }
    bool drawn = whole;
    for (int k = 0; k < P.regionCount; ++k) {
      if (!dirty[k]) continue;
      drawn = true;
      Region& r = P.regions[k];
      RegionCache& cache = P.caches[k];
      const int* rect = layout.rects[k];
      const int x0 = rect[0], y0 = rect[1], w = rect[2] - rect[0], h = rect[3] - rect[1];
      if (cache.kind == 1) {
        // The pointer was set or found equal in the first pass of this same call with the lock
        // held throughout, so it can be followed here.
        BlitPicture(static_cast<const Channel*>(cache.source)->picture, out, x0, y0, w, h, cache.luma, cache.chroma,
                    P.rowSums);
      } else if (cache.kind == 2) {
        BlitPicture(r.rawPicture, out, x0, y0, w, h, cache.luma, cache.chroma, P.rowSums);
      } else if (cache.kind == 3) {
        Picture image;
        image.Allocate(176, 144);
        std::memcpy(image.planes.data(), cache.image.data(), kImageBytes);
        BlitPicture(image, out, x0, y0, w, h, cache.luma, cache.chroma, P.rowSums);
      } else {
        Fill(out, x0, y0, w, h, r.colour);
      }
      Brighten(out, x0, y0, w, h);
      ++dsp.counters.composedRegions;
    }
    // Counts compositions, also those that found nothing to draw.
    ++dsp.outputFrames;
    dsp.outputMs = NowMs();
    // Waiters for a new picture; an unchanged output wakes nobody (they look again within
    // a slice).
    if (drawn) Wake();
  }

  // The PC picture of a channel into the host's slot, scaled to the size PCSS asked.
  void DeliverPc(int ch) {
    Channel& c = P.channels[size_t(ch)];
    char name[32];
    std::snprintf(name, sizeof name, "playback-ps-%d", ch + 1);
    auto it = P.hostEndpoints.find(name);
    // Without the host's endpoint or a size the picture stays dirty, and Main tries again on its
    // next round.
    if (it == P.hostEndpoints.end() || !c.pcWidth || !c.pcHeight) return;
    uint32_t token = it->second;
    uint32_t request[15] = {token};
    if (c.pcSlot == 0) {
      if (!Send(C("EPDI"), C("DMAE"), 0, 0, 0, request, 60, true)) return;
      if (request[3] != kGrantMarker) return;
      c.pcSlot = request[1], c.pcSlotSize = request[2];
    }
    // Worked out after the request above: PCSS may have been served while it waited and have
    // changed the size.
    uint32_t bytes = c.pcWidth * c.pcHeight * 3 / 2;
    uint8_t* target = bytes <= c.pcSlotSize ? Translate(dsp, c.pcSlot, bytes) : nullptr;
    if (!target) {
      ++dsp.counters.refusedAddresses;
      c.pcSlot = 0;
      // Not tried again for this picture; the next decoded one or a new PCSS marks the channel
      // dirty once more.
      c.pcDirty = false;
      return;
    }
    if (P.pcScales.size() < P.channels.size()) P.pcScales.resize(P.channels.size());
    Program::PcScale& pc = P.pcScales[size_t(ch)];
    Picture& scaled = pc.scaled;
    if (scaled.width != int(c.pcWidth) || scaled.height != int(c.pcHeight)) scaled.Allocate(int(c.pcWidth), int(c.pcHeight));
    BlitPicture(c.picture, scaled, 0, 0, scaled.width, scaled.height, pc.luma, pc.chroma, P.rowSums);
    std::memcpy(target, scaled.planes.data(), bytes);
    // Reports the filled buffer and asks for the next at once: the answer comes back in the same
    // words, with the new address in word 1, its size in word 2 and the marker in word 3.
    uint32_t report[15] = {token, c.pcSlot, 0, bytes, 0, 0, 1, 0x60000000u, c.pcWidth << 16 | c.pcHeight};
    if (FaultFires(dsp, TmFaultBadSlot)) report[1] = 0x10;
    // Cleared before the message goes out: a picture decoded while Send waits sets it again, and
    // clearing it later would lose that picture.
    c.pcDirty = false;
    if (!Send(C("EPDI"), C("DMAE"), 0, 0, 0, report, 60, true)) return;
    Channel& again = P.channels[size_t(ch)];
    ++again.pcPictures;
    if (report[3] == kGrantMarker && report[1]) {
      again.pcSlot = report[1], again.pcSlotSize = report[2];
    } else {
      again.pcSlot = 0;
    }
  }

  void WriteOutputFile() {
    const std::string& folder = TheBoard().config.outputsFolder;
    if (folder.empty() || dsp.output.width == 0) return;
    // The copy lets the PNG be written without the lock, so the host is not held up by the disk.
    // Errors are passed over, and Main tries again 500 ms later.
    Picture copy = dsp.output;
    std::string path = (std::filesystem::path(folder) / ("output-" + std::to_string(dsp.index) + ".png")).string();
    lock.unlock();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    WritePng(path, copy, nullptr);
    lock.lock();
  }

  void Main() {
    uint32_t area = dsp.sdramPhysical;
    uint64_t now = NowMs();
    P.nextAlive = now + 2000, P.nextCompose = now, P.nextPng = now + 500, P.nextTime = now + 1000;
    if (FaultFires(dsp, TmFaultFirstNotRpca)) {
      Send(C("STUP"), 0, 0, 0, 0, nullptr, 0, false);
    }
    // Tells the host the size and the addresses of both areas, so it has to come before any
    // message with a payload.
    if (!Send(C("RPCA"), kAreaSize, area + kHostToDsp, area + kDspToHost, 0, nullptr, 0, false)) return;
    if (!Send(C("STUP"), 0, 0, 0, 0, nullptr, 0, false)) return;
    char line[160];
    std::snprintf(line, sizeof line, "%s %d.%02d up: %d play channels, %d regions%s\n", dsp.imageName.c_str(),
                  dsp.imageMajor, dsp.imageMinor, P.playChannels, P.regionCount, P.ntsc ? ", NTSC" : "");
    Console(line, 2048);
    while (Alive()) {
      if (Silent()) {
        // A silent program neither serves nor sends, yet its time moves on, so nobody waiting on
        // servedMs is held up.
        dsp.servedMs = NowMs();
        dsp.busy = false;
        WaitSlice(lock);
        dsp.busy = true;
        continue;
      }
      while (!dsp.toDsp.empty() && Alive() && !Silent()) ServeOne();
      if (!Alive()) break;
      // Cleared before the faults are looked at, so a switch changed while a step below lets the
      // lock go ends the wait at the bottom.
      dsp.poke = false;
      if (FaultFires(dsp, TmFaultFail)) Send(C("FAIL"), 0, 0, 0, 0, nullptr, 0, false);
      now = NowMs();
      if (now >= P.nextAlive) {
        ++dsp.counters.alivs;
        Send(C("ALIV"), 0, 0, 0, 0, nullptr, 0, false);
        // Counted from the due time, not from now, which keeps the rhythm when a round is a little
        // late. Beats missed altogether are skipped.
        P.nextAlive += 2000;
        if (P.nextAlive <= now) P.nextAlive = now + 2000;
      }
      if (now >= P.nextCompose) {
        Compose();
        // One picture every 40 ms. Short delays are made up by composing again at once; when the
        // next due time is 200 ms or more in the past, the schedule starts anew from now.
        P.nextCompose += 40;
        if (P.nextCompose + 200 <= now) P.nextCompose = now + 40;
      }
      for (int ch = 0; ch < P.playChannels && Alive(); ++ch) {
        Channel& c = P.channels[size_t(ch)];
        if (c.pcDirty && c.hasPicture) DeliverPc(ch);
        Channel& again = P.channels[size_t(ch)];
        // Less than the 32 bytes of a frame header are left, so the file has been played out.
        if (again.fileState == 2 && again.pending.size() < 32) {
          again.fileState = 0;
          Send(C("DECD"), C("NOBF"), uint32_t(ch), 0, 0, nullptr, 0, false);
        }
      }
      if (now >= P.nextTime) {
        P.nextTime = now + 1000;
        for (int ch = 0; ch < P.playChannels && Alive(); ++ch) {
          Channel& c = P.channels[size_t(ch)];
          if (c.runState != 1 || !c.hasPicture) continue;
          int64_t stamp = c.picture.stampMs;
          // Seconds, the rest in ms and the frame number: a stamp of 12345 goes out as 12 and 345.
          uint32_t time[3] = {uint32_t(stamp / 1000), uint32_t(stamp % 1000), c.rendered};
          Send(C("DECD"), C("TIME"), uint32_t(ch), 0, 0, time, 12, false);
        }
      }
      if (now >= P.nextPng) {
        P.nextPng = now + 500;
        WriteOutputFile();
      }
      if (!Alive()) break;
      // The time at which the round began, not the present: jobs that fell due while it ran are
      // still to be done.
      dsp.servedMs = now;
      uint64_t next = std::min({P.nextAlive, P.nextCompose, P.nextTime, P.nextPng});
      dsp.busy = false;
      while (Alive() && dsp.toDsp.empty() && NowMs() < next && !dsp.poke) {
        // Nothing is due before `next`, so while idle the program is up to date with the clock.
        dsp.servedMs = NowMs();
        WaitSlice(lock, next);
      }
      dsp.busy = true;
    }
  }
};

int Argument(const std::vector<std::string>& args, const char* name, int fallback) {
  // A name in last place has no value after it and is not looked at. Text that is not a number
  // gives 0, which RunProgram raises to 1.
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == name) return std::atoi(args[i + 1].c_str());
  return fallback;
}

}  // namespace

void RunProgram(Dsp& dsp, uint64_t generation) {
  std::unique_lock<std::mutex> lock(Mutex());
  // The board may have been stopped or started again before this thread got the lock.
  if (dsp.stop || dsp.generation != generation) return;
  dsp.busy = true;
  ProgramPtr program(new Program);
  const auto& args = dsp.arguments;
  program->playChannels = std::clamp(Argument(args, "-playChannels", dsp.type == 1 ? 4 : 1), 1, 4);
  program->regionCount = std::clamp(Argument(args, "-DspRegionNr", 16), 1, 16);
  program->ntsc = std::find(args.begin(), args.end(), "-NTSC") != args.end();
  // Sized once and not changed while the program lives; Run and Compose keep pointers and
  // references to channels, which a resize would break.
  program->channels.resize(size_t(program->playChannels));
  // From here on the info calls can see the program. It stays after Main returns, so the last
  // state can still be read until DestroyProgram.
  dsp.program = std::move(program);
  Run run{dsp, generation, lock, *dsp.program};
  run.Main();
  dsp.busy = false;
  Wake();
}

void DestroyProgram(ProgramPtr& program) { program.reset(); }
// Program is complete only in this file, so its deletion has to be here; the header knows just its
// name.
void ProgramDeleter::operator()(Program* program) const { delete program; }

// Takes no lock itself, so the caller must hold it. Returns 1 and leaves `out` alone when there is
// no program or no such region.
int RegionInfo(Dsp& dsp, uint32_t region, TmSimRegionInfo* out) {
  if (!dsp.program || region >= uint32_t(dsp.program->regionCount)) return 1;
  const Region& r = dsp.program->regions[region];
  *out = TmSimRegionInfo{r.left, r.top, r.right, r.bottom, r.sourceDsp, r.sourceChannel, r.frames, r.lastStamp};
  return 0;
}

int ChannelInfo(Dsp& dsp, uint32_t channel, TmSimChannelInfo* out) {
  if (!dsp.program || channel >= dsp.program->channels.size()) return 1;
  const Channel& c = dsp.program->channels[channel];
  *out = TmSimChannelInfo{c.runState, c.speedMode, c.direction, c.audioOn, dsp.program->volume, c.decoded,
                          c.picture.stampMs, c.pcWidth, c.pcHeight, c.pcPictures};
  return 0;
}

}  // namespace tavix::trimedia
