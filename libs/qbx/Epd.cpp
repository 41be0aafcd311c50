// The stream packetisers and the EPDI service.
#include "libs/qbx/Epd.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstring>

#include "libs/qbx/QbxLog.h"
#include "libs/qbx/RpcDriver.h"
#include "sdk/trimedia/TmMan.h"

namespace tavix::qbx {
namespace {

// Moves streams between the host and the DSPs over EPDI requests, with one list of endpoints per
// DSP. Put cuts a packet into pieces, and Transfer sends each into a grant, a DSP buffer whose
// successor arrives in the reply. The other way, epd_service passes a DSP's slot request to
// OnSlotRequest, which files the filled slot, calls the consumer and offers a free one; TakeFilled
// and GiveBack move slots on the host side. Endpoints find their partners by name. g_mutex guards
// the endpoint lists and slots, while each send endpoint's own mutex guards its grant.
const EpdKind kKinds[] = {
    {"es-1", "epder for old slot information", 0x1000, 4, 28, 0x8000},
    {"es-2", "epder for new slot information", 0x4000, 8, 108, 0x10000},
    {"es-3", "epder for new slot information with jqav format", 0x4000, 8, 108, 0x10000},
    {"es-ps", "data pass through epd, no memcpy", 0, 0, 12, 0},
    {"es-raw", "epder for raw data", 0x4000, 0, 12, 0x8000},
};

constexpr uint32_t C(const char (&s)[5]) { return Fourcc(s); }

// What epd_service knows of one DSP. Endpoints add and remove themselves, so the lists own
// nothing; made tells the RCCU broadcast which DSPs to reach.
struct EpdContext {
  int dsp = 0;
  bool made = false;
  std::vector<EpdSendEndpoint*> send[2];
  std::vector<EpdReceiveEndpoint*> receive;
};

// Guards every context list and every receive endpoint's slot lists.
std::mutex g_mutex;
// Starts at 1 because 0 stands for no endpoint, both in the ERCT answer and in word 0 of a slot
// request.
std::atomic<uint32_t> g_nextToken{1};

// Never destroyed: endpoints leave their lists during the layer's process-exit work.
EpdContext* Contexts() {
  static EpdContext* contexts = new EpdContext[kMaxDsps];
  return contexts;
}
EpdContext* ContextOf(int dsp) { return dsp >= 0 && dsp < kMaxDsps ? &Contexts()[dsp] : nullptr; }

// Fills 8 payload words with up to 31 bytes of the name and zeros after them, so a 40-character
// name goes out cut but still terminated.
void NameInto(uint32_t* payload, const std::string& name) {
  char text[32] = {};
  std::memcpy(text, name.data(), std::min<size_t>(name.size(), 31));
  std::memcpy(payload, text, 32);
}

std::string NameFrom(const uint8_t* payload, uint32_t bytes) {
  char text[33] = {};
  std::memcpy(text, payload, std::min<uint32_t>(bytes, 32));
  return text;
}

}  // namespace

const EpdKind* EpdFindKind(const char* name) {
  if (!name) name = "es-1";
  for (const auto& kind : kKinds)
    if (std::strcmp(kind.name, name) == 0) return &kind;
  return nullptr;
}

// ---- Send endpoints -------------------------------------------------------------------

EpdSendEndpoint::EpdSendEndpoint(int dsp, const EpdSendConfig& config)
    : dsp_(dsp), config_(config), kind_(EpdFindKind(config.kind)) {
  // With a pause of 0 the retries in Transfer would never draw on the wait budget, so it could not
  // end the wait.
  if (config_.retryMs == 0) config_.retryMs = 100;
  std::lock_guard<std::mutex> guard(g_mutex);
  if (EpdContext* c = ContextOf(dsp)) c->send[config_.direction ? 1 : 0].push_back(this);
}

EpdSendEndpoint::~EpdSendEndpoint() {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (EpdContext* c = ContextOf(dsp_)) {
    auto& list = c->send[config_.direction ? 1 : 0];
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

// Takes the smallest of configured size, current grant and kind limit, where 0 means no limit from
// that source. A grant of 0x2000 under a kind limit of 0x4000 gives 0x2000; es-ps has no limit, so
// with nothing else set it falls back to 0x4000.
uint32_t EpdSendEndpoint::BlockLimit() const {
  auto pick = [](uint32_t a, uint32_t b) { return a && b ? std::min(a, b) : (a ? a : b); };
  uint32_t limit = pick(config_.configuredSize, grantSize_);
  limit = pick(limit, kind_ ? kind_->blockLimit : 0);
  return limit ? limit : 0x4000;
}

// Sends the name and takes the DSP's id from word 0 of the reply. Returns 2 for an unknown kind.
// An id of 0 still counts as open, but a put then fails with 6 until TakeRemoteId supplies one.
int EpdSendEndpoint::Open() {
  if (!kind_) return 2;
  std::lock_guard<std::mutex> guard(mutex_);
  if (open_.load()) return 0;
  uint32_t payload[32] = {};
  NameInto(payload, config_.name);
  uint32_t message[4] = {kEpdiCode, config_.direction ? C("ERCU") : C("ERCT"), 0, config_.openValue};
  int rc = rpc_call(dsp_, message, payload, sizeof payload, false);
  if (rc) return rc;
  remoteId_ = payload[0];
  open_ = true;
  closing_ = false;
  return 0;
}

int EpdSendEndpoint::Close() {
  // Set before locking, because a running Put holds mutex_ for its whole packet; this flag is what
  // ends its grant wait.
  closing_ = true;
  int result = 0;
  int polls = 0;
  while (busy_.load() && polls < 1000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ++polls;
  }
  // 1000 polls of 10 ms give a running put about 10 s. After that the result is 5, and the lock
  // below still waits for the put to end.
  if (busy_.load()) result = 5;
  std::lock_guard<std::mutex> guard(mutex_);
  pieces_ = 0;
  // Returns an unused grant to the DSP. The call's result is ignored, since the local state is
  // cleared either way.
  if (open_.load() && remoteId_.load() && grantAddress_) {
    uint32_t payload[6] = {remoteId_.load(), grantAddress_, grantSize_, 0, 0, 0};
    uint32_t message[4] = {kEpdiCode, config_.direction ? C("ESTQ") : C("ESTP"), 0, config_.openValue};
    rpc_call(dsp_, message, payload, sizeof payload, false);
  }
  remoteId_ = 0;
  grantAddress_ = grantSize_ = 0;
  open_ = false;
  closing_ = false;
  return result;
}

void EpdSendEndpoint::Reset() {
  Close();
  std::lock_guard<std::mutex> guard(mutex_);
  grantAddress_ = grantSize_ = 0;
  remoteId_ = 0;
}

// An id of 0 is a withdrawal: a running put is waited for as in Close, then id and grant are
// dropped together. open_ stays set, so a later id makes the endpoint usable again without Open.
void EpdSendEndpoint::TakeRemoteId(uint32_t id) {
  if (id == 0) {
    if (remoteId_.load()) {
      closing_ = true;
      for (int polls = 0; busy_.load() && polls < 1000; ++polls)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::lock_guard<std::mutex> guard(mutex_);
      remoteId_ = 0;
      grantAddress_ = grantSize_ = 0;
      closing_ = false;
    }
    return;
  }
  std::lock_guard<std::mutex> guard(mutex_);
  remoteId_ = id;
}

// Words 1 and 2 count as a grant only when word 3 holds the marker. A marked reply without an
// address keeps the id, so the caller may ask again; an unmarked one drops the id, which ends the
// retries in Transfer. Address and size are cleared together, so callers test the address alone.
void EpdSendEndpoint::TakeGrant(const uint32_t* reply) {
  if (reply[3] == kGrantMarker) {
    grantAddress_ = reply[1];
    // Rounded down to whole words so that Transfer's padded copy fits: a grant of 1026 becomes
    // 1024, which still holds 1023 bytes padded to 1024.
    grantSize_ = reply[2] & ~3u;
    if (!grantAddress_ || !grantSize_) grantAddress_ = grantSize_ = 0;
  } else {
    grantAddress_ = grantSize_ = 0;
    remoteId_ = 0;
  }
}

// Sends address and length 0, so it announces no data and only asks for a grant. Needs mutex_
// held.
int EpdSendEndpoint::RequestGrant() {
  uint32_t payload[15] = {remoteId_.load(), 0, 0, config_.streamToken, config_.dspWord1, 0};
  uint32_t message[4] = {kEpdiCode, C("DMAE"), 0, 0};
  int rc = rpc_call(dsp_, message, payload, sizeof payload, false);
  if (rc) return rc;
  TakeGrant(payload);
  return 0;
}

// Splits the piece further where the grant is smaller: 10000 bytes under grants of 4096 go as
// 4096, 4096 and 1808. The budget is shared by all pieces of a put, while the attempt count starts
// afresh for each grant.
int EpdSendEndpoint::Transfer(const EpdPacket& piece, int64_t* budget) {
  uint32_t offset = 0;
  while (offset < piece.length) {
    // Grant wait.
    uint32_t attempts = 0;
    while (!grantAddress_ && !closing_.load() && attempts < config_.grantAttempts) {
      if (!remoteId_.load()) break;  // not open at the DSP: no grant will come
      // The first request goes out at once; later ones pause and draw on the budget. With a budget
      // of 251 and retryMs 100 it falls to 151, then 51, and the wait ends after three requests. A
      // negative budget leaves only grantAttempts as the limit.
      if (attempts > 0) {
        if (*budget >= 0 && *budget < static_cast<int64_t>(config_.retryMs)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(config_.retryMs));
        if (*budget >= 0) *budget -= config_.retryMs;
      }
      ++attempts;
      int rc = RequestGrant();
      if (rc) return rc;
    }
    if (!grantAddress_) return closing_.load() ? 0 : 6;
    uint32_t length = std::min(grantSize_, piece.length - offset);
    uint32_t address = piece.address + offset;
    if (!config_.noCopy) {
      // The bytes go into the granted DSP buffer first.
      const uint8_t* host = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(piece.address)) + offset;
      // Padded to whole words because SdramWrite moves nothing smaller: 5 bytes are written as 8,
      // while the request still announces 5.
      std::vector<uint8_t> words((length + 3u) & ~3u, 0);
      std::memcpy(words.data(), host, length);
      int rc = SdramWrite(dsp_, grantAddress_, words.data(), static_cast<uint32_t>(words.size()));
      if (rc) return rc;
    }
    uint32_t payload[15] = {remoteId_.load(), grantAddress_, length, config_.noCopy ? address : config_.streamToken,
                            config_.dspWord1, 0};
    std::memcpy(payload + 6, piece.extra, sizeof piece.extra);
    uint32_t message[4] = {kEpdiCode, C("DMAE"), 0, 0};
    int rc = rpc_call(dsp_, message, payload, sizeof payload, false);
    if (rc) return rc;
    // The grant just used is spent; without this the next piece would go to the same DSP buffer.
    TakeGrant(payload);
    ++pieces_;
    offset += length;
  }
  return 0;
}

// Holds mutex_ for the whole packet, so pieces of two packets never mix. The first error ends the
// loop, and pieces sent before it stay sent.
int EpdSendEndpoint::Put(const EpdPacket& packet) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (closing_.load()) return 4;
  busy_ = true;
  int64_t budget = packet.waitPlusOne ? static_cast<int64_t>(packet.waitPlusOne) : -1;
  uint32_t limit = BlockLimit();
  int rc = 0;
  for (uint32_t offset = 0; offset < packet.length && rc == 0;) {
    EpdPacket piece = packet;
    piece.address = packet.address + offset;
    piece.length = std::min(limit, packet.length - offset);
    rc = Transfer(piece, &budget);
    offset += piece.length;
    // The last reply may have brought a grant of another size, so the limit is worked out again.
    limit = BlockLimit();
  }
  busy_ = false;
  return rc;
}

// Asks for a grant when none is held and keeps it for the next put. A failed request reads as 0,
// like no grant.
int EpdSendEndpoint::Query() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (closing_.load()) return 4;
  if (!grantAddress_ && remoteId_.load()) {
    if (RequestGrant()) return 0;
  }
  return grantAddress_ ? static_cast<int>(BlockLimit()) : 0;
}

