#pragma once
// Merges the members' answers to the four per-channel queries of a combined device (the
// channel names and three channel tables) into one reply that covers every channel.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "libs/enrollee/internal/EnrolleeTypes.h"

namespace tavix::enrollee {

class CReplyMerger {
 public:
  static constexpr size_t kNameSlotBytes = 1024;
  static constexpr size_t kNameBytes = 64;
  static constexpr size_t kMaxNamesBody = 1200;
  static constexpr size_t kMaxMergedNames = 1280;
  // Open queries kept at most; the oldest go first.
  static constexpr size_t kMaxOpen = 256;

  struct MemberInfo {
    bool present = false;
    int channels = 0;
    bool offline = true;
  };
  // Hands a merged reply on (targets, count, packet, length).
  using Deliver = void (*)(const std::vector<Target>& targets, const uint8_t* packet, size_t length, void* user);

  CReplyMerger(Deliver deliver, void* user) : deliver_(deliver), user_(user) {}

  // -1 for a query that is not tracked. For a tracked one 0, and `linkId` becomes the
  // sequence number under which the members' answers come back.
  int Track(const uint8_t* query, size_t length, uint32_t& linkId, uint32_t subId, const MemberInfo* members,
            int memberCount);
  // The answer of member `member`, addressed to a sequence number by targets[0].
  void OnReply(int member, const Target* targets, int count, const uint8_t* answer, size_t length);

 private:
  enum class Kind { Names, Table180, Table40, Table16 };
  struct Slot {
    int member = 0;
    int channels = 0;
    bool answered = false;
    std::vector<uint8_t> buffer;
  };
  struct MergeRequest {
    uint32_t sequence = 0;
    uint32_t linkId = 0;
    uint32_t subId = 0;
    Kind kind = Kind::Names;
    std::vector<Slot> slots;
  };

  static bool KindOfQuery(const uint8_t* query, size_t length, Kind& kind);
  static bool AnswerFits(Kind kind, const uint8_t* answer, size_t length);
  static void Store(Kind kind, Slot& slot, const uint8_t* answer, size_t length);
  static std::vector<uint8_t> Build(const MergeRequest& request, const uint8_t* answer, size_t length);

  Deliver deliver_;
  void* user_;
  std::mutex mutex_;
  std::vector<MergeRequest> requests_;  // guarded by mutex_, oldest first
  uint32_t counter_ = 0;                // guarded by mutex_
};

}  // namespace tavix::enrollee
