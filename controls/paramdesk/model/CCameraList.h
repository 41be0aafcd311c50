#pragma once
// The cameras one search found, shared by the search's receiver threads and the page: the
// repeat check and the append are one step under one lock, so a camera answering on both
// sockets at once is listed once.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "controls/paramdesk/model/SearchReply.h"

namespace tavix::paramdesk::remote {

class CCameraList {
 public:
  struct Added {
    size_t row = 0;           // 0-based
    uint64_t generation = 0;  // the search it belongs to
  };
  // The camera's row when it is new, nothing for a repeat (same address and port).
  std::optional<Added> Add(const FoundCamera& camera);
  // Forgets every camera and starts the next generation.
  void Clear();
  uint64_t Generation() const;
  size_t Size() const;
  std::optional<FoundCamera> At(size_t row) const;

 private:
  mutable std::mutex mutex_;
  std::vector<FoundCamera> cameras_;  // guarded by mutex_
  uint64_t generation_ = 0;           // guarded by mutex_
};

}  // namespace tavix::paramdesk::remote