// ---- Receive endpoints ----------------------------------------------------------------

EpdReceiveEndpoint::EpdReceiveEndpoint(int dsp, const EpdReceiveConfig& config)
    : dsp_(dsp), config_(config), token_(g_nextToken++) {
  if (config_.slotCount == 0) config_.slotCount = 6;
  if (config_.slotSize == 0) config_.slotSize = 4096;
  // Rounded up to a multiple of 32: 4097 becomes 4128.
  config_.slotSize = (config_.slotSize + 31u) & ~31u;
  std::lock_guard<std::mutex> guard(g_mutex);
  if (config_.region.host) {
    pending_ = config_.region;
    hasPending_ = true;
  }
  if (EpdContext* c = ContextOf(dsp)) c->receive.push_back(this);
}

EpdReceiveEndpoint::~EpdReceiveEndpoint() {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (EpdContext* c = ContextOf(dsp_)) c->receive.erase(std::remove(c->receive.begin(), c->receive.end(), this), c->receive.end());
}

int EpdReceiveEndpoint::Announce() {
  if (announced_) return 0;
  int rc = 0;
  if (!config_.firstName.empty()) {
    uint32_t payload[8] = {};
    NameInto(payload, config_.firstName);
    uint32_t message[4] = {kEpdiCode, C("RCCT"), token_, static_cast<uint32_t>(dsp_)};
    rc = rpc_call(dsp_, message, payload, sizeof payload, false);
  }
  if (!rc && !config_.secondName.empty()) {
    uint32_t payload[8] = {};
    NameInto(payload, config_.secondName);
    uint32_t message[4] = {kEpdiCode, C("RCCU"), token_, static_cast<uint32_t>(dsp_)};
    rc = rpc_call(dsp_, message, payload, sizeof payload, false);
  }
  // Set only when no call failed, so a retry starts again from the first name.
  if (!rc) announced_ = true;
  return rc;
}

