// Display channels, their regions and sources, the relay of raw pictures, and the raw
// picture path.
#include <cstdio>
#include <cstring>

#include "libs/qbx/QbxCore.h"
#include "libs/qbx/QbxLog.h"

namespace tavix::qbx {
namespace {
constexpr uint32_t C(const char (&s)[5]) { return Fourcc(s); }
constexpr uint32_t kImageBytes = 684288;
constexpr uint32_t kRawLimit = 1622015;
}  // namespace

// ---- CRemoteVideo -----------------------------------------------------------------------

CRemoteVideo::CRemoteVideo(int dspIndex) : dsp(dspIndex) { rpc_register_dispatcher2(dsp, kSras, Handler, this); }

// Takes the registration back by the same user pointer the constructor gave; otherwise Handler
// could still be called with a destroyed object.
CRemoteVideo::~CRemoteVideo() { rpc_unregister_user(dsp, this); }

// The payload must have 16 words and carries the reply too: after CNTV, words 2 and 3 hold the
// connection and raw endpoint numbers. An RPC error takes precedence, as word 6 means nothing if
// the call failed.
int CRemoteVideo::Request(uint32_t* payload) {
  uint32_t message[4] = {kSras, 0, 0, 0};
  int rc = rpc_call(dsp, message, payload, 64, false);
  return rc ? rc : static_cast<int>(payload[6]);
}

// A DSP's relay request goes unchanged to the DSP named in payload word 1.
void CRemoteVideo::Handler(void* user, uint32_t*, uint8_t* payload, uint32_t payloadBytes) {
  auto* relay = static_cast<CRemoteVideo*>(user);
  // The code below reads and writes 16 words, so a shorter payload is left untouched.
  if (!payload || payloadBytes < 64) return;
  auto* w = reinterpret_cast<uint32_t*>(payload);
  uint32_t target = w[1];
  // An unknown DSP, or the requesting one itself, is refused with 6 in word 6, where the requester
  // looks for its result.
  if (target >= static_cast<uint32_t>(DspCount()) || static_cast<int>(target) == relay->dsp) {
    w[6] = 6;
    return;
  }
  uint32_t copy[16];
  std::memcpy(copy, w, sizeof copy);
  uint32_t message[4] = {kSras, 0, 0, 0};
  int rc = rpc_call(static_cast<int>(target), message, copy, sizeof copy, false);
  // The whole reply goes back, not just the result, because a connect request needs the numbers in
  // words 2 and 3. If the call itself failed, its code then replaces word 6.
  std::memcpy(w, copy, sizeof copy);
  if (rc) w[6] = static_cast<uint32_t>(rc);
}

// ---- CDisplayChannel ------------------------------------------------------------------

CDisplayChannel::CDisplayChannel(int dspIndex, int index, int count)
    : dsp(dspIndex), displayIndex(index), regionCount(std::min(count, 16)) {
  // Numbers the 16 places even when regionCount is smaller; Attach sends this index to the DSP as
  // the region number.
  for (int k = 0; k < 16; ++k) regions[k].index = k;
}

CDisplayChannel::~CDisplayChannel() = default;

int CDisplayChannel::Create() {
  relay_ = std::make_unique<CRemoteVideo>(dsp);
  int rc = ArenaAllocate(dsp, kImageBytes, &image);
  for (int n = 0; n < 16; ++n) {
    EpdSendConfig config;
    config.kind = "es-ps";
    // Fits SendRaw, which places the picture in the image memory and passes on its physical
    // address.
    config.noCopy = true;
    config.streamToken = static_cast<uint32_t>(n);
    config.retryMs = 20;
    char name[32];
    // The name counts from 1 like the endpoint numbers in connect replies: raw_[0] is raw-v-1 and
    // is found by number 1.
    std::snprintf(name, sizeof name, "raw-v-%d", n + 1);
    config.name = name;
    raw_[n] = std::make_unique<EpdSendEndpoint>(dsp, config);
    raw_[n]->Open();
  }
  return rc;
}

bool CDisplayChannel::SourceIsRaw(IVideoSource* source) const { return dynamic_cast<CRawPlayChannel*>(source) != nullptr; }

// Here w must have 12 words; words 1 and 2 are overwritten, and the DSP's answer comes back in the
// same array. The RPC code and answer word 11 are joined by OR, so 0 means both succeeded, but two
// failures blend: 6 and 1 give 7.
int CDisplayChannel::RegionCmd(uint32_t op, int region, uint32_t* w) {
  w[1] = static_cast<uint32_t>(displayIndex);
  w[2] = static_cast<uint32_t>(region);
  uint32_t message[4] = {kDecd, op, static_cast<uint32_t>(displayIndex), 0};
  int rc = rpc_call(dsp, message, w, 48, false);
  return rc | static_cast<int>(w[11]);
}

// The bits are independent reasons to hide, and the endpoint is touched when the mask leaves or
// reaches 0. A visible region that is paused goes from 0 to 4 and closes; if its rectangle becomes
// empty meanwhile, the mask is 6, resuming leaves 2, and the endpoint stays closed. Without an
// endpoint just the mask changes.
void CDisplayChannel::SetHidden(DisplayRegion& r, uint32_t bit, bool on) {
  uint32_t before = r.hidden;
  r.hidden = on ? (r.hidden | bit) : (r.hidden & ~bit);
  if (!r.rawEndpoint) return;
  if (before == 0 && r.hidden != 0) r.rawEndpoint->Close();
  if (before != 0 && r.hidden == 0) r.rawEndpoint->Open();
}

void CDisplayChannel::PauseAll() {
  for (int k = 0; k < regionCount; ++k) {
    DisplayRegion& r = regions[k];
    if (r.source) {
      // The source is asked first; a relay request follows if it declines and the DSP has a
      // connection to name. Other results are ignored, so one failing source does not keep the
      // rest from pausing.
      if (r.source->Stop(r.sourcePort) == static_cast<int>(kRelayAnswer) && r.connection) {
        uint32_t w[16] = {C("STPV"), static_cast<uint32_t>(dsp), r.connection, r.rawEndpointNumber};
        relay_->Request(w);
      }
    }
    SetHidden(r, 4, true);
  }
  paused_ = true;
}

void CDisplayChannel::ResumeAll() {
  for (int k = 0; k < regionCount; ++k) {
    DisplayRegion& r = regions[k];
    if (r.source) {
      if (r.source->Start(r.sourcePort) == static_cast<int>(kRelayAnswer) && r.connection) {
        uint32_t w[16] = {C("STAV"), static_cast<uint32_t>(dsp), r.connection, r.rawEndpointNumber};
        relay_->Request(w);
      }
    }
    // Clears the pause bit alone; a region without a source or with an empty rectangle stays
    // hidden.
    SetHidden(r, 4, false);
  }
  paused_ = false;
}

// Packs the regions back to back in index order at 3/2 bytes a pixel. Areas of 101376 and 25344 in
// the first two give offsets 0, 152064 and 190080. A changed area therefore moves the regions
// behind it, which is why SetPosition pauses the sources before calling this for an attached
// region.
void CDisplayChannel::RecomputeOffsets() {
  uint32_t offset = 0;
  for (int k = 0; k < 16; ++k) {
    regions[k].imageOffset = offset;
    offset += static_cast<uint32_t>(regions[k].rect.Area() * 3 / 2);
  }
}

int CDisplayChannel::Attach(IVideoSource* source, int port, OutputPort* out, int regionIndex) {
  if (regionIndex < 0 || regionIndex >= regionCount) return 6;
  // An output port can name one region, so its old link goes first. Attaching a port again to the
  // region it already has works for the same reason, instead of ending in 10 below.
  if (out->region) Detach(out);
  DisplayRegion& r = regions[regionIndex];
  Rect rect = r.rect;
  if (r.connected) return 10;
  // Claims the region before the source is asked; the failure path below gives it back so that it
  // can be tried again.
  r.connected = true;
  uint32_t connection = 0, rawNumber = 0;
  int rc = source->Connect(port, dsp, displayIndex, r.index, rect, &connection, &rawNumber);
  if (rc == static_cast<int>(kRelayAnswer)) {
    uint32_t w[16] = {C("CNTV"), static_cast<uint32_t>(dsp), 0, 0, static_cast<uint32_t>(displayIndex),
                      static_cast<uint32_t>(r.index)};
    // Relay requests carry the rectangle in words 11 to 14, whereas the region command DPRT has it
    // in words 3 to 6.
    w[11] = static_cast<uint32_t>(rect.left), w[12] = static_cast<uint32_t>(rect.top);
    w[13] = static_cast<uint32_t>(rect.right), w[14] = static_cast<uint32_t>(rect.bottom);
    rc = relay_->Request(w);
    if (!rc) {
      connection = w[2];
      rawNumber = w[3];
      uint32_t s[16] = {C("STAV"), static_cast<uint32_t>(dsp), connection, rawNumber};
      rc = relay_->Request(s);
    }
  }
  if (rc) {
    r.connected = false;
    return rc;
  }
  if (paused_) ResumeAll();
  r.source = source;
  r.sourcePort = port;
  r.connection = connection;
  r.rawEndpointNumber = rawNumber;
  r.rawEndpoint = rawNumber >= 1 && rawNumber <= 16 ? raw_[rawNumber - 1].get() : nullptr;
  // Needs rawEndpoint set above, and must come before the source bit is cleared. With an empty
  // rectangle the mask goes 1, 3, 2 and never touches 0; the other way round the endpoint would
  // open and close at once.
  SetHidden(r, 2, rect.Empty());
  SetHidden(r, 1, false);
  lastRawSize = 0;
  out->display = this;
  out->region = &r;
  out->rawEndpointNumber = rawNumber;
  return 0;
}

int CDisplayChannel::Detach(OutputPort* port) {
  // Keeps the region pointer, since the port is cleared before anything can fail. A second Detach
  // on the same port therefore finds no region and returns 0.
  DisplayRegion* rp = port->region;
  port->display = nullptr;
  port->region = nullptr;
  port->rawEndpointNumber = 0;
  if (!rp || !rp->source) return 0;
  DisplayRegion& r = *rp;
  // Hides the region while rawEndpoint is still set, so that a visible region's endpoint is closed
  // before the link is taken apart.
  SetHidden(r, 1, true);
  int rc = r.source->Disconnect(r.sourcePort);
  if (rc == static_cast<int>(kRelayAnswer)) {
    uint32_t w[16] = {C("STPV"), static_cast<uint32_t>(dsp), r.connection, r.rawEndpointNumber};
    int stop = relay_->Request(w);
    // A failed stop is logged and the disconnect is still tried; its code is the one returned.
    if (stop) LogWrite(kLogFailure, "PlayRemoteCmdStopVideo Error.code:0x%x\n", stop);
    uint32_t d[16] = {C("DNTV"), static_cast<uint32_t>(dsp), r.connection, r.rawEndpointNumber};
    rc = relay_->Request(d);
  }
  if (rc) LogWrite(kLogFailure, "PlayRemoteCmdDisconnectVideo Error.code:0x%x\n", rc);
  // The region is freed whatever the disconnect returned, so a failing DSP cannot block it for the
  // next Attach. The rectangle stays and is used again there.
  r.source = nullptr;
  r.connection = 0;
  r.rawEndpointNumber = 0;
  r.rawEndpoint = nullptr;
  r.connected = false;
  return rc;
}

int CDisplayChannel::SetPosition(int regionIndex, Rect rect) {
  if (regionIndex < 0 || regionIndex >= regionCount) return 6;
  DisplayRegion& r = regions[regionIndex];
  int oldArea = r.rect.Area(), newArea = rect.Area();
  // The old area counts as free because the region gives it up. With 50000 left and an old area of
  // 101376, a new area of 152064 is refused, as 151376 is too little.
  if (budget.load() + oldArea < newArea) return 6;
  // The area alone decides: turning 352 by 288 into 288 by 352 moves no offsets, so the sources
  // need not be paused.
  bool resized = newArea != oldArea;
  if (resized) budget -= newArea - oldArea;
  r.rect = rect;
  r.resized = resized;
  // With no source to pass the rectangle on, the DSP is told directly through a region command.
  if (!r.source) {
    RecomputeOffsets();
    uint32_t w[12] = {};
    w[3] = static_cast<uint32_t>(rect.left), w[4] = static_cast<uint32_t>(rect.top);
    w[5] = static_cast<uint32_t>(rect.right), w[6] = static_cast<uint32_t>(rect.bottom);
    return RegionCmd(C("DPRT"), regionIndex, w);
  }
  if (resized) {
    // Sources must stand still while the offsets move, or a picture could land in memory that now
    // belongs to another region.
    PauseAll();
    RecomputeOffsets();
  }
  SetHidden(r, 2, rect.Empty());
  int rc = r.source->SetRects(r.sourcePort, rect);
  if (rc == static_cast<int>(kRelayAnswer)) {
    uint32_t w[16] = {C("DREG"), static_cast<uint32_t>(dsp), r.connection, r.rawEndpointNumber};
    w[11] = static_cast<uint32_t>(rect.left), w[12] = static_cast<uint32_t>(rect.top);
    w[13] = static_cast<uint32_t>(rect.right), w[14] = static_cast<uint32_t>(rect.bottom);
    rc = relay_->Request(w);
  }
  // Runs even when the new rectangle was refused, or the display's regions would all stay paused.
  if (resized) ResumeAll();
  return rc;
}

int CDisplayChannel::SetColour(int regionIndex, uint32_t rgb) {
  uint32_t w[12] = {};
  w[9] = rgb;
  return RegionCmd(C("COLR"), regionIndex, w);
}

// Works in three steps: IMGA answers with the target address in word 9 and the expected size in
// word 10, the picture is copied there, and IMGM with 1 in word 9 puts it to use, where ClearImage
// sends 0. The size must match exactly: 352 by 288 is 152064 bytes, and otherwise 6 is returned
// with nothing copied.
int CDisplayChannel::SetImage(int regionIndex, const void* picture, int width, int height) {
  uint32_t w[12] = {};
  int rc = RegionCmd(C("IMGA"), regionIndex, w);
  if (rc) return rc;
  uint32_t bytes = static_cast<uint32_t>(width * height * 3 / 2);
  if (!picture || w[10] != bytes) return 6;
  rc = SdramWrite(dsp, w[9], picture, bytes);
  if (rc) return 7;
  uint32_t m[12] = {};
  m[9] = 1;
  return RegionCmd(C("IMGM"), regionIndex, m);
}

int CDisplayChannel::ClearImage(int regionIndex) {
  uint32_t w[12] = {};
  w[9] = 0;
  return RegionCmd(C("IMGM"), regionIndex, w);
}

void CDisplayChannel::MarkStopped() {
  // The DSP forgot its connections; sources and rectangles stay for the reconnect.
  std::lock_guard<std::recursive_mutex> guard(P().regionMutex);
  for (int k = 0; k < 16; ++k) {
    // With a zero connection, pausing and resuming send no relay requests that would name numbers
    // from before the stop.
    regions[k].connection = 0;
    regions[k].rawEndpointNumber = 0;
  }
  for (auto& endpoint : raw_)
    if (endpoint) endpoint->Reset();
}

void CDisplayChannel::Reconnect() {
  std::lock_guard<std::recursive_mutex> guard(P().regionMutex);
  // MarkStopped reset the endpoints, so they are opened again before connect replies refer to them
  // by number.
  for (auto& endpoint : raw_)
    if (endpoint) endpoint->Open();
  for (int k = 0; k < regionCount; ++k) {
    DisplayRegion& r = regions[k];
    if (r.source) {
      if (!SourceIsRaw(r.source)) continue;  // a play channel's own restart reconnects it
      uint32_t w[16] = {C("CNTV"), static_cast<uint32_t>(dsp), 0, 0, static_cast<uint32_t>(displayIndex),
                        static_cast<uint32_t>(r.index)};
      w[11] = static_cast<uint32_t>(r.rect.left), w[12] = static_cast<uint32_t>(r.rect.top);
      w[13] = static_cast<uint32_t>(r.rect.right), w[14] = static_cast<uint32_t>(r.rect.bottom);
      if (relay_->Request(w) == 0) {
        r.connection = w[2];
        r.rawEndpointNumber = w[3];
        r.rawEndpoint = w[3] >= 1 && w[3] <= 16 ? raw_[w[3] - 1].get() : nullptr;
        uint32_t s[16] = {C("STAV"), static_cast<uint32_t>(dsp), r.connection, r.rawEndpointNumber};
        relay_->Request(s);
      }
      // Drops a pause left over from before the stop, which would otherwise keep the region
      // hidden.
      SetHidden(r, 4, false);
    } else if (!r.rect.Empty()) {
      // A region without a source needs just its rectangle sent again; an empty one is skipped.
      uint32_t w[12] = {};
      w[3] = static_cast<uint32_t>(r.rect.left), w[4] = static_cast<uint32_t>(r.rect.top);
      w[5] = static_cast<uint32_t>(r.rect.right), w[6] = static_cast<uint32_t>(r.rect.bottom);
      RegionCmd(C("DPRT"), k, w);
    }
  }
  // Play channels of other DSPs shown here: connect them again as well.
  for (int k = 0; k < regionCount; ++k) {
    DisplayRegion& r = regions[k];
    auto* play = dynamic_cast<CPlayChannel*>(r.source);
    // Passes over empty regions and raw sources, which the first loop dealt with, and play
    // channels of this DSP, which their own restart connects.
    if (!play || play->dsp == dsp) continue;
    uint32_t connection = 0, rawNumber = 0;
    if (play->Connect(r.sourcePort, dsp, displayIndex, r.index, r.rect, &connection, &rawNumber) == 0) {
      r.connection = connection;
      r.rawEndpointNumber = rawNumber;
    }
    SetHidden(r, 4, false);
  }
}

int CDisplayChannel::RawFree(CRawPlayChannel* channel) {
  DisplayRegion* r = channel->port.region;
  if (!r || !r->rawEndpoint) return 0;
  int rc = r->rawEndpoint->Query();
  // A 4 from Query is reported as 0, the same answer as for a channel that has no region.
  return rc == 4 ? 0 : rc;
}

int CDisplayChannel::SendRaw(CRawPlayChannel* channel, const VideoPacket* packet, const int* waitMs) {
  DisplayRegion* rp = channel->port.region;
  if (!rp) return 11;
  DisplayRegion& r = *rp;
  int area = r.rect.Area();
  // An empty region takes the picture without sending it and reports success, so the caller can go
  // on feeding.
  if (area == 0) return 0;
  int w = static_cast<int>(packet->width), h = static_cast<int>(packet->height);
  uint32_t luma = static_cast<uint32_t>(w * h);
  uint8_t* target = image.host + r.imageOffset;
  uint32_t room = image.size > r.imageOffset ? image.size - r.imageOffset : 0;
  const uint8_t* y = packet->plane[0];
  // YV12 stores V ahead of U, so the two planes are swapped here; the target gets Y, U, V for
  // either kind.
  const uint8_t* u = packet->kind == QBX_KIND_YV12 ? packet->plane[2] : packet->plane[1];
  const uint8_t* v = packet->kind == QBX_KIND_YV12 ? packet->plane[1] : packet->plane[2];
  int outW = w, outH = h;
  uint32_t written = 0;
  // Areas are compared, not sides. A 176 by 144 picture (25344) in a 352 by 288 region (101376) is
  // sent at its own size in 38016 bytes; a picture with more pixels than the region is scaled down
  // to the region's sides.
  if (static_cast<uint32_t>(area) >= luma) {
    if (room < luma * 3 / 2) return 0;
    std::memcpy(target, y, luma);
    std::memcpy(target + luma, u, luma / 4);
    std::memcpy(target + luma + luma / 4, v, luma / 4);
    written = luma * 3 / 2;
  } else {
    outW = r.rect.Width();
    outH = r.rect.Height();
    uint32_t bytes = static_cast<uint32_t>(outW * outH * 3 / 2);
    // Too little image memory behind the offset drops the picture and returns 0, as for an empty
    // region.
    if (room < bytes) return 0;
    if (!ScalePicture(y, u, v, w, h, static_cast<int>(packet->lumaStride), static_cast<int>(packet->chromaStride), target,
                      outW, outH))
      return 7;
    written = bytes;
    r.flags |= 1;
  }
  EpdPacket p;
  // The same offset as in target above: the host pointer served for writing, and the physical
  // address is what the packet carries.
  p.address = image.physical + r.imageOffset;
  p.length = written;
  p.type = 4;
  p.extra[0] = 16;
  p.extra[1] = r.flags | 0xE0000000u;
  // The size of the bytes sent (the scaled size when scaled).
  p.extra[2] = static_cast<uint32_t>(outW) << 16 | static_cast<uint32_t>(outH);
  // Shifted by one so that 0 can stand for no limit given: a null pointer gives 0, a wait of 0
  // gives 1 and 40 gives 41. Negative waits count as 0.
  p.waitPlusOne = waitMs ? static_cast<uint32_t>(std::max(*waitMs, 0)) + 1 : 0;
  if (!r.rawEndpoint) return 11;
  int rc = r.rawEndpoint->Put(p);
  if (!rc) r.flags = 0;
  // Keeps the luma size of the source picture, not the scaled one; Attach sets it back to 0.
  lastRawSize = luma;
  return rc;
}

}  // namespace tavix::qbx
