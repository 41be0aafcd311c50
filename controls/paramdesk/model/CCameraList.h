#pragma once
// The cameras one search found, shared by the search's receiver threads and the page: the
// repeat check and the append are one step under one lock, so a camera answering on both
// sockets at once is listed once. The list is bounded (in all and per answering host, since
// one host can answer for any number of made-up cameras); answers past a bound are counted
// as dropped. The page takes the cameras it has not shown yet in batches.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "controls/paramdesk/model/SearchReply.h"

namespace tavix::paramdesk::remote {

class CCameraList {
 public:
  static constexpr size_t kMaxCameras = 4096;
  static constexpr size_t kMaxPerSender = 64;

  struct Added {
    size_t row = 0;           // 0-based
    uint64_t generation = 0;  // the search it belongs to
    bool wake = false;        // the first camera not taken since the last take
  };
  // The camera's row when it is new, nothing for a repeat (same address and port) or an
  // answer past a bound. `sender` is the answering host's IPv4 address (network byte order).
  std::optional<Added> Add(const FoundCamera& camera, uint32_t sender = 0);
  // Up to `most` cameras not taken yet, oldest first; `more` tells whether others wait. Once
  // a take leaves none, the next Add wakes the page again.
  std::vector<FoundCamera> TakeUnshown(size_t most, bool* more);
  // Forgets every camera and count and starts the next generation.
  void Clear();
  uint64_t Generation() const;
  size_t Size() const;
  size_t Dropped() const;  // answers of this generation past a bound
  std::optional<FoundCamera> At(size_t row) const;

 private:
  mutable std::mutex mutex_;
  // All guarded by mutex_.
  std::vector<FoundCamera> cameras_;
  std::unordered_set<uint64_t> known_;               // address and port of every camera
  std::unordered_map<uint32_t, size_t> perSender_;   // cameras listed per answering host
  size_t taken_ = 0;                                 // cameras handed to the page
  size_t dropped_ = 0;
  bool wakePending_ = false;  // a take is due: the page has been woken and not yet emptied the list
  bool fullLogged_ = false;
  uint64_t generation_ = 0;
};

}  // namespace tavix::paramdesk::remote