// Unlike Announce it goes on after an error, so the second name is withdrawn too; the first error
// is returned.
int EpdReceiveEndpoint::Withdraw() {
  if (!announced_) return 0;
  announced_ = false;
  int rc = 0;
  if (!config_.firstName.empty()) {
    uint32_t payload[8] = {};
    NameInto(payload, config_.firstName);
    uint32_t message[4] = {kEpdiCode, C("RCDR"), token_, static_cast<uint32_t>(dsp_)};
    rc = rpc_call(dsp_, message, payload, sizeof payload, false);
  }
  if (!config_.secondName.empty()) {
    uint32_t payload[8] = {};
    NameInto(payload, config_.secondName);
    uint32_t message[4] = {kEpdiCode, C("RCDS"), token_, static_cast<uint32_t>(dsp_)};
    int again = rpc_call(dsp_, message, payload, sizeof payload, false);
    if (!rc) rc = again;
  }
  return rc;
}

// Takes effect when a later slot request runs Carve; until then the old slots stay in use.
void EpdReceiveEndpoint::ReplaceRegion(const DmaPiece& region) {
  std::lock_guard<std::mutex> guard(g_mutex);
  pending_ = region;
  hasPending_ = true;
}

// With g_mutex held.
void EpdReceiveEndpoint::Carve() {
  if (hasPending_) {
    memory_ = pending_;
    hasPending_ = false;
  } else if (!carved_) {
    DmaPiece piece;
    if (ArenaAllocate(dsp_, config_.slotCount * config_.slotSize, &piece) == 0) memory_ = piece;
  } else {
    return;
  }
  carved_ = true;
  // The queued slots point into the old memory, so all lists go together, and filled slots not yet
  // taken are dropped.
  slots_.clear();
  free_.clear();
  filled_.clear();
  // A single slot spans the whole region. Otherwise 10000 bytes with slots of 4096 give slots at 0
  // and 4096 and leave 1808 unused. The loop must not run with size 0, as it would never advance.
  uint32_t size = config_.slotCount == 1 ? memory_.size : std::min(config_.slotSize, memory_.size);
  for (uint32_t offset = 0; memory_.host && size && offset + size <= memory_.size; offset += size) {
    EpdSlot slot;
    slot.host = memory_.host + offset;
    slot.physical = memory_.physical + offset;
    slot.length = size;
    slots_.push_back(slot);
    free_.push_back(slot);
  }
}

