#pragma once
// The stream packetisers: send endpoints carry data from host to DSP in pieces no larger
// than the DSP's grant, each announced by an EPDI/DMAE request that returns the next
// grant; receive endpoints offer slots of host DMA memory that the DSP fills and reports.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "libs/qbx/Memory.h"

namespace tavix::qbx {

constexpr uint32_t kGrantMarker = 0x58FE3409u;
constexpr uint32_t kEpdiCode = 0x45504449u;  // EPDI

// A packetiser kind of the registry.
struct EpdKind {
  const char* name;
  const char* description;
  uint32_t blockLimit;
  uint32_t slotsPerBlock;
  uint32_t headerBytes;
  uint32_t minimumRing;
};
const EpdKind* EpdFindKind(const char* name);  // null name: es-1

// The packet record handed to a put (17 words).
struct EpdPacket {
  uint32_t address = 0;  // physical DMA address (no-copy endpoints)
  uint32_t length = 0;
  uint32_t type = 0;
  uint32_t unused[4] = {};
  uint32_t waitPlusOne = 0;  // wait budget in ms + 1; 0 = no limit
  uint32_t extra[9] = {};
};
static_assert(sizeof(EpdPacket) == 17 * 4, "packet record");

struct EpdSendConfig {
  const char* kind = "es-ps";
  uint32_t flags = 0;
  uint32_t streamToken = 0;
  uint32_t configuredSize = 0;
  uint32_t grantAttempts = 50;
  std::string name;
  uint32_t direction = 0;
  uint32_t openValue = 0;
  bool noCopy = true;
  uint32_t retryMs = 100;
  uint32_t dspWord1 = 0;
  uint32_t dspWord2 = 0;
};

class EpdSendEndpoint {
 public:
  EpdSendEndpoint(int dsp, const EpdSendConfig& config);
  ~EpdSendEndpoint();
  EpdSendEndpoint(const EpdSendEndpoint&) = delete;
  EpdSendEndpoint& operator=(const EpdSendEndpoint&) = delete;

  int Open();
  int Close();
  void Reset();
  // 0, 4 while closing, 6 no grant within the budget, or a request error.
  int Put(const EpdPacket& packet);
  // Bytes that may be sent now in one piece (0 when nothing is granted); 4 while closing
  // is answered as 0 by the exports.
  int Query();
  bool IsOpen() const { return open_.load(); }
  // Called by the packet service (RCCT/RCDR from the DSP).
  void TakeRemoteId(uint32_t id);
  const std::string& Name() const { return config_.name; }
  uint32_t Direction() const { return config_.direction; }
  uint64_t PiecesSent() const { return pieces_.load(); }
  uint32_t RemoteId() const { return remoteId_.load(); }

 private:
  int Transfer(const EpdPacket& piece, int64_t* budget);
  int RequestGrant();
  uint32_t BlockLimit() const;
  void TakeGrant(const uint32_t* reply);

  int dsp_;
  EpdSendConfig config_;
  const EpdKind* kind_;
  std::mutex mutex_;  // one put, query, open or close at a time
  uint32_t grantAddress_ = 0;
  uint32_t grantSize_ = 0;
  std::atomic<uint32_t> remoteId_{0};
  std::atomic<bool> open_{false};
  std::atomic<bool> closing_{false};
  std::atomic<bool> busy_{false};
  std::atomic<uint64_t> pieces_{0};
};

struct EpdSlot {
  uint8_t* host = nullptr;
  uint32_t physical = 0;
  uint32_t length = 0;
  uint32_t extra[9] = {};
};

// Told on the message thread after a slot was filed (the DSP waits for the answer, so
// the slot's memory stays as it is during the call).
using EpdConsumer = void (*)(void* user);

struct EpdReceiveConfig {
  std::string firstName;
  std::string secondName;
  uint32_t slotCount = 6;
  uint32_t slotSize = 4096;
  EpdConsumer consumer = nullptr;
  void* user = nullptr;
  bool notifyEverySlot = true;
  DmaPiece region;  // empty: slot memory from the DMA arena at the first request
};

class EpdReceiveEndpoint {
 public:
  EpdReceiveEndpoint(int dsp, const EpdReceiveConfig& config);
  ~EpdReceiveEndpoint();
  EpdReceiveEndpoint(const EpdReceiveEndpoint&) = delete;
  EpdReceiveEndpoint& operator=(const EpdReceiveEndpoint&) = delete;

  int Announce();
  int Withdraw();
  void ForgetAnnounce() { announced_ = false; }
  void ReplaceRegion(const DmaPiece& region);
  // 0 and the slot, or 3 when none is filled.
  int TakeFilled(EpdSlot* slot);
  void GiveBack(const EpdSlot& slot);
  uint32_t Token() const { return token_; }
  const std::string& FirstName() const { return config_.firstName; }
  const std::string& SecondName() const { return config_.secondName; }

  // The DSP's slot request (DMAE/DMAG payload, 15 words answered in place). False when
  // the DSP reported a slot that is not one of this endpoint's.
  bool OnSlotRequest(uint32_t* w);

 private:
  void Carve();

  int dsp_;
  EpdReceiveConfig config_;
  uint32_t token_;
  bool announced_ = false;
  bool carved_ = false;
  DmaPiece memory_;
  DmaPiece pending_;
  bool hasPending_ = false;
  std::vector<EpdSlot> slots_;  // every slot of the carved memory
  std::deque<EpdSlot> free_;
  std::deque<EpdSlot> filled_;
};

// Registers the kinds (once) and the EPDI service of the DSP.
int epd_init(int dsp);
void epd_forget(int dsp);
// The EPDI service (the message thread); exposed for tests and fuzzing.
void epd_service(void* context, uint32_t* words, uint8_t* payload, uint32_t payloadBytes);

}  // namespace tavix::qbx
