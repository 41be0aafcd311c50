// Play channels (commands, stream input, PC picture), the decode service, the audio
// switch, the video output and the misc service.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "libs/qbx/QbxCore.h"
#include "libs/qbx/QbxLog.h"

namespace tavix::qbx {
namespace {
// Turns the operations on a play channel, and on a DSP's audio and video outputs, into four-word
// messages that go out through rpc_call. Stream data takes another path: Send copies it into DMA
// memory and hands it to a send endpoint, while decoded PC pictures arrive in a receive endpoint
// and are copied out for Receive. Settings are remembered on the host, because a restarted DSP
// program knows none of them: MarkStopped drops what belonged to the old program and Reapply sends
// the rest again. UpdatePcScreen divides one shared picture buffer among the channels of all
// started DSPs. Locks on picture and callback data are released before a message is sent or a
// callback runs.
constexpr uint32_t C(const char (&s)[5]) { return Fourcc(s); }
// Two halves of 0x4000 bytes, 16384 each, which Send fills in turn.
constexpr uint32_t kStagingBytes = 0x8000;
constexpr uint32_t kHalf = 0x4000;
}  // namespace

// ---- CPlayChannel ---------------------------------------------------------------------

CPlayChannel::CPlayChannel(int dspIndex, int channelIndex) : dsp(dspIndex), index(channelIndex) {}

CPlayChannel::~CPlayChannel() = default;

// Creates both endpoints, puts the channel into stream mode and then opens the stream and
// announces the preview. It needs a running DSP program. The result is that of the STRM command
// alone.
int CPlayChannel::Create() {
  EpdSendConfig send;
  send.kind = "es-ps";
  send.flags = 5;
  send.noCopy = true;
  char name[32];
  std::snprintf(name, sizeof name, "playback-channel-%d", index + 1);
  send.name = name;
  stream_ = std::make_unique<EpdSendEndpoint>(dsp, send);
  // If the arena has no room, staging_.host stays null and Send answers 1.
  ArenaAllocate(dsp, kStagingBytes, &staging_);
  EpdReceiveConfig receive;
  std::snprintf(name, sizeof name, "playback-ps-%d", index + 1);
  receive.firstName = name;
  // With a single slot the DSP has nowhere to put the next picture until OnSlot gives this one
  // back.
  receive.slotCount = 1;
  receive.consumer = OnSlot;
  receive.user = this;
  receive.notifyEverySlot = true;
  preview_ = std::make_unique<EpdReceiveEndpoint>(dsp, receive);
  int rc = Cmd(C("STRM"));
  if (!rc) {
    // The mode is recorded only after the DSP accepted it; Reapply sends it again after a restart.
    modeChosen = true;
    streamMode = true;
  }
  stream_->Open();
  preview_->Announce();
  return rc;
}

// The message holds the service, the operation, the channel counted from 0 and one value. The
// payload can carry data both ways, as Connect reads its answer from the same buffer.
int CPlayChannel::Cmd(uint32_t op, uint32_t value, void* payload, uint32_t length, bool noWait) {
  uint32_t message[4] = {kDecd, op, static_cast<uint32_t>(index), value};
  return rpc_call(dsp, message, payload, length, noWait);
}

// For port commands with a 12-word payload whose last word returns the DSP's own result. Callers
// must leave that word 0. Both results are ORed, so 0 means that both succeeded, but two errors
// can mix: 2 and 4 give 6.
static int PortCmd(CPlayChannel& c, uint32_t op, int port, uint32_t* payload48) {
  int rc = c.Cmd(op, static_cast<uint32_t>(port), payload48, 48);
  return rc | static_cast<int>(payload48[11]);
}

int CPlayChannel::Connect(int port, int displayDsp, int display, int region, const Rect& r, uint32_t* connection,
                          uint32_t* rawEndpoint) {
  uint32_t w[12] = {static_cast<uint32_t>(displayDsp), static_cast<uint32_t>(display), static_cast<uint32_t>(region),
                    static_cast<uint32_t>(r.left), static_cast<uint32_t>(r.top), static_cast<uint32_t>(r.right),
                    static_cast<uint32_t>(r.bottom)};
  // Words 7 and 8 go out as 0 and come back with the connection and the raw endpoint number. The
  // caller's variables change only on success.
  int rc = PortCmd(*this, C("CNTV"), port, w);
  if (!rc) {
    *connection = w[7];
    *rawEndpoint = w[8];
  }
  return rc;
}

int CPlayChannel::Disconnect(int port) {
  uint32_t w[12] = {};
  return PortCmd(*this, C("DNTV"), port, w);
}

int CPlayChannel::Start(int port) { return Cmd(C("STRT"), static_cast<uint32_t>(port)); }
int CPlayChannel::Stop(int port) { return Cmd(C("SPRT"), static_cast<uint32_t>(port)); }

int CPlayChannel::SetRects(int port, const Rect& r) {
  uint32_t w[4] = {static_cast<uint32_t>(r.left), static_cast<uint32_t>(r.top), static_cast<uint32_t>(r.right),
                   static_cast<uint32_t>(r.bottom)};
  return Cmd(C("DRCT"), static_cast<uint32_t>(port), w, sizeof w);
}

// Same layout as Connect, but words 7 and 8 carry the known connection and endpoint number to the
// DSP, so the link is restored under its old identity after a restart.
int CPlayChannel::Reconnect(int port, int displayDsp, int display, int region, const Rect& r, uint32_t connection,
                            uint32_t rawEndpoint) {
  uint32_t w[12] = {static_cast<uint32_t>(displayDsp), static_cast<uint32_t>(display), static_cast<uint32_t>(region),
                    static_cast<uint32_t>(r.left), static_cast<uint32_t>(r.top), static_cast<uint32_t>(r.right),
                    static_cast<uint32_t>(r.bottom), connection, rawEndpoint};
  return PortCmd(*this, C("RCNT"), port, w);
}

// Sends the data in pieces of at most 16384 bytes: 40000 bytes go out as 16384, 16384 and 7232. An
// error ends the loop with its code, and the pieces before it have already been handed over. Zero
// length sends nothing and gives 0.
int CPlayChannel::Send(const uint8_t* data, uint32_t length, const int* waitMs) {
  if (!stream_ || !staging_.host) return 1;
  uint32_t offset = 0;
  while (offset < length) {
    uint32_t room = kHalf - fill_;
    uint32_t piece = std::min(room, length - offset);
    uint8_t* half = staging_.host + static_cast<uint32_t>(half_) * kHalf;
    std::memcpy(half + fill_, data + offset, piece);
    fill_ += piece;
    offset += piece;
    EpdPacket packet;
    packet.address = staging_.physical + static_cast<uint32_t>(half_) * kHalf;
    packet.length = fill_;
    packet.type = 4;
    // The endpoint takes the wait plus one, so that 0 can mean no limit: null gives 0, a wait of 0
    // gives 1, and 250 gives 251. Negative waits count as 0.
    packet.waitPlusOne = waitMs ? static_cast<uint32_t>(std::max(*waitMs, 0)) + 1 : 0;
    int rc = stream_->Put(packet);
    fill_ = 0;
    // The endpoint sends straight from this memory (noCopy), so the next piece goes into the other
    // half and does not overwrite the one just handed over.
    half_ ^= 1;
    if (rc) return rc;
  }
  return 0;
}

// Opens the endpoint when it is closed, for example after MarkStopped. A result of 4 from Query is
// reported as no room.
int CPlayChannel::QueryFree() {
  if (!stream_) return 0;
  if (!stream_->IsOpen()) stream_->Open();
  int rc = stream_->Query();
  return rc == 4 ? 0 : rc;
}

// Drops the state tied to the program that has stopped: endpoints, announcement and raw endpoint
// numbers. Mode, speed, direction and audio choice are kept, because Reapply needs them.
void CPlayChannel::MarkStopped() {
  if (stream_) stream_->Reset();
  if (preview_) preview_->ForgetAnnounce();
  {
    std::lock_guard<std::mutex> guard(pcMutex_);
    lastBytes_ = 0;
  }
  std::lock_guard<std::recursive_mutex> regions(P().regionMutex);
  for (auto& port : ports) port.rawEndpointNumber = 0;
}

// Brings a restarted DSP program back to the host's remembered state. Run state, direction and
// speed come first, then mode, audio, display connections and the PC picture. Choices that were
// never made are not sent, so the program keeps its own defaults for them.
void CPlayChannel::Reapply() {
  if (runState.load() == 1) Cmd(C("STAR"), startArgument);
  uint32_t value = static_cast<uint32_t>(direction.load());
  Cmd(C("SETD"), 0, &value, 4);
  if (stream_) stream_->Open();
  value = static_cast<uint32_t>(speedMode.load());
  Cmd(C("MSET"), 0, &value, 4);
  if (modeChosen.load()) Cmd(streamMode.load() ? C("STRM") : C("PLAY"));
  if (audioChosen.load()) Cmd(audioOff.load() ? C("ADOF") : C("ADON"));
  {
    std::lock_guard<std::recursive_mutex> regions(P().regionMutex);
    for (int p = 0; p < 4; ++p) {
      OutputPort& port = ports[p];
      if (!port.display || !port.region) continue;
      DisplayRegion& r = *port.region;
      // The display DSP gets the region's connection back before the play DSP is told to reconnect
      // to it. The two can be different DSPs.
      if (r.connection) {
        uint32_t w[16] = {Fourcc("RSTR"), static_cast<uint32_t>(port.display->dsp), r.connection,
                          r.rawEndpointNumber};
        uint32_t message[4] = {kSras, 0, 0, 0};
        rpc_call(port.display->dsp, message, w, 64, false);
      }
      Reconnect(p, port.display->dsp, port.display->displayIndex, r.index, r.rect, r.connection, r.rawEndpointNumber);
    }
  }
  if (preview_) preview_->Announce();
  // The size is copied under the lock and sent after its release, because OnSlot needs the same
  // mutex while the command is under way.
  bool on;
  uint32_t size[2];
  {
    std::lock_guard<std::mutex> guard(pcMutex_);
    on = pcOn_;
    size[0] = static_cast<uint32_t>(sentWidth_);
    size[1] = static_cast<uint32_t>(sentHeight_);
  }
  if (on) Cmd(C("PCSS"), 0, size, sizeof size);
  // State 2 lasts until a NOBF report clears it. If it still stands, the restarted program has to
  // be told again.
  if (fileState.load() == 2) {
    value = 2;
    Cmd(C("FLOF"), 0, &value, 4);
  }
}

// Stores the wish only. UpdatePcScreen reads it when it lays out the buffer, and may give the
// channel a smaller picture.
void CPlayChannel::SetRequested(int width, int height) {
  std::lock_guard<std::mutex> guard(pcMutex_);
  requestedWidth_ = width;
  requestedHeight_ = height;
}

void CPlayChannel::RequestedSize(int* width, int* height) {
  std::lock_guard<std::mutex> guard(pcMutex_);
  *width = requestedWidth_;
  *height = requestedHeight_;
}

// Switches the PC picture off and, if a share and a size are given, on again at the new place.
// Null or a zero size leaves it off. Returns 6 when the share is too small for the picture.
int CPlayChannel::SwitchPicture(const DmaPiece* share, int width, int height) {
  bool wasOn;
  {
    std::lock_guard<std::mutex> guard(pcMutex_);
    wasOn = pcOn_;
    // From here OnSlot gives pictures back without copying them and Receive answers 5, until the
    // change is complete.
    pcOn_ = false;
    resizePending_ = true;
  }
  if (wasOn) {
    uint32_t off[2] = {0, 0};
    Cmd(C("PCSS"), 0, off, sizeof off);
  }
  if (!share || width <= 0 || height <= 0) return 0;
  // Planar 4:2:0 takes one and a half bytes per pixel: 352 x 288 needs 152064 bytes.
  uint32_t bytes = static_cast<uint32_t>(width * height * 3 / 2);
  if (share->size < bytes) return 6;
  {
    std::lock_guard<std::mutex> guard(pcMutex_);
    share_ = *share;
    sentWidth_ = width;
    sentHeight_ = height;
    lastBytes_ = 0;
    newest_ = -1;
    for (auto& b : buffers_) b.assign(bytes, 0);
  }
  // The endpoint must point at the new share before PCSS makes the DSP deliver pictures again.
  if (preview_) preview_->ReplaceRegion(*share);
  uint32_t size[2] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
  int rc = Cmd(C("PCSS"), 0, size, sizeof size);
  std::lock_guard<std::mutex> guard(pcMutex_);
  // Set even when the command failed, so that Reapply asks for the picture again after a restart.
  // The command's result still goes to the caller.
  pcOn_ = true;
  return rc;
}

// The slot the DSP filled is copied out and given straight back.
void CPlayChannel::OnSlot(void* user) {
  auto* c = static_cast<CPlayChannel*>(user);
  if (!c->preview_) return;
  EpdSlot slot;
  while (c->preview_->TakeFilled(&slot) == 0) {
    {
      std::lock_guard<std::mutex> guard(c->pcMutex_);
      c->lastBytes_ = slot.length;
      // The DSP reports a size only when it changes, and the flag bits say which half of the third
      // word counts. 0x01600120 means 352 wide and 288 high. Without the flags the last known size
      // stays valid.
      if (slot.extra[0]) {
        if (slot.extra[1] & 0x40000000u) c->lastWidth_ = static_cast<int>(slot.extra[2] >> 16);
        if (slot.extra[1] & 0x20000000u) c->lastHeight_ = static_cast<int>(slot.extra[2] & 0xFFFF);
      }
      uint64_t need = uint64_t(c->lastWidth_) * uint64_t(c->lastHeight_) * 3 / 2;
      // The picture is copied only if its computed size fits both the bytes delivered and the
      // share; otherwise the slot is returned unread.
      if (c->pcOn_ && need && need <= slot.length && slot.length <= c->share_.size && slot.host) {
        // Picks a buffer that is neither the newest picture nor the one the caller holds. Those
        // two exclude at most two indexes, so the search ends at 2 at the latest: with newest 0
        // and held 1 it takes 2.
        int target = 0;
        while (target == c->newest_ || target == c->held_) ++target;
        c->buffers_[target].assign(slot.host, slot.host + need);
        c->bufferWidth_[target] = c->lastWidth_;
        c->bufferHeight_[target] = c->lastHeight_;
        c->bufferSequence_[target] = ++c->sequence_;
        c->newest_ = target;
      }
    }
    // Done for every slot, copied or not, since the DSP cannot deliver another picture without it.
    c->preview_->GiveBack(slot);
  }
}

// Hands out the newest picture without copying: the planes point into a buffer of this channel.
// held_ keeps OnSlot away from that buffer until Release or the next successful Receive.
int CPlayChannel::Receive(VideoPacket* packet) {
  if (!packet || packet->size != QBX_VIDEO_PACKET_SIZE) return 6;
  std::lock_guard<std::mutex> guard(pcMutex_);
  if (!pcOn_ || !share_.host || newest_ < 0) return 5;
  // Over the channel's life no more pictures are handed out than clock ticks counted. After 500
  // ticks and 498 pictures, two more can be taken before this answers 5.
  if (handedOut_ >= ticks.load()) return 5;
  // Compares sequence numbers, so the same picture is not given twice.
  if (bufferSequence_[newest_] == lastGiven_) return 13;
  held_ = newest_;
  lastGiven_ = bufferSequence_[held_];
  int w = bufferWidth_[held_], h = bufferHeight_[held_];
  uint8_t* base = buffers_[held_].data();
  packet->kind = QBX_KIND_I420;
  packet->width = static_cast<uint32_t>(w);
  packet->height = static_cast<uint32_t>(h);
  packet->lumaStride = static_cast<uint32_t>(w);
  packet->chromaStride = static_cast<uint32_t>(w / 2);
  packet->plane[0] = base;
  // U follows the luma plane and V follows U. For 176 x 144 the offsets are 25344 and 31680.
  packet->plane[1] = base + w * h;
  packet->plane[2] = base + w * h + w * h / 4;
  packet->planeBytes[0] = static_cast<uint32_t>(w * h);
  packet->planeBytes[1] = packet->planeBytes[2] = static_cast<uint32_t>(w * h / 4);
  // The first picture after a resize is announced with 6, once. The record already holds the new
  // size, but the picture is not kept for the caller and counts as given, so the next call waits
  // for a newer one.
  if (resizePending_) {
    held_ = -1;
    resizePending_ = false;
    return 6;
  }
  ++handedOut_;
  return 0;
}

// Frees the held buffer for OnSlot. The record's planes are not compared with it; only size and
// kind are checked.
int CPlayChannel::Release(VideoPacket* packet) {
  if (!packet || packet->size != QBX_VIDEO_PACKET_SIZE || packet->kind != 0) return 6;
  std::lock_guard<std::mutex> guard(pcMutex_);
  held_ = -1;
  return 0;
}

// Runs once per clock pass. The tick is counted first, so the callback can already take a picture
// against it. Callback and user value are read together under the lock but called outside it,
// which lets the callback register another one without a deadlock. A callback just removed may
// still run once.
void CPlayChannel::Tick() {
  ticks.fetch_add(1);
  QbxChannelCallback cb;
  void* user;
  {
    std::lock_guard<std::mutex> guard(callbackMutex);
    cb = callback;
    user = callbackUser;
  }
  if (cb) cb(dsp + 1, index + 1, user);
}

// ---- CDecodeService -------------------------------------------------------------------

CDecodeService::CDecodeService(int dspIndex, int playCount, int rawCount, int regions) : dsp(dspIndex) {
  // Channel indexes start at 0 here, while the exports count from 1. There is one display channel
  // per DSP, and it holds all regions.
  for (int i = 0; i < playCount; ++i) play.push_back(std::make_unique<CPlayChannel>(dsp, i));
  for (int i = 0; i < rawCount; ++i) raw.push_back(std::make_unique<CRawPlayChannel>(dsp, i));
  displays.push_back(std::make_unique<CDisplayChannel>(dsp, 0, regions));
}

// Without this a late report would reach Reports with a pointer to a deleted service.
CDecodeService::~CDecodeService() { rpc_unregister_user(dsp, this); }

// A failing channel does not stop the others from being set up; the first error is returned.
// Reports are registered last, when the channels they address are complete.
int CDecodeService::Create() {
  int result = 0;
  for (auto& c : play) {
    int rc = c->Create();
    if (!result) result = rc;
  }
  for (auto& d : displays) {
    int rc = d->Create();
    if (!result) result = rc;
  }
  rpc_register_dispatcher2(dsp, kDecd, Reports, this);
  return result;
}

void CDecodeService::MarkStopped() {
  for (auto& c : play) c->MarkStopped();
  for (auto& d : displays) d->MarkStopped();
}

// The play channels come first, then the display channels. The audible channel is selected at the
// end, after each channel has restored its own audio state.
void CDecodeService::Reapply() {
  for (auto& c : play) c->Reapply();
  for (auto& d : displays) d->Reconnect();
  int channel = audible.load();
  // The stored number counts from 1, so 3 selects play[2]. Values outside the existing channels
  // are ignored.
  if (audibleChosen.load() && channel >= 1 && channel <= 100 && channel <= static_cast<int>(play.size()))
    play[static_cast<size_t>(channel - 1)]->Cmd(Fourcc("ADSW"));
}

// Runs for messages from the DSP. The channel word counts from 0, and one beyond the list is
// dropped. NOBF clears the file state that Reapply would otherwise send again; TIME stores 12
// bytes under timeMutex, and a shorter payload is ignored.
void CDecodeService::Reports(void* user, uint32_t* words, uint8_t* payload, uint32_t payloadBytes) {
  auto* s = static_cast<CDecodeService*>(user);
  uint32_t report = words[1];
  uint32_t channel = words[2];
  if (channel >= s->play.size()) return;
  CPlayChannel& c = *s->play[channel];
  if (report == Fourcc("NOBF")) {
    c.fileState = 0;
  } else if (report == Fourcc("TIME") && payload && payloadBytes >= 12) {
    std::lock_guard<std::mutex> guard(c.timeMutex);
    std::memcpy(c.time, payload, 12);
  }
}

// ---- Audio switch, video output, misc -------------------------------------------------

int CAudioSwitch::Switch(int newPosition, int newMode) {
  // The position and mode are recorded before the call, so Reapply repeats them even if this call
  // fails. The ADSW here goes to the GPIO service and is separate from the one the decode service
  // sends to a play channel.
  position = newPosition;
  mode = newMode;
  set = true;
  uint32_t w[3] = {static_cast<uint32_t>(dsp), static_cast<uint32_t>(newPosition), static_cast<uint32_t>(newMode)};
  uint32_t message[4] = {Fourcc("GPIO"), Fourcc("ADSW"), 0, 0};
  return rpc_call(dsp, message, w, sizeof w, false);
}

void CAudioSwitch::Reapply() {
  if (set.load()) Switch(position.load(), mode.load());
}

static int Vidc(int dsp, uint32_t op, void* payload, uint32_t length, bool noWait) {
  uint32_t message[4] = {Fourcc("VIDC"), op, 0, 0};
  return rpc_call(dsp, message, payload, length, noWait);
}

// Remembers the value, then sends it after the lock is released, so a slow DSP does not block
// other settings. Margin and OutMode work the same way.
int CVideoOutput::Brightness(int value) {
  {
    std::lock_guard<std::mutex> guard(mutex);
    brightness = value;
    brightnessSet = true;
  }
  uint32_t w = static_cast<uint32_t>(value);
  return Vidc(dsp, Fourcc("BRIS"), &w, 4, false);
}

int CVideoOutput::Margin(int left, int top, int right, int bottom) {
  {
    std::lock_guard<std::mutex> guard(mutex);
    margin[0] = left, margin[1] = top, margin[2] = right, margin[3] = bottom;
    marginSet = true;
  }
  uint32_t w[4] = {static_cast<uint32_t>(left), static_cast<uint32_t>(top), static_cast<uint32_t>(right),
                   static_cast<uint32_t>(bottom)};
  return Vidc(dsp, Fourcc("TVRU"), w, sizeof w, true);
}

int CVideoOutput::OutMode(int value) {
  {
    std::lock_guard<std::mutex> guard(mutex);
    mode = value;
    modeSet = true;
  }
  uint32_t w = static_cast<uint32_t>(value);
  return Vidc(dsp, Fourcc("SAPT"), &w, 4, false);
}

// Gives 0 when the call fails without writing an answer, so a failure cannot be told from mode 0.
int CVideoOutput::GetOutMode() {
  uint32_t w = 0;
  Vidc(dsp, Fourcc("GAPT"), &w, 4, false);
  return static_cast<int>(w);
}

// Not remembered here, and Reapply does not send it. After a restart the standard comes from the
// -NTSC argument that the board passes.
int CVideoOutput::Standard(int ntsc) {
  uint32_t w = static_cast<uint32_t>(ntsc);
  return Vidc(dsp, Fourcc("STAD"), &w, 4, false);
}

// Copies the settings under the lock and sends them afterwards through the normal setters. These
// lock the same non-recursive mutex, so calling them with it held would deadlock.
void CVideoOutput::Reapply() {
  bool b, m, o;
  int bv, mv[4], ov;
  {
    std::lock_guard<std::mutex> guard(mutex);
    b = brightnessSet, m = marginSet, o = modeSet;
    bv = brightness, ov = mode;
    std::memcpy(mv, margin, sizeof mv);
  }
  if (b) Brightness(bv);
  if (m) Margin(mv[0], mv[1], mv[2], mv[3]);
  if (o) OutMode(ov);
}

// Both numbers are written only when the call succeeds, so the caller should set them beforehand.
int CMiscService::Version(uint32_t* major, uint32_t* minor) {
  uint32_t w[2] = {0, 0};
  uint32_t message[4] = {Fourcc("MISC"), Fourcc("VRSN"), 0, 0};
  int rc = rpc_call(dsp, message, w, sizeof w, false);
  if (!rc) {
    *major = w[0];
    *minor = w[1];
  }
  return rc;
}

int CMiscService::Reset() {
  uint32_t message[4] = {Fourcc("MISC"), Fourcc("REST"), 0, 0};
  return rpc_call(dsp, message, nullptr, 0, true);
}

// ---- PC-screen layout -----------------------------------------------------------------

int UpdatePcScreen() {
  Process& p = P();
  std::lock_guard<std::mutex> guard(p.pcScreenMutex);
  // The layout is redone only when its generation has moved on. It is marked as done before the
  // work starts, so a failed layout is not tried again until the next change.
  if (p.layoutGeneration == p.layoutDone) return 0;
  p.layoutDone = p.layoutGeneration;
  PcScreenEmpty();
  int count = DspCount();
  uint64_t total = 0;
  std::vector<CPlayChannel*> channels;
  for (int d = 0; d < count; ++d) {
    CQbxBoard* board = BoardOf(d);
    if (!board || !p.started[d].load() || !board->decode) continue;
    for (auto& c : board->decode->play) {
      int w, h;
      c->RequestedSize(&w, &h);
      total += uint64_t(w) * uint64_t(h) * 3 / 2;
      channels.push_back(c.get());
      // All channels are switched off before the first new share is given out, because a new share
      // may overlap memory another channel was using. Each channel's next picture will therefore
      // report a resize.
      c->SwitchPicture(nullptr, 0, 0);
    }
  }
  uint64_t bufferSize = PcScreen().size;
  for (CPlayChannel* c : channels) {
    int w, h;
    c->RequestedSize(&w, &h);
    if (w == 0 || h == 0) continue;
    // If the wishes exceed the buffer, both sides shrink by the square root of buffer over total
    // and are rounded down to multiples of 16. Two pictures of 704 x 576 need 1216512 bytes; with
    // 608256 available each becomes 496 x 400, together 595200.
    if (bufferSize < total) {
      h = static_cast<int>(std::floor(std::sqrt(double(bufferSize) * h * h / double(total))));
      // No side goes below 16. With many tiny pictures this lower limit can push the sum above the
      // buffer, and the allocation below then fails.
      h = std::max(16, h / 16 * 16);
      w = static_cast<int>(std::floor(std::sqrt(double(bufferSize) * w * w / double(total))));
      w = std::max(16, w / 16 * 16);
    }
    DmaPiece share;
    if (!PcScreenAllocate(static_cast<uint32_t>(w * h * 3 / 2), &share)) {
      ShowBox("QBX_SDK: QbxPlaySetPcScreenSize Failed!\n", "error");
      // Channels already served keep their pictures; this one and those after it stay switched
      // off.
      return 6;
    }
    c->SwitchPicture(&share, w, h);
  }
  return 0;
}

}  // namespace tavix::qbx