// Hands slots out in the order they were reported. A taken slot is in neither queue, so it is not
// offered to the DSP until GiveBack.
int EpdReceiveEndpoint::TakeFilled(EpdSlot* slot) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (filled_.empty() || !slot) return 3;
  *slot = filled_.front();
  filled_.pop_front();
  return 0;
}

// Matches by physical address and queues the copy from slots_, because a filled slot's length was
// cut to the reported bytes: after a report of 1500 it returns with its full 4096. An unknown
// address is ignored.
void EpdReceiveEndpoint::GiveBack(const EpdSlot& slot) {
  std::lock_guard<std::mutex> guard(g_mutex);
  for (const auto& known : slots_) {
    if (known.physical == slot.physical) {
      EpdSlot back = known;
      free_.push_back(back);
      return;
    }
  }
}

// Report and request share one exchange: word 1 names the slot just filled or is 0, word 3 is its
// byte count, and a non-zero word 4 asks for no further slot. The answer overwrites words 1 to 3,
// so they are read first. With nothing free the address is 0 but the marker is still set.
bool EpdReceiveEndpoint::OnSlotRequest(uint32_t* w) {
  uint32_t reported = w[1];
  bool noMore = w[4] != 0;
  bool filed = false;
  {
    std::lock_guard<std::mutex> guard(g_mutex);
    if (reported) {
      const EpdSlot* known = nullptr;
      for (const auto& slot : slots_)
        if (slot.physical == reported) known = &slot;
      if (!known || w[3] > known->length) {
        // Refused: the consumer would read host memory at an address the DSP chose.
        w[1] = w[2] = w[3] = 0;
        return false;
      }
      EpdSlot filledSlot = *known;
      filledSlot.length = w[3];
      std::memcpy(filledSlot.extra, w + 6, sizeof filledSlot.extra);
      filled_.push_back(filledSlot);
      filed = true;
    }
  }
  // Runs without g_mutex, because TakeFilled and GiveBack lock it and the consumer may call them.
  // It comes before the next slot is picked, so a slot given back here can go out in the same
  // answer.
  if (filed && config_.consumer && config_.notifyEverySlot) config_.consumer(config_.user);
  std::lock_guard<std::mutex> guard(g_mutex);
  w[1] = w[2] = 0;
  w[3] = kGrantMarker;
  if (reported && noMore) return true;
  if (hasPending_ || !carved_) Carve();
  if (!free_.empty()) {
    EpdSlot slot = free_.front();
    free_.pop_front();
    w[1] = slot.physical;
    w[2] = slot.length;
  }
  return true;
}

// ---- The EPDI service -----------------------------------------------------------------

int epd_init(int dsp) {
  EpdContext* c = ContextOf(dsp);
  if (!c) return 6;
  {
    std::lock_guard<std::mutex> guard(g_mutex);
    c->dsp = dsp;
    c->made = true;
  }
  return rpc_register_dispatcher2(dsp, kEpdiCode, epd_service, c);
}

// Only takes the DSP out of the RCCU broadcast; its endpoints stay listed.
void epd_forget(int dsp) {
  EpdContext* c = ContextOf(dsp);
  if (!c) return;
  std::lock_guard<std::mutex> guard(g_mutex);
  c->made = false;
}

// Answers one EPDI message by rewriting its payload in place. Branches that check for a minimum
// size leave a shorter payload untouched.
void epd_service(void* context, uint32_t* words, uint8_t* payload, uint32_t payloadBytes) {
  auto* c = static_cast<EpdContext*>(context);
  if (!c || !payload) return;
  uint32_t op = words[1];
  uint32_t value = words[2];   // message word 3
  uint32_t target = words[3];  // message word 4
  auto* w = reinterpret_cast<uint32_t*>(payload);
  uint32_t wordsIn = payloadBytes / 4;
  if (op == C("DMAE") || op == C("DMAG")) {
    if (wordsIn < 15) return;
    EpdReceiveEndpoint* endpoint = nullptr;
    {
      std::lock_guard<std::mutex> guard(g_mutex);
      for (auto* r : c->receive)
        if (w[0] && r->Token() == w[0]) endpoint = r;
    }
    if (!endpoint) {
      w[1] = w[2] = 0;
      w[3] = kGrantMarker;
      return;
    }
    if (!endpoint->OnSlotRequest(w)) {
      LogWrite(kLogDriver, "dsp %d: slot report outside its endpoint refused; restarting the dsp\n", c->dsp + 1);
      rpc_post_fail(c->dsp);
    }
  } else if (op == C("ERCT") || op == C("ERCV")) {
    std::string name = NameFrom(payload, payloadBytes);
    std::lock_guard<std::mutex> guard(g_mutex);
    uint32_t token = 0;
    for (auto* r : c->receive) {
      // ERCT searches first names, ERCV second names. Among equal names the endpoint registered
      // last wins; no match answers token 0.
      const std::string& own = op == C("ERCT") ? r->FirstName() : r->SecondName();
      if (!name.empty() && own == name) token = r->Token();
    }
    if (wordsIn >= 2) {
      w[0] = token;
      w[1] = static_cast<uint32_t>(c->dsp);
    }
  } else if (op == C("ESTP") || op == C("ESTR")) {
    if (wordsIn < 4) return;
    EpdReceiveEndpoint* endpoint = nullptr;
    {
      std::lock_guard<std::mutex> guard(g_mutex);
      for (auto* r : c->receive)
        if (r->Token() == w[0]) endpoint = r;
    }
    if (endpoint && w[1]) {
      EpdSlot slot;
      slot.physical = w[1];
      endpoint->GiveBack(slot);
    }
    w[3] = kGrantMarker;
  } else if (op == C("RCCT") || op == C("RCCV") || op == C("RCDR") || op == C("RCDT")) {
    std::string name = NameFrom(payload, payloadBytes);
    // A connect carries the receiver's id in message word 3; a withdrawal becomes 0, which
    // TakeRemoteId treats as the loss of the receiver.
    uint32_t id = (op == C("RCCT") || op == C("RCCV")) ? value : 0;
    int direction = (op == C("RCCT") || op == C("RCDR")) ? 0 : 1;
    // Collected first because TakeRemoteId may wait seconds for a running put, and holding g_mutex
    // would stall the receive endpoints meanwhile.
    std::vector<EpdSendEndpoint*> matches;
    {
      std::lock_guard<std::mutex> guard(g_mutex);
      for (auto* s : c->send[direction])
        if (s->Name() == name) matches.push_back(s);
    }
    for (auto* s : matches) s->TakeRemoteId(id);
  } else if (op == C("DMAF") || op == C("ESTQ")) {
    // Forwarded to the DSP named in message word 4.
    if (wordsIn < 15 || target >= static_cast<uint32_t>(kMaxDsps) || target == static_cast<uint32_t>(c->dsp)) return;
    uint32_t message[4] = {kEpdiCode, op == C("DMAF") ? C("DMAG") : C("ESTR"), 0, 0};
    uint32_t copy[15];
    // The call works on a copy, so after a failure the sender's words stay as they came.
    std::memcpy(copy, w, sizeof copy);
    if (rpc_call(static_cast<int>(target), message, copy, sizeof copy, false) == 0) std::memcpy(w, copy, sizeof copy);
  } else if (op == C("ERCU")) {
    if (wordsIn < 32 || target >= static_cast<uint32_t>(kMaxDsps) || target == static_cast<uint32_t>(c->dsp)) return;
    uint32_t copy[32];
    std::memcpy(copy, w, sizeof copy);
    // Cleared so that a failed call and an unknown name both read as id 0. The copy above must
    // come first, as the name starts in this word.
    w[0] = 0;
    uint32_t message[4] = {kEpdiCode, C("ERCV"), 0, 0};
    if (rpc_call(static_cast<int>(target), message, copy, sizeof copy, false) == 0 && copy[0]) w[0] = copy[0];
  } else if (op == C("RCCU")) {
    if (wordsIn < 8) return;
    uint32_t copy[8];
    std::memcpy(copy, w, sizeof copy);
    // Repeats the announcement to the other initialised DSPs, with the sender's index in word 4.
    // Results are ignored, so one failing DSP does not keep the rest from being told.
    for (int other = 0; other < kMaxDsps; ++other) {
      if (other == c->dsp || !Contexts()[other].made) continue;
      uint32_t message[4] = {kEpdiCode, C("RCCV"), value, static_cast<uint32_t>(c->dsp)};
      // A fresh copy for each call, because replies come back in the same buffer and could replace
      // the name.
      uint32_t each[8];
      std::memcpy(each, copy, sizeof each);
      rpc_call(other, message, each, sizeof each, false);
    }
  }
}

}  // namespace tavix::qbx
